#include "mainwindowtest.h"

#include "appinfo.h"
#include "clicklabel.h"
#include "form2.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

void MainWindowTest::startWithNewDiary()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    diary = std::make_unique<TestDiary>();
    App::setFolderForTesting(diary->folder());
    // Boxes left over by a failed test go first: going after the new ones,
    // they would put the real boxes back in force.
    boxes.reset();
    boxes = std::make_unique<ScriptedBoxes>();
}

void MainWindowTest::checkNothingUnexpected()
{
    QCOMPARE(boxes->errors, (QList<QPair<int, QString>>()));
    QCOMPARE(boxes->unexpectedPrompts, 0);
    boxes.reset();
    diary.reset();
}

void loadAndShow(Form1 &form)
{
    form.Form_Load();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

std::unique_ptr<Form1> MainWindowTest::openMainWindow()
{
    auto form = std::make_unique<Form1>();
    loadAndShow(*form);
    return form;
}

bool withNewEntryWindow(Form1 &form, const std::function<void(Form2 *)> &act, const std::function<void()> &open)
{
    bool closedByItself = true;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<Form2 *>(QApplication::activeModalWidget()));
        auto *window = qobject_cast<Form2 *>(QApplication::activeModalWidget());
        act(window);
        QTest::qWait(0);
        if (QApplication::activeModalWidget() == window) {
            closedByItself = false;
            QTest::mouseClick(window->Command2, Qt::LeftButton);
        }
    });
    if (open)
        open();
    else
        QTest::mouseClick(form.write, Qt::LeftButton);
    return closedByItself;
}

void loadDay(Form1 &form, const QDate &day)
{
    QTest::mouseClick(form.Label4, Qt::LeftButton);
    clickCalendarDay(form.MonthView1, day);
    QTest::mouseClick(form.Label6, Qt::LeftButton);
}
