// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fault/faultsupport.h"

#include "app/windowflow.h"
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "shell/appinfo.h"
#include "shell/loadfailure.h"
#include "store/diaryfile.h"
#include "store/draftfile.h"
#include "store/password.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <fcntl.h>
#include <unistd.h>

namespace Fault {

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList namesIn(const QString &folder)
{
    // Hidden and system entries are included and "." and ".." left out; sorting by name lets two
    // listings be compared as lists.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

// The diary is made by the TestDiary constructor; only its path outlives the object.
QString makeDiary(const QString &folder)
{
    const QString path = folder + QStringLiteral("/data.sql");
    TestDiary diary(folder);
    return path;
}

std::optional<DataKey> keyOf(const QString &path)
{
    // Opens the existing sealed diary in the folder that holds `path`, not `path` itself, and
    // takes the key its password opens.
    return TestDiary(QFileInfo(path).path(), TestDiary::Kind::Sealed, TestDiary::Make::Existing).openKey();
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // The child's standard error goes straight to the test's; its standard output is not read.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // A start failure, a run longer than ten seconds, a crash or a nonzero exit code all give
    // false.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// --- Another program holding the file ---------------------------------------

OtherProgramHold::OtherProgramHold(const QString &path)
{
    m_shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
    // If the shell never starts, m_holding stays false and isHolding() reports it.
    if (!m_shell.waitForStarted(5000))
        return;
    // The echoed "held" marks that the shell has got past the BEGIN line.
    m_shell.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
    QByteArray answer;
    // Output may arrive in pieces, so it is gathered until "held" shows up or five seconds pass
    // with nothing new.
    while (!answer.contains("held") && m_shell.waitForReadyRead(5000))
        answer += m_shell.readAllStandardOutput();
    m_holding = answer.contains("held");
}

OtherProgramHold::~OtherProgramHold()
{
    release();
}

void OtherProgramHold::release()
{
    // Once the shell has finished, later calls return here, so the destructor after an explicit
    // release() does nothing.
    if (m_shell.state() == QProcess::NotRunning)
        return;
    // ROLLBACK drops the lock without writing; closing standard input ends the shell even if it
    // never reads ".quit".
    m_shell.write("ROLLBACK;\n.quit\n");
    m_shell.closeWriteChannel();
    if (!m_shell.waitForFinished(5000)) {
        // A shell still running after five seconds is killed.
        m_shell.kill();
        m_shell.waitForFinished(1000);
    }
    m_holding = false;
}

// --- A small disk -----------------------------------------------------------

SmallDisk::SmallDisk(qint64 bytes)
{
    // Without root or a temporary folder nothing is mounted, and isMounted() stays false.
    if (!runsAsRoot() || !m_dir.isValid())
        return;
    // The size option carries the byte count as given: SmallDisk(65536) mounts with "size=65536".
    m_mounted = run(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), m_dir.path()});
}

SmallDisk::~SmallDisk()
{
    // A test that failed half-way may leave a window holding the file open:
    // the mount is then detached now and goes when the file is closed.
    if (m_mounted && !run(QStringLiteral("umount"), {m_dir.path()}))
        run(QStringLiteral("umount"), {QStringLiteral("--lazy"), m_dir.path()});
}

void SmallDisk::fill()
{
    // The path is encoded to local 8-bit form for the raw ::open call.
    const QByteArray filler = QFile::encodeName(m_dir.path() + QStringLiteral("/filler"));
    // O_APPEND makes a second fill() add to the filler rather than overwrite it.
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    // Large blocks first, then single bytes, so that not one byte stays free.
    static const char zeros[4096] = {};
    // Full 4096-byte writes go on until one falls short, then single bytes until none fits; with
    // 10000 bytes free, two blocks take 8192 and a short third write ends the block loop, and
    // single-byte writes take whatever is left.
    for (size_t block : {sizeof zeros, size_t(1)}) {
        while (::write(fd, zeros, block) == ssize_t(block)) { }
    }
    ::close(fd);
}

void SmallDisk::freeUp()
{
    // Deleting the filler returns its bytes to the tmpfs.
    QFile::remove(m_dir.path() + QStringLiteral("/filler"));
}

// --- A folder that turns read-only ------------------------------------------

ReadOnlyFolder::ReadOnlyFolder(const QString &folder) : m_folder(folder)
{
    if (!runsAsRoot())
        return;
    // The folder is bind-mounted onto itself first, because only a bind mount can be remounted
    // read-only on its own.
    if (!run(QStringLiteral("mount"), {QStringLiteral("--bind"), folder, folder}))
        return;
    // Set before the remount so that undo() removes the bind if the remount fails, leaving
    // isReadOnly() false.
    m_mounted = true;
    if (!run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), folder}))
        undo();
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    undo();
}

void ReadOnlyFolder::undo()
{
    // As with SmallDisk, a lazy unmount is the fallback while a file under the folder is still
    // open.
    if (m_mounted && !run(QStringLiteral("umount"), {m_folder}))
        run(QStringLiteral("umount"), {QStringLiteral("--lazy"), m_folder});
    // Cleared so that the destructor after an explicit undo() does nothing.
    m_mounted = false;
}

// --- The windows ------------------------------------------------------------

// --- Changes under a fault ---------------------------------------------------

QStringList entriesOn(const QString &path, const QDate &day, const QString &password)
{
    TestDiary diary(QFileInfo(path).path(), TestDiary::Kind::Sealed, TestDiary::Make::Existing);
    // Tells the separate connection which password opens the diary, by default the one makeDiary
    // sets.
    diary.passwordChangedTo(password);
    QStringList texts;
    for (const QVariant &text : diary.entriesOn(day))
        texts << text.toString();
    return texts;
}

namespace {

// Matches the password the diary is made with.
const QString OldPassword = QStringLiteral("secret");
const QString NewPassword = QStringLiteral("新的密码");

void addEntry(const QString &path, const QDate &day, const QString &text)
{
    TestDiary(QFileInfo(path).path(), TestDiary::Kind::Sealed, TestDiary::Make::Existing).addEntry(day, text);
}

QVariant storedPassword(const QString &path)
{
    return TestDiary(QFileInfo(path).path(), TestDiary::Kind::Sealed, TestDiary::Make::Existing).storedPassword();
}

// Types `text` into the new entry window, runs `beforeSave` and clicks the
// save button; the window must stay open with the text.
void saveFailsAndWindowStays(Form1 &form, const QString &text, const std::function<void()> &beforeSave = {})
{
    // Kept outside the lambda and checked after it, since a QVERIFY inside would only return from
    // the lambda.
    bool stayedOpen = false;
    QString kept;
    // The helper's result is expected false here; after the fault is cleared it is expected true.
    QVERIFY(!withNewEntryWindow(form, [&](Form2 *window) {
        window->Text1->setPlainText(text);
        if (beforeSave)
            beforeSave();
        QTest::mouseClick(window->Command1, Qt::LeftButton);
        stayedOpen = window->isVisible();
        kept = window->Text1->toPlainText();
    }));
    QVERIFY(stayedOpen);
    QCOMPARE(kept, text);
}

// The description comes back through a parameter because QVERIFY and QCOMPARE return from the
// function on failure, which needs a void return; checkChangeUnderFault wraps this.
void tryChangeUnderFault(const QString &folder, Change change, int number, const std::function<void()> &makeFault,
                         const std::function<void()> &clearFault, QString &description)
{
    const QString path = folder + QStringLiteral("/data.sql");
    const QDate today = App::today();
    const QString todaysText = QStringLiteral("今天早上写的");
    // Large enough to need new pages, so that a full disk is met for sure.
    const QString typed = QString(20000, QChar(u'改')) + QStringLiteral("\n最后一行");
    // Modify and Delete need an entry for today to act on; ChangePassword gets one too, and
    // SaveNew starts with none.
    if (change != Change::SaveNew)
        addEntry(path, today, todaysText);

    App::setFolderForTesting(folder);
    ScriptedBoxes boxes;
    Form1 form;
    loadAndShow(form, keyOf(path));
    // Overwriting and deleting act on a day the go label loaded.
    if (change == Change::Modify || change == Change::Delete)
        loadDay(form, today);
    // Messages from loading are dropped, so only those the change causes are checked.
    boxes.messages.clear();

    auto attempt = [&] {
        switch (change) {
        case Change::Modify:
            form.Text1->setPlainText(typed);
            QTest::mouseClick(form.edit, Qt::LeftButton);
            break;
        case Change::Delete:
            form.Text1->setPlainText(todaysText);
            // Answers yes to the delete confirmation.
            boxes.questionAnswers = {true};
            QTest::mouseClick(form.Label2, Qt::LeftButton);
            break;
        case Change::ChangePassword:
            // The old password, then the new one twice.
            boxes.answers = QStringList{OldPassword, NewPassword, NewPassword};
            QTest::mouseClick(form.Label5, Qt::LeftButton);
            break;
        // SaveNew is not run here; saveFailsAndWindowStays clicks the window's own save button.
        case Change::SaveNew:
            break;
        }
    };

    QByteArray bytesBefore;
    QStringList namesBefore;
    // The bytes and names are taken after the fault is made, so whatever the fault itself leaves,
    // such as a filler file, is not blamed on the change.
    const auto faultComes = [&] {
        makeFault();
        bytesBefore = bytesOf(path);
        namesBefore = namesIn(folder);
    };
    // The new entry window opens its own record source: the fault comes while
    // the user types, after it has opened.
    if (change == Change::SaveNew) {
        saveFailsAndWindowStays(form, typed, faultComes);
    } else {
        faultComes();
        attempt();
    }
    // Exactly one run-time error, and it must carry `number`; its description goes back to the
    // caller.
    QCOMPARE(boxes.errors.size(), 1);
    description = boxes.errors.first().second;
    QCOMPARE(boxes.errors.first().first, number);
    QCOMPARE(boxes.messages, QStringList());
    QCOMPARE(boxes.endCalls, 0);
    QVERIFY(form.isVisible());
    if (change == Change::Modify)
        QCOMPARE(form.Text1->toPlainText(), typed);
    if (change == Change::Delete)
        QCOMPARE(form.Text1->toPlainText(), todaysText);
    // Neither the file's bytes nor the folder's names may change from the moment the fault came.
    QCOMPARE(bytesOf(path), bytesBefore);
    QCOMPARE(namesIn(folder), namesBefore);

    // The fault gone, the same change goes through whole.
    clearFault();
    // Errors from the failed attempt are cleared so that the retry must produce none.
    boxes.errors.clear();
    if (change == Change::SaveNew) {
        QVERIFY(withNewEntryWindow(form, [&](Form2 *window) {
            window->Text1->setPlainText(typed);
            QTest::mouseClick(window->Command1, Qt::LeftButton);
        }));
    } else {
        attempt();
    }
    QCOMPARE(boxes.errors, (QList<QPair<int, QString>>()));
    switch (change) {
    case Change::Modify:
        QCOMPARE(boxes.messages, QStringList{Form1::ModifiedMessage});
        // The overwritten entry must hold the typed text, read by a connection of its own.
        QCOMPARE(entriesOn(path, today), QStringList{typed});
        break;
    case Change::Delete:
        QCOMPARE(boxes.messages, QStringList{Form1::DeletedMessage});
        QCOMPARE(entriesOn(path, today), QStringList());
        break;
    case Change::SaveNew:
        QCOMPARE(entriesOn(path, today), QStringList{typed});
        break;
    case Change::ChangePassword:
        // The stored password must now open with NewPassword.
        QVERIFY(Password::matches(storedPassword(path), NewPassword));
        break;
    }
    form.close();
}

void tryReadOnlyDiary(const QString &folder, int number, QList<QPair<int, QString>> &errors)
{
    const QString path = folder + QStringLiteral("/data.sql");
    const QDate yesterday = App::today().addDays(-1);
    // Taken before the program starts, so nothing it does on the read-only diary may touch the
    // file.
    const QByteArray bytesBefore = bytesOf(path);
    const QStringList namesBefore = namesIn(folder);

    App::setFolderForTesting(folder);
    ScriptedBoxes boxes;
    auto flow = std::make_unique<WindowFlow>();
    // Starting the flow gives the read-only message before the password window is used.
    flow->start();
    QCOMPARE(boxes.messages, QStringList{readOnlyMessage(path)});
    flow->passwordWindow()->Text1->setText(OldPassword);
    QTest::mouseClick(flow->passwordWindow()->Label2, Qt::LeftButton);
    Form1 *form = flow->mainWindow();
    QVERIFY(form);
    // Told once: the main window's loading says only what it always says.
    QCOMPARE(boxes.messages, QStringList({readOnlyMessage(path), Form1::TodayNotWrittenMessage}));

    // The save in the new entry window gives the first error.
    saveFailsAndWindowStays(*form, QStringLiteral("今天的日记"));
    QCOMPARE(boxes.errors.size(), 1);

    // Overwriting, deleting and changing the password each add one error, bringing the count to 2,
    // 3 and 4.
    loadDay(*form, yesterday);
    QCOMPARE(form->Text1->toPlainText(), QStringLiteral("昨天的日记"));
    form->Text1->setPlainText(QStringLiteral("改过的日记"));
    QTest::mouseClick(form->edit, Qt::LeftButton);
    QCOMPARE(boxes.errors.size(), 2);
    QCOMPARE(form->Text1->toPlainText(), QStringLiteral("改过的日记"));
    boxes.questionAnswers = {true};
    QTest::mouseClick(form->Label2, Qt::LeftButton);
    QCOMPARE(boxes.errors.size(), 3);
    QCOMPARE(form->Text1->toPlainText(), QStringLiteral("改过的日记"));
    boxes.answers = QStringList{OldPassword, NewPassword, NewPassword};
    QTest::mouseClick(form->Label5, Qt::LeftButton);
    QCOMPARE(boxes.errors.size(), 4);

    errors = boxes.errors;
    // All four errors carry the same number.
    for (const auto &error : std::as_const(boxes.errors))
        QCOMPARE(error.first, number);
    // The read-only message and the usual today-not-written message are the only ones.
    QCOMPARE(boxes.messages.size(), 2);
    QCOMPARE(boxes.endCalls, 0);
    QVERIFY(form->isVisible());
    QCOMPARE(bytesOf(path), bytesBefore);
    form->close();
    // The windows go, and with them their hold on the file and its lock.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    flow.reset();
    // Nothing is written beside a read-only diary: the draft of what was
    // typed and refused, offered back next time, is this machine's.
    QCOMPARE(namesIn(folder), namesBefore);
    QVERIFY(QFileInfo::exists(DraftFile::pathFor(path)));
}

} // namespace

QString nameOf(Change change)
{
    switch (change) {
    case Change::Modify:
        return QStringLiteral("modify");
    case Change::Delete:
        return QStringLiteral("delete");
    case Change::SaveNew:
        return QStringLiteral("save new entry");
    case Change::ChangePassword:
        return QStringLiteral("change password");
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

QString checkChangeUnderFault(const QString &folder, Change change, int number, const std::function<void()> &makeFault,
                              const std::function<void()> &clearFault)
{
    // Stays empty if a check fails before the error's description is recorded.
    QString description;
    tryChangeUnderFault(folder, change, number, makeFault, clearFault, description);
    return description;
}

QString makeReadOnlyTestDiary(const QString &folder)
{
    const QString path = makeDiary(folder);
    // Written by a connection of its own: one entry yesterday and none today, so loading gives the
    // today-not-written message.
    addEntry(path, App::today().addDays(-1), QStringLiteral("昨天的日记"));
    return path;
}

QList<QPair<int, QString>> checkReadOnlyDiary(const QString &folder, int number)
{
    QList<QPair<int, QString>> errors;
    // The list is filled only after all four errors are checked, so a check that fails earlier
    // leaves it empty.
    tryReadOnlyDiary(folder, number, errors);
    return errors;
}

} // namespace Fault
