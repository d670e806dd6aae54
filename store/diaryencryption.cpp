// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/diaryencryption.h"

#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryformat.h"
#include "store/keyenvelope.h"
#include "store/ownerfile.h"
#include "store/password.h"
#include "store/sqliteerror.h"
#include "store/storetext.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace DiaryEncryption {

namespace {

void syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        OwnerFile::fail(StoreText::tr("cannot write %1 to the disk").arg(path), error);
    }
    ::close(fd);
}

// The sealed copy of the diary at `sourcePath`, at `target`. It is read
// through a connection of its own: SQLite refuses (SQLITE_BUSY) to back up
// from a connection inside a write transaction, and the caller's holds one so
// that no other change slips in.
qint64 buildSealedCopy(const QString &sourcePath, const QString &target, const NewKey &fresh)
{
    const int made = OwnerFile::createNew(target);
    if (made < 0)
        OwnerFile::fail(StoreText::tr("cannot create %1").arg(target), errno);
    ::close(made);
    return withStoreErrors(
        [&] {
            SQLite::Database source(QFile::encodeName(sourcePath).toStdString(), SQLite::OPEN_READONLY);
            Diary copy = Diary::adopt(
                std::make_unique<SQLite::Database>(QFile::encodeName(target).toStdString(), SQLite::OPEN_READWRITE),
                target);
            SQLite::Database &db = copy.connection();
            db.exec("PRAGMA journal_mode = MEMORY");
            db.exec("PRAGMA secure_delete = ON");
            {
                SQLite::Backup backup(db, source);
                const int step = backup.executeStep(-1);
                if (step != SQLITE_DONE)
                    throw StoreError(StoreError::FromEngine, StoreText::tr("the diary could not be copied; nothing was changed"),
                                     EngineCode::sqlite(step));
            }
            Diary::Transaction transaction(copy);
            const qint64 sealed = sealUnder(copy, nullptr, fresh);
            transaction.commit();
            db.exec("VACUUM");
            return sealed;
        },
        StoreText::tr("cannot encrypt the diary %1").arg(sourcePath));
}

// The copy as the program will see it: the store's checks, the password
// opens it, and every text opens.
void checkSealedCopy(const QString &path, const QString &password)
{
    Diary copy = Diary::open(path);
    const std::optional<DiaryFormat::PasswordRow> row = copy.passwordRow();
    const Password::Check check = Password::check(row ? row->stored : QVariant(), password);
    if (!check.matched)
        throw StoreError(StoreError::EnvelopeDamaged, StoreText::tr("the encrypted copy does not open with the password"));
    QStringList damaged;
    const DiaryEntries::Census census = DiaryEntries::census(copy, true, &*check.key, &damaged);
    if (!damaged.isEmpty() || !census.clearDays.isEmpty() || !census.plantedDays.isEmpty())
        throw StoreError(StoreError::EntryDamaged, StoreText::tr("the encrypted copy holds texts that do not open"));
}

} // namespace

NewKey newKey(const QString &password)
{
    DataKey key = DataKey::random();
    QString envelope = KeyEnvelope::make(password, key);
    return {std::move(key), std::move(envelope)};
}

qint64 sealUnder(Diary &diary, const DataKey *old, const NewKey &fresh)
{
    const qint64 sealed = DiaryEntries::resealAll(diary, old, fresh.key);
    DiaryFormat::writePassword(diary.connection(), fresh.envelope);
    DiaryFormat::recordEveryTextSealed(diary.connection());
    return sealed;
}

Encrypted encrypt(Diary &diary, const QString &password)
{
    NewKey fresh = newKey(password);
    // Held from here until the rename: no change of the diary can slip in.
    Diary::Transaction lock(diary);
    const QString path = diary.path();
    const QString incoming = path + QStringLiteral(".encrypt-%1").arg(::getpid());
    QFile::remove(incoming);
    auto removeIncoming = qScopeGuard([&] { QFile::remove(incoming); });
    const qint64 sealed = buildSealedCopy(path, incoming, fresh);
    syncFile(incoming);
    checkSealedCopy(incoming, password);
    if (::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(path).constData()) != 0)
        OwnerFile::fail(StoreText::tr("cannot rename %1 to %2").arg(incoming, path), errno);
    removeIncoming.dismiss();
    OwnerFile::syncFolder(QFileInfo(path).absolutePath());
    return {sealed, std::move(fresh.key)};
}

QStringList sealClearTexts(Diary &diary, const DataKey &key)
{
    Diary::Transaction transaction(diary);
    const DiaryEntries::Census before = DiaryEntries::census(diary, true, nullptr, nullptr);
    if (before.clearDays.isEmpty()) {
        DiaryFormat::recordEveryTextSealed(diary.connection());
        transaction.commit();
        return {};
    }
    DiaryEntries::sealClearTexts(diary, key);
    DiaryFormat::recordEveryTextSealed(diary.connection());
    transaction.commit();
    return before.clearDays;
}

bool strengthenEnvelope(Diary &diary, const QString &password, const DataKey &key)
{
    const std::optional<DiaryFormat::PasswordRow> stored = diary.passwordRow();
    if (!stored || !Password::isEnvelope(stored->stored)
        || !KeyEnvelope::weakerThanDefault(KeyEnvelope::settingsOf(stored->stored.toString())))
        return false;
    DiaryFormat::writePassword(diary.connection(), KeyEnvelope::make(password, key));
    return true;
}

} // namespace DiaryEncryption
