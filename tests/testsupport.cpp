// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testsupport.h"

#include "shell/appinfo.h"
#include "store/datacontrol.h"
#include "store/datakey.h"
#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryfile.h"
#include "store/diaryformat.h"
#include "store/entrydate.h"
#include "store/entryseal.h"
#include "store/keyenvelope.h"
#include "store/machineid.h"
#include "store/password.h"
#include "store/storetext.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sys/stat.h>

namespace {

// Names of the standard XDG base folder variables; the startup function below points each at a
// temporary folder.
const char DataHome[] = "XDG_DATA_HOME";
const char ConfigHome[] = "XDG_CONFIG_HOME";
const char StateHome[] = "XDG_STATE_HOME";
// Set for the child processes of a test: a test program started by another
// (a typist killed with kill -9) keeps its starter's state folder, where the
// starter looks for its lock and drafts.
const char StateHomeIsTests[] = "MOSSVALE_TEST_STATE_HOME";

// Before any test runs, and for its child processes too: no test reads or
// writes the user's diary or the diary the user's window remembers. The
// store's texts in Chinese, as the program installs them for its windows.
void privateDataHome()
{
    // Static so that the folders live to the end of the program: a QTemporaryDir removes its
    // folder when destroyed, and the variables must name existing folders for every test.
    static QTemporaryDir folder, config;
    qputenv(DataHome, QFile::encodeName(folder.path()));
    qputenv(ConfigHome, QFile::encodeName(config.path()));
    // Locks and drafts go to a state folder of the test's own, never the
    // user's ~/.local/state.
    if (qEnvironmentVariableIsEmpty(StateHomeIsTests)) {
        // The first test process sets the marker, so its child processes inherit the starter's
        // state folder instead of making one of their own.
        static QTemporaryDir stateFolder;
        qputenv(StateHome, QFile::encodeName(stateFolder.path()));
        qputenv(StateHomeIsTests, "1");
    }
    // Pinned before any test reads the clock, so a run that crosses midnight still sees one day
    // throughout.
    pinToday();
    StoreText::installChinese();
    // New envelopes cost what the fixtures' do, so that a password window
    // does not take the fixtures' for weak ones and wrap them anew. The
    // companion tool, a process of its own, keeps the release's settings.
    KeyEnvelope::setDefaultSettingsForTesting(TestDiary::fastKeySettings());
}

} // namespace

// Opens the password record through the store's data control with the given key, and returns the
// key that setting the new password yields. Refresh must run before Recordset, which reads what it
// loaded.
DataKey changePassword(const QString &path, const DataKey *key, const QString &password)
{
    DataControl source;
    source.setDatabaseName(path);
    source.setRecordSource(DiaryFormat::passwordQuery());
    source.useKey(key);
    source.Refresh();
    return *source.Recordset().setPassword(password);
}

// Leaves the variable pointing at this machine's state folder after returning; nothing here puts
// the earlier value back.
void TestMachine::enter() const
{
    qputenv(StateHome, QFile::encodeName(m_state.path()));
}

quint64 TestMachine::id() const
{
    // Entered first, so that the machine id is read from this machine's state folder and not from
    // whichever one was set last.
    enter();
    return MachineId::thisMachine();
}

void pinToday()
{
    // Captured on the first call only; later calls install a clock that returns the same day.
    static const QDate startDay = QDate::currentDate();
    App::setClockForTesting([] { return startDay; });
}

// Runs privateDataHome when the QCoreApplication is constructed, which is before any test
// function.
Q_COREAPP_STARTUP_FUNCTION(privateDataHome)

TestXdgHome::TestXdgHome(const char *variable) : m_variable(variable), m_before(qgetenv(variable))
{
    // The previous value is kept in m_before, and the destructor puts it back, so the change is
    // scoped to this object's lifetime.
    qputenv(m_variable, QFile::encodeName(m_dir.path()));
}

TestXdgHome::~TestXdgHome()
{
    qputenv(m_variable, m_before);
}

// An empty folder makes the other constructor create a temporary folder for the diary.
TestDiary::TestDiary(Kind kind) : TestDiary(QString(), kind) { }

TestDiary::TestDiary(const QString &folder, Kind kind, Make make) : m_folder(folder), m_kind(kind)
{
    // The temporary folder is owned by m_dir and removed with this object. If it is not valid,
    // QVERIFY2 records the failure and returns from the constructor before any file is made.
    if (m_folder.isEmpty()) {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_dir->isValid(), "no temporary folder");
        m_folder = m_dir->path();
    }
    // Existing leaves whatever is in the folder as it is and creates nothing.
    if (make == Make::Existing)
        return;
    // A sealed diary is wrapped with the fast key settings, so that opening it in tests stays
    // cheap. A plain diary stores only the password's hash.
    if (kind == Kind::Sealed)
        DiaryFile::createSealed(path(), Password, fastKeySettings());
    else
        DiaryFile::createPlain(path(), Password::hash(Password));
}

TestDiary::~TestDiary() = default;

// Opens the envelope anew on each call and hands the caller its own key; a stored password that is
// not an envelope gives no key.
std::optional<DataKey> TestDiary::openKey() const
{
    const QVariant stored = storedPassword();
    if (!Password::isEnvelope(stored))
        return std::nullopt;
    return KeyEnvelope::open(stored.toString(), m_password);
}

const DataKey *TestDiary::key() const
{
    // Opened again only when the envelope changed; moved into the same
    // place, so that a record source borrowing it sees the new one.
    const QVariant stored = storedPassword();
    if (!Password::isEnvelope(stored))
        return nullptr;
    // The cache is keyed on the envelope text. After changePassword, for example, the stored
    // envelope differs, so it is opened again with m_password.
    if (!m_key || m_keyEnvelope != stored.toString()) {
        std::optional<DataKey> opened = KeyEnvelope::open(stored.toString(), m_password);
        // A failed open returns null and leaves the cached key and envelope as they were.
        if (!opened)
            return nullptr;
        m_key = std::move(opened);
        m_keyEnvelope = stored.toString();
    }
    return &*m_key;
}

// A test's own changes wait for the program's readers (the main window
// fills its texts in memory on a thread of its own), as the store's writers do.
constexpr int WriterWaitsMs = 5000;

void TestDiary::exec(const QString &sql) const
{
    // The busy timeout lets this write wait up to WriterWaitsMs for a lock held by the program's
    // reader before failing.
    SQLite::Database db(path().toStdString(), SQLite::OPEN_READWRITE, WriterWaitsMs);
    db.exec(sql.toStdString());
}

static qint64 insertRow(const QString &path, const QString &storedDate, const QVariant &text, const DataKey *key)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE, WriterWaitsMs);
    SQLite::Statement insert(db,
                             QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                                 .arg(QLatin1String(DiaryFormat::EntryTable), QLatin1String(DiaryFormat::TextField),
                                      QLatin1String(DiaryFormat::DateField))
                                 .toStdString());
    // An invalid QVariant binds SQL NULL. With a key, the text is sealed with the stored date
    // passed along and bound as a blob. Without one, it is bound as plain text.
    if (!text.isValid()) {
        insert.bind(1);
    } else if (key) {
        const DataKey::Access access(*key);
        const QByteArray sealed = EntrySeal::seal(access, text.toString().toUtf8(), storedDate.toUtf8());
        insert.bind(1, sealed.constData(), static_cast<int>(sealed.size()));
    } else {
        insert.bind(1, text.toString().toStdString());
    }
    insert.bind(2, storedDate.toStdString());
    insert.exec();
    // The rowid of the row just inserted.
    return db.getLastInsertRowid();
}

qint64 TestDiary::addRow(const QString &storedDate, const QVariant &text) const
{
    // Sealed whenever the diary has a key; addClearRow below always stores clear text, even in a
    // sealed diary.
    return insertRow(path(), storedDate, text, key());
}

qint64 TestDiary::addClearRow(const QString &storedDate, const QVariant &text) const
{
    return insertRow(path(), storedDate, text, nullptr);
}

qint64 TestDiary::addEntry(const QDate &day, const QVariant &text) const
{
    // EntryDate turns the day into the form the date column stores.
    return addRow(EntryDate(day).stored(), text);
}

QList<QVariant> TestDiary::entriesOn(const QDate &day) const
{
    SQLite::Database db(path().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, DiaryFormat::selectRows(DiaryFormat::RowPick::OneDate));
    query.bind(1, EntryDate(day).stored().toStdString());
    QList<QVariant> texts;
    DiaryEntry entry;
    while (query.executeStep()) {
        // Chosen row by row, so a diary mixing sealed blobs and clear text rows reads both. A NULL
        // text comes back as an invalid QVariant.
        DiaryEntries::readEntry(query, entry, query.getColumn(1).isBlob() ? key() : nullptr);
        texts << (entry.textIsNull ? QVariant() : QVariant(entry.decodedText()));
    }
    return texts;
}

int TestDiary::entryCount() const
{
    // Counted through the store's own inspection of the file, not by a query of its own.
    Diary db = Diary::inspect(path());
    return static_cast<int>(DiaryEntries::count(db));
}

QVariant TestDiary::storedPassword(int row) const
{
    SQLite::Database db(path().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(
        db,
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1 OFFSET ?")
            .arg(QLatin1String(DiaryFormat::PasswordField), QLatin1String(DiaryFormat::PasswordTable))
            .toStdString());
    // The offset picks the row in rowid order: row 1 is the second record. Fewer rows, or a NULL
    // value, give an invalid QVariant.
    query.bind(1, row);
    if (!query.executeStep() || query.getColumn(0).isNull())
        return {};
    return QString::fromStdString(query.getColumn(0).getString());
}

QString TestDiary::queryOne(const QString &sql) const
{
    SQLite::Database db(path().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, sql.toStdString());
    // Only the first column of the first row is read; a query with no rows gives an empty string.
    if (!query.executeStep())
        return {};
    return QString::fromStdString(query.getColumn(0).getString());
}

ScriptedBoxes::ScriptedBoxes()
{
    // Registers this object as the program's boxes; the destructor unregisters it. For this
    // reason, old boxes must be destroyed before new ones are made.
    setBoxes(this);
}
ScriptedBoxes::~ScriptedBoxes()
{
    setBoxes(nullptr);
}

void ScriptedBoxes::messageBox(const QString &text)
{
    messages << text;
    if (onMessage)
        onMessage(text);
}

QString ScriptedBoxes::inputBox(const QString &prompt, bool masked)
{
    prompts << prompt;
    maskedPrompts << masked;
    // Answers are used in order. When none is left, the prompt is counted as unexpected and
    // answered with an empty string.
    if (answers.isEmpty()) {
        ++unexpectedPrompts;
        return {};
    }
    return answers.takeFirst();
}

Boxes::NewDiaryAnswer ScriptedBoxes::newDiaryBox(const QString &text)
{
    createOffers << text;
    // With no scripted answer the offer is cancelled, and this case is not counted as unexpected.
    return createAnswers.isEmpty() ? NewDiaryAnswer::Cancel : createAnswers.takeFirst();
}

QString ScriptedBoxes::folderBox(const QString &)
{
    ++folderDialogs;
    // With no scripted answer, an empty path is returned, which reads as a cancelled dialog.
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}

QString ScriptedBoxes::saveFileBox(const QString &title, const QString &, const QString &)
{
    saveFileTitles << title;
    return saveFileAnswers.isEmpty() ? QString() : saveFileAnswers.takeFirst();
}

bool ScriptedBoxes::questionBox(const QString &text, const QString &goOn, const QString &keep)
{
    questions << text;
    questionButtons << QStringList{goOn, keep};
    // An unscripted question is counted as unexpected and answered false, the keep choice.
    if (questionAnswers.isEmpty()) {
        ++unexpectedQuestions;
        return false;
    }
    return questionAnswers.takeFirst();
}

void ScriptedBoxes::runtimeError(int number, const QString &description)
{
    errors << qMakePair(number, description);
}

void ScriptedBoxes::endProgram()
{
    // Only counted: the test program goes on running.
    ++endCalls;
}

int modeOf(const QString &path)
{
    struct stat info
    { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The permission bits together with setuid, setgid and sticky. A file with rw------- gives
    // 0600, that is 384; -1 when stat fails.
    return static_cast<int>(info.st_mode & 07777);
}

void clickCalendarDay(QCalendarWidget *calendar, const QDate &day)
{
    // Turned to the day's month first, so that its days are in the grid.
    calendar->setCurrentPage(day.year(), day.month());
    auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(view);
    // Days of the neighbouring months fill the first and last week rows, so
    // an early day is the first cell with its number and a late one the last.
    QModelIndex cell;
    const QString number = QString::number(day.day());
    QAbstractItemModel *model = view->model();
    // Row 0 holds the weekday names, so the search starts at row 1.
    for (int row = 1; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (model->data(index).toString() != number)
                continue;
            // An early day keeps the first match and a late one the last. Day 1, for example, can
            // also appear in the last row as the next month's 1, and day 30 in the first row as
            // the previous month's.
            if (day.day() < 15 && cell.isValid())
                continue;
            cell = index;
        }
    }
    QVERIFY(cell.isValid());
    const QPoint centre = view->visualRect(cell).center();
    // Clicked at the cell's centre on the viewport, where the view takes mouse events.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
}

void savePicture(QWidget *widget, const QString &name)
{
    // The folder comes from the build, and mkpath makes it if it is missing.
    const QString folder = QStringLiteral(MOSSVALE_PICTURE_DIR);
    QDir().mkpath(folder);
    widget->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

QString clearTextIn(const QByteArray &bytes, const QStringList &texts)
{
    for (const QString &text : texts) {
        // Skipped because an empty text is found in any bytes.
        if (text.isEmpty())
            continue;
        // utf16() gives the host's byte order; the swapped copy covers the other order, so UTF-16
        // is matched either way.
        QByteArray littleEndian(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QByteArray bigEndian = littleEndian;
        for (qsizetype i = 0; i + 1 < bigEndian.size(); i += 2)
            std::swap(bigEndian[i], bigEndian[i + 1]);
        if (bytes.contains(text.toUtf8()) || bytes.contains(littleEndian) || bytes.contains(bigEndian))
            return text;
    }
    return {};
}

QString clearTextInDiaryFiles(const QString &path, const QStringList &texts)
{
    // The database file, then SQLite's rollback journal and write-ahead log; a file that cannot be
    // opened is skipped. A hit reads, for example, "word (in diary.db-wal)".
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        QFile file(path + suffix);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString found = clearTextIn(file.readAll(), texts);
        if (!found.isEmpty())
            return found + QStringLiteral(" (in ") + QFileInfo(file).fileName() + u')';
    }
    return {};
}

std::unique_ptr<QTimer> answerEachInputDialog(std::function<void(QInputDialog *)> answer)
{
    auto timer = std::make_unique<QTimer>();
    // Every 10 ms, this looks at the active modal widget. The answered property marks each dialog,
    // so the callback runs once per dialog. Destroying the returned timer stops the answering.
    QObject::connect(timer.get(), &QTimer::timeout, [answer = std::move(answer)] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("answered").toBool())
            return;
        dialog->setProperty("answered", true);
        answer(dialog);
    });
    timer->start(10);
    return timer;
}
