// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "forms/form1.h"
#include "tests/testsupport.h"

#include <QKeySequence>
#include <QObject>
#include <functional>
#include <memory>

class Form2;

// Hands the main window the diary's key, loads it and shows it, as the
// window flow does after the password window.
void loadAndShow(Form1 &form, std::optional<DataKey> key);

// Clicks the write label (or runs `open`); true when the new entry window
// opened, which is then closed at once with nothing saved.
bool newEntryWindowOpens(Form1 &form, const std::function<void()> &open = {});

// Date label, a mouse click on the day in the calendar, go label.
void loadDay(Form1 &form, const QDate &day);

// Clicks the write label (or runs `open`, which is to open the window as
// well) and runs `act` on the new entry window while it is shown modally; a
// window still open afterwards is closed without a question. Returns whether
// the window had closed by itself.
bool withNewEntryWindow(Form1 &form, const std::function<void(Form2 *)> &act, const std::function<void()> &open = {});

// What the main window's tests share: a fresh diary and scripted boxes for
// each test function, and the user's road to a day's entry.
class MainWindowTest : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<TestDiary> diary;
    std::unique_ptr<ScriptedBoxes> boxes;

    // For init(): a new diary, the program pointed at it, boxes in place.
    void startWithNewDiary();
    // For cleanup(): no run-time error and no unanswered input box.
    void checkNothingUnexpected();

    // Loads and shows the main window as the password window would.
    std::unique_ptr<Form1> openMainWindow();
    // The same, made the active window, so that its shortcuts work; nothing
    // when it does not become active.
    std::unique_ptr<Form1> openActiveWindow();

    // Keys as the window delivers them: to the focus widget, after the
    // window's shortcuts have had their turn. No events are processed in
    // between, so a modal window opened by a key is met by the test's timer.
    static void press(const QKeySequence &keys);
};
