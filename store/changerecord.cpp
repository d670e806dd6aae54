// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/changerecord.h"

#include "store/diary.h"
#include "store/diaryformat.h"
#include "store/machineid.h"
#include "store/sqliteerror.h"
#include "store/storetext.h"

#include <QDateTime>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <functional>
#include <sodium.h>

namespace ChangeRecord {

namespace {

// The subkey's number and context, fixed for ever: a digest made by one
// release is compared by every later one.
constexpr uint64_t DigestSubkey = 1;
// Exactly crypto_kdf_CONTEXTBYTES characters plus the terminator; with DigestSubkey it fixes which
// subkey keys every digest, so changing either would stop old digests from comparing equal.
constexpr char DigestContext[crypto_kdf_CONTEXTBYTES + 1] = "MossvDay";
// The data key is a key-derivation master key, and its derived subkey, of the same size, keys
// BLAKE2b, so this size must suit both uses.
static_assert(DataKey::Size == crypto_kdf_KEYBYTES);
static_assert(DataKey::Size >= crypto_generichash_KEYBYTES_MIN && DataKey::Size <= crypto_generichash_KEYBYTES_MAX);
static_assert(TextDigest::Size >= crypto_generichash_BYTES_MIN);

void bindDigest(SQLite::Statement &statement, int index, const std::optional<QByteArray> &digest)
{
    static const char nothing = 0; // a zero-length blob needs a pointer: null would bind Null
    // No digest binds SQL NULL, while an empty digest binds a zero-length blob, so the two stay
    // distinct in the table.
    if (!digest)
        statement.bind(index);
    else
        statement.bind(index, digest->isEmpty() ? &nothing : digest->constData(), int(digest->size()));
}

std::optional<QByteArray> digestOf(const SQLite::Column &column)
{
    // Read back the same way: NULL gives none, and a zero-length blob gives an empty array.
    if (column.isNull())
        return std::nullopt;
    return QByteArray(static_cast<const char *>(column.getBlob()), column.getBytes());
}

// Reads five columns starting at `first`: written, machine, hash, agreed, deleted. readAll passes
// 1 because column 0 holds the day; readDays and Keeper pass 0.
Record recordOf(const SQLite::Statement &query, int first)
{
    Record record;
    record.written = query.getColumn(first).getInt64();
    // The machine is stored as a signed 64-bit value and cast back, so an id above INT64_MAX comes
    // back with the same bit pattern.
    record.machine = quint64(query.getColumn(first + 1).getInt64());
    record.hash = digestOf(query.getColumn(first + 2));
    record.agreed = digestOf(query.getColumn(first + 3));
    record.deleted = query.getColumn(first + 4).getInt() != 0;
    return record;
}

void bindRecord(SQLite::Statement &put, QByteArrayView day, const Record &record)
{
    // Positions 1 to 6 in this order: the day as text, then written, machine, hash, agreed and
    // deleted as 1 or 0.
    put.bind(1, day.toByteArray().toStdString());
    put.bind(2, static_cast<int64_t>(record.written));
    put.bind(3, static_cast<int64_t>(record.machine));
    bindDigest(put, 4, record.hash);
    bindDigest(put, 5, record.agreed);
    put.bind(6, record.deleted ? 1 : 0);
}

bool hasRecords(SQLite::Database &db)
{
    return DiaryFormat::hasTable(db, DiaryFormat::ChangeTable);
}

} // namespace

TextDigest::TextDigest(const DataKey *key)
{
    // Started before any hashing or key derivation; only a negative result means failure.
    if (sodium_init() < 0)
        throw StoreError(StoreError::PasswordLibrary, StoreText::tr("The password library cannot start."));
    // Without a key the digests are unkeyed; with one, a subkey derived under DigestSubkey and
    // DigestContext keys them, so one text gives different digests under different keys.
    if (key) {
        const DataKey::Access access(*key);
        m_key = DataKey::filledBy([&](unsigned char *bytes) {
            crypto_kdf_derive_from_key(bytes, DataKey::Size, DigestSubkey, DigestContext, access.bytes());
        });
        // The access is held for the object's life, so each call to of() can read the subkey
        // bytes.
        m_access.emplace(*m_key);
    }
}

QByteArray TextDigest::of(const std::optional<QByteArrayView> &text) const
{
    // A tag before the text keeps Null apart from the empty text.
    const unsigned char tag = text ? 'T' : 'N';
    crypto_generichash_state state;
    crypto_generichash_init(&state, m_access ? m_access->bytes() : nullptr, m_access ? DataKey::Size : 0, Size);
    crypto_generichash_update(&state, &tag, 1);
    // An empty text hashes only the tag 'T', and no text only the tag 'N'.
    if (text && !text->isEmpty())
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(text->data()),
                                  static_cast<unsigned long long>(text->size()));
    QByteArray out(Size, '\0');
    crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(out.data()), Size);
    // The state is wiped because it was keyed with the subkey.
    sodium_memzero(&state, sizeof state);
    return out;
}

QByteArray TextDigest::absent()
{
    return QByteArray("");
}

// One byte long, so it never has the TextDigest::Size of a real digest; rekey's size check
// therefore leaves it as it is.
QByteArray TextDigest::deleted()
{
    return QByteArray("D");
}

qint64 now()
{
    // UTC milliseconds since the epoch, the unit of Record::written and of `before` in
    // pruneTombstones.
    return QDateTime::currentMSecsSinceEpoch();
}

namespace {

// The records `fill` reads with the connection, by day; none when the diary
// has no record yet.
std::map<QByteArray, Record> readRecords(
    Diary &diary, const std::function<void(SQLite::Database &, std::map<QByteArray, Record> &)> &fill)
{
    SQLite::Database &db = diary.connection();
    return withStoreErrors(
        [&] {
            std::map<QByteArray, Record> records;
            // A diary without the change table yet reads as having no records, and `fill` is never
            // called, so no statement is prepared against a missing table.
            if (hasRecords(db))
                fill(db, records);
            return records;
        },
        StoreText::tr("cannot read the diary's change record"), &db);
}

} // namespace

std::map<QByteArray, Record> readAll(Diary &diary)
{
    return readRecords(diary, [](SQLite::Database &db, std::map<QByteArray, Record> &records) {
        SQLite::Statement query(db, DiaryFormat::selectChanges());
        while (query.executeStep()) {
            const SQLite::Column day = query.getColumn(0);
            const char *text = day.getText();
            // getBytes gives the text's length, so the day is taken whole without relying on a
            // terminator.
            records.emplace(QByteArray(text, day.getBytes()), recordOf(query, 1));
        }
    });
}

std::map<QByteArray, Record> readDays(Diary &diary, const QList<QByteArray> &days)
{
    return readRecords(diary, [&days](SQLite::Database &db, std::map<QByteArray, Record> &records) {
        SQLite::Statement query(db, DiaryFormat::selectChange());
        for (const QByteArray &day : days) {
            // One prepared statement serves every day, reset before each bind; a day with no row
            // is simply absent from the map.
            query.reset();
            query.bind(1, day.toStdString());
            if (query.executeStep())
                records.emplace(day, recordOf(query, 0));
        }
    });
}

void put(Diary &diary, QByteArrayView day, const Record &record)
{
    SQLite::Database &db = diary.connection();
    withStoreErrors(
        [&] {
            // Makes the table if it is missing, so the first put works in a diary that had none.
            db.exec(DiaryFormat::createChangeTable());
            SQLite::Statement put(db, DiaryFormat::putChange());
            bindRecord(put, day, record);
            put.exec();
            diary.noteDayChanged(day);
        },
        StoreText::tr("cannot write the diary's change record"), &db);
}

qint64 pruneTombstones(Diary &diary, qint64 before)
{
    SQLite::Database &db = diary.connection();
    return withStoreErrors(
        [&]() -> qint64 {
            if (!hasRecords(db))
                return 0;
            // Returns how many rows were removed, as exec reports; 0 when there is no table.
            SQLite::Statement prune(db, DiaryFormat::pruneTombstones());
            prune.bind(1, static_cast<int64_t>(before));
            return prune.exec();
        },
        StoreText::tr("cannot write the diary's change record"), &db);
}

void rekey(Diary &diary, const QHash<QByteArray, QPair<QByteArray, QByteArray>> &digests)
{
    // The records are read first, so a diary without any returns before anything is written.
    const std::map<QByteArray, Record> records = readAll(diary);
    if (records.empty())
        return;
    SQLite::Database &db = diary.connection();
    withStoreErrors(
        [&] {
            // `digests` maps a day to its old and new digest: a full-size digest equal to the old
            // one becomes the new one, and any other full-size digest becomes none. Example: a
            // hash equal to digests[D].first becomes digests[D].second, while an agreed digest of
            // some older text becomes none.
            const auto anew = [&](const QByteArray &day, const std::optional<QByteArray> &digest) {
                if (!digest || digest->size() != TextDigest::Size)
                    return digest; // no text: the same under every key
                const auto found = digests.constFind(day);
                if (found != digests.constEnd() && found->first == *digest)
                    return std::optional<QByteArray>(found->second);
                return std::optional<QByteArray>();
            };
            SQLite::Statement update(db, DiaryFormat::setChangeDigests());
            for (const auto &[day, record] : records) {
                update.reset();
                bindDigest(update, 1, anew(day, record.hash));
                bindDigest(update, 2, anew(day, record.agreed));
                update.bind(3, day.toStdString());
                update.exec();
            }
        },
        StoreText::tr("cannot write the diary's change record"), &db);
}

struct Keeper::Statements
{
    // tableMade caches that the change table exists, so current() and changed() check for it or
    // create it at most once per Keeper.
    bool tableMade = false;
    std::optional<SQLite::Statement> select;
    std::optional<SQLite::Statement> put;
};

Keeper::Keeper(Diary &diary, const DataKey *key)
    : m_diary(diary), m_digest(key), m_statements(std::make_unique<Statements>())
{ }

Keeper::~Keeper() = default;

std::optional<Record> Keeper::current(QByteArrayView day)
{
    SQLite::Database &db = m_diary.connection();
    // Until the table is known to exist, a missing one means no record, and a read never creates
    // it.
    if (!m_statements->tableMade) {
        if (!hasRecords(db))
            return std::nullopt;
        m_statements->tableMade = true;
    }
    // Each statement is prepared on first use and reused for the Keeper's life.
    if (!m_statements->select)
        m_statements->select.emplace(db, DiaryFormat::selectChange());
    SQLite::Statement &select = *m_statements->select;
    select.reset();
    select.bind(1, day.toByteArray().toStdString());
    if (!select.executeStep())
        return std::nullopt;
    return recordOf(select, 0);
}

void Keeper::changed(QByteArrayView day, const std::optional<Record> &before, const std::optional<QByteArray> &previous,
                     bool present, const std::optional<QByteArray> &digestNow)
{
    SQLite::Database &db = m_diary.connection();
    if (!m_statements->tableMade) {
        db.exec(DiaryFormat::createChangeTable());
        m_statements->tableMade = true;
    }
    // The machine id decides `agreed` below. If the last record came from machine B with hash h, a
    // change here agrees on h; a second change here keeps that h instead of its own first hash;
    // with no record, `previous`, the digest before this change, is used.
    const quint64 machine = MachineId::thisMachine();
    Record record;
    record.written = now();
    record.machine = machine;
    // A deletion stores the one-byte deleted marker as its hash, instead of a text digest.
    record.hash = present ? digestNow : TextDigest::deleted();
    record.deleted = !present;
    // The changes a machine makes one after another start from one version:
    // the last one that came from elsewhere (or an older release's).
    if (before)
        record.agreed = before->machine == machine ? before->agreed : before->hash;
    else
        record.agreed = previous;
    if (!m_statements->put)
        m_statements->put.emplace(db, DiaryFormat::putChange());
    SQLite::Statement &put = *m_statements->put;
    put.reset();
    // Old bindings are cleared before all six positions are bound again.
    put.clearBindings();
    bindRecord(put, day, record);
    put.exec();
    // Each write tells the diary which day changed, as put() does.
    m_diary.noteDayChanged(day);
}

} // namespace ChangeRecord
