#include "datacontrol.h"

#include "diaryentries.h"
#include "diaryfile.h"
#include "diaryformat.h"
#include "entrydate.h"
#include "entryseal.h"
#include "keyenvelope.h"
#include "password.h"
#include "querytext.h"
#include "sqliteerror.h"

#include <QDateTime>
#include <QRegularExpression>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace {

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
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        return EntryDate(when.date(), when.time()).stored().toStdString();
    }
    if (value.typeId() == QMetaType::QDate)
        return EntryDate(value.toDate()).stored().toStdString();
    return value.toString().toStdString();
}

bool sameName(const QString &name, const char *expected)
{
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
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

OpenResult::OpenResult(SQLite::Database &db, const DataKey *const &key, QString table,
                       std::optional<qint64> firstRow, bool sealed)
    : m_db(db), m_key(key), m_table(std::move(table)), m_sealed(sealed), m_firstRow(firstRow), m_current(firstRow)
{
}

bool OpenResult::isEntryText(const QString &field) const
{
    return sameName(m_table, DiaryFormat::EntryTable) && sameName(field, DiaryFormat::TextField);
}

bool OpenResult::isPasswordField(const QString &field) const
{
    return sameName(m_table, DiaryFormat::PasswordTable) && sameName(field, DiaryFormat::PasswordField);
}

const DataKey &OpenResult::key() const
{
    if (!m_key)
        throw StoreError(StoreError::NoKey, QStringLiteral("日记是加密的, 还没有输入密码。"));
    return *m_key;
}

std::optional<QString> OpenResult::storedDateOf(qint64 row) const
{
    return withStoreErrors(
        [&]() -> std::optional<QString> {
            SQLite::Statement query(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                              .arg(identifier(QLatin1String(DiaryFormat::DateField)),
                                                   identifier(m_table))
                                              .toStdString());
            query.bind(1, static_cast<int64_t>(row));
            if (!query.executeStep() || query.getColumn(0).isNull())
                return std::nullopt;
            return QString::fromStdString(query.getColumn(0).getString());
        },
        {}, &m_db);
}

// An entry's text, opened when it is sealed. A text stored in the clear in a
// sealed diary (a row another program added) is shown as it is.
QVariant OpenResult::readEntryText(qint64 row) const
{
    return withStoreErrors(
        [&]() -> QVariant {
            SQLite::Statement query(m_db, DiaryEntries::selectRows("WHERE rowid = ?"));
            query.bind(1, static_cast<int64_t>(row));
            if (!query.executeStep())
                throw noCurrentRow();
            DiaryEntry entry;
            const bool sealedValue = query.getColumn(1).isBlob();
            DiaryEntries::readEntry(query, entry, sealedValue ? &key() : nullptr);
            if (entry.textIsNull)
                return {};
            return QString::fromUtf8(entry.text);
        },
        {}, &m_db);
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
    if (isEntryText(field))
        return readEntryText(row);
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
        const std::string bytes = column.getString();
        if (isDateColumn(m_db, m_table, field)) {
            if (const auto when = EntryDate::fromStored(QByteArrayView(bytes.data(), qsizetype(bytes.size()))))
                return QDateTime(when->day(), when->time());
        }
        return QString::fromStdString(bytes);
    }, {}, &m_db);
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

    // In a sealed diary the text is sealed to the day the row will have.
    std::optional<QByteArray> sealedText;
    if (m_sealed) {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (!isEntryText(it.key()) || !it.value().isValid())
                continue;
            std::optional<QString> day;
            for (auto d = values.cbegin(); d != values.cend(); ++d) {
                if (sameName(d.key(), DiaryFormat::DateField) && d.value().isValid())
                    day = QString::fromStdString(storedText(d.value()));
            }
            if (!day && pending == Pending::Edit)
                day = storedDateOf(*m_current);
            const DataKey::Access access(key());
            sealedText = EntrySeal::seal(access, it.value().toString().toUtf8(), day.value_or(QString()).toUtf8());
        }
    }

    // One statement, so SQLite writes the whole row or nothing of it.
    withStoreErrors([&] {
        SQLite::Statement statement(m_db, sql.toStdString());
        int index = 1;
        for (auto it = values.cbegin(); it != values.cend(); ++it, ++index) {
            if (sealedText && isEntryText(it.key()))
                statement.bind(index, sealedText->constData(), static_cast<int>(sealedText->size()));
            else
                bindValue(statement, index, it.value());
        }
        if (pending == Pending::Edit)
            statement.bind(index, static_cast<int64_t>(*m_current));
        statement.exec();
    }, {}, &m_db);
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
    }, {}, &m_db);
    m_current.reset();
}

void OpenResult::requirePasswordRow() const
{
    if (!m_current)
        throw StoreError(StoreError::NoPasswordRow, QStringLiteral("日记文件的密码表里没有密码。"));
}

Password::Check OpenResult::checkPassword(const QString &typed)
{
    requirePasswordRow();
    return Password::check(read(QLatin1String(DiaryFormat::PasswordField)), typed);
}

std::optional<DataKey> OpenResult::setPassword(const QString &newPassword)
{
    requirePasswordRow();
    const QString field = QLatin1String(DiaryFormat::PasswordField);
    if (!m_sealed) {
        Edit();
        write(field, Password::hash(newPassword));
        Update();
        return std::nullopt;
    }
    const qint64 row = currentRow();
    DataKey fresh = DataKey::random();
    const QString envelope = KeyEnvelope::make(newPassword, fresh);
    const DataKey &old = key();
    withStoreErrors([&] {
        SQLite::Transaction transaction(m_db, SQLite::TransactionBehavior::IMMEDIATE);
        DiaryEntries::resealAll(m_db, &old, fresh);
        SQLite::Statement update(m_db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                           .arg(identifier(m_table), identifier(field))
                                           .toStdString());
        update.bind(1, envelope.toStdString());
        update.bind(2, static_cast<int64_t>(row));
        update.exec();
        transaction.commit();
    }, {}, &m_db);
    return fresh;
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
    // Whether texts are sealed can change under us (encrypt, a password
    // change elsewhere), so it is looked at with every query.
    const std::optional<DiaryFormat::PasswordRow> password = DiaryFormat::readPasswordRow(*m_db);
    m_sealed = password && Password::isEnvelope(password->stored);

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
    }, {}, m_db.get());
    m_result = std::make_unique<OpenResult>(*m_db, m_key, query.table, firstRow, m_sealed);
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
