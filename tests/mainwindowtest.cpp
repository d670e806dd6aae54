// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/mainwindowtest.h"

#include "forms/clicklabel.h"
#include "forms/form2.h"
#include "shell/appinfo.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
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
    QCOMPARE(boxes->unexpectedQuestions, 0);
    boxes.reset();
    diary.reset();
}

void loadAndShow(Form1 &form, std::optional<DataKey> key)
{
    form.receiveKey(std::move(key));
    form.Form_Load();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

std::unique_ptr<Form1> MainWindowTest::openMainWindow()
{
    // The key is opened first, as the password window opens it before the
    // main window exists: the clock starts with the window.
    std::optional<DataKey> key = diary->openKey();
    auto form = std::make_unique<Form1>();
    loadAndShow(*form, std::move(key));
    return form;
}

std::unique_ptr<Form1> MainWindowTest::openActiveWindow()
{
    auto form = openMainWindow();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    return form;
}

void MainWindowTest::press(const QKeySequence &keys)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keySequence(focus, keys);
}

bool withNewEntryWindow(Form1 &form, const std::function<void(Form2 *)> &act, const std::function<void()> &open)
{
    bool closedByItself = true;
    bool shown = false;
    // Looks while the click's handler runs, which may first wait for work
    // off the window's thread (a loop of its own), and acts once the window
    // is the modal one.
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *window = qobject_cast<Form2 *>(QApplication::activeModalWidget());
        if (!window || shown)
            return;
        shown = true;
        look.stop();
        // However this leaves, a check that failed and returned at once
        // included, a window still open is closed: else the modal loop of
        // the click below would hold the test until its time runs out.
        const auto closeWhatIsLeft = qScopeGuard([&] {
            QTest::qWait(0);
            if (auto *left = qobject_cast<Form2 *>(QApplication::activeModalWidget())) {
                closedByItself = false;
                left->done(QDialog::Rejected);
            }
        });
        act(window);
    });
    look.start();
    if (open)
        open();
    else
        QTest::mouseClick(form.write, Qt::LeftButton);
    look.stop();
    if (!shown)
        QTest::qFail("the new entry window did not open", __FILE__, __LINE__);
    return closedByItself;
}

bool newEntryWindowOpens(Form1 &form, const std::function<void()> &open)
{
    bool opened = false;
    // Looks while the window's modal loop runs; with no window, never.
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto *window = qobject_cast<Form2 *>(QApplication::activeModalWidget())) {
            opened = true;
            window->done(QDialog::Rejected);
        }
    });
    look.start();
    if (open)
        open();
    else
        QTest::mouseClick(form.write, Qt::LeftButton);
    return opened;
}

void loadDay(Form1 &form, const QDate &day)
{
    QTest::mouseClick(form.Label4, Qt::LeftButton);
    clickCalendarDay(form.MonthView1, day);
    QTest::mouseClick(form.Label6, Qt::LeftButton);
}
