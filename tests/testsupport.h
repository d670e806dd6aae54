// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/boxes.h"
#include "store/datakey.h"
#include "store/keyenvelope.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// A diary in a folder of its own, made as the companion tool makes it, with
// the password "secret": sealed, or (Plain) as diaries were before sealing,
// with a hash of the password and texts in the clear. Its key is handed to a
// window or lent to a record source as the window flow does. Reads go through
// a connection of their own and the store's row reader, never through a
// window's record source.
class TestDiary
{
public:
    static inline const QString Password = QStringLiteral("secret");
    // Argon2id at its least cost for the fixtures' envelopes: the envelope
    // carries its settings and opens as any other, and the hundreds of
    // derivations a test run makes cost milliseconds instead of minutes. The
    // tests of the real cost make their envelopes with the store's defaults.
    static KeyEnvelope::Settings fastKeySettings() { return {1, 1024}; }
    enum class Kind { Sealed, Plain };

    explicit TestDiary(Kind kind = Kind::Sealed);
    // The diary at `folder`/data.sql: made there, or (Existing) one made before.
    enum class Make { New, Existing };
    explicit TestDiary(const QString &folder, Kind kind = Kind::Sealed, Make make = Make::New);
    ~TestDiary();
    Kind kind() const { return m_kind; }
    // The password that now opens the diary, once a test has changed it.
    void passwordChangedTo(const QString &password) { m_password = password; }
    QString folder() const { return m_folder; }
    QString path() const { return m_folder + QStringLiteral("/data.sql"); }

    // Runs SQL directly on the file (fixtures and checks).
    void exec(const QString &sql) const;
    // Rows as the program writes them: sealed in a sealed diary. `storedDate`
    // may be any text, for rows the windows never show.
    qint64 addEntry(const QDate &day, const QVariant &text) const;
    qint64 addRow(const QString &storedDate, const QVariant &text) const;
    // A row as another program would add it: its text in the clear.
    qint64 addClearRow(const QString &storedDate, const QVariant &text) const;
    // The entries stored for a day at midnight, in row order; Null as an invalid QVariant.
    QList<QVariant> entriesOn(const QDate &day) const;
    int entryCount() const;
    QVariant storedPassword(int row = 0) const;
    QString queryOne(const QString &sql) const;

    // The key that opens the diary's texts now, for a record source to
    // borrow (it stays in place while the diary lives, also after a password
    // change); nullptr for a plain diary.
    const class DataKey *key() const;
    // The key opened afresh with the password, to hand to a window as the
    // password window does; nothing for a plain diary.
    std::optional<class DataKey> openKey() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    Kind m_kind;
    QString m_password = Password;
    mutable QString m_keyEnvelope;
    mutable std::optional<class DataKey> m_key;
};

Q_DECLARE_METATYPE(TestDiary::Kind)
Q_DECLARE_METATYPE(Boxes::NewDiaryAnswer)

// The boxes, answered from a script: every message, prompt and run-time error
// is recorded, and input boxes take their answers in order.
class ScriptedBoxes : public Boxes
{
public:
    ScriptedBoxes();
    ~ScriptedBoxes() override;

    QStringList messages;
    QStringList prompts;
    QList<bool> maskedPrompts;
    QList<QPair<int, QString>> errors;
    QStringList answers;
    // The texts of the boxes that offer a new diary, and their answers in
    // order; once the answers run out, every box is cancelled.
    QStringList createOffers;
    QList<NewDiaryAnswer> createAnswers;
    // The folders the folder dialogs pick, in order (an empty one cancels);
    // once they run out, every dialog is cancelled.
    QStringList folderAnswers;
    int folderDialogs = 0;
    // The same for the dialogs that name a new file, with their titles.
    QStringList saveFileAnswers;
    QStringList saveFileTitles;
    // The questions asked before something is lost (their texts, and their
    // two buttons: the one that goes on, the one that keeps), and their
    // answers in order (true: go on). Once the answers run out, a question
    // is counted unexpected and answered as its default, keep, would be.
    QStringList questions;
    QList<QStringList> questionButtons;
    QList<bool> questionAnswers;
    int unexpectedQuestions = 0;
    int endCalls = 0;
    int unexpectedPrompts = 0;
    // Called as each message box comes up, while it is up.
    std::function<void(const QString &)> onMessage;

    void messageBox(const QString &text) override;
    QString inputBox(const QString &prompt, bool masked) override;
    NewDiaryAnswer newDiaryBox(const QString &text) override;
    QString folderBox(const QString &title) override;
    QString saveFileBox(const QString &title, const QString &suggested, const QString &filter) override;
    bool questionBox(const QString &text, const QString &goOn, const QString &keep) override;
    void runtimeError(int number, const QString &description) override;
    void endProgram() override;
};

// Changes the password of the sealed diary at `path`, whose texts `key`
// opens, as the main window does (every text sealed anew): the new key.
DataKey changePassword(const QString &path, const DataKey *key, const QString &password);

// One of the user's computers: a state folder of its own (its machine id,
// its journal of its own changes), made current while it writes.
class TestMachine
{
public:
    void enter() const;
    quint64 id() const;
    QString stateFolder() const { return m_state.path(); }

private:
    QTemporaryDir m_state;
};

// Every test program's "today" is the day it started, for the windows
// (App::today()) and the tests alike, so that a run across midnight sees one
// day. This puts that clock back after a test turned it.
void pinToday();

// A new empty folder in the place of one of the user's XDG folders
// (`variable`) for as long as it lives.
class TestXdgHome
{
public:
    explicit TestXdgHome(const char *variable);
    ~TestXdgHome();
    TestXdgHome(const TestXdgHome &) = delete;
    TestXdgHome &operator=(const TestXdgHome &) = delete;
    QString path() const { return m_dir.path(); }
    // The program's own folder in it.
    QString folder() const { return m_dir.path() + QStringLiteral("/Mossvale"); }

private:
    const char *m_variable;
    QTemporaryDir m_dir;
    QByteArray m_before;
};

// The user's data folder (XDG_DATA_HOME) and configuration folder
// (XDG_CONFIG_HOME) of every test program are new empty folders of its own,
// so that no test meets the real user's diary, nor the diary the user's
// window remembers. This puts other new empty folders in their place for as
// long as it lives: nothing is remembered.
class TestDataHome : public TestXdgHome
{
public:
    TestDataHome() : TestXdgHome("XDG_DATA_HOME") { }
    // Where the program looks for the user's diary.
    QString diaryFolder() const { return folder(); }
    QString diaryPath() const { return diaryFolder() + QStringLiteral("/data.sql"); }
    QString configPath() const { return m_config.path(); }

private:
    TestXdgHome m_config{"XDG_CONFIG_HOME"};
};

// The machine's state folder (XDG_STATE_HOME), where the diaries' locks and
// drafts lie, is also a new empty folder of every test program's own, which
// its child processes share. This puts another in its place.
class TestStateHome : public TestXdgHome
{
public:
    TestStateHome() : TestXdgHome("XDG_STATE_HOME") { }
};

// The permission bits of a file or folder, as in 0600; -1 when it is not there.
int modeOf(const QString &path);

// Clicks `day` on the calendar with the mouse, turning it to that month first.
void clickCalendarDay(class QCalendarWidget *calendar, const QDate &day);

// Calls `answer` once for each input dialog of the real boxes that comes up
// (as the active modal window) while the returned timer lives.
std::unique_ptr<class QTimer> answerEachInputDialog(std::function<void(class QInputDialog *)> answer);

// Saves a picture of `widget` under the build folder, for anyone to look at.
void savePicture(class QWidget *widget, const QString &name);

// The first of `texts` whose bytes lie in `bytes` as UTF-8, UTF-16LE or
// UTF-16BE; an empty text when none does.
QString clearTextIn(const QByteArray &bytes, const QStringList &texts);
// The same over the diary file at `path` and whatever journal lies beside it.
QString clearTextInDiaryFiles(const QString &path, const QStringList &texts);
