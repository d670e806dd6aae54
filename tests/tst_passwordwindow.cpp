// The password window and the way from it to the main window.
#include "appinfo.h"
#include "clicklabel.h"
#include "form1.h"
#include "form3.h"
#include "password.h"
#include "testsupport.h"
#include "windowflow.h"

#include <QFile>
#include <QDir>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

class TestPasswordWindow : public QObject
{
    Q_OBJECT

    // Starts the program on `folder` and clicks the enter label with `typed`.
    static void typeAndEnter(WindowFlow &flow, const QString &typed)
    {
        Form3 *form = flow.passwordWindow();
        QVERIFY(form);
        form->Text1->setText(typed);
        QTest::mouseClick(form->Label2, Qt::LeftButton);
    }

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QApplication::topLevelWidgets().isEmpty()
                || std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                                [](QWidget *w) { return w->isVisible(); }));
    }

    void layout()
    {
        TestDiary diary;
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        Form3 form;
        QCOMPARE(form.size(), QSize(213, 111));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form.Label1->geometry(), QRect(24, 16, 161, 17));
        QCOMPARE(form.Text1->geometry(), QRect(64, 48, 89, 18));
        QCOMPARE(form.Label2->geometry(), QRect(96, 80, 33, 17));
        QCOMPARE(form.Label1->text(), QStringLiteral("输入密码才可以看我的日记哦"));
        QCOMPARE(form.Label2->text(), QStringLiteral("Enter"));
        QCOMPARE(form.Text1->echoMode(), QLineEdit::Password);
        QCOMPARE(form.Text1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, form.Text1),
                 int(u'*'));
        QCOMPARE(form.Label2->focusPolicy(), Qt::NoFocus);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(QApplication::focusWidget(), form.Text1);
        // Enter in the password box does not check the password.
        form.Text1->setText(TestDiary::Password);
        QTest::keyClick(form.Text1, Qt::Key_Return);
        QVERIFY(boxes.messages.isEmpty());
        savePicture(&form, QStringLiteral("password-window"));
    }

    void check_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QVariant hash = Password::hash(TestDiary::Password);
        const QString empty = Form3::EmptyPasswordMessage;
        const QString wrong = Form3::WrongPasswordMessage;
        QTest::newRow("right") << hash << QStringLiteral("secret") << QString();
        QTest::newRow("empty box") << hash << QString() << empty;
        QTest::newRow("wrong") << hash << QStringLiteral("guess") << wrong;
        QTest::newRow("other letter case") << hash << QStringLiteral("Secret") << wrong;
        QTest::newRow("leading blank") << hash << QStringLiteral(" secret") << wrong;
        QTest::newRow("trailing blank") << hash << QStringLiteral("secret ") << wrong;
        QTest::newRow("blanks are not empty") << hash << QStringLiteral("   ") << wrong;
        QTest::newRow("null password") << QVariant() << QStringLiteral("secret") << wrong;
        QTest::newRow("empty stored password") << QVariant(QString()) << QStringLiteral("x") << wrong;
        QTest::newRow("clear text, right") << QVariant(QStringLiteral(" 我的 Pass ")) << QStringLiteral(" 我的 Pass ")
                                           << QString();
        QTest::newRow("clear text, other case") << QVariant(QStringLiteral("Pass")) << QStringLiteral("pass") << wrong;
        QTest::newRow("clear text of blanks") << QVariant(QStringLiteral("  ")) << QStringLiteral("  ") << QString();
        QTest::newRow("cjk, right") << QVariant(Password::hash(QStringLiteral("日记密码")))
                                    << QStringLiteral("日记密码") << QString();
    }
    void check()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestDiary diary;
        if (stored.isValid())
            diary.exec(QStringLiteral("UPDATE admin SET pass = '%1'").arg(stored.toString()));
        else
            diary.exec(QStringLiteral("UPDATE admin SET pass = NULL"));
        diary.addEntry(QDate::currentDate(), QStringLiteral("today"));
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        QPointer<Form3> form = flow.passwordWindow();
        typeAndEnter(flow, typed);

        QVERIFY(boxes.errors.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(boxes.messages.isEmpty());
            QVERIFY(flow.mainWindow());
            QVERIFY(flow.mainWindow()->isVisible());
            QVERIFY(!form || !form->isVisible());
            // The password is kept as a hash from now on.
            QVERIFY(Password::isHash(diary.storedPassword()));
            QVERIFY(Password::matches(diary.storedPassword(), typed));
            flow.mainWindow()->close();
            QTRY_COMPARE(boxes.endCalls, 1);
        } else {
            QCOMPARE(boxes.messages, QStringList{message});
            QVERIFY(!flow.mainWindow());
            QVERIFY(form->isVisible());
            // The typed text stays; a second click compares it again.
            QCOMPARE(form->Text1->text(), typed);
            QTest::mouseClick(form->Label2, Qt::LeftButton);
            QCOMPARE(boxes.messages, QStringList({message, message}));
            QCOMPARE(diary.storedPassword(), stored);
            form->close();
        }
    }

    void onlyTheFirstPasswordRowCounts()
    {
        TestDiary diary;
        diary.exec(QStringLiteral("INSERT INTO admin (pass) VALUES ('second')"));
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        typeAndEnter(flow, QStringLiteral("second"));
        QCOMPARE(boxes.messages, QStringList{Form3::WrongPasswordMessage});
        QCOMPARE(diary.storedPassword(1), QVariant(QStringLiteral("second")));
        flow.passwordWindow()->close();
    }

    void noPasswordRow()
    {
        TestDiary diary;
        diary.exec(QStringLiteral("DELETE FROM admin"));
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        typeAndEnter(flow, QString());
        QCOMPARE(boxes.messages, QStringList{Form3::EmptyPasswordMessage});
        typeAndEnter(flow, QStringLiteral("secret"));
        QCOMPARE(boxes.errors.size(), 1);
        QCOMPARE(boxes.endCalls, 0);
        QVERIFY(flow.passwordWindow()->isVisible());
        flow.passwordWindow()->close();
        QTRY_COMPARE(boxes.endCalls, 1);
    }

    void missingDiaryIsToldAndNeverCreated()
    {
        QTemporaryDir dir;
        App::setFolderForTesting(dir.path());
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        QCOMPARE(boxes.messages.size(), 1);
        QVERIFY(boxes.messages.first().contains(dir.path() + QStringLiteral("/data.sql")));
        QVERIFY(flow.passwordWindow()->isVisible());
        typeAndEnter(flow, QString());
        QCOMPARE(boxes.messages.last(), Form3::EmptyPasswordMessage);
        typeAndEnter(flow, QStringLiteral("secret"));
        QCOMPARE(boxes.errors.size(), 1);
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/data.sql")));
        flow.passwordWindow()->close();
    }

    void databasePathIgnoresTheCurrentFolder()
    {
        App::setFolderForTesting(QStringLiteral("/some/folder"));
        QDir::setCurrent(QDir::tempPath());
        QCOMPARE(App::databasePath(), QStringLiteral("/some/folder/data.sql"));
        App::setFolderForTesting(QString());
        QCOMPARE(App::databasePath(), QCoreApplication::applicationDirPath() + QStringLiteral("/data.sql"));
    }
};

QTEST_MAIN(TestPasswordWindow)
#include "tst_passwordwindow.moc"
