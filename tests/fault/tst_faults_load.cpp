// SPDX-License-Identifier: GPL-3.0-or-later
// Bad diary files met while a window loads: each is told in the program's own
// words, naming the file and the cause, and the file is left byte for byte as
// it was. The password window stays open and answers the enter label with the
// run-time error message; the main window and the new entry window do not open.
#include "app/windowflow.h"
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/form3.h"
#include "shell/appinfo.h"
#include "store/datetext.h"
#include "tests/fault/faultsupport.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <cstdio>

using namespace Fault;

namespace {

enum class Damage {
    Folder,
    RandomBytes,
    TextFile,
    DamagedHeader,
    Truncated,
    GarbledPage,
    ZeroBytes,
    NoTableYz,
    NoTableAdmin,
    NoFieldYz,
    NoFieldDate,
    NoFieldPass,
};

constexpr int PageSize = 4096;

void exec(const QString &path, const char *sql)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec(sql);
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(20261213);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

void overwrite(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    QCOMPARE(file.write(bytes), bytes.size());
}

void replaceWith(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A diary of a few dozen pages, so that damage can fall inside it.
QString makeWrittenDiary(const QString &folder)
{
    const QString path = makeDiary(folder);
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    // Rows in the clear, as another program adds them to a diary still being
    // converted.
    db.exec("PRAGMA user_version = 0");
    for (int day = 1; day <= 40; ++day)
        db.exec(QStringLiteral("INSERT INTO yz (yz, date) VALUES ('%1', '2026-01-%2 00:00:00')")
                    .arg(QString(2000, QChar(u'字')), QString::number(day % 28 + 1).rightJustified(2, u'0'))
                    .toStdString());
    return path;
}

void damage(const QString &path, Damage kind)
{
    switch (kind) {
    case Damage::Folder:
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        break;
    case Damage::RandomBytes:
        replaceWith(path, randomBytes(8 * PageSize));
        break;
    case Damage::TextFile:
        replaceWith(path, "CREATE TABLE yz (yz TEXT, date DATETIME);\n");
        break;
    case Damage::DamagedHeader:
        overwrite(path, 0, randomBytes(16));
        break;
    case Damage::Truncated:
        QVERIFY(QFile::resize(path, QFileInfo(path).size() / 2));
        break;
    case Damage::GarbledPage:
        overwrite(path, PageSize, randomBytes(PageSize)); // the root page of yz
        break;
    case Damage::ZeroBytes:
        replaceWith(path, {});
        break;
    case Damage::NoTableYz:
        exec(path, "DROP TABLE yz");
        break;
    case Damage::NoTableAdmin:
        exec(path, "ALTER TABLE admin RENAME TO passwords");
        break;
    case Damage::NoFieldYz:
        exec(path, "ALTER TABLE yz RENAME COLUMN yz TO entry");
        break;
    case Damage::NoFieldDate:
        exec(path, "DROP INDEX yz_date; ALTER TABLE yz DROP COLUMN date");
        break;
    case Damage::NoFieldPass:
        exec(path, "ALTER TABLE admin RENAME COLUMN pass TO password");
        break;
    }
}

} // namespace

class TestFaultsAtLoad : public QObject
{
    Q_OBJECT

    static void enter(Form3 *form, const QString &typed)
    {
        form->Text1->setText(typed);
        QTest::mouseClick(form->Label2, Qt::LeftButton);
    }

    // The message of a failed opening: the file, the cause, the engine's words.
    static void checkToldClearly(const QString &message, const QString &path, const QString &cause,
                                 const QString &detail)
    {
        qInfo().noquote() << message;
        QVERIFY2(message.contains(path), qPrintable(message));
        QVERIFY2(message.contains(cause), qPrintable(message));
        QVERIFY2(message.contains(detail), qPrintable(message));
    }

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
    void cleanup()
    {
        App::setFolderForTesting(QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void passwordWindowTellsAndLeavesTheFile_data()
    {
        QTest::addColumn<Damage>("kind");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("detail");
        const QString notADatabase = QStringLiteral("不是日记数据库");
        const QString damaged = QStringLiteral("这个文件已经损坏");
        const QString noTable = QStringLiteral("缺少日记需要的表");
        const QString noField = QStringLiteral("缺少日记需要的字段");
        QTest::newRow("a folder") << Damage::Folder << QStringLiteral("是一个文件夹") << QStringLiteral("错误 1008");
        QTest::newRow("random bytes") << Damage::RandomBytes << notADatabase << QStringLiteral("错误 26");
        QTest::newRow("a text file") << Damage::TextFile << notADatabase << QStringLiteral("错误 26");
        QTest::newRow("damaged header") << Damage::DamagedHeader << notADatabase << QStringLiteral("错误 26");
        QTest::newRow("truncated") << Damage::Truncated << damaged << QStringLiteral("错误 11");
        QTest::newRow("garbled page") << Damage::GarbledPage << damaged << QStringLiteral("错误 11");
        QTest::newRow("zero bytes") << Damage::ZeroBytes << QStringLiteral("是空的 (0 字节)")
                                    << QStringLiteral("程序不会把它当作一本新日记");
        QTest::newRow("no table yz") << Damage::NoTableYz << noTable << QStringLiteral("没有表 yz");
        QTest::newRow("no table admin") << Damage::NoTableAdmin << noTable << QStringLiteral("没有表 admin");
        QTest::newRow("no field yz.yz") << Damage::NoFieldYz << noField << QStringLiteral("表 yz 里没有字段 yz");
        QTest::newRow("no field yz.date") << Damage::NoFieldDate << noField << QStringLiteral("表 yz 里没有字段 date");
        QTest::newRow("no field admin.pass")
            << Damage::NoFieldPass << noField << QStringLiteral("表 admin 里没有字段 pass");
    }
    void passwordWindowTellsAndLeavesTheFile()
    {
        QFETCH(Damage, kind);
        QFETCH(QString, cause);
        QFETCH(QString, detail);
        QTemporaryDir dir;
        const QString path = makeWrittenDiary(dir.path());
        damage(path, kind);
        const QByteArray bytesBefore = bytesOf(path);
        const QStringList namesBefore = namesIn(dir.path());

        App::setFolderForTesting(dir.path());
        ScriptedBoxes boxes;
        auto flow = std::make_unique<WindowFlow>();
        flow->start();
        QCOMPARE(boxes.messages.size(), 1);
        checkToldClearly(boxes.messages.first(), path, cause, detail);
        QVERIFY(boxes.messages.first().contains(QStringLiteral("程序没有改动这个文件")));

        // The window stays; the enter label meets the failure again.
        Form3 *form = flow->passwordWindow();
        QVERIFY(form && form->isVisible());
        enter(form, QStringLiteral("secret"));
        QCOMPARE(boxes.errors.size(), 1);
        QCOMPARE(boxes.endCalls, 0);
        QVERIFY(!flow->mainWindow());
        QVERIFY(form->isVisible());
        QCOMPARE(form->Text1->text(), QStringLiteral("secret")); // left as it was

        QCOMPARE(bytesOf(path), bytesBefore);
        if (kind == Damage::Folder)
            QVERIFY(QFileInfo(path).isDir() && namesIn(path).isEmpty());
        // The program gone, with its lock, the folder is as it was.
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        flow.reset();
        QCOMPARE(namesIn(dir.path()), namesBefore);
    }

    // Told with both places and an offer to create the diary; cancelled, the
    // offer leaves both places as they were.
    void missingFileIsToldAndNeverCreated()
    {
        QTemporaryDir dir;
        TestDataHome home;
        App::setFolderForTesting(dir.path());
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        QVERIFY(boxes.messages.isEmpty());
        QCOMPARE(boxes.createOffers.size(), 1);
        QVERIFY(boxes.createOffers.first().contains(dir.path() + QStringLiteral("/data.sql")));
        QVERIFY(boxes.createOffers.first().contains(home.diaryPath()));
        // A password with no diary: the offer comes again, no failure.
        enter(flow.passwordWindow(), QStringLiteral("secret"));
        QCOMPARE(boxes.errors.size(), 0);
        QCOMPARE(boxes.createOffers.size(), 2);
        QVERIFY(namesIn(dir.path()).isEmpty());
        QVERIFY(namesIn(home.path()).isEmpty());
        flow.passwordWindow()->close();
    }

    // The engine would wait for ever on a file another program keeps locked;
    // the program waits five seconds, then says who holds it.
    void fileHeldByAnotherProgram()
    {
        QTemporaryDir dir;
        const QString path = makeWrittenDiary(dir.path());
        const QByteArray bytesBefore = bytesOf(path);
        OtherProgramHold hold(path);
        QVERIFY(hold.isHolding());

        App::setFolderForTesting(dir.path());
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        QCOMPARE(boxes.messages.size(), 1);
        checkToldClearly(boxes.messages.first(), path, QStringLiteral("正被另一个程序占用, 等了 5 秒"),
                         QStringLiteral("错误 5"));
        hold.release();
        QCOMPARE(bytesOf(path), bytesBefore);
        flow.passwordWindow()->close();
    }

    // The password window opened the diary; the file lost a table before the
    // right password was given: the main window tells it and the program ends.
    void mainWindowLoadTellsAndEnds()
    {
        QTemporaryDir dir;
        const QString path = makeWrittenDiary(dir.path());
        App::setFolderForTesting(dir.path());
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        QVERIFY(boxes.messages.isEmpty());
        damage(path, Damage::NoTableYz);
        const QByteArray bytesBefore = bytesOf(path);

        enter(flow.passwordWindow(), QStringLiteral("secret"));
        QCOMPARE(boxes.messages.size(), 1);
        checkToldClearly(boxes.messages.first(), path, QStringLiteral("缺少日记需要的表"), QStringLiteral("没有表 yz"));
        QVERIFY(boxes.errors.isEmpty());
        QVERIFY(!flow.mainWindow());
        QCOMPARE(boxes.endCalls, 1);
        QCOMPARE(bytesOf(path), bytesBefore);
    }

    // The new entry window opens the file afresh: a file replaced meanwhile by
    // an empty one is told, the window does not open, and the main window
    // keeps what was typed into it.
    void newEntryWindowLoadTellsAndStaysShut()
    {
        QTemporaryDir dir;
        const QString path = makeWrittenDiary(dir.path());
        App::setFolderForTesting(dir.path());
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        enter(flow.passwordWindow(), QStringLiteral("secret"));
        QVERIFY(flow.mainWindow());
        Form1 *form = flow.mainWindow();
        boxes.messages.clear();
        form->Text1->setPlainText(QStringLiteral("写到一半的日记"));

        const QString empty = dir.path() + QStringLiteral("/empty");
        QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
        QVERIFY(::rename(QFile::encodeName(empty).constData(), QFile::encodeName(path).constData()) == 0);

        QTest::mouseClick(form->write, Qt::LeftButton);
        QCOMPARE(boxes.messages.size(), 1);
        checkToldClearly(boxes.messages.first(), path, QStringLiteral("是空的 (0 字节)"), QStringLiteral("错误 1102"));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(boxes.errors.isEmpty());
        QCOMPARE(boxes.endCalls, 0);
        QVERIFY(form->isVisible());
        QCOMPARE(form->Text1->toPlainText(), QStringLiteral("写到一半的日记"));
        QCOMPARE(QFileInfo(path).size(), 0);
        form->close();
    }
};

QTEST_MAIN(TestFaultsAtLoad)
#include "tst_faults_load.moc"
