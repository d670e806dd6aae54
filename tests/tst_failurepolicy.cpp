// SPDX-License-Identifier: GPL-3.0-or-later
// The boxes and the failure policy: a failure stops its handler and shows the
// run-time error message; the real boxes look as the program promises.
#include "appinfo.h"
#include "diaryfile.h"
#include "failurepolicy.h"
#include "qtboxes.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

// Runs `act` on the modal box as soon as it is shown.
static void whenModalShows(std::function<void(QWidget *)> act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            act(box);
        }
    });
    poll->start(10);
}

class TestFailurePolicy : public QObject
{
    Q_OBJECT

private slots:
    void failureStopsTheHandlerAndIsReported()
    {
        ScriptedBoxes boxes;
        // A step of the store that fails stops the handler there.
        QTemporaryDir dir;
        bool reachedEnd = false;
        bool ok = runHandler([&] {
            MsgBox(QStringLiteral("before"));
            DiaryFile::open(dir.filePath(QStringLiteral("missing.sql")));
            reachedEnd = true;
        });
        QVERIFY(!ok);
        QVERIFY(!reachedEnd);
        QCOMPARE(boxes.messages, QStringList{QStringLiteral("before")});
        QCOMPARE(boxes.errors.size(), 1);
        QVERIFY2(boxes.errors.first().second.contains(QStringLiteral("missing.sql")),
                 qPrintable(boxes.errors.first().second));

        // The failure's number and description reach the message unchanged.
        boxes.messages.clear();
        boxes.errors.clear();
        ok = runHandler([&] {
            MsgBox(QStringLiteral("before"));
            throw StoreError(1234, QStringLiteral("磁盘已满"));
        });
        QVERIFY(!ok);
        QCOMPARE(boxes.messages, QStringList{QStringLiteral("before")});
        QCOMPARE(boxes.errors.size(), 1);
        QCOMPARE(boxes.errors.first().first, 1234);
        QVERIFY(boxes.errors.first().second.endsWith(QStringLiteral("磁盘已满")));
        // The program goes on after a failure.
        QCOMPARE(boxes.endCalls, 0);
        QVERIFY(runHandler([] {}));
    }

    // Every cause a change can fail with is told in the program's language,
    // with what became of the typed text; the engine's words come last.
    void handlerFailureTellsCauseAndWhatHappened_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("advice");
        const QString kept = QStringLiteral("没有保存, 输入的文字还在窗口里");
        QTest::newRow("busy") << 5 << QStringLiteral("正被另一个程序占用") << QStringLiteral("等那个程序放开");
        QTest::newRow("busy, extended") << 517 << QStringLiteral("正被另一个程序占用") << kept;
        QTest::newRow("locked") << 6 << QStringLiteral("正被另一个程序占用") << kept;
        QTest::newRow("read-only") << 8 << QStringLiteral("只读") << kept;
        QTest::newRow("no permission") << 3 << QStringLiteral("只读") << kept;
        QTest::newRow("disk full") << 13 << QStringLiteral("磁盘已满") << kept;
        QTest::newRow("damaged") << 11 << QStringLiteral("已经损坏") << QStringLiteral("verify");
        QTest::newRow("not a database") << 26 << QStringLiteral("不是日记数据库") << QStringLiteral("verify");
        QTest::newRow("missing") << int(StoreError::Missing) << QStringLiteral("找不到日记文件") << kept;
        QTest::newRow("cannot open") << 14 << QStringLiteral("无法打开日记文件") << kept;
        QTest::newRow("i/o") << 10 << QStringLiteral("输入/输出错误") << kept;
        QTest::newRow("i/o, extended") << 778 << QStringLiteral("输入/输出错误") << kept;
        QTest::newRow("out of memory") << 7 << QStringLiteral("内存不足") << kept;
        QTest::newRow("no current row") << int(StoreError::NoCurrentRow) << QStringLiteral("没有当前的日记") << kept;
        QTest::newRow("refused") << int(StoreError::NoPendingRow) << QStringLiteral("不接受") << kept;
        QTest::newRow("password library") << int(StoreError::PasswordLibrary) << QStringLiteral("密码库") << kept;
        QTest::newRow("sealed text damaged") << int(StoreError::EntryDamaged) << QStringLiteral("已损坏") << kept;
        QTest::newRow("no key") << int(StoreError::NoKey) << QStringLiteral("需要正确的密码") << kept;
    }

    void handlerFailureTellsCauseAndWhatHappened()
    {
        QFETCH(int, number);
        QFETCH(QString, cause);
        QFETCH(QString, advice);
        ScriptedBoxes boxes;
        const QString engine = QStringLiteral("database is locked");
        runHandler([&] { throw StoreError(number, engine); });
        QCOMPARE(boxes.errors.size(), 1);
        QCOMPARE(boxes.errors.first().first, number);
        const QString text = boxes.errors.first().second;
        QVERIFY2(text.contains(cause), qPrintable(text));
        QVERIFY2(text.contains(advice), qPrintable(text));
        QVERIFY2(text.endsWith(engine), qPrintable(text));
        QVERIFY2(text.indexOf(engine) > text.indexOf(cause), qPrintable(text));
    }

    void realMessageBox()
    {
        QString title, text, okText;
        int buttons = -1;
        QMessageBox::Icon icon = QMessageBox::Critical;
        whenModalShows([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
            okText = box->button(QMessageBox::Ok)->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QtBoxes().messageBox(QStringLiteral("今天的日记还没有写哦!"));
        QCOMPARE(title, App::Title);
        QCOMPARE(text, QStringLiteral("今天的日记还没有写哦!"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, 1);
        QCOMPARE(okText, QStringLiteral("确定"));
    }

    // The button that keeps is the default: Return and Escape keep, only a
    // press on the other button goes on.
    void realQuestionBox_data()
    {
        QTest::addColumn<QString>("answer"); // a key, or the text of the button clicked
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("Return") << "Return" << false;
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("keep") << "取消" << false;
        QTest::newRow("go on") << "删除" << true;
    }
    void realQuestionBox()
    {
        QFETCH(QString, answer);
        QFETCH(bool, goesOn);
        QString title, text;
        QStringList buttonTexts;
        QString defaultText;
        whenModalShows([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            for (QAbstractButton *button : box->buttons())
                buttonTexts << button->text();
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (answer == QLatin1String("Return"))
                QTest::keyClick(box, Qt::Key_Return);
            else if (answer == QLatin1String("Escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == answer)
                        button->click();
        });
        const QString question = QStringLiteral("确定要删除2026/12/13的日记吗?");
        QCOMPARE(QtBoxes().questionBox(question, QStringLiteral("删除"), QStringLiteral("取消")), goesOn);
        QCOMPARE(title, App::Title);
        QCOMPARE(text, question);
        buttonTexts.sort();
        QCOMPARE(buttonTexts, QStringList({QStringLiteral("删除"), QStringLiteral("取消")}));
        QCOMPARE(defaultText, QStringLiteral("取消"));
    }

    void realRuntimeErrorShowsNumberAndDescription()
    {
        QString title, text;
        whenModalShows([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        QtBoxes().runtimeError(13, QStringLiteral("database or disk is full"));
        QCOMPARE(title, App::Title);
        QVERIFY(text.contains(QLatin1String("13")));
        QVERIFY(text.contains(QLatin1String("database or disk is full")));
    }

    void realInputBox_data()
    {
        QTest::addColumn<bool>("masked");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        QTest::newRow("ok") << false << true << QStringLiteral(" 新 密码 ") << QStringLiteral(" 新 密码 ");
        QTest::newRow("ok, masked") << true << true << QStringLiteral("abc") << QStringLiteral("abc");
        QTest::newRow("ok on empty") << false << true << QString() << QString();
        QTest::newRow("cancel") << true << false << QStringLiteral("abc") << QString();
    }
    void realInputBox()
    {
        QFETCH(bool, masked);
        QFETCH(bool, accept);
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QString title, prompt;
        QLineEdit::EchoMode echo = QLineEdit::NoEcho;
        whenModalShows([&](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            prompt = dialog->labelText();
            echo = dialog->textEchoMode();
            QVERIFY(dialog->textValue().isEmpty());
            dialog->setTextValue(typed);
            if (accept)
                dialog->accept();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QCOMPARE(QtBoxes().inputBox(QStringLiteral("请输入旧密码"), masked), answer);
        QCOMPARE(title, App::Title);
        QCOMPARE(prompt, QStringLiteral("请输入旧密码"));
        QCOMPARE(echo, masked ? QLineEdit::Password : QLineEdit::Normal);
    }
};

QTEST_MAIN(TestFailurePolicy)
#include "tst_failurepolicy.moc"
