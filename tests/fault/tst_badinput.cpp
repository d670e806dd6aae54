// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of every kind, stored and shown exactly: an entry of a megabyte,
// characters outside the Basic Multilingual Plane, every kind of line break,
// text that looks like SQL, and long or CJK passwords. The record source keeps
// every one to the byte; where the windows' text areas change a text, the test
// says so in an expected failure.
#include "app/windowflow.h"
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "forms/form3.h"
#include "forms/textarea.h"
#include "shell/appinfo.h"
#include "store/datacontrol.h"
#include "store/datetext.h"
#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryformat.h"
#include "store/password.h"
#include "tests/fault/faultsupport.h"
#include "tests/testsupport.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace Fault;

namespace {

// About a megabyte of UTF-8: lines of Chinese and Latin text.
QString megabyteEntry()
{
    QString text;
    const QString line = QStringLiteral("第%1行: 今天下雨, the quick brown fox 跳过了懒狗。\n");
    for (int i = 0; text.toUtf8().size() < 1024 * 1024; ++i) {
        QString block;
        for (int j = 0; j < 1000; ++j)
            block += line.arg(i * 1000 + j);
        text += block;
    }
    return text;
}

// The first text stored for `day`, as the bytes the store keeps (opened,
// when sealed), read by a connection of its own.
QByteArray storedBytes(const TestDiary &diary, const QDate &day)
{
    Diary db = Diary::inspect(diary.path());
    DiaryEntries::Writer rows(db, diary.key());
    const auto found = rows.firstOf(EntryDate(day));
    if (!found)
        return QByteArrayLiteral("<no row>");
    return found->text.value_or(QByteArray());
}

QString dayQuery(const QDate &day)
{
    return DiaryFormat::dayQuery(DateText::fromDate(day));
}

} // namespace

class TestBadInput : public QObject
{
    Q_OBJECT

    // The rows of every entry test: the text, and whether a text area gives
    // back what it was given (a text area shows CR and CRLF breaks, and
    // U+2029, as line breaks, which read back as LF).
    static void entryRows()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("textAreaKeepsIt");
        QTest::newRow("1 MB") << megabyteEntry() << true;
        QTest::newRow("non-BMP") << QStringLiteral("😀 𠀀𠀁 𝄞 🇨🇳 — 日记") << true;
        QTest::newRow("LF") << QStringLiteral("first\nsecond\n\nfourth\n") << true;
        QTest::newRow("CR") << QStringLiteral("first\rsecond\r") << false;
        QTest::newRow("CRLF") << QStringLiteral("first\r\nsecond\r\n") << false;
        QTest::newRow("mixed breaks") << QStringLiteral("a\r\nb\nc\rd\n\re") << false;
        QTest::newRow("SQL quote") << QStringLiteral("'); DROP TABLE yz; --") << true;
        QTest::newRow("SQL or") << QStringLiteral("\" OR 1=1; DELETE FROM admin; --") << true;
        QTest::newRow("query text") << QStringLiteral("select * from admin where date=#2026-01-01#") << true;
        QTest::newRow("brackets and percent") << QStringLiteral("[date] %s %n \\ ` $1 ?1 :name @x") << true;
        QTest::newRow("tabs and blanks") << QStringLiteral("\t leading\ttrailing \t") << true;
        QTest::newRow("NUL inside") << QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after") << true;
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << true;
        QTest::newRow("paragraph separator") << QStringLiteral("b\u2029c") << false;
        QTest::newRow("no-break space") << QStringLiteral("a\u00a0b") << true;
    }

    static void passwordRows()
    {
        QTest::addColumn<QString>("password");
        QString longOne;
        const QString alphabet = QStringLiteral("Aa1!~ zZ9'\"%#");
        for (int i = 0; i < 200; ++i)
            longOne += alphabet.at(i % alphabet.size());
        QTest::newRow("200 characters") << longOne;
        QTest::newRow("CJK") << QStringLiteral("我的日记密码");
        QTest::newRow("200 CJK and non-BMP") << QString(190, QChar(u'密')) + QStringLiteral("😀😀😀😀😀");
    }

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
    void cleanup() { App::setFolderForTesting(QString()); }

    void recordSourceStoresExactly_data() { entryRows(); }
    void recordSourceStoresExactly()
    {
        QFETCH(QString, text);
        TestDiary diary;
        const QDate day(2026, 12, 13);
        DataControl data;
        data.useKey(diary.key());
        data.setDatabaseName(diary.path());
        data.setRecordSource(dayQuery(day));
        data.Refresh();
        OpenResult &added = data.Recordset();
        added.AddNew();
        added.Fields(QStringLiteral("yz")).setValue(text);
        added.Fields(QStringLiteral("date")).setValue(day.startOfDay());
        added.Update();
        QCOMPARE(storedBytes(diary, day), text.toUtf8());

        // Read back through a record source of its own, then overwritten.
        DataControl reader;
        reader.useKey(diary.key());
        reader.setDatabaseName(diary.path());
        reader.setRecordSource(dayQuery(day));
        reader.Refresh();
        QCOMPARE(reader.Recordset().Fields(QStringLiteral("yz")).Value().toString(), text);
        const QString changed = text + QStringLiteral("\r\n改");
        reader.Recordset().Edit();
        reader.Recordset().Fields(QStringLiteral("yz")).setValue(changed);
        reader.Recordset().Update();
        QCOMPARE(storedBytes(diary, day), changed.toUtf8());
        QCOMPARE(reader.Recordset().Fields(QStringLiteral("yz")).Value().toString(), changed);
    }

    void newEntryWindowSavesWhatItShows_data() { entryRows(); }
    void newEntryWindowSavesWhatItShows()
    {
        QFETCH(QString, text);
        QFETCH(bool, textAreaKeepsIt);
        TestDiary diary;
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        Form1 form;
        form.receiveKey(diary.openKey());
        form.Form_Load();
        QString shown;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(withNewEntryWindow(form, [&](Form2 *window) {
            window->Text1->setPlainText(text); // as pasted
            shown = textAreaText(window->Text1);
            QTest::mouseClick(window->Command1, Qt::LeftButton);
        }));
        qInfo() << "saved" << text.toUtf8().size() << "bytes in" << clock.elapsed() << "ms";
        QCOMPARE(boxes.errors, (QList<QPair<int, QString>>()));
        // What the window held is what the file holds, to the byte.
        QCOMPARE(storedBytes(diary, App::today()), shown.toUtf8());
        if (!textAreaKeepsIt)
            QEXPECT_FAIL("", "the text area turns CR, CRLF and U+2029 into LF", Continue);
        QCOMPARE(shown, text);
    }

    void mainWindowShowsAndKeepsIt_data() { entryRows(); }
    void mainWindowShowsAndKeepsIt()
    {
        QFETCH(QString, text);
        QFETCH(bool, textAreaKeepsIt);
        TestDiary diary;
        const QDate day = App::today().addDays(-1);
        diary.addEntry(day, text);
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        Form1 form;
        loadAndShow(form, diary.openKey());
        boxes.messages.clear();
        QElapsedTimer clock;
        clock.start();
        loadDay(form, day);
        qInfo() << "shown" << text.toUtf8().size() << "bytes in" << clock.elapsed() << "ms";
        QCOMPARE(boxes.messages, QStringList());
        if (!textAreaKeepsIt)
            QEXPECT_FAIL("", "the text area shows CR, CRLF and U+2029 as LF", Continue);
        QCOMPARE(textAreaText(form.Text1), text);

        // Overwriting without touching the text keeps the entry exactly.
        QTest::mouseClick(form.edit, Qt::LeftButton);
        QCOMPARE(boxes.messages, QStringList{Form1::ModifiedMessage});
        QCOMPARE(storedBytes(diary, day), text.toUtf8());
        QCOMPARE(boxes.errors, (QList<QPair<int, QString>>()));
    }

    void passwordThroughTheRecordSource_data() { passwordRows(); }
    void passwordThroughTheRecordSource()
    {
        QFETCH(QString, password);
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("今天"));
        // Each check as the program makes it: a record source of its own on
        // the password table, as a new start would open one.
        const auto checks = [&](const QString &typed) {
            DataControl admin;
            admin.setDatabaseName(diary.path());
            admin.setRecordSource(QStringLiteral("select * from admin"));
            admin.Refresh();
            return admin.Recordset().checkPassword(typed).matched;
        };
        {
            DataControl admin;
            admin.setDatabaseName(diary.path());
            admin.setRecordSource(QStringLiteral("select * from admin"));
            admin.Refresh();
            Password::Check opened = admin.Recordset().checkPassword(TestDiary::Password);
            QVERIFY(opened.matched && opened.key);
            admin.useKey(&*opened.key);
            admin.Recordset().setPassword(password);
        }
        diary.passwordChangedTo(password);
        QVERIFY(Password::isEnvelope(diary.storedPassword()));
        QVERIFY(checks(password));
        QVERIFY(!checks(password.chopped(1)));
        QVERIFY(!checks(password + u' '));
        QVERIFY(!checks(TestDiary::Password));
        QCOMPARE(diary.entriesOn(QDate(2026, 12, 13)), QList<QVariant>{QStringLiteral("今天")});

        // A diary made by hand keeps it in the clear: compared exactly as text.
        TestDiary plain(TestDiary::Kind::Plain);
        plain.exec(
            QStringLiteral("UPDATE admin SET pass = '%1'").arg(QString(password).replace(u'\'', QStringLiteral("''"))));
        QCOMPARE(plain.storedPassword(), QVariant(password));
        DataControl admin;
        admin.setDatabaseName(plain.path());
        admin.setRecordSource(QStringLiteral("select * from admin"));
        admin.Refresh();
        QVERIFY(!admin.Recordset().checkPassword(password.chopped(1)).matched);
        QVERIFY(admin.Recordset().checkPassword(password).matched);
    }

    // Changed in the main window, then given to the password window.
    void passwordThroughTheWindows_data() { passwordRows(); }
    void passwordThroughTheWindows()
    {
        QFETCH(QString, password);
        TestDiary diary;
        diary.addEntry(App::today(), QStringLiteral("today"));
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        {
            Form1 form;
            form.receiveKey(diary.openKey());
            form.Form_Load();
            boxes.answers = QStringList{TestDiary::Password, password, password};
            QTest::mouseClick(form.Label5, Qt::LeftButton);
            QCOMPARE(boxes.errors, (QList<QPair<int, QString>>()));
            QVERIFY(Password::matches(diary.storedPassword(), password));
        }

        WindowFlow flow;
        flow.start();
        Form3 *gate = flow.passwordWindow();
        gate->Text1->setText(password.chopped(1));
        QTest::mouseClick(gate->Label2, Qt::LeftButton);
        QCOMPARE(boxes.messages, QStringList{Form3::WrongPasswordMessage});
        gate->Text1->clear();
        if (password.at(0).unicode() < 128)
            QTest::keyClicks(gate->Text1, password); // typed key by key
        else
            gate->Text1->setText(password); // through an input method
        QCOMPARE(gate->Text1->text(), password);
        QTest::mouseClick(gate->Label2, Qt::LeftButton);
        QVERIFY(flow.mainWindow());
        QCOMPARE(boxes.errors, (QList<QPair<int, QString>>()));
        flow.mainWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
