// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's drafts: when the text area's text and the new entry
// window's go into the draft file, and how a draft comes back.
#include "forms/form1.h"

#include "forms/clicklabel.h"
#include "forms/form2.h"
#include "forms/windowlook.h"
#include "shell/appinfo.h"
#include "shell/boxes.h"
#include "shell/loadfailure.h"
#include "store/datetext.h"

#include <QPlainTextEdit>

using Place = DraftFile::Place;

void Form1::keepDrafts()
{
    m_textAreaDay = App::today();
    m_drafts.setDiary(App::databasePath()); // the key came with receiveKey
    m_drafts.bindTo([this] { return Data2.draftBinding(); });
    m_drafts.watch(
        Place::MainTextArea, Text1, [this] { return m_untouchedText; }, [this] { return m_textAreaDay; });
}

void Form1::openNewEntryWindow(const std::optional<QDate> &day, const std::optional<QString> &restoredText)
{
    if (!m_follower.followOrTell(Activity::LoadingDay))
        return;
    Form2 form2;
    form2.Data1.useKey(key());
    form2.Data1.useMemory(m_memory.get());
    form2.followWith(&m_follower);
    // One reading of the clock for the check and the day the window names;
    // a save for today reads it again, in case the day turns meanwhile.
    const QDate shownDay = day.value_or(App::today());
    bool written = false;
    if (!runLoad(App::databasePath(), [&] {
            form2.Form_Load();
            // A draft put back may be for another day; saving it follows
            // the usual rules for that day.
            if (!restoredText)
                written = form2.dayIsWritten(shownDay);
        }))
        return;
    // Said before anything is typed, rather than after.
    if (written) {
        MsgBox(!day || *day == App::today() ? Form2::AlreadyWrittenMessage
                                            : Form2::dayAlreadyWrittenMessage(DateText::fromDate(*day)));
        return;
    }
    if (day)
        form2.setEntryDay(*day);
    form2.showDay(shownDay);
    if (restoredText)
        form2.Text1->setPlainText(*restoredText);
    m_drafts.watch(
        Place::NewEntryWindow, form2.Text1, [] { return QString(); }, [&form2] { return form2.entryDay(); });
    // Stored, or thrown away by the user: the draft goes with the window.
    bool homed = false;
    const auto draftGoes = [this, &homed] {
        homed = true;
        m_drafts.unwatch(Place::NewEntryWindow);
        m_drafts.clear(Place::NewEntryWindow);
    };
    connect(&form2, &Form2::entryStored, this, draftGoes);
    connect(&form2, &QDialog::rejected, this, draftGoes);
    centerOnScreen(&form2);
    form2.exec();
    // A save refused (the day was written meanwhile) keeps the draft.
    if (!homed) {
        m_drafts.settle(Place::NewEntryWindow);
        m_drafts.unwatch(Place::NewEntryWindow);
    }
}

void Form1::restoreDraft(const DraftFile::Draft &draft)
{
    if (draft.place == Place::NewEntryWindow) {
        openNewEntryWindow(draft.day, draft.text);
        return;
    }
    // The draft's day is loaded as the go label loads it, so that overwriting
    // goes to that day's entry; the text then differs from what the window
    // put there, as it did when it was typed.
    Label4->setText(DateText::fromDate(draft.day));
    Label6->setEnabled(true);
    Label6_Click();
    if (!m_dayLoaded || m_textAreaDay != draft.day)
        return; // the day did not load: the draft stays in the file
    Text1->setPlainText(draft.text);
    m_drafts.settle(Place::MainTextArea);
}
