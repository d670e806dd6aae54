// SPDX-License-Identifier: GPL-3.0-or-later
// What the run-time error message says after a failure depends on what was
// being done: only a refused change has typed text waiting in a window; a
// failed password check, a diary that was never made or a backup say what is
// true for them. One table of what was being done and why it failed; some
// rows throw the failure, others make it as it happens (a file in the way of
// the data folder, a folder without write access, a diary without a password
// row, a damaged key envelope, another program holding the diary).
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

// What each activity says became of the user's work.
QString aftermathOf(Activity activity)
{
    switch (activity) {
    case Activity::Opening:
        return QStringLiteral("程序没有改动这个文件");
    case Activity::PasswordCheck:
        return QStringLiteral("日记没有打开, 文件没有改动");
    case Activity::Creating:
        return QStringLiteral("日记没有创建");
    case Activity::LoadingDay:
        return QStringLiteral("没有读出日记, 日记文件没有改动");
    case Activity::SavingChange:
        return QStringLiteral("这次的改动没有保存, 输入的文字还在窗口里");
    case Activity::PasswordChange:
        return QStringLiteral("密码没有改, 还是原来的密码");
    case Activity::Backup:
        return QStringLiteral("这次没有做备份");
    }
    return {};
}

const QString TextKept = QStringLiteral("输入的文字还在窗口里");
const QString NotSaved = QStringLiteral("改动没有保存");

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
            boxes.createAnswers = {true};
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

    void messageTellsWhatIsTrue_data()
    {
        QTest::addColumn<Activity>("activity");
        QTest::addColumn<Making>("making");
        QTest::addColumn<Thrown>("thrown");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<QStringList>("saysNot");
        const auto sqlite = [](int extended) { return Thrown{StoreError::FromEngine, EngineCode::sqlite(extended)}; };
        const auto store = [](StoreError::Code code) { return Thrown{code, {}}; };
        const auto system = [](int errnum) { return Thrown{StoreError::CannotCreate, EngineCode::system(errnum)}; };
        const QString busy = QStringLiteral("正被另一个程序占用");
        const QString verify = QStringLiteral("mossvale-admin verify");
        const QString full = QStringLiteral("磁盘已满");

        // A change refused: the typed text is still in the window.
        const auto change = [&](const char *name, const Thrown &thrown, int number, const QStringList &says,
                                const QStringList &saysNot = {}) {
            QTest::addRow("saving a change, %s", name)
                << Activity::SavingChange << Making::Thrown << thrown << number << says << saysNot;
        };
        change("busy", sqlite(5), 5, {busy, QStringLiteral("等那个程序放开")});
        change("busy, extended code", sqlite(517), 517, {busy, QStringLiteral("SQLite 错误 5, 扩展代码 517")});
        change("locked", sqlite(6), 6, {busy});
        change("read-only", sqlite(8), 8, {QStringLiteral("只读")});
        change("no permission", sqlite(3), 3, {QStringLiteral("只读")});
        change("disk full", sqlite(13), 13, {full, QStringLiteral("SQLite 错误 13")});
        change("damaged", sqlite(11), 11, {QStringLiteral("已经损坏"), verify});
        change("not a database", sqlite(26), 26, {QStringLiteral("不是日记数据库"), verify});
        change("cannot open", sqlite(14), 14, {QStringLiteral("无法打开日记文件")});
        change("i/o", sqlite(10), 10, {QStringLiteral("输入/输出错误")});
        change("i/o, extended code", sqlite(778), 778, {QStringLiteral("输入/输出错误")});
        change("out of memory", sqlite(7), 7, {QStringLiteral("内存不足")});
        change("missing", store(StoreError::Missing), StoreError::Missing, {QStringLiteral("找不到日记文件")});
        change("no current row", store(StoreError::NoCurrentRow), StoreError::NoCurrentRow,
               {QStringLiteral("没有当前的日记")});
        change("refused", store(StoreError::NoPendingRow), StoreError::NoPendingRow, {QStringLiteral("不接受")});
        change("password library", store(StoreError::PasswordLibrary), StoreError::PasswordLibrary,
               {QStringLiteral("密码库")});
        change("sealed text damaged", store(StoreError::EntryDamaged), StoreError::EntryDamaged,
               {QStringLiteral("已损坏")});
        change("no key", store(StoreError::NoKey), StoreError::NoKey, {QStringLiteral("需要正确的密码")});
        // An errno is never read as an SQLite code: 13 is no full disk, 5 no busy file.
        change("errno EACCES", system(EACCES), EACCES, {QStringLiteral("没有权限"), QStringLiteral("系统错误 13")},
               {full, QStringLiteral("SQLite")});
        change("errno EIO", system(EIO), EIO, {QStringLiteral("输入/输出错误"), QStringLiteral("系统错误 5")}, {busy});

        // The same causes elsewhere: nothing was typed, nothing was under way.
        QTest::newRow("opening, busy") << Activity::Opening << Making::Thrown << sqlite(5) << 5 << QStringList{busy}
                                       << QStringList();
        QTest::newRow("loading a day, busy")
            << Activity::LoadingDay << Making::Thrown << sqlite(5) << 5 << QStringList{busy} << QStringList();
        QTest::newRow("loading a day, sealed text damaged")
            << Activity::LoadingDay << Making::Thrown << store(StoreError::EntryDamaged)
            << int(StoreError::EntryDamaged) << QStringList{QStringLiteral("已损坏")} << QStringList();
        QTest::newRow("changing the password, disk full")
            << Activity::PasswordChange << Making::Thrown << sqlite(13) << 13 << QStringList{full} << QStringList();
        QTest::newRow("backup, errno ENOSPC")
            << Activity::Backup << Making::Thrown << system(ENOSPC) << ENOSPC
            << QStringList{full, QStringLiteral("系统错误 28")} << QStringList{QStringLiteral("SQLite")};
        QTest::newRow("creating, an unknown failure")
            << Activity::Creating << Making::Thrown << store(StoreError::FromEngine) << 0
            << QStringList{QStringLiteral("创建日记时出错了")} << QStringList{QStringLiteral("日记文件出错了")};

        // Made as they happen.
        QTest::newRow("creating, a file in the way of the data folder")
            << Activity::Creating << Making::FileInTheWay << Thrown() << ENOTDIR
            << QStringList{QStringLiteral("有一个文件挡住了"), QStringLiteral("系统错误 20")}
            << QStringList{QStringLiteral("日记文件出错了"), QStringLiteral("SQLite")};
        QTest::newRow("creating, a folder without write access")
            << Activity::Creating << Making::FolderWithoutWriteAccess << Thrown() << EACCES
            << QStringList{QStringLiteral("没有权限"), QStringLiteral("系统错误 13")}
            << QStringList{full, QStringLiteral("日记文件出错了")};
        QTest::newRow("password check, no password row")
            << Activity::PasswordCheck << Making::NoPasswordRow << Thrown() << int(StoreError::NoPasswordRow)
            << QStringList{QStringLiteral("没有存密码"), verify}
            << QStringList{QStringLiteral("没有当前的日记"), QStringLiteral("这一天")};
        QTest::newRow("password check, damaged key envelope")
            << Activity::PasswordCheck << Making::DamagedEnvelope << Thrown() << int(StoreError::EnvelopeDamaged)
            << QStringList{QStringLiteral("密钥信封已损坏"), verify}
            << QStringList{QStringLiteral("加密内容"), QStringLiteral("需要正确的密码")};
        QTest::newRow("saving a change, the diary held by another program")
            << Activity::SavingChange << Making::HeldDuringChange << Thrown() << 5
            << QStringList{busy, QStringLiteral("等那个程序放开")} << QStringList();
    }
    void messageTellsWhatIsTrue()
    {
        QFETCH(Activity, activity);
        QFETCH(Making, making);
        QFETCH(Thrown, thrown);
        QFETCH(int, number);
        QFETCH(QStringList, says);
        QFETCH(QStringList, saysNot);
        if (making == Making::FolderWithoutWriteAccess && runsAsRoot())
            QSKIP("root ignores permission bits: this row runs as nobody (tst_failuremessages_unprivileged)");

        says << aftermathOf(activity);
        if (activity != Activity::SavingChange)
            saysNot << TextKept << NotSaved;

        ScriptedBoxes boxes;
        fail(making, activity, thrown, boxes);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(boxes.errors.size() == 1, qPrintable(boxes.messages.join(u'|')));
        QCOMPARE(boxes.errors.first().first, number);
        QCOMPARE(boxes.endCalls, 0);
        const QString text = boxes.errors.first().second;
        const qsizetype detail = text.lastIndexOf(QStringLiteral("详细信息"));
        QVERIFY2(detail > 0, qPrintable(text));
        for (const QString &phrase : std::as_const(says))
            QVERIFY2(text.contains(phrase), qPrintable(phrase + QStringLiteral(" missing from: ") + text));
        for (const QString &phrase : std::as_const(saysNot))
            QVERIFY2(!text.contains(phrase), qPrintable(phrase + QStringLiteral(" wrongly in: ") + text));
        // The cause and what became of the work come first, the detail last.
        QVERIFY2(text.indexOf(aftermathOf(activity)) < detail, qPrintable(text));
        if (making == Making::Thrown)
            QVERIFY2(text.endsWith(QStringLiteral("engine words")), qPrintable(text));
    }
};

QTEST_MAIN(TestFailureMessages)
#include "tst_failuremessages.moc"
