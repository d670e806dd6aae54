// SPDX-License-Identifier: GPL-3.0-or-later
// Text typed and not yet saved: kept in a draft file of this machine's, never
// beside the diary, sealed in a sealed diary, offered back after the next
// right password, and gone once it has a home or was thrown away; one the
// release before left beside the diary is offered once more and moves in. A
// kill -9 is a real one: this program starts a copy of itself as the typist
// and kills it.
#include "app/draftoffer.h"
#include "app/windowflow.h"
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "forms/form3.h"
#include "shell/appinfo.h"
#include "shell/storemessages.h"
#include "store/datetext.h"
#include "store/diary.h"
#include "store/diaryformat.h"
#include "store/diarylock.h"
#include "store/draftfile.h"
#include "store/entryseal.h"
#include "store/legacydraft.h"
#include "store/machinestate.h"
#include "store/storeerror.h"
#include "tests/mainwindowtest.h"
#include "tests/tst_admin_support.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>

using Place = DraftFile::Place;
Q_DECLARE_METATYPE(DraftFile::Place)

namespace {

const QString Typed = QStringLiteral("昨夜下了雪, 路上很滑。 snow 2");

// Types as the user does: Latin letters key by key, Chinese through the
// input method, which commits one character at a time.
void typeInto(QWidget *area, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(area, QString(c));
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(area, &commit);
    }
}

QString draftPath(const TestDiary &diary)
{
    return DraftFile::pathFor(diary.path());
}

DraftFile::Binding bindingOf(const TestDiary &diary)
{
    return Diary::inspect(diary.path()).draftBinding();
}

std::optional<QList<DraftFile::Draft>> draftsIn(const TestDiary &diary)
{
    std::optional<DataKey> key = diary.openKey();
    return DraftFile::read(draftPath(diary), key ? &*key : nullptr, bindingOf(diary));
}

// Waits until the draft file holds `text` for `place`.
bool draftHolds(const TestDiary &diary, Place place, const QString &text)
{
    for (int i = 0; i < 200; ++i) {
        if (const auto drafts = draftsIn(diary))
            for (const DraftFile::Draft &draft : *drafts)
                if (draft.place == place && draft.text == text)
                    return true;
        QTest::qWait(50);
    }
    return false;
}

// How the typist types: all at once, then waits until the draft holds it;
// or steadily, a key every 300 ms without a pause, and is killed at the last.
enum class Typing { Burst, Steady };
constexpr int SteadyKeyMs = 300;

// The typist: a copy of this program that opens the main window on the diary
// in FOLDER, types TEXT into the place's text area (over DAY's entry, for the
// main window), says "typed" (once the draft holds it, for a burst), and
// waits to be killed.
int typist(const QStringList &arguments)
{
    const QString folder = arguments.at(0);
    const auto kind = arguments.at(1) == QLatin1String("plain") ? TestDiary::Kind::Plain : TestDiary::Kind::Sealed;
    const auto place = arguments.at(2) == QLatin1String("main") ? Place::MainTextArea : Place::NewEntryWindow;
    const QDate day = QDate::fromString(arguments.at(3), Qt::ISODate);
    const QString text = arguments.at(4);
    const Typing typing = arguments.at(5) == QLatin1String("steady") ? Typing::Steady : Typing::Burst;
    TestDiary diary(folder, kind, TestDiary::Make::Existing);
    App::setFolderForTesting(folder);
    ScriptedBoxes boxes;
    Form1 form;
    form.receiveKey(diary.openKey());
    form.Form_Load();
    form.show();
    const auto typeAndWait = [&](QPlainTextEdit *area) {
        area->setFocus();
        area->selectAll();
        if (typing == Typing::Steady) {
            for (const QChar c : text) {
                typeInto(area, QString(c));
                QTest::qWait(SteadyKeyMs);
            }
        } else {
            typeInto(area, text);
            if (!draftHolds(diary, place, text))
                std::exit(3);
        }
        std::printf("typed\n");
        std::fflush(stdout);
        for (;;)
            QTest::qWait(1000);
    };
    if (place == Place::MainTextArea) {
        // Today is typed over as the window opens; another day is loaded first.
        if (day != App::today()) {
            form.Label4->setText(DateText::fromDate(day));
            form.Label6->setEnabled(true);
            QTest::mouseClick(form.Label6, Qt::LeftButton);
        }
        typeAndWait(form.Text1);
    }
    QTimer::singleShot(0, [&] {
        while (!qobject_cast<Form2 *>(QApplication::activeModalWidget()))
            QTest::qWait(10);
        typeAndWait(qobject_cast<Form2 *>(QApplication::activeModalWidget())->Text1);
    });
    QTest::mouseClick(form.write, Qt::LeftButton);
    return 4;
}

// Starts the typist and kills it with SIGKILL once it says it has typed.
bool typeAndKill(const TestDiary &diary, Place place, const QDate &day, const QString &text,
                 Typing typing = Typing::Burst)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--typist"), diary.folder(),
                 diary.kind() == TestDiary::Kind::Plain ? QStringLiteral("plain") : QStringLiteral("sealed"),
                 place == Place::MainTextArea ? QStringLiteral("main") : QStringLiteral("new"),
                 day.toString(Qt::ISODate), text,
                 typing == Typing::Steady ? QStringLiteral("steady") : QStringLiteral("burst")});
    QByteArray out;
    while (!out.contains("typed") && child.waitForReadyRead(20000))
        out += child.readAllStandardOutput();
    if (child.processId() > 0) // 0 would be this whole process group
        ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
    if (!out.contains("typed"))
        qWarning() << "typist:" << out << child.readAllStandardError();
    return out.contains("typed") && child.exitStatus() == QProcess::CrashExit;
}

// Gives the right password, as the user does; `inForm2` acts on a new entry
// window that opens meanwhile (which is then closed if still open). Returns
// whether one opened.
bool throughThePassword(WindowFlow &flow, const std::function<void(Form2 *)> &inForm2 = {})
{
    bool opened = false;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *form2 = qobject_cast<Form2 *>(QApplication::activeModalWidget());
        if (!form2 || opened)
            return;
        opened = true;
        if (inForm2)
            inForm2(form2);
        if (form2->isVisible())
            form2->done(QDialog::Rejected);
    });
    look.start();
    flow.start();
    flow.passwordWindow()->Text1->setText(TestDiary::Password);
    QTest::mouseClick(flow.passwordWindow()->Label2, Qt::LeftButton);
    return opened;
}

QByteArray draftBytes(const TestDiary &diary, const QList<DraftFile::Draft> &drafts)
{
    std::optional<DataKey> key = diary.openKey();
    return DraftFile::encode(drafts, key ? &*key : nullptr, bindingOf(diary));
}

void putDrafts(const TestDiary &diary, const QList<DraftFile::Draft> &drafts)
{
    DraftFile::writeBytes(draftPath(diary), draftBytes(diary, drafts));
}

// The files in the diary's folder, hidden ones too.
QStringList filesBeside(const TestDiary &diary)
{
    return QDir(diary.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestDrafts : public MainWindowTest
{
    Q_OBJECT

private slots:
    void init() { startWithNewDiary(); }
    void cleanup() { checkNothingUnexpected(); }

    // Typed, killed with kill -9, the right password, offered, put back, saved.
    void killedTypingIsOfferedBackAndSaved_data()
    {
        QTest::addColumn<TestDiary::Kind>("kind");
        QTest::addColumn<Place>("place");
        QTest::addColumn<int>("daysAgo"); // of the entry typed over in the main window
        QTest::newRow("sealed, new entry window") << TestDiary::Kind::Sealed << Place::NewEntryWindow << 3;
        QTest::newRow("sealed, main window, a day loaded") << TestDiary::Kind::Sealed << Place::MainTextArea << 3;
        QTest::newRow("sealed, main window, as it opened") << TestDiary::Kind::Sealed << Place::MainTextArea << 0;
        QTest::newRow("plain, new entry window") << TestDiary::Kind::Plain << Place::NewEntryWindow << 3;
        QTest::newRow("plain, main window, a day loaded") << TestDiary::Kind::Plain << Place::MainTextArea << 3;
    }
    void killedTypingIsOfferedBackAndSaved()
    {
        QFETCH(TestDiary::Kind, kind);
        QFETCH(Place, place);
        QFETCH(int, daysAgo);
        diary = std::make_unique<TestDiary>(kind);
        App::setFolderForTesting(diary->folder());
        const QDate day = App::today().addDays(-daysAgo);
        const QString old = QStringLiteral("三天前的日记");
        diary->addEntry(day, old);
        QVERIFY(typeAndKill(*diary, place, day, Typed));
        const QDate typedFor = place == Place::MainTextArea ? day : App::today();
        const auto typed = draftsIn(*diary);
        QVERIFY(typed && typed->size() == 1);
        const QByteArray typedBytes = fileBytes(draftPath(*diary));

        boxes->questionAnswers = {false}; // 恢复
        WindowFlow flow;
        QString inWindow;
        const bool form2Opened = throughThePassword(flow, [&](Form2 *form2) {
            inWindow = textAreaText(form2->Text1);
            QCOMPARE(diary->entryCount(), 1); // nothing stored before the user saves
            QTest::mouseClick(form2->Command1, Qt::LeftButton);
        });
        Form1 *form = flow.mainWindow();
        QVERIFY(form);
        QCOMPARE(boxes->questions.size(), 1);
        QCOMPARE(boxes->questions.first(), DraftOffer::question(typed->first()));
        // It says when it was typed.
        QVERIFY(boxes->questions.first().contains(DateText::fromDateTime(typed->first().typedAt.toLocalTime())));
        QVERIFY(boxes->questions.first().contains(DateText::fromDate(typedFor)));
        QCOMPARE(boxes->questionButtons.first(), (QStringList{DraftOffer::DiscardButton, DraftOffer::RestoreButton}));
        QCOMPARE(form2Opened, place == Place::NewEntryWindow);
        if (place == Place::NewEntryWindow) {
            QCOMPARE(inWindow, Typed);
            QCOMPARE(diary->entriesOn(App::today()), (QList<QVariant>{Typed}));
        } else {
            QCOMPARE(textAreaText(form->Text1), Typed);
            // The draft's day is loaded, so that overwriting goes to it.
            QCOMPARE(form->Label4->text(), DateText::fromDate(day));
            // Nothing but the opening's own words: a diary kept in the clear
            // is sealed at the password, and today is not written.
            QStringList opening;
            if (kind == TestDiary::Kind::Plain)
                opening << diarySealedMessage();
            if (daysAgo)
                opening << Form1::TodayNotWrittenMessage;
            QCOMPARE(boxes->messages, opening);
            QCOMPARE(diary->entriesOn(day), (QList<QVariant>{old}));
            QVERIFY(QFile::exists(draftPath(*diary)));
            QTest::mouseClick(form->edit, Qt::LeftButton);
            QCOMPARE(boxes->messages.last(), Form1::ModifiedMessage);
            QCOMPARE(diary->entriesOn(day), (QList<QVariant>{Typed}));
        }
        QVERIFY(!QFile::exists(draftPath(*diary)));
        // Typed, kept, offered and saved: the diary's folder holds the diary
        // alone (its backups have a folder of their own); the lock and the
        // draft were this machine's.
        if (flow.backup())
            flow.backup()->wait();
        QCOMPARE(filesBeside(*diary), QStringList{QStringLiteral("data.sql")});
        QCOMPARE(QFileInfo(DiaryLock::pathFor(diary->path())).absolutePath(), MachineState::folder());
        QCOMPARE(QFileInfo(draftPath(*diary)).absolutePath(), MachineState::folder());
        // Put back after the save, the draft opens as older than the diary,
        // and is offered as such: it never silently rolls the saved entry
        // back (one in the clear beside a plain diary is no secret to keep,
        // and stays the owner's to take or leave).
        if (kind == TestDiary::Kind::Sealed) {
            writeBytes(draftPath(*diary), typedBytes);
            const auto putBack = draftsIn(*diary);
            QVERIFY(putBack && putBack->size() == 1 && putBack->first().diarySavedSince);
            QVERIFY(DraftOffer::question(putBack->first()).contains(DraftOffer::SavedSinceLine));
        }
    }

    // Typing that never pauses for a second (pinyin keys come well under
    // one apart) is kept all the same, at the latest every two seconds: a
    // kill after five seconds of it leaves a draft holding nearly all of it.
    void steadyTypingIsKept_data()
    {
        QTest::addColumn<Place>("place");
        QTest::newRow("new entry window") << Place::NewEntryWindow;
        QTest::newRow("main window, a day loaded") << Place::MainTextArea;
    }
    void steadyTypingIsKept()
    {
        QFETCH(Place, place);
        const QDate day = App::today().addDays(-3);
        diary->addEntry(day, QStringLiteral("三天前的日记"));
        const QString steady = QStringLiteral("一直在打字, 没有停下来 ok"); // 16 keys, 4.8 s
        QVERIFY(typeAndKill(*diary, place, day, steady, Typing::Steady));
        const auto drafts = draftsIn(*diary);
        QVERIFY(drafts && drafts->size() == 1);
        const QString kept = drafts->first().text;
        // Two seconds' keys at most are missing, and a moment's slack.
        QVERIFY2(steady.startsWith(kept) && kept.size() >= steady.size() - 2000 / SteadyKeyMs - 2, qPrintable(kept));

        boxes->questionAnswers = {false}; // 恢复
        WindowFlow flow;
        throughThePassword(flow);
        QCOMPARE(boxes->questions.size(), 1);
        QCOMPARE(boxes->questions.first(), DraftOffer::question(drafts->first()));
    }

    // Two drafts: the new entry window's thrown away, the main window's put
    // back. Only the one put back stays in the file, until it has a home.
    void throwingAwayRemovesTheDraft()
    {
        const QDate day = App::today().addDays(-1);
        diary->addEntry(App::today(), QStringLiteral("今天"));
        putDrafts(
            *diary,
            {DraftFile::Draft{Place::NewEntryWindow, day, QStringLiteral("丢掉的"), QDateTime::currentDateTimeUtc()},
             DraftFile::Draft{Place::MainTextArea, day, QStringLiteral("留下的"), QDateTime::currentDateTimeUtc()}});
        boxes->questionAnswers = {true, false}; // 放弃, 恢复
        WindowFlow flow;
        QVERIFY(!throughThePassword(flow));
        QCOMPARE(boxes->questions.size(), 2);
        QVERIFY(boxes->questions.at(0).contains(QStringLiteral("写日记窗口")));
        QVERIFY(boxes->questions.at(1).contains(QStringLiteral("主窗口的文字区")));
        QCOMPARE(textAreaText(flow.mainWindow()->Text1), QStringLiteral("留下的"));
        const auto left = draftsIn(*diary);
        QVERIFY(left);
        QCOMPARE(left->size(), 1);
        QCOMPARE(left->first().text, QStringLiteral("留下的"));
        QCOMPARE(diary->entryCount(), 1);

        // Thrown away at Go's question, the text goes from the file too.
        boxes->questionAnswers = {true}; // 放弃
        loadDay(*flow.mainWindow(), App::today());
        QCOMPARE(textAreaText(flow.mainWindow()->Text1), QStringLiteral("今天"));
        flow.mainWindow()->drafts().flush();
        QVERIFY(!QFile::exists(draftPath(*diary)));
    }

    // A new entry typed before midnight comes back for the day it was typed
    // for, and saving it follows the rules of that day: stored when the day
    // is free, refused (the draft kept) when it was written meanwhile.
    void newEntryDraftKeepsItsDay_data()
    {
        QTest::addColumn<bool>("writtenMeanwhile");
        QTest::newRow("the day is free") << false;
        QTest::newRow("the day was written meanwhile") << true;
    }
    void newEntryDraftKeepsItsDay()
    {
        QFETCH(bool, writtenMeanwhile);
        const QDate yesterday = App::today().addDays(-1);
        const QString there = QStringLiteral("别处写的");
        if (writtenMeanwhile)
            diary->addEntry(yesterday, there);
        putDrafts(*diary, {DraftFile::Draft{Place::NewEntryWindow, yesterday, Typed, QDateTime::currentDateTimeUtc()}});
        boxes->questionAnswers = {false}; // 恢复
        WindowFlow flow;
        QVERIFY(throughThePassword(flow, [&](Form2 *form2) {
            QCOMPARE(textAreaText(form2->Text1), Typed);
            QCOMPARE(form2->entryDay(), yesterday);
            QTest::mouseClick(form2->Command1, Qt::LeftButton);
        }));
        QCOMPARE(diary->entriesOn(yesterday), (QList<QVariant>{writtenMeanwhile ? there : Typed}));
        QCOMPARE(diary->entriesOn(App::today()), QList<QVariant>());
        QCOMPARE(boxes->messages.contains(Form2::dayAlreadyWrittenMessage(DateText::fromDate(yesterday))),
                 writtenMeanwhile);
        QCOMPARE(QFile::exists(draftPath(*diary)), writtenMeanwhile);
        if (writtenMeanwhile)
            QVERIFY(draftHolds(*diary, Place::NewEntryWindow, Typed));
    }

    // A draft the program did not leave as it is (damaged, its count of
    // saves changed, in the clear beside a sealed diary, no regular file) is
    // told with its number, offered nothing, and left where it is.
    void untrueDraftIsToldAndLeft_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::newRow("damaged") << "damaged";
        QTest::newRow("its count of saves changed") << "count";
        QTest::newRow("in the clear, planted") << "planted";
        QTest::newRow("a pipe") << "pipe";
        QTest::newRow("a link to a draft") << "link";
    }
    void untrueDraftIsToldAndLeft()
    {
        QFETCH(QString, tamper);
        const QString path = draftPath(*diary);
        const QList<DraftFile::Draft> drafts{
            {Place::NewEntryWindow, App::today(), QStringLiteral("不是现在的文字"), QDateTime::currentDateTimeUtc()}};
        if (tamper == QLatin1String("damaged")) {
            DraftFile::writeBytes(path, "MOSSVALE-DRAFT 2 sealed\nnot a sealed draft");
        } else if (tamper == QLatin1String("count")) {
            // Made to look typed at the count of now after a later save.
            QByteArray bytes = draftBytes(*diary, drafts);
            const quint32 count = bindingOf(*diary).windowSaves;
            const QByteArray header = "MOSSVALE-DRAFT 3 sealed " + QByteArray::number(count);
            QVERIFY(bytes.startsWith(header + '\n'));
            bytes.replace(0, header.size(), "MOSSVALE-DRAFT 3 sealed " + QByteArray::number(count + 1));
            DraftFile::writeBytes(path, bytes);
        } else if (tamper == QLatin1String("planted")) {
            DraftFile::writeBytes(path, DraftFile::encode(drafts, nullptr, {}));
        } else if (tamper == QLatin1String("pipe")) {
            MachineState::makeFolder();
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            const QString elsewhere = diary->folder() + QStringLiteral("/elsewhere");
            putDrafts(*diary, drafts);
            QVERIFY(QFile::rename(path, elsewhere));
            QVERIFY(QFile::link(elsewhere, path));
        }
        const QFileInfo before(path);
        const QByteArray bytes = before.isFile() && !before.isSymLink() ? fileBytes(path) : QByteArray();

        WindowFlow flow;
        QVERIFY(!throughThePassword(flow));
        QVERIFY(flow.mainWindow());
        QCOMPARE(boxes->questions, QStringList());
        QCOMPARE(boxes->messages.size(), 2); // today is not written, and the draft
        QVERIFY2(boxes->messages.last().contains(QString::number(StoreError::DraftDamaged)),
                 qPrintable(boxes->messages.last()));
        const QFileInfo after(path);
        QVERIFY(after.exists() || after.isSymLink());
        if (!bytes.isEmpty())
            QCOMPARE(fileBytes(path), bytes);
        QCOMPARE(diary->entryCount(), 0);
    }

    // Another machine saved, and a sync service brought its copy while this
    // one was cut off (killed as it typed): what was typed here is still
    // offered, said to be older than the diary, and put back unsaved.
    void draftFromBeforeAnotherMachinesSaveIsOffered()
    {
        const QDate day = App::today().addDays(-1);
        const QString saved = QStringLiteral("另一台电脑上保存的");
        diary->addEntry(day, saved);
        putDrafts(*diary, {DraftFile::Draft{Place::MainTextArea, day, Typed, QDateTime::currentDateTimeUtc()}});
        {
            Diary elsewhere = Diary::open(diary->path());
            DiaryFormat::countWindowSave(elsewhere.connection()); // what a save from a window counts
        }
        boxes->questionAnswers = {false}; // 恢复
        WindowFlow flow;
        QVERIFY(!throughThePassword(flow));
        Form1 *form = flow.mainWindow();
        QVERIFY(form);
        QCOMPARE(boxes->questions.size(), 1);
        QVERIFY(boxes->questions.first().contains(DraftOffer::SavedSinceLine));
        QCOMPARE(textAreaText(form->Text1), Typed);
        QCOMPARE(diary->entriesOn(day), (QList<QVariant>{saved}));
    }

    // A draft is the diary's, by its full path: another data.sql in another
    // folder never sees it, the same diary reached through a link does.
    void draftBelongsToItsDiary_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("another data.sql, in another folder") << false;
        QTest::newRow("the same diary, through a link to its folder") << true;
    }
    void draftBelongsToItsDiary()
    {
        QFETCH(bool, throughLink);
        const QDate day = App::today().addDays(-1);
        diary->addEntry(day, QStringLiteral("昨天"));
        putDrafts(*diary, {DraftFile::Draft{Place::MainTextArea, day, Typed, QDateTime::currentDateTimeUtc()}});
        TestDiary other;
        const QString othersDraft = QStringLiteral("另一本日记里打的字");
        other.addEntry(day, QStringLiteral("另一本的昨天"));
        putDrafts(other, {DraftFile::Draft{Place::MainTextArea, day, othersDraft, QDateTime::currentDateTimeUtc()}});
        QVERIFY(draftPath(other) != draftPath(*diary));
        QTemporaryDir links;
        const QString linked = links.filePath(QStringLiteral("linked"));
        QVERIFY(QFile::link(diary->folder(), linked));

        App::setFolderForTesting(throughLink ? linked : other.folder());
        boxes->questionAnswers = {false}; // 恢复
        WindowFlow flow;
        throughThePassword(flow);
        QCOMPARE(boxes->questions.size(), 1);
        QCOMPARE(textAreaText(flow.mainWindow()->Text1), throughLink ? Typed : othersDraft);
        // The other's draft is as it was.
        const auto left = draftsIn(throughLink ? other : *diary);
        QVERIFY(left && left->size() == 1);
        QCOMPARE(left->first().text, throughLink ? othersDraft : Typed);
    }

    // A draft the release before left beside the diary, while this machine
    // has none of its own: offered once; what is kept moves into this
    // machine's draft and the file beside the diary goes. One that does not
    // open is told once and moved beside this machine's draft, as it was.
    // Where this machine has a draft of its own, that one is offered and the
    // old one left.
    void draftBesideTheDiary_data()
    {
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("restore");
        QTest::newRow("kept") << "legacy" << true;
        QTest::newRow("thrown away") << "legacy" << false;
        QTest::newRow("does not open") << "damaged" << false;
        QTest::newRow("this machine has its own") << "both" << false;
    }
    void draftBesideTheDiary()
    {
        QFETCH(QString, found);
        QFETCH(bool, restore);
        const QDate day = App::today().addDays(-1);
        diary->addEntry(day, QStringLiteral("昨天"));
        const QString beside = LegacyDraft::pathFor(diary->path());
        const QList<DraftFile::Draft> drafts{{Place::MainTextArea, day, Typed, QDateTime::currentDateTimeUtc()}};
        const QByteArray bytes = found == QLatin1String("damaged") ? QByteArray("MOSSVALE-DRAFT 2 sealed\nnot whole")
                                                                   : draftBytes(*diary, drafts);
        writeBytes(beside, bytes);
        const QString own = QStringLiteral("这台电脑上打的字");
        if (found == QLatin1String("both"))
            putDrafts(*diary, {DraftFile::Draft{Place::MainTextArea, day, own, QDateTime::currentDateTimeUtc()}});

        const auto session = [&](bool restoreIt) {
            boxes->messages.clear();
            boxes->questions.clear();
            boxes->questionAnswers = {!restoreIt}; // true: 放弃
            WindowFlow flow;
            throughThePassword(flow);
            return flow.mainWindow() ? textAreaText(flow.mainWindow()->Text1) : QStringLiteral("no main window");
        };
        const QString shown = session(restore);
        const QStringList told = boxes->messages.filter(QString::number(StoreError::DraftDamaged));
        if (found == QLatin1String("damaged")) {
            QCOMPARE(boxes->questions, QStringList());
            QCOMPARE(told.size(), 1);
            QVERIFY(!QFileInfo::exists(beside));
            const QString setAside = draftPath(*diary) + QStringLiteral(".from-beside-diary");
            QCOMPARE(fileBytes(setAside), bytes);
        } else {
            QCOMPARE(told, QStringList());
            QCOMPARE(boxes->questions.size(), 1);
            QCOMPARE(shown, restore ? Typed : QString());
            QCOMPARE(QFileInfo::exists(beside), found == QLatin1String("both"));
        }
        QCOMPARE(filesBeside(*diary),
                 found == QLatin1String("both")
                     ? QStringList({QStringLiteral("data.sql"), QStringLiteral("data.sql.draft")})
                     : QStringList{QStringLiteral("data.sql")});
        if (found == QLatin1String("both")) {
            QCOMPARE(fileBytes(beside), bytes);
            return;
        }

        // Once only: next time only this machine's draft, if one was kept.
        session(true);
        QCOMPARE(boxes->questions.size(), restore ? 1 : 0);
        QCOMPARE(boxes->messages.filter(QString::number(StoreError::DraftDamaged)), QStringList());
        if (restore)
            QVERIFY(draftHolds(*diary, Place::MainTextArea, Typed));
    }

    // The new entry window's cancel, once the user says 放弃, takes the draft
    // with it; 继续写 keeps both.
    void cancelClearsTheDraft()
    {
        auto form = openMainWindow();
        boxes->questionAnswers = {false, true}; // 继续写, then 放弃
        withNewEntryWindow(*form, [&](Form2 *form2) {
            form2->Text1->setFocus();
            typeInto(form2->Text1, Typed);
            form->drafts().flush();
            QVERIFY(draftHolds(*diary, Place::NewEntryWindow, Typed));
            QTest::mouseClick(form2->Command2, Qt::LeftButton);
            QVERIFY(form2->isVisible());
            QVERIFY(draftHolds(*diary, Place::NewEntryWindow, Typed));
            QTest::mouseClick(form2->Command2, Qt::LeftButton);
        });
        QCOMPARE(boxes->questions.size(), 2);
        QVERIFY(!QFile::exists(draftPath(*diary)));
        QCOMPARE(diary->entryCount(), 0);
    }

    // With no pause to wait for, leaving the text area writes its draft at
    // once; deleting the day it was typed over takes the draft with it.
    void draftFollowsTheTextArea()
    {
        const QDate day = App::today().addDays(-3);
        diary->addEntry(day, QStringLiteral("三天前的日记"));
        auto form = openMainWindow();
        loadDay(*form, day);
        form->drafts().setPauseMs(600000);
        form->drafts().setLongestWaitMs(600000);
        form->Text1->setFocus();
        form->Text1->selectAll();
        typeInto(form->Text1, Typed);
        QVERIFY(!QFile::exists(draftPath(*diary)));
        QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(form->Text1, &leaving);
        QVERIFY(draftHolds(*diary, Place::MainTextArea, Typed));

        boxes->questionAnswers = {true}; // 删除
        QTest::mouseClick(form->Label2, Qt::LeftButton);
        QCOMPARE(boxes->messages.last(), Form1::DeletedMessage);
        QCOMPARE(diary->entriesOn(day), QList<QVariant>());
        QVERIFY(!QFile::exists(draftPath(*diary)));
    }

    // The close label ends the program at once, storing nothing; what was
    // typed a moment before stays in the draft, without waiting for a pause.
    void closeKeepsTheDraft()
    {
        auto form = openMainWindow();
        form->Text1->setFocus();
        typeInto(form->Text1, Typed);
        QTest::mouseClick(form->Label1, Qt::LeftButton);
        QCOMPARE(boxes->endCalls, 1);
        form.reset();
        const auto kept = draftsIn(*diary);
        QVERIFY(kept);
        QCOMPARE(kept->size(), 1);
        QCOMPARE(kept->first().place, Place::MainTextArea);
        QCOMPARE(kept->first().day, App::today());
        QCOMPARE(kept->first().text, Typed);
        QCOMPARE(diary->entryCount(), 0);
    }

    // In a sealed diary no typed text lies in the clear in the draft, which
    // is its owner's alone, opens with the key of the moment (a password
    // change seals it anew) and never as an entry.
    void sealedDraftHidesTheText_data()
    {
        QTest::addColumn<TestDiary::Kind>("kind");
        QTest::newRow("sealed") << TestDiary::Kind::Sealed;
        QTest::newRow("plain") << TestDiary::Kind::Plain;
    }
    void sealedDraftHidesTheText()
    {
        QFETCH(TestDiary::Kind, kind);
        diary = std::make_unique<TestDiary>(kind);
        App::setFolderForTesting(diary->folder());
        const QString secret = QStringLiteral("只有我知道的事 known-only-to-me");
        auto form = openMainWindow();
        form->Text1->setFocus();
        typeInto(form->Text1, secret);
        form->drafts().flush();
        const QByteArray bytes = fileBytes(draftPath(*diary));
        QCOMPARE(modeOf(draftPath(*diary)), 0600);
        const bool sealed = kind == TestDiary::Kind::Sealed;
        QCOMPARE(clearTextIn(bytes, {secret, QStringLiteral("只有我知道"), QStringLiteral("known-only")}).isEmpty(),
                 sealed);
        QVERIFY(draftHolds(*diary, Place::MainTextArea, secret));
        if (!sealed)
            return;
        {
            const std::optional<DataKey> key = diary->openKey();
            const DataKey::Access access(*key);
            QByteArray text;
            const QByteArrayView blob = QByteArrayView(bytes).sliced(bytes.indexOf('\n') + 1);
            QVERIFY(!EntrySeal::open(access, blob, App::today().toString(u"yyyy-MM-dd 00:00:00").toUtf8(), text));
        }
        boxes->answers = {TestDiary::Password, QStringLiteral("新密码"), QStringLiteral("新密码")};
        QTest::mouseClick(form->Label5, Qt::LeftButton);
        diary->passwordChangedTo(QStringLiteral("新密码"));
        QVERIFY(draftHolds(*diary, Place::MainTextArea, secret));
    }

    // mossvale-admin verify tells of a draft and its age; backup leaves it out.
    void adminToolKnowsTheDraft()
    {
        const QString none = QStringLiteral("unsaved draft: none");
        AdminRun before = runAdmin({QStringLiteral("verify"), QStringLiteral("--db"), diary->path()});
        QCOMPARE(before.exitCode, 0);
        QVERIFY2(before.outLines().contains(none), before.out.constData());
        putDrafts(*diary,
                  {DraftFile::Draft{Place::NewEntryWindow, App::today(), Typed, QDateTime::currentDateTimeUtc()}});
        AdminRun with = runAdmin({QStringLiteral("verify"), QStringLiteral("--db"), diary->path()});
        QCOMPARE(with.exitCode, 0);
        QVERIFY2(with.outText().contains(
                     QStringLiteral("unsaved draft: %1 (0 minutes old, encrypted)").arg(draftPath(*diary))),
                 with.out.constData());
        QVERIFY2(!with.outText().contains(QStringLiteral("does not open")), with.out.constData());
        QVERIFY2(!with.outText().contains(QStringLiteral("beside the diary")), with.out.constData());
        // One the release before left beside the diary is named too.
        writeBytes(LegacyDraft::pathFor(diary->path()), fileBytes(draftPath(*diary)));
        AdminRun beside = runAdmin({QStringLiteral("verify"), QStringLiteral("--db"), diary->path()});
        QVERIFY2(
            beside.outText().contains(QStringLiteral("unsaved draft beside the diary: %1 (0 minutes old, encrypted)")
                                          .arg(LegacyDraft::pathFor(diary->path()))),
            beside.out.constData());
        QFile::remove(LegacyDraft::pathFor(diary->path()));
        // Sealed under another key, it is told as not opening.
        TestDiary other;
        QFile::remove(draftPath(other));
        QVERIFY(QFile::copy(draftPath(*diary), draftPath(other)));
        AdminRun foreign = runAdmin({QStringLiteral("verify"), QStringLiteral("--db"), other.path()});
        QVERIFY2(foreign.outText().contains(QStringLiteral("warning: the unsaved draft does not open")),
                 foreign.out.constData());

        const QString folder = QDir(diary->folder()).filePath(QStringLiteral("copies"));
        QCOMPARE(
            runAdmin({QStringLiteral("backup"), QStringLiteral("--db"), diary->path(), QStringLiteral("--to"), folder})
                .exitCode,
            0);
        const QStringList copies = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(copies.size(), 1);
        QVERIFY(copies.first().endsWith(QLatin1String(".sql")));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc == 8 && qstrcmp(argv[1], "--typist") == 0)
        return typist(app.arguments().mid(2));
    TestDrafts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_drafts.moc"
