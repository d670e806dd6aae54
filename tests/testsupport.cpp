#include "testsupport.h"

#include "diaryfile.h"
#include "password.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QCalendarWidget>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sys/stat.h>

namespace {

const char DataHome[] = "XDG_DATA_HOME";

// Before any test runs, and for its child processes too.
void privateDataHome()
{
    static QTemporaryDir folder;
    qputenv(DataHome, QFile::encodeName(folder.path()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(privateDataHome)

TestDataHome::TestDataHome() : m_before(qgetenv(DataHome))
{
    qputenv(DataHome, QFile::encodeName(m_dir.path()));
}

TestDataHome::~TestDataHome() { qputenv(DataHome, m_before); }

TestDiary::TestDiary()
{
    QVERIFY2(m_dir.isValid(), "no temporary folder");
    DiaryFile::create(path(), Password::hash(Password));
}

void TestDiary::exec(const QString &sql) const
{
    SQLite::Database db(path().toStdString(), SQLite::OPEN_READWRITE);
    db.exec(sql.toStdString());
}

static void bindText(SQLite::Statement &statement, int index, const QVariant &text)
{
    if (text.isValid())
        statement.bind(index, text.toString().toStdString());
    else
        statement.bind(index);
}

qint64 TestDiary::addRow(const QString &storedDate, const QVariant &text) const
{
    SQLite::Database db(path().toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement insert(db, "INSERT INTO yz (yz, date) VALUES (?, ?)");
    bindText(insert, 1, text);
    insert.bind(2, storedDate.toStdString());
    insert.exec();
    return db.getLastInsertRowid();
}

qint64 TestDiary::addEntry(const QDate &day, const QVariant &text) const
{
    return addRow(day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"), text);
}

QList<QVariant> TestDiary::entriesOn(const QDate &day) const
{
    SQLite::Database db(path().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT yz FROM yz WHERE date = ? ORDER BY rowid");
    query.bind(1, (day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00")).toStdString());
    QList<QVariant> texts;
    while (query.executeStep()) {
        const SQLite::Column column = query.getColumn(0);
        texts << (column.isNull() ? QVariant() : QVariant(QString::fromStdString(column.getString())));
    }
    return texts;
}

int TestDiary::entryCount() const
{
    return queryOne(QStringLiteral("SELECT count(*) FROM yz")).toInt();
}

QVariant TestDiary::storedPassword(int row) const
{
    SQLite::Database db(path().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT pass FROM admin ORDER BY rowid LIMIT 1 OFFSET ?");
    query.bind(1, row);
    if (!query.executeStep() || query.getColumn(0).isNull())
        return {};
    return QString::fromStdString(query.getColumn(0).getString());
}

QString TestDiary::queryOne(const QString &sql) const
{
    SQLite::Database db(path().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, sql.toStdString());
    if (!query.executeStep())
        return {};
    return QString::fromStdString(query.getColumn(0).getString());
}

ScriptedBoxes::ScriptedBoxes() { setBoxes(this); }
ScriptedBoxes::~ScriptedBoxes() { setBoxes(nullptr); }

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
    if (answers.isEmpty()) {
        ++unexpectedPrompts;
        return {};
    }
    return answers.takeFirst();
}

bool ScriptedBoxes::createOrCancelBox(const QString &text)
{
    createOffers << text;
    return !createAnswers.isEmpty() && createAnswers.takeFirst();
}

void ScriptedBoxes::runtimeError(int number, const QString &description)
{
    errors << qMakePair(number, description);
}

void ScriptedBoxes::endProgram() { ++endCalls; }

int modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

void clickCalendarDay(QCalendarWidget *calendar, const QDate &day)
{
    calendar->setCurrentPage(day.year(), day.month());
    auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(view);
    // Days of the neighbouring months fill the first and last week rows, so
    // an early day is the first cell with its number and a late one the last.
    QModelIndex cell;
    const QString number = QString::number(day.day());
    QAbstractItemModel *model = view->model();
    for (int row = 1; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (model->data(index).toString() != number)
                continue;
            if (day.day() < 15 && cell.isValid())
                continue;
            cell = index;
        }
    }
    QVERIFY(cell.isValid());
    const QPoint centre = view->visualRect(cell).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
}

void savePicture(QWidget *widget, const QString &name)
{
    const QString folder = QStringLiteral(MOSSVALE_PICTURE_DIR);
    QDir().mkpath(folder);
    widget->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}
