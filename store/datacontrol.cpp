#include "datacontrol.h"

#include "diaryfile.h"
#include "querytext.h"
#include "sqliteerror.h"

#include <QDateTime>
#include <QRegularExpression>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

constexpr const char *StoredDateFormat = "yyyy-MM-dd HH:mm:ss";

// Names come from the program's own query texts and field names, but they are
// still checked and bracketed before they go into SQL.
QString identifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw StoreError(StoreError::NoSuchField, QStringLiteral("无效的名称: %1").arg(name));
    return u'[' + name + u']';
}

std::string storedText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QLatin1String(StoredDateFormat)).toStdString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay().toString(QLatin1String(StoredDateFormat)).toStdString();
    return value.toString().toStdString();
}

void bindValue(SQLite::Statement &statement, int index, const QVariant &value)
{
    if (!value.isValid())
        statement.bind(index);
    else
        statement.bind(index, storedText(value));
}

// A field declared as a date or time gives its text back as a date.
bool isDateColumn(SQLite::Database &db, const QString &table, const QString &field)
{
    SQLite::Statement query(db, "SELECT upper(type) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE");
    query.bind(1, table.toStdString());
    query.bind(2, field.toStdString());
    if (!query.executeStep())
        return false;
    const std::string type = query.getColumn(0).getString();
    return type.find("DATE") != std::string::npos || type.find("TIME") != std::string::npos;
}

StoreError noCurrentRow()
{
    return StoreError(StoreError::NoCurrentRow, QStringLiteral("没有当前记录。"));
}

} // namespace

// --- FieldRef ---------------------------------------------------------------

QVariant FieldRef::Value() const { return m_result.read(m_name); }
void FieldRef::setValue(const QVariant &value) { m_result.write(m_name, value); }

// --- OpenResult -------------------------------------------------------------

OpenResult::OpenResult(SQLite::Database &db, QString table, std::optional<qint64> firstRow)
    : m_db(db), m_table(std::move(table)), m_firstRow(firstRow), m_current(firstRow)
{
}

qint64 OpenResult::currentRow() const
{
    if (!m_current)
        throw noCurrentRow();
    return *m_current;
}

QVariant OpenResult::read(const QString &field) const
{
    if (m_pending != Pending::None && m_pendingValues.contains(field))
        return m_pendingValues.value(field);
    const qint64 row = currentRow();
    return withStoreErrors([&]() -> QVariant {
        SQLite::Statement query(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                          .arg(identifier(field), identifier(m_table))
                                          .toStdString());
        query.bind(1, static_cast<int64_t>(row));
        if (!query.executeStep())
            throw noCurrentRow(); // deleted by someone else since the query ran
        const SQLite::Column column = query.getColumn(0);
        if (column.isNull())
            return {};
        // By its length, not up to a NUL: an entry may hold one.
        const QString text = QString::fromStdString(column.getString());
        if (isDateColumn(m_db, m_table, field)) {
            const QDateTime when = QDateTime::fromString(text, QLatin1String(StoredDateFormat));
            if (when.isValid())
                return when;
        }
        return text;
    });
}

void OpenResult::write(const QString &field, const QVariant &value)
{
    if (m_pending == Pending::None)
        throw StoreError(StoreError::NoPendingRow, QStringLiteral("没有正在修改或新增的记录。"));
    identifier(field);
    m_pendingValues.insert(field, value);
}

void OpenResult::Edit()
{
    currentRow();
    m_pending = Pending::Edit;
    m_pendingValues.clear();
}

void OpenResult::AddNew()
{
    m_pending = Pending::AddNew;
    m_pendingValues.clear();
}

void OpenResult::Update()
{
    if (m_pending == Pending::None)
        throw StoreError(StoreError::NoPendingRow, QStringLiteral("没有正在修改或新增的记录。"));
    const Pending pending = std::exchange(m_pending, Pending::None);
    const QMap<QString, QVariant> values = std::exchange(m_pendingValues, {});

    QStringList names;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        names << identifier(it.key());

    QString sql;
    if (pending == Pending::Edit) {
        if (names.isEmpty())
            return;
        currentRow();
        sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                  .arg(identifier(m_table), names.join(QStringLiteral(" = ?, ")));
    } else if (names.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(identifier(m_table));
    } else {
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(identifier(m_table), names.join(QStringLiteral(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    }

    // One statement, so SQLite writes the whole row or nothing of it.
    withStoreErrors([&] {
        SQLite::Statement statement(m_db, sql.toStdString());
        int index = 1;
        for (const QVariant &value : values)
            bindValue(statement, index++, value);
        if (pending == Pending::Edit)
            statement.bind(index, static_cast<int64_t>(*m_current));
        statement.exec();
    });
}

void OpenResult::Delete()
{
    const qint64 row = currentRow();
    m_pending = Pending::None;
    m_pendingValues.clear();
    withStoreErrors([&] {
        SQLite::Statement statement(
            m_db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(identifier(m_table)).toStdString());
        statement.bind(1, static_cast<int64_t>(row));
        statement.exec();
    });
    m_current.reset();
}

// --- DataControl ------------------------------------------------------------

DataControl::DataControl() = default;
DataControl::~DataControl() = default;

void DataControl::setDatabaseName(const QString &path) { m_databaseName = path; }
void DataControl::setRecordSource(const QString &query) { m_recordSource = query; }

void DataControl::Refresh()
{
    m_openError.reset();
    m_result.reset();
    if (m_databaseName.isEmpty())
        throw StoreError(StoreError::NoDatabaseName, QStringLiteral("没有设置数据库文件。"));
    const DiaryQuery query = parseQueryText(m_recordSource);

    if (!m_db || m_openedPath != m_databaseName) {
        m_db.reset();
        m_db = DiaryFile::open(m_databaseName);
        m_openedPath = m_databaseName;
    }

    const std::optional<qint64> firstRow = withStoreErrors([&]() -> std::optional<qint64> {
        QString sql = QStringLiteral("SELECT rowid FROM %1").arg(identifier(query.table));
        if (query.day)
            sql += QStringLiteral(" WHERE [date] = ?");
        SQLite::Statement statement(*m_db, (sql + QStringLiteral(" LIMIT 1")).toStdString());
        if (query.day)
            statement.bind(1, storedText(query.day->startOfDay()));
        if (!statement.executeStep())
            return std::nullopt;
        return statement.getColumn(0).getInt64();
    });
    m_result = std::make_unique<OpenResult>(*m_db, query.table, firstRow);
}

std::optional<StoreError> DataControl::openAtLoad()
{
    try {
        Refresh();
    } catch (const StoreError &error) {
        m_openError = error;
    }
    return m_openError;
}

bool DataControl::readOnly() const
{
    return m_db && DiaryFile::isReadOnly(*m_db);
}

OpenResult &DataControl::Recordset()
{
    if (!m_result) {
        if (m_openError)
            throw *m_openError;
        throw StoreError(StoreError::NotOpen, QStringLiteral("记录源还没有打开。"));
    }
    return *m_result;
}
