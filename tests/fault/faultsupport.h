// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/mainwindowtest.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class Form1;
class Form2;

// What the fault suites share: the file's bytes, another program holding the
// file, a small disk that fills up, a folder that turns read-only, and the
// windows driven as a user drives them.
namespace Fault {

using ::loadAndShow;
using ::loadDay;
using ::withNewEntryWindow;

QByteArray bytesOf(const QString &path);
// The names in `folder`, sorted: a journal or a new file left behind shows.
QStringList namesIn(const QString &folder);
bool runsAsRoot();

// A diary at `folder`/data.sql as the companion tool makes it, password "secret".
QString makeDiary(const QString &folder);
// The key that password opens, for the main window of the diary at `path`.
std::optional<DataKey> keyOf(const QString &path);

// Another program (the sqlite3 shell) holding the file under BEGIN EXCLUSIVE:
// nobody else can read or write it until release().
class OtherProgramHold
{
public:
    explicit OtherProgramHold(const QString &path);
    ~OtherProgramHold();
    bool isHolding() const { return m_holding; }
    void release();

private:
    QProcess m_shell;
    bool m_holding = false;
};

// A tmpfs of `bytes` mounted on a folder of its own (root only). fill() takes
// every free byte; freeUp() gives them back.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    bool isMounted() const { return m_mounted; }
    QString folder() const { return m_dir.path(); }
    void fill();
    void freeUp();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// `folder` seen through a read-only bind mount of itself (root only): files
// already open stay writable, nothing new can be made there.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder);
    ~ReadOnlyFolder();
    bool isReadOnly() const { return m_mounted; }
    void undo();

private:
    QString m_folder;
    bool m_mounted = false;
};

// Runs a command, returns whether it exited with 0.
bool run(const QString &program, const QStringList &arguments);

// The entries stored for `day` at midnight, in row order, read by a
// connection of their own.
QStringList entriesOn(const QString &path, const QDate &day, const QString &password = QStringLiteral("secret"));

// Every change a user can make, each from its own window.
enum class Change { Modify, Delete, SaveNew, ChangePassword };
QString nameOf(Change change);

// Opens the main window on the diary in `folder` (today's entry written,
// unless the change is SaveNew), makes the fault and tries the change. Checks
// that the run-time error message came once with `number`, that nothing else
// was said, that the typed text is still there (the new entry window stays
// open), that the program goes on and that the file kept every byte. Then
// clears the fault, tries again and checks that the file holds the whole
// change. Returns the run-time error's description.
QString checkChangeUnderFault(const QString &folder, Change change, int number, const std::function<void()> &makeFault,
                              const std::function<void()> &clearFault);

// A diary with an entry yesterday and none today, for checkReadOnlyDiary.
QString makeReadOnlyTestDiary(const QString &folder);

// Starts the program on that diary, made unwritable since: the read-only
// message comes once, every change ends in the run-time error message with
// `number`, the typed text stays, and the file keeps every byte. Returns the
// run-time errors seen.
QList<QPair<int, QString>> checkReadOnlyDiary(const QString &folder, int number);

} // namespace Fault
