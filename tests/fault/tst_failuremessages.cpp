// SPDX-License-Identifier: GPL-3.0-or-later
// What the run-time error message says after a failure: its cause, what
// became of the user's work (which depends on what was being done: only a
// refused change has typed text waiting in a window), and the engine's
// detail last. Checked by its structure, not by copies of its sentences:
// every cause has words of its own, every activity its own aftermath; and
// failures made as they happen (a file in the way of the data folder, a
// folder without write access, a diary without a password row, a damaged key
// envelope, another program holding the diary) reach the user as the policy
// words them, through the handler of what was being done.
#include "app/windowflow.h"
#include "forms/clicklabel.h"
#include "forms/form3.h"
#include "shell/appinfo.h"
#include "shell/failurepolicy.h"
#include "store/keyenvelope.h"
#include "tests/fault/faultsupport.h"
#include "tests/mainwindowtest.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <cerrno>
#include <sys/stat.h>

using namespace Fault;

namespace {

// How a row's failure comes about: thrown as it is, or made for real.
enum class Making { Thrown, FileInTheWay, FolderWithoutWriteAccess, NoPasswordRow, DamagedEnvelope, HeldDuringChange };

struct Thrown
{
    StoreError::Code code = StoreError::FromEngine;
    EngineCode engine;
};

// The one phrase the structure cannot tell: only a refused change says the
// typed text is still in its window.
const QString TextKept = QStringLiteral("输入的文字还在窗口里");

const QList<Activity> Activities{Activity::Opening,    Activity::PasswordCheck, Activity::Creating,
                                 Activity::LoadingDay, Activity::SavingChange,  Activity::PasswordChange,
                                 Activity::Backup};

// A message's parts: the cause (its first line), the aftermath (the first
// sentence of its second, where advice for the cause may follow) and
// everything before the detail.
QString causeOf(const QString &message)
{
    return message.section(u'\n', 0, 0);
}
QString aftermathOf(const QString &message)
{
    return message.section(u'\n', 1, 1).section(u'。', 0, 0);
}
QString beforeDetail(const QString &message)
{
    return message.left(message.lastIndexOf(QStringLiteral("详细信息")));
}

} // namespace

Q_DECLARE_METATYPE(Activity)
Q_DECLARE_METATYPE(Making)
Q_DECLARE_METATYPE(Thrown)

class TestFailureMessages : public QObject
{
    Q_OBJECT

    // Starts the program on a diary in `folder`, types `password` and clicks
    // the enter label.
    static void enterPassword(WindowFlow &flow, const QString &password)
    {
        flow.start();
        QVERIFY(flow.passwordWindow());
        flow.passwordWindow()->Text1->setText(password);
        QTest::mouseClick(flow.passwordWindow()->Label2, Qt::LeftButton);
    }

    // Makes the failure of `making` happen while doing `activity`; the boxes
    // record the run-time error message.
    static void fail(Making making, Activity activity, const Thrown &thrown, ScriptedBoxes &boxes)
    {
        QTemporaryDir dir;
        switch (making) {
        case Making::Thrown:
            runHandler(activity, [&] { throw StoreError(thrown.code, QStringLiteral("engine words"), thrown.engine); });
            return;
        case Making::FileInTheWay:
        case Making::FolderWithoutWriteAccess: {
            // No diary anywhere: the user asks for one in the data folder.
            TestDataHome home;
            if (making == Making::FileInTheWay) {
                QFile inTheWay(home.diaryFolder());
                QVERIFY(inTheWay.open(QIODevice::WriteOnly));
            } else {
                QVERIFY(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            }
            App::setFolderForTesting(dir.path());
            boxes.createAnswers = {Boxes::NewDiaryAnswer::Create};
            boxes.answers = QStringList{TestDiary::Password, TestDiary::Password};
            WindowFlow flow;
            flow.start();
            QVERIFY(!QFileInfo::exists(home.diaryPath()));
            QFile::setPermissions(home.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            flow.passwordWindow()->close();
            return;
        }
        case Making::NoPasswordRow:
        case Making::DamagedEnvelope: {
            TestDiary diary(dir.path());
            if (making == Making::NoPasswordRow) {
                diary.exec(QStringLiteral("DELETE FROM admin"));
            } else {
                // One character of the salt: still base64, but not what the checksum covers.
                QString envelope = diary.storedPassword().toString();
                const qsizetype at = envelope.indexOf(u'$', qsizetype(sizeof KeyEnvelope::Prefix)) + 1;
                envelope[at] = envelope[at] == u'A' ? u'B' : u'A';
                diary.exec(QStringLiteral("UPDATE admin SET pass = '%1'").arg(envelope));
            }
            App::setFolderForTesting(dir.path());
            WindowFlow flow;
            enterPassword(flow, TestDiary::Password);
            QVERIFY(!flow.mainWindow());
            QVERIFY(flow.passwordWindow());
            flow.passwordWindow()->close();
            return;
        }
        case Making::HeldDuringChange: {
            TestDiary diary(dir.path());
            diary.addEntry(App::today(), QStringLiteral("今天早上写的"));
            App::setFolderForTesting(dir.path());
            WindowFlow flow;
            enterPassword(flow, TestDiary::Password);
            Form1 *form = flow.mainWindow();
            QVERIFY(form);
            loadDay(*form, App::today());
            boxes.messages.clear();
            form->Text1->setPlainText(QStringLiteral("改过的"));
            // The backup of the first opening reads the diary: the other
            // program could not take it meanwhile.
            flow.backup()->wait();
            OtherProgramHold hold(diary.path());
            QVERIFY(hold.isHolding());
            QTest::mouseClick(form->edit, Qt::LeftButton);
            QCOMPARE(form->Text1->toPlainText(), QStringLiteral("改过的"));
            form->close();
            return;
        }
        }
    }

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
    void cleanup()
    {
        App::setFolderForTesting(QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every cause in its own words, for every activity; every activity its
    // own aftermath, whatever the cause; the detail last. An errno is never
    // read as an SQLite code (13 is no full disk, 5 no busy file).
    void everyCauseHasItsOwnWords()
    {
        const auto sqlite
            = [](int extended) { return StoreError(EngineCode::sqlite(extended), QStringLiteral("engine words")); };
        const auto store = [](StoreError::Code code) { return StoreError(code, QStringLiteral("engine words")); };
        const auto system = [](int errnum) {
            return StoreError(StoreError::CannotCreate, QStringLiteral("engine words"), EngineCode::system(errnum));
        };
        using Cause = StoreError::Cause;
        const QList<QPair<StoreError, Cause>> errors{
            {sqlite(5), Cause::Busy},
            {sqlite(517), Cause::Busy},
            {sqlite(8), Cause::ReadOnly},
            {sqlite(13), Cause::DiskFull},
            {sqlite(11), Cause::Damaged},
            {sqlite(26), Cause::NotADiary},
            {sqlite(10), Cause::IoError},
            {sqlite(7), Cause::OutOfMemory},
            {store(StoreError::Missing), Cause::Missing},
            {store(StoreError::NoCurrentRow), Cause::NoCurrentRecord},
            {store(StoreError::NoPendingRow), Cause::Refused},
            {store(StoreError::PasswordLibrary), Cause::PasswordLibrary},
            {store(StoreError::EntryDamaged), Cause::EntryDamaged},
            {system(EACCES), Cause::NoPermission},
            {system(EIO), Cause::IoError},
            {system(ENOSPC), Cause::DiskFull},
        };
        QStringList aftermaths;
        for (const Activity activity : Activities) {
            QHash<Cause, QString> causeWords;
            QString aftermath;
            for (const auto &[error, cause] : errors) {
                QCOMPARE(error.cause(), cause);
                const QString message = failureMessage(activity, error);
                const QString words = causeOf(message);
                QVERIFY2(!words.trimmed().isEmpty(), qPrintable(message));
                // One cause, one wording; two causes, two.
                if (causeWords.contains(cause))
                    QCOMPARE(words, causeWords.value(cause));
                for (auto other = causeWords.cbegin(); other != causeWords.cend(); ++other)
                    QVERIFY2(other.key() == cause || other.value() != words, qPrintable(words));
                causeWords.insert(cause, words);
                if (aftermath.isEmpty())
                    aftermath = aftermathOf(message);
                QCOMPARE(aftermathOf(message), aftermath);
                QVERIFY2(message.endsWith(QStringLiteral("engine words")), qPrintable(message));
                QVERIFY2(message.contains(QString::number(error.number())), qPrintable(message));
            }
            QVERIFY(!aftermath.isEmpty());
            QVERIFY2(!aftermaths.contains(aftermath), qPrintable(aftermath));
            aftermaths << aftermath;
            QCOMPARE(aftermath.contains(TextKept), activity == Activity::SavingChange);
        }
    }

    // Failures through the handler of what was being done, most made as
    // they happen: the user reads the policy's words for the failure.
    void realFailureIsWordedByThePolicy_data()
    {
        QTest::addColumn<Activity>("activity");
        QTest::addColumn<Making>("making");
        QTest::addColumn<Thrown>("thrown");   // for Making::Thrown
        QTest::addColumn<Thrown>("wordedAs"); // the failure the message must word
        const auto sqlite = [](int extended) { return Thrown{StoreError::FromEngine, EngineCode::sqlite(extended)}; };
        const QList<QPair<Activity, const char *>> thrownWhile{{Activity::Opening, "opening"},
                                                               {Activity::LoadingDay, "loading a day"},
                                                               {Activity::PasswordChange, "changing the password"},
                                                               {Activity::Backup, "making a backup"}};
        for (const auto &[activity, name] : thrownWhile)
            QTest::addRow("%s, disk full", name) << activity << Making::Thrown << sqlite(13) << sqlite(13);
        QTest::newRow("creating, a file in the way of the data folder")
            << Activity::Creating << Making::FileInTheWay << Thrown()
            << Thrown{StoreError::CannotCreate, EngineCode::system(ENOTDIR)};
        QTest::newRow("creating, a folder without write access")
            << Activity::Creating << Making::FolderWithoutWriteAccess << Thrown()
            << Thrown{StoreError::CannotCreate, EngineCode::system(EACCES)};
        QTest::newRow("password check, no password row")
            << Activity::PasswordCheck << Making::NoPasswordRow << Thrown() << Thrown{StoreError::NoPasswordRow, {}};
        QTest::newRow("password check, damaged key envelope") << Activity::PasswordCheck << Making::DamagedEnvelope
                                                              << Thrown() << Thrown{StoreError::EnvelopeDamaged, {}};
        QTest::newRow("saving a change, the diary held by another program")
            << Activity::SavingChange << Making::HeldDuringChange << Thrown()
            << Thrown{StoreError::FromEngine, EngineCode::sqlite(5)};
    }
    void realFailureIsWordedByThePolicy()
    {
        QFETCH(Activity, activity);
        QFETCH(Making, making);
        QFETCH(Thrown, thrown);
        QFETCH(Thrown, wordedAs);
        const StoreError worded(wordedAs.code, QString(), wordedAs.engine);
        if (making == Making::FolderWithoutWriteAccess && runsAsRoot())
            QSKIP("root ignores permission bits: this row runs as nobody (tst_failuremessages_unprivileged)");

        ScriptedBoxes boxes;
        fail(making, activity, thrown, boxes);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(boxes.errors.size() == 1, qPrintable(boxes.messages.join(u'|')));
        QCOMPARE(boxes.errors.first().first, worded.number());
        QCOMPARE(boxes.endCalls, 0);
        const QString text = boxes.errors.first().second;
        const QString policy = failureMessage(activity, worded);
        QCOMPARE(beforeDetail(text), beforeDetail(policy));
        QVERIFY2(text.lastIndexOf(QStringLiteral("详细信息")) > 0, qPrintable(text));
    }
};

QTEST_MAIN(TestFailureMessages)
#include "tst_failuremessages.moc"
