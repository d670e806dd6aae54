// SPDX-License-Identifier: GPL-3.0-or-later
// The boxes and the failure policy: a failure stops its handler and shows the
// run-time error message; the real boxes look as the program promises. What
// the message says is tst_failuremessages' table.
#include "shell/appinfo.h"
#include "shell/failurepolicy.h"
#include "shell/qtboxes.h"
#include "store/diaryfile.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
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

// Answers a message box as a user does: "Return" and "Escape" as keys, any
// other answer as a click on the button with that text.
static void answerBox(QMessageBox *box, const QString &answer)
{
    if (answer == QLatin1String("Return"))
        QTest::keyClick(box, Qt::Key_Return);
    else if (answer == QLatin1String("Escape"))
        QTest::keyClick(box, Qt::Key_Escape);
    else
        for (QAbstractButton *button : box->buttons())
            if (button->text() == answer)
                button->click();
}

// The texts of a message box's buttons, in sorted order.
static QStringList buttonTextsOf(QMessageBox *box)
{
    QStringList texts;
    for (QAbstractButton *button : box->buttons())
        texts << button->text();
    texts.sort();
    return texts;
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
        bool ok = runHandler(Activity::SavingChange, [&] {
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
        ok = runHandler(Activity::SavingChange, [&] {
            MsgBox(QStringLiteral("before"));
            throw StoreError(EngineCode::sqlite(13), QStringLiteral("磁盘已满"));
        });
        QVERIFY(!ok);
        QCOMPARE(boxes.messages, QStringList{QStringLiteral("before")});
        QCOMPARE(boxes.errors.size(), 1);
        QCOMPARE(boxes.errors.first().first, 13);
        QVERIFY(boxes.errors.first().second.endsWith(QStringLiteral("磁盘已满")));
        // The program goes on after a failure.
        QCOMPARE(boxes.endCalls, 0);
        QVERIFY(runHandler(Activity::SavingChange, [] {}));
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
            buttonTexts = buttonTextsOf(box);
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            answerBox(box, answer);
        });
        const QString question = QStringLiteral("确定要删除2026/12/13的日记吗?");
        QCOMPARE(QtBoxes().questionBox(question, QStringLiteral("删除"), QStringLiteral("取消")), goesOn);
        QCOMPARE(title, App::Title);
        QCOMPARE(text, question);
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
        // What the box's field held last, as the dialog went: nothing, the
        // answer being the caller's copy alone.
        QString leftInBox = QStringLiteral("unseen");
        whenModalShows([&](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            prompt = dialog->labelText();
            echo = dialog->textEchoMode();
            QVERIFY(dialog->textValue().isEmpty());
            auto *field = dialog->findChild<QLineEdit *>();
            QVERIFY(field);
            leftInBox = field->text();
            connect(field, &QLineEdit::textChanged, [&leftInBox](const QString &text) { leftInBox = text; });
            dialog->setTextValue(typed);
            if (accept)
                dialog->accept();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        const QString got = QtBoxes().inputBox(QStringLiteral("请输入旧密码"), masked);
        QCOMPARE(got, answer);
        QCOMPARE(leftInBox, QString());
        QCOMPARE(title, App::Title);
        QCOMPARE(prompt, QStringLiteral("请输入旧密码"));
        QCOMPARE(echo, masked ? QLineEdit::Password : QLineEdit::Normal);
    }

    // The offer of a new diary: 创建 is the default, Escape cancels, and
    // 选择文件夹… asks for a folder.
    void realNewDiaryBox_data()
    {
        QTest::addColumn<QString>("answer"); // a key, or the text of the button clicked
        QTest::addColumn<Boxes::NewDiaryAnswer>("expected");
        QTest::newRow("Return") << "Return" << Boxes::NewDiaryAnswer::Create;
        QTest::newRow("Escape") << "Escape" << Boxes::NewDiaryAnswer::Cancel;
        QTest::newRow("create") << "创建" << Boxes::NewDiaryAnswer::Create;
        QTest::newRow("choose a folder") << "选择文件夹…" << Boxes::NewDiaryAnswer::ChooseFolder;
        QTest::newRow("cancel") << "取消" << Boxes::NewDiaryAnswer::Cancel;
    }
    void realNewDiaryBox()
    {
        QFETCH(QString, answer);
        QFETCH(Boxes::NewDiaryAnswer, expected);
        QString title;
        QStringList buttonTexts;
        whenModalShows([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            title = box->windowTitle();
            buttonTexts = buttonTextsOf(box);
            answerBox(box, answer);
        });
        QCOMPARE(QtBoxes().newDiaryBox(QStringLiteral("找不到日记文件。")), expected);
        QCOMPARE(title, App::Title);
        QCOMPARE(buttonTexts,
                 QStringList({QStringLiteral("创建"), QStringLiteral("取消"), QStringLiteral("选择文件夹…")}));
    }

    // The folder dialog gives the folder it was left in, or nothing when
    // cancelled; its own words are Chinese too.
    void realFolderBox_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("a folder") << true;
        QTest::newRow("cancelled") << false;
    }
    void realFolderBox()
    {
        QFETCH(bool, accept);
        QTemporaryDir folder;
        QString title, acceptText;
        whenModalShows([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            acceptText = dialog->labelText(QFileDialog::Accept);
            dialog->setDirectory(folder.path());
            if (accept)
                static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own, which checks the folder
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QCOMPARE(QtBoxes().folderBox(QStringLiteral("选择放日记的文件夹")), accept ? folder.path() : QString());
        QCOMPARE(title, QStringLiteral("选择放日记的文件夹"));
        QCOMPARE(acceptText, QStringLiteral("选择"));
    }
};

QTEST_MAIN(TestFailurePolicy)
#include "tst_failurepolicy.moc"
