// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/datacontrol.h"

#include "store/changejournal.h"
#include "store/diary.h"
#include "store/diaryencryption.h"
#include "store/diaryformat.h"
#include "store/entrydate.h"
#include "store/journalreplay.h"
#include "store/password.h"
#include "store/querytext.h"
#include "store/storetext.h"
#include "store/textmemory.h"

#include <QDateTime>

namespace {

// Table and field names from a record source match whatever their case.
bool sameName(const QString &name, const char *expected)
{
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

StoreError noCurrentRow()
{
    return StoreError(StoreError::NoCurrentRow, StoreText::tr("There is no current row."));
}

StoreError noPendingRow()
{
    return StoreError(StoreError::NoPendingRow, StoreText::tr("No row is being edited or added."));
}

// A date field's value as the file keeps it: a date as the store spells
// days, anything else as its text.
DiaryEntries::StoredDate storedDate(const QVariant &value)
{
    // An invalid value stores no date at all rather than an empty text.
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        // A QDateTime keeps its time of day in the stored form; a plain QDate is stored with the
        // day alone.
        return EntryDate(when.date(), when.time()).stored().toUtf8();
    }
    if (value.typeId() == QMetaType::QDate)
        return EntryDate(value.toDate()).stored().toUtf8();
    // Any other value, such as a string the store cannot read as a date, is kept as its text
    // unchanged.
    return value.toString().toUtf8();
}

std::optional<QByteArray> storedText(const QVariant &value)
{
    // An invalid value becomes a null text; an empty string stays an empty text that is not null.
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toUtf8();
}

} // namespace

// --- FieldRef ---------------------------------------------------------------

QVariant FieldRef::Value() const
{
    // Goes through the result, so a value written during Edit or AddNew reads back before Update.
    return m_result.read(m_name);
}
void FieldRef::setValue(const QVariant &value)
{
    m_result.write(m_name, value);
}

// --- OpenResult -------------------------------------------------------------

OpenResult::OpenResult(Diary &diary, const DataKey *const &key, TextMemory *const &memory, Table table,
                       std::optional<DiaryEntries::Row> firstRow)
    : m_diary(diary), m_key(key), m_memory(memory), m_table(table), m_firstRow(firstRow), m_current(std::move(firstRow))
{ }

// The entries table has only Text and Date, the password table only Password; any other pairing,
// such as Password on the entries table, throws NoSuchField.
OpenResult::Field OpenResult::fieldNamed(const QString &name) const
{
    if (m_table == Table::Entries && sameName(name, DiaryFormat::TextField))
        return Field::Text;
    if (m_table == Table::Entries && sameName(name, DiaryFormat::DateField))
        return Field::Date;
    if (m_table == Table::Password && sameName(name, DiaryFormat::PasswordField))
        return Field::Password;
    throw StoreError(StoreError::NoSuchField, StoreText::tr("The record source has no field %1").arg(name));
}

const DataKey &OpenResult::key() const
{
    if (!m_key)
        throw StoreError(StoreError::NoKey,
                         StoreText::tr("The diary is encrypted and its password has not been given."));
    return *m_key;
}

DiaryEntries::Writer OpenResult::entryWriter(bool changing) const
{
    // Only a change without a key checks the password row: an envelope there means a sealed diary
    // and key() throws, while a diary in the clear gets a writer with no key.
    if (changing && !m_key) {
        const std::optional<DiaryFormat::PasswordRow> password = m_diary.passwordRow();
        if (password && Password::isEnvelope(password->stored))
            key(); // throws: a sealed diary takes no text in the clear
    }
    return DiaryEntries::Writer(m_diary, m_key);
}

void OpenResult::countedChange(const std::function<void(DiaryEntries::Writer &)> &change, bool sealing)
{
    // The change and the window-save count share one transaction; commit is reached only when both
    // succeed, so a throwing change leaves no count behind.
    Diary::Transaction transaction(m_diary);
    DiaryEntries::Writer rows = entryWriter(sealing);
    change(rows);
    DiaryFormat::countWindowSave(m_diary.connection());
    transaction.commit();
}

const DiaryEntries::Row &OpenResult::currentRow() const
{
    // Empty when the query found no row or after Delete.
    if (!m_current)
        throw noCurrentRow();
    return *m_current;
}

void OpenResult::requirePasswordRow() const
{
    if (m_table != Table::Password || !m_current)
        throw StoreError(StoreError::NoPasswordRow,
                         StoreText::tr("The diary file's password table holds no password."));
}

QVariant OpenResult::read(const QString &name) const
{
    const Field field = fieldNamed(name);
    // A field written since Edit or AddNew reads back as written; a field not yet written falls
    // through to the current row, so AddNew with nothing written still needs one.
    if (m_pending != Pending::None) {
        const std::optional<QVariant> &pending = field == Field::Date ? m_pendingDate : m_pendingText;
        if (pending)
            return *pending;
    }
    const DiaryEntries::Row &current = currentRow();
    if (field == Field::Password) {
        // Read from the file each time, so a change made elsewhere since the query shows.
        const std::optional<DiaryFormat::PasswordRow> password = m_diary.passwordRow();
        if (!password)
            throw noCurrentRow(); // deleted by someone else since the query ran
        return password->stored;
    }
    // Deleted by someone else since the query ran: no current row.
    const std::optional<DiaryEntries::Row> row = entryWriter(false).read(current.row);
    if (!row)
        throw noCurrentRow();
    if (field == Field::Text)
        return row->text ? QVariant(QString::fromUtf8(*row->text)) : QVariant();
    if (!row->storedDate)
        return {};
    // A stored date the store can read comes back as a QDateTime; one it cannot comes back as its
    // text.
    if (const auto when = EntryDate::fromStored(*row->storedDate))
        return QDateTime(when->day(), when->time());
    return QString::fromUtf8(*row->storedDate);
}

void OpenResult::write(const QString &name, const QVariant &value)
{
    // Writing is allowed only between Edit or AddNew and Update; the name is still checked, and a
    // password lands in the pending text.
    if (m_pending == Pending::None)
        throw noPendingRow();
    (fieldNamed(name) == Field::Date ? m_pendingDate : m_pendingText) = value;
}

bool OpenResult::holdsWrittenEntry()
{
    // Before the first or after the last row there is nothing to read; a null or empty text counts
    // as not written.
    if (BOF() || EOF_())
        return false;
    try {
        const QVariant text = read(QLatin1String(DiaryFormat::TextField));
        return text.isValid() && !text.toString().isEmpty();
    } catch (const StoreError &error) {
        // A text that is damaged or planted counts as written, so its row is not taken for an
        // empty one.
        if (error.cause() == StoreError::Cause::EntryDamaged || error.cause() == StoreError::Cause::EntryPlanted)
            return true;
        throw;
    }
}

void OpenResult::Edit()
{
    // Throws without a current row; values pending from before are dropped so they cannot leak
    // into this edit.
    currentRow();
    m_pending = Pending::Edit;
    m_pendingText.reset();
    m_pendingDate.reset();
}

void OpenResult::AddNew()
{
    if (m_table == Table::Password)
        throw StoreError(StoreError::OperationRefused, StoreText::tr("No row is added to the password table."));
    m_pending = Pending::AddNew;
    m_pendingText.reset();
    m_pendingDate.reset();
}

void OpenResult::Update()
{
    if (m_pending == Pending::None)
        throw noPendingRow();
    // The pending state is cleared before anything is written, so an Update that throws still ends
    // the edit and must be started again.
    const Pending pending = std::exchange(m_pending, Pending::None);
    const std::optional<QVariant> text = std::exchange(m_pendingText, std::nullopt);
    const std::optional<QVariant> date = std::exchange(m_pendingDate, std::nullopt);

    if (m_table == Table::Password) {
        // The password table takes only the password field, written without a counted change; a
        // write without one changes nothing.
        currentRow();
        if (text)
            DiaryFormat::writePassword(m_diary.connection(), text->toString());
        return;
    }
    if (pending == Pending::AddNew) {
        // A field not written before Update is added as null.
        const DiaryEntries::StoredDate stored = date ? storedDate(*date) : std::nullopt;
        const std::optional<QByteArray> added = text ? storedText(*text) : std::nullopt;
        qint64 row = 0;
        // Adding passes sealing as true, so a sealed diary without its key throws before any row
        // is added.
        countedChange([&](DiaryEntries::Writer &rows) { row = rows.add(stored, added); });
        // The memory is optional; when present it learns the new row's date and text as added.
        if (m_memory)
            m_memory->keep(row, stored, added);
        return;
    }
    // A day is the row's own: the windows change only its text, and the seal
    // binds the text to the day the row already has.
    if (date)
        throw StoreError(StoreError::OperationRefused,
                         StoreText::tr("An entry's date is set only when the entry is added."));
    // An edit that wrote no text changes nothing and counts no save.
    if (!text)
        return;
    const DiaryEntries::Row &current = currentRow();
    const std::optional<QByteArray> changed = storedText(*text);
    // The row's stored date is passed along so the new text is sealed to the day it already has.
    countedChange([&](DiaryEntries::Writer &rows) { rows.setText(current.row, current.storedDate, changed); });
    if (m_memory)
        m_memory->keep(current.row, current.storedDate, changed);
}

void OpenResult::Delete()
{
    // A current row is required before the table is checked, so both tables throw NoCurrentRow
    // without one.
    const DiaryEntries::Row &current = currentRow();
    if (m_table == Table::Password)
        throw StoreError(StoreError::OperationRefused, StoreText::tr("No row of the password table is deleted."));
    m_pending = Pending::None;
    m_pendingText.reset();
    m_pendingDate.reset();
    // Sealing false: removing a row needs no key, so a sealed diary opened without its password
    // can still lose a row.
    countedChange([&](DiaryEntries::Writer &rows) { rows.remove(current.row); }, false);
    if (m_memory)
        m_memory->forget(current.row);
    // Reads throw NoCurrentRow from here on.
    m_current.reset();
}

Password::Check OpenResult::checkPassword(const QString &typed)
{
    requirePasswordRow();
    return Password::check(read(QLatin1String(DiaryFormat::PasswordField)), typed);
}

std::optional<DataKey> OpenResult::setPassword(const QString &newPassword)
{
    requirePasswordRow();
    const std::optional<DiaryFormat::PasswordRow> stored = m_diary.passwordRow();
    if (!stored)
        throw noCurrentRow(); // deleted by someone else since the query ran
    // A diary in the clear keeps only a password hash: it is rewritten and no key is returned.
    if (!Password::isEnvelope(stored->stored)) {
        DiaryFormat::writePassword(m_diary.connection(), Password::hash(newPassword));
        return std::nullopt;
    }
    const DataKey &old = key();
    // The new key is made before the transaction opens; every text is then sealed under it in that
    // one transaction.
    DiaryEncryption::NewKey fresh = DiaryEncryption::newKey(newPassword);
    Diary::Transaction transaction(m_diary);
    DiaryEncryption::sealUnder(m_diary, &old, fresh);
    transaction.commit();
    // What this machine kept of its changes is sealed under the old key.
    ChangeJournal::forget(m_diary.path());
    return std::move(fresh.key);
}

DataKey OpenResult::encryptDiary(const QString &password)
{
    requirePasswordRow();
    return DiaryEncryption::encrypt(m_diary, password).key;
}

bool OpenResult::strengthenEnvelope(const QString &password, const DataKey &key)
{
    requirePasswordRow();
    return DiaryEncryption::strengthenEnvelope(m_diary, password, key);
}

// --- DataControl ------------------------------------------------------------

DataControl::DataControl() = default;
DataControl::~DataControl() = default;

void DataControl::setDatabaseName(const QString &path)
{
    m_databaseName = path;
}
void DataControl::setRecordSource(const QString &query)
{
    m_recordSource = query;
}

void DataControl::Refresh()
{
    // Both are cleared first, so a refresh that throws leaves no stale result or old error.
    m_openError.reset();
    m_result.reset();
    if (m_databaseName.isEmpty())
        throw StoreError(StoreError::NoDatabaseName, StoreText::tr("No database file is set."));
    const DiaryQuery query = parseQueryText(m_recordSource);
    const bool entries = sameName(query.table, DiaryFormat::EntryTable);
    // The password table is accepted only without a day in the query; any other table is refused.
    if (!entries && !(sameName(query.table, DiaryFormat::PasswordTable) && !query.day))
        throw StoreError(
            StoreError::QueryNotUnderstood,
            StoreText::tr("A record source reads the diary table and the password table only: %1").arg(m_recordSource));

    // The file is opened again only when the path changed; otherwise the open diary is reused.
    if (!m_diary || m_openedPath != m_databaseName) {
        // The old diary is closed before the new one opens.
        m_diary.reset();
        m_diary = std::make_unique<Diary>(Diary::open(m_databaseName));
        m_openedPath = m_databaseName;
    }
    std::optional<DiaryEntries::Row> first;
    if (entries) {
        first = DiaryEntries::firstRow(*m_diary,
                                       query.day ? std::optional<EntryDate>(EntryDate(*query.day)) : std::nullopt);
    } else if (const std::optional<qint64> row = DiaryFormat::firstPasswordRow(m_diary->connection())) {
        // A password row carries only its row number; its date and text stay null and are read
        // from the password row itself.
        first = DiaryEntries::Row{*row, std::nullopt, std::nullopt};
    }
    m_result = std::make_unique<OpenResult>(*m_diary, m_key, m_memory,
                                            entries ? OpenResult::Table::Entries : OpenResult::Table::Password,
                                            std::move(first));
}

std::optional<StoreError> DataControl::openAtLoad()
{
    // Only a StoreError is caught and kept for Recordset and openDiary to throw again; any other
    // exception passes through.
    try {
        Refresh();
    } catch (const StoreError &error) {
        m_openError = error;
    }
    // Copies a killed encryption left beside the diary may hold its texts in
    // the clear: they go at every opening that may write there.
    if (!m_openError && !readOnly())
        m_removedLeftovers = DiaryEncryption::removeLeftovers(m_databaseName);
    return m_openError;
}

DraftFile::Binding DataControl::draftBinding()
{
    return openDiary().draftBinding();
}

DiaryMerge::Report DataControl::bringBackOwnChanges()
{
    return JournalReplay::bringBack(openDiary(), m_key);
}

bool DataControl::fileReplaced() const
{
    // False while no diary is open.
    return m_diary && m_diary->fileMoved();
}

void DataControl::reopen()
{
    // The result holds a reference to the diary, so it goes first.
    m_result.reset();
    m_diary.reset();
    Refresh();
}

bool DataControl::sameKeyAs(DataControl &before)
{
    const std::optional<DiaryFormat::PasswordRow> now = openDiary().passwordRow();
    const std::optional<DiaryFormat::PasswordRow> then = before.openDiary().passwordRow();
    // Equal stored password values that are both present and valid settle it; otherwise this
    // control's key must open this diary.
    if (now && then && now->stored.isValid() && now->stored == then->stored)
        return true;
    return m_key && DiaryEntries::keyOpens(openDiary(), *m_key);
}

bool DataControl::readOnly() const
{
    return m_diary && m_diary->isReadOnly();
}

OpenResult &DataControl::Recordset()
{
    if (!m_result) {
        // The error openAtLoad kept is thrown again, so callers learn why nothing opened.
        if (m_openError)
            throw *m_openError;
        throw StoreError(StoreError::NotOpen, StoreText::tr("The record source is not open."));
    }
    return *m_result;
}

Diary &DataControl::openDiary()
{
    if (!m_diary) {
        if (m_openError)
            throw *m_openError;
        throw StoreError(StoreError::NotOpen, StoreText::tr("The record source is not open."));
    }
    return *m_diary;
}

bool DataControl::dayHoldsWrittenEntry(DiaryEntries::Writer &rows, const QDate &day)
{
    try {
        // Only the day's first row, the one the windows load, decides.
        const std::optional<DiaryEntries::Row> first = rows.firstOf(EntryDate(day));
        return first && first->text && !first->text->isEmpty();
    } catch (const StoreError &error) {
        // A text that does not open is no empty one: its day stays marked.
        if (error.cause() == StoreError::Cause::EntryDamaged || error.cause() == StoreError::Cause::EntryPlanted)
            return true;
        throw;
    }
}

QList<QDate> DataControl::daysWithEntries(const QDate &first, const QDate &last)
{
    // The date index finds the days with a row; a sealed text's length tells
    // nothing, so the few of one month are opened to leave out empty entries.
    QList<QDate> days = DiaryEntries::daysWithEntries(openDiary(), first, last);
    // One writer serves every day in the range.
    DiaryEntries::Writer rows(openDiary(), m_key);
    days.removeIf([&](const QDate &day) { return !dayHoldsWrittenEntry(rows, day); });
    return days;
}

std::optional<QDate> DataControl::dayWithEntryAfter(const QDate &day)
{
    DiaryEntries::Writer rows(openDiary(), m_key);
    std::optional<QDate> next = DiaryEntries::dayWithEntryAfter(openDiary(), day);
    // Steps past days whose first row is empty, one lookup per day skipped; nothing is returned
    // when no later day holds a written entry.
    while (next && !dayHoldsWrittenEntry(rows, *next))
        next = DiaryEntries::dayWithEntryAfter(openDiary(), *next);
    return next;
}

std::optional<QDate> DataControl::dayWithEntryBefore(const QDate &day)
{
    DiaryEntries::Writer rows(openDiary(), m_key);
    std::optional<QDate> previous = DiaryEntries::dayWithEntryBefore(openDiary(), day);
    // Like dayWithEntryAfter, walking back one day with a row at a time.
    while (previous && !dayHoldsWrittenEntry(rows, *previous))
        previous = DiaryEntries::dayWithEntryBefore(openDiary(), *previous);
    return previous;
}
