// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowflow.h"

#include "app/draftoffer.h"
#include "forms/form1.h"
#include "forms/form3.h"
#include "forms/windowlook.h"
#include "shell/appinfo.h"
#include "shell/boxes.h"
#include "shell/failurepolicy.h"
#include "shell/loadfailure.h"
#include "shell/newdiary.h"
#include "shell/storemessages.h"

#include "store/conflictcopies.h"
#include "store/diaryfile.h"
#include "store/diarylocation.h"
#include "store/storeerror.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

WindowFlow::~WindowFlow()
{
    delete m_mainWindowAhead;
    for (QWidget *window : {static_cast<QWidget *>(m_form1), static_cast<QWidget *>(m_form3)}) {
        if (window) {
            window->disconnect(this);
            delete window;
        }
    }
}

bool WindowFlow::holdDiary(const QString &path)
{
    // A diary not made yet takes its lock once it is (offerNewDiary): a start
    // that makes none leaves nothing behind.
    if (!QFileInfo::exists(path))
        return true;
    auto lock = std::make_unique<DiaryLock>(path);
    switch (lock->take()) {
    case DiaryLock::State::Held:
        if (!lock->takenFrom().isEmpty())
            MsgBox(lockFromAnotherMachineMessage(lock->takenFrom()));
        m_lock = std::move(lock);
        listenForLaterStarts(path);
        return true;
    case DiaryLock::State::Unavailable:
        // No lock file can be made (a state folder that cannot be written):
        // this copy only reads, so that one started once it can be written
        // takes the lock and is the only writer.
        DiaryFile::keepReadOnly(path);
        return true;
    case DiaryLock::State::HeldElsewhere:
        break;
    }
    // A lock that says nothing of its holder is no dead end: the owner, who
    // knows, may take it over.
    if (const std::optional<DiaryLock::Doubtful> doubtful = lock->doubtfulHolder()) {
        if (boxes().questionBox(doubtfulLockQuestion(path, doubtful->written), TakeOverButton, QuitButton)
            && lock->takeOver() == DiaryLock::State::Held) {
            m_lock = std::move(lock);
            listenForLaterStarts(path);
            return true;
        }
        return false;
    }
    // The copy that has it open brings its window forward; one that cannot
    // be reached (an older release, no runtime folder) is only named.
    if (!WindowCall::callOpenCopy(path))
        MsgBox(diaryAlreadyOpenMessage(path));
    return false;
}

void WindowFlow::listenForLaterStarts(const QString &path)
{
    m_call = std::make_unique<WindowCall>();
    connect(m_call.get(), &WindowCall::called, this, &WindowFlow::bringForward);
    m_call->listen(path);
}

void WindowFlow::bringForward()
{
    // A box or the new entry window over the main window is what the user
    // was last busy with.
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = m_form1 ? static_cast<QWidget *>(m_form1) : static_cast<QWidget *>(m_form3);
    if (!window || !window->isVisible())
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

bool WindowFlow::start()
{
    if (!holdDiary(App::databasePath())) {
        EndProgram();
        return false;
    }
    m_form3 = new Form3;
    m_form3->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_form3, &Form3::passwordAccepted, this, &WindowFlow::openMainWindow);
    connect(m_form3, &Form3::diaryMissing, this, &WindowFlow::offerNewDiary);
    connect(m_form3, &QObject::destroyed, this, [this](QObject *window) {
        m_form3 = nullptr;
        windowGone(window);
    });
    m_form3->Form_Load();
    centerOnScreen(m_form3);
    m_form3->installEventFilter(this);
    m_form3->show();
    tellRememberedMissing();
    // Where no diary is found, the user may make one and go on in this window.
    const std::optional<StoreError> failure = m_form3->openRecordSourceAtLoad();
    if (failure && failure->cause() == StoreError::Cause::Missing)
        return offerNewDiary();
    return true;
}

void WindowFlow::tellRememberedMissing()
{
    if (App::diaryChosen())
        return;
    const DiaryLocation::Choice choice = DiaryLocation::choose(App::diaryPlaces());
    if (!choice.passedOver.isEmpty())
        MsgBox(rememberedMissingMessage(choice.passedOver, choice.path));
}

bool WindowFlow::offerNewDiary()
{
    const QString diary = NewDiary::offer(App::diaryPlaces(), m_form3->Data1.DatabaseName());
    if (diary.isEmpty())
        return true;
    if (diary != m_form3->Data1.DatabaseName()) {
        // Made or found in the folder the user chose: the password window
        // goes on with that diary, and the lock held goes with the other.
        App::chooseDiary(diary);
        m_call.reset();
        m_lock.reset();
        m_form3->Form_Load();
    }
    // The new diary is this copy's from now on.
    if (!m_lock && !holdDiary(diary)) {
        m_form3->close();
        return false;
    }
    m_form3->openRecordSourceAtLoad();
    return true;
}

void WindowFlow::rememberDiary()
{
    // Only a help for the next start: a configuration folder that takes no
    // file costs the user nothing now.
    try {
        DiaryLocation::rememberOpened(App::diaryPlaces(), App::databasePath());
    } catch (const StoreError &error) {
        qWarning("the diary was not remembered: %d %s", error.number(), qPrintable(error.description()));
    }
}

void WindowFlow::openMainWindow()
{
    // The password window goes first; its object lives on until the enter
    // label's handler has returned.
    Form3 *passwordWindow = m_form3;
    m_form3 = nullptr;
    std::optional<DataKey> key = passwordWindow->takeKey();
    passwordWindow->disconnect(this);
    passwordWindow->hide();
    passwordWindow->deleteLater();

    Form1 *form1 = m_mainWindowAhead ? m_mainWindowAhead.data() : new Form1;
    m_mainWindowAhead = nullptr;
    form1->setAttribute(Qt::WA_DeleteOnClose);
    form1->receiveKey(std::move(key));
    // Only the copy holding the lock writes the draft file.
    if (!m_lock)
        form1->drafts().setEnabled(false);
    if (!runLoad(App::databasePath(), [form1] { form1->Form_Load(); })) {
        // A window that could not load goes away; with no window left, the
        // program ends.
        delete form1;
        EndProgram();
        return;
    }
    m_form1 = form1;
    rememberDiary();
    connect(form1, &Form1::passwordChanged, this, &WindowFlow::backUpNow);
    connect(form1, &QObject::destroyed, this, [this](QObject *window) {
        m_form1 = nullptr;
        windowGone(window);
    });
    centerOnScreen(form1);
    form1->show();
    if (!m_backup)
        m_backup = std::make_unique<BackgroundBackup>(App::databasePath());
    DraftOffer::offer(*form1);
    watchForConflictCopies();
}

bool WindowFlow::eventFilter(QObject *watched, QEvent *event)
{
    // Not before the password window's first paint: its map and its first
    // picture go out first, and the building waits for the next idle turn.
    // The type first: a window going away sends events as a mere QWidget.
    if (event->type() == QEvent::Paint && watched == m_form3) {
        m_form3->removeEventFilter(this);
        QTimer::singleShot(0, this, &WindowFlow::buildMainWindowAhead);
    }
    return QObject::eventFilter(watched, event);
}

void WindowFlow::buildMainWindowAhead()
{
    if (!m_form3 || m_form1 || m_mainWindowAhead)
        return;
    m_mainWindowAhead = new Form1;
    // Drawn once where nobody sees it: the background picture is read and
    // the labels' glyphs are made now, not after the password.
    m_mainWindowAhead->grab();
}

void WindowFlow::watchForConflictCopies()
{
    m_diaryFolder.addPath(QFileInfo(App::databasePath()).absolutePath());
    connect(&m_diaryFolder, &QFileSystemWatcher::directoryChanged, this, &WindowFlow::tellConflictCopies,
            Qt::UniqueConnection);
    tellConflictCopies();
}

void WindowFlow::tellConflictCopies()
{
    QList<ConflictCopies::Copy> copies = ConflictCopies::beside(App::databasePath());
    copies.removeIf([this](const ConflictCopies::Copy &copy) { return m_toldCopies.contains(copy.path); });
    if (copies.isEmpty() || !m_form1)
        return;
    // Each is offered once: a box up may let another look at the folder in.
    for (const ConflictCopies::Copy &copy : copies)
        m_toldCopies.insert(copy.path);
    for (const ConflictCopies::Copy &copy : copies) {
        if (!m_form1)
            return;
        m_form1->offerMerge(copy);
    }
}

void WindowFlow::backUpNow()
{
    m_backup.reset();
    m_backup = std::make_unique<BackgroundBackup>(App::databasePath(), BackgroundBackup::When::Now);
}

void WindowFlow::windowGone(QObject *)
{
    // A widget reports its end before its guarded pointers are cleared, so
    // the connection clears the window's pointer itself first: reading it
    // would take the half-destroyed widget for a whole Form1 or Form3.
    if (m_form3.isNull() && m_form1.isNull())
        EndProgram();
}
