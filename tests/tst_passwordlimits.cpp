// SPDX-License-Identifier: GPL-3.0-or-later
// The password boxes take at most Password::MaxTypedLength characters: a
// pasted text of millions is cut there instead of freezing the window; and
// every one of them keeps the input method out.
#include "forms/clicklabel.h"
#include "forms/form3.h"
#include "shell/appinfo.h"
#include "shell/newdiary.h"
#include "shell/qtboxes.h"
#include "store/password.h"
#include "tests/mainwindowtest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// What a box tells the input method when it gets the focus.
struct InputMethodView
{
    bool takesInputMethod = true;
    bool saysHidden = false;
};

InputMethodView askedByInputMethod(QLineEdit *box)
{
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
    QApplication::sendEvent(box, &query);
    return {query.value(Qt::ImEnabled).toBool(), (query.value(Qt::ImHints).toInt() & Qt::ImhHiddenText) != 0};
}

// The real input boxes, everything else scripted.
class RealInputBoxes : public ScriptedBoxes
{
public:
    QString inputBox(const QString &prompt, bool masked) override
    {
        prompts << prompt;
        return QtBoxes().inputBox(prompt, masked);
    }
};

} // namespace

class TestPasswordLimits : public MainWindowTest
{
    Q_OBJECT

private slots:
    // With an input method on, "mima2026" typed into a box it serves becomes
    // Chinese characters: a password nobody could type into the password
    // window again. Every box that takes a password keeps it out, and says
    // its text is hidden.
    void everyPasswordBoxKeepsTheInputMethodOut_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("boxCount");
        QTest::newRow("the password window") << "password window" << 1;
        QTest::newRow("a new diary, typed twice") << "new diary" << 2;
        QTest::newRow("the password change, old, new and again") << "change" << 3;
    }
    void everyPasswordBoxKeepsTheInputMethodOut()
    {
        QFETCH(QString, where);
        QFETCH(int, boxCount);
        startWithNewDiary();
        boxes.reset();
        auto realInput = std::make_unique<RealInputBoxes>();
        realInput->createAnswers = {Boxes::NewDiaryAnswer::Create};
        const QString typed = QStringLiteral("mima2026");
        QList<InputMethodView> seen;
        const auto answering = answerEachInputDialog([&](QInputDialog *dialog) {
            auto *field = dialog->findChild<QLineEdit *>();
            seen << askedByInputMethod(field);
            // The old password first, then the new one.
            QTest::keyClicks(field, where == QLatin1String("change") && seen.size() == 1 ? TestDiary::Password : typed);
            dialog->accept();
        });

        if (where == QLatin1String("password window")) {
            Form3 form;
            form.show();
            seen << askedByInputMethod(form.Text1);
        } else if (where == QLatin1String("new diary")) {
            const QString path = diary->folder() + QStringLiteral("/new/data.sql");
            QCOMPARE(NewDiary::offer(App::diaryPlaces(), path), path);
            QVERIFY(Password::matches(
                TestDiary(QFileInfo(path).absolutePath(), TestDiary::Kind::Sealed, TestDiary::Make::Existing)
                    .storedPassword(),
                typed));
        } else {
            auto form = openMainWindow();
            QTest::mouseClick(form->Label5, Qt::LeftButton);
            QVERIFY(Password::matches(diary->storedPassword(), typed));
        }
        QCOMPARE(seen.size(), boxCount);
        for (const InputMethodView &box : seen) {
            QVERIFY(!box.takesInputMethod);
            QVERIFY(box.saysHidden);
        }
        QCOMPARE(realInput->messages.filter(QStringLiteral("不一样")), QStringList());
    }

    void thePasswordWindowTakesAtMost1024()
    {
        TestDiary diary;
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        Form3 form;
        QCOMPARE(form.Text1->maxLength(), 1024);
        form.show();
        QElapsedTimer timer;
        timer.start();
        form.Text1->insert(QString(16 * 1024 * 1024, u'密'));
        QCOMPARE(form.Text1->text().size(), 1024);
        QVERIFY(timer.elapsed() < 60000);
    }

    void theMaskedInputBoxTakesAtMost1024_data()
    {
        QTest::addColumn<bool>("masked");
        QTest::addColumn<int>("limit");
        QTest::newRow("masked") << true << 1024;
        QTest::newRow("plain text") << false << 32767; // QLineEdit's own
    }
    void theMaskedInputBoxTakesAtMost1024()
    {
        QFETCH(bool, masked);
        QFETCH(int, limit);
        int seen = -1;
        QTimer::singleShot(0, this, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QInputDialog *>(widget)) {
                    seen = dialog->findChild<QLineEdit *>()->maxLength();
                    dialog->reject();
                }
            }
        });
        QtBoxes boxes;
        QCOMPARE(boxes.inputBox(QStringLiteral("密码"), masked), QString());
        QCOMPARE(seen, limit);
    }
};

QTEST_MAIN(TestPasswordLimits)
#include "tst_passwordlimits.moc"
