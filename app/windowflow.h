// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/backgroundbackup.h"
#include "app/windowcall.h"
#include "forms/form1.h"
#include "forms/form3.h"
#include "store/diarylock.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <memory>

// Carries the user from the password window to the main window, and ends the
// program when its last window goes.
class WindowFlow : public QObject
{
    Q_OBJECT
public:
    // The windows still loaded go with the flow: the main window's key is
    // wiped as the program ends, not left to the system.
    ~WindowFlow() override;

    // Loads and shows the password window, once the diary is known to be open
    // in no other copy of the program. False when it is: that copy's window
    // comes forward (or, where it cannot be reached, that is told), the
    // program ends, and no window opens.
    bool start();

    Form3 *passwordWindow() const { return m_form3; }
    // The main window built while the password window waits, hidden and not
    // loaded yet; nullptr before it is built and once it has been shown.
    Form1 *mainWindowAhead() const { return m_mainWindowAhead; }
    Form1 *mainWindow() const { return m_form1; }
    // The backup started once the main window was shown; nullptr before.
    BackgroundBackup *backup() const { return m_backup.get(); }

private:
    // Holds the diary's lock from now on; false, after telling so, when
    // another copy holds it. Another machine's lock is taken over, and that
    // is told. Where no lock file can be made (a state folder that cannot
    // be written), the diary opens for reading only, and keeps no drafts.
    bool holdDiary(const QString &path);
    // The copy holding the diary answers later starts on it.
    void listenForLaterStarts(const QString &path);
    void bringForward();
    void openMainWindow();
    // Builds the main window once the password window has been drawn, so
    // that the right password costs its key derivation and little more, and
    // the password window comes up no later than before.
    void buildMainWindowAhead();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The diary last opened is not there, and another opens: the user hears so.
    void tellRememberedMissing();
    // Conflict copies a sync service set aside beside the diary: the user
    // hears which, and how to merge them, after the password and whenever
    // another arrives while the window is open; each copy once.
    void watchForConflictCopies();
    void tellConflictCopies();
    // No diary at the password window's path: offers to make one there or in
    // a folder the user chooses (where one may be found instead) and, once
    // there is one, opens the password window's record source on it. False
    // when that diary is held by another copy of the program.
    bool offerNewDiary();
    // The diary the main window opened is the one the next start opens.
    void rememberDiary();
    // After a password change: a backup at once, the one under way stopped.
    void backUpNow();
    void windowGone(QObject *window);

    // Declared first, so it goes last, after the windows and the backup.
    std::unique_ptr<DiaryLock> m_lock;
    std::unique_ptr<WindowCall> m_call;
    QPointer<Form3> m_form3;
    QPointer<Form1> m_form1;
    QPointer<Form1> m_mainWindowAhead;
    std::unique_ptr<BackgroundBackup> m_backup; // stopped and waited for as the flow ends
    QFileSystemWatcher m_diaryFolder;
    QSet<QString> m_toldCopies;
};
