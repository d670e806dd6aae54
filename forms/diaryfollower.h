// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/storemessages.h"
#include "store/datakey.h"

#include <QList>
#include <QObject>
#include <QString>

class DataControl;

// Keeps the windows on the file at the diary's path. A sync service, or
// `mossvale-admin restore`, puts a new diary in place of the one the windows
// have open by writing it beside it and renaming it over it; the windows'
// connections would go on reading the old file, and every change to it
// would fail. Before each read and change the windows ask follow(): while
// the file is the same, one look at its inode; once it was replaced, the
// record sources reopen on the new file with the key the windows hold when
// it opens it, or with the key its password opens, asked for once.
class DiaryFollower : public QObject
{
    Q_OBJECT
public:
    static inline const QString ReplacedPasswordPrompt
        = QStringLiteral("日记文件被换过了 (可能是从另一台电脑同步过来的), 它的密码和这里的不一样.\n请输入它的密码");
    static inline const QString ReplacedWrongPasswordMessage
        = QStringLiteral("密码不对, 换过来的日记没有打开. 这次什么都没有做, 窗口里的文字都还在.");

    // `main`: the record source whose key and file the others follow, the
    // main window's password table. Its key is borrowed as it is.
    explicit DiaryFollower(DataControl &main, QObject *parent = nullptr);

    // Record sources that reopen with the main one; `main` is one already.
    void track(DataControl &source);
    void untrack(DataControl &source);

    // True when the windows may go on: the file at the path is the one they
    // have open, or they have the new one open now. False after telling why
    // (the file is gone or is no diary, the password was wrong) or after a
    // cancelled password: nothing was changed, the windows keep what they
    // show and what was typed, and the next action asks again. Throws
    // StoreError when the new file fails while the record sources reopen.
    bool follow();
    // The same outside a handler: a failure as the record sources reopen is
    // told through the failure policy for `activity`, and answers false.
    bool followOrTell(Activity activity);
    // Puts back what this machine wrote and the file at the path lacks, and
    // says which days came back; a failure is told once while the windows
    // are open. Asked after the right password and by follow().
    void bringBackOwnChanges();

signals:
    // The password of the new file opened this key (nullptr: a diary kept
    // in the clear); the windows seal and open with it from now on. Told
    // before the record sources reopen.
    void keyOpened(const DataKey *key);
    // The record sources are open on the new file: what the windows show
    // of the diary is to be read again.
    void followed();

private:
    DataControl &m_main;
    QList<DataControl *> m_sources;
    bool m_toldJournalFailure = false;
};
