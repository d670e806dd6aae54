#include "mainwindowtest.h"

#include "appinfo.h"
#include "clicklabel.h"

#include <QTest>

void MainWindowTest::startWithNewDiary()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    diary = std::make_unique<TestDiary>();
    App::setFolderForTesting(diary->folder());
    boxes = std::make_unique<ScriptedBoxes>();
}

void MainWindowTest::checkNothingUnexpected()
{
    QCOMPARE(boxes->errors, (QList<QPair<int, QString>>()));
    QCOMPARE(boxes->unexpectedPrompts, 0);
    boxes.reset();
    diary.reset();
}

std::unique_ptr<Form1> MainWindowTest::openMainWindow()
{
    auto form = std::make_unique<Form1>();
    form->Form_Load();
    form->show();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(form.get())); }();
    return form;
}

void MainWindowTest::loadDay(Form1 &form, const QDate &day)
{
    QTest::mouseClick(form.Label4, Qt::LeftButton);
    clickCalendarDay(form.MonthView1, day);
    QTest::mouseClick(form.Label6, Qt::LeftButton);
}
