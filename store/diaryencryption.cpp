// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/diaryencryption.h"

#include "store/changejournal.h"
#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryformat.h"
#include "store/keyenvelope.h"
#include "store/ownerfile.h"
#include "store/password.h"
#include "store/sqliteerror.h"
#include "store/storetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace DiaryEncryption {

namespace {

// Whether a process holds the lock of the copy it is making at `path`: a
// copy nobody holds was left by a process that is gone.
bool heldByItsMaker(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// A copy created new, locked by its maker from its first byte until the
// process ends or the copy is in place: then it is no leftover.
class MakerLock
{
public:
    explicit MakerLock(const QString &path) : m_fd(OwnerFile::createNew(path))
    {
        if (m_fd < 0) {
            const int error = errno;
            OwnerFile::fail(StoreText::tr("cannot create %1").arg(path), error);
        }
        ::flock(m_fd, LOCK_EX);
    }
    MakerLock(const MakerLock &) = delete;
    MakerLock &operator=(const MakerLock &) = delete;
    ~MakerLock() { ::close(m_fd); }

private:
    int m_fd;
};

// The sealed copy of the diary at `sourcePath`, at `target`, which exists and
// is empty. It is read through a connection of its own: SQLite refuses
// (SQLITE_BUSY) to back up from a connection inside a write transaction, and
// the caller's holds one so that no other change slips in.
qint64 buildSealedCopy(const QString &sourcePath, const QString &target, const NewKey &fresh)
{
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
                    throw StoreError(StoreError::FromEngine,
                                     StoreText::tr("the diary could not be copied; nothing was changed"),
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
        throw StoreError(StoreError::EnvelopeDamaged,
                         StoreText::tr("the encrypted copy does not open with the password"));
    QStringList damaged;
    const DiaryEntries::Census census = DiaryEntries::census(copy, true, &*check.key, &damaged);
    if (!damaged.isEmpty() || !census.plantedDays.isEmpty())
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

QString sealingCopyPath(const QString &diaryPath)
{
    const QFileInfo diary(diaryPath);
    return diary.absolutePath() + QStringLiteral("/.") + diary.fileName() + QStringLiteral(".sealing");
}

QStringList leftovers(const QString &diaryPath)
{
    const QFileInfo diary(diaryPath);
    QStringList found;
    const QString fixed = sealingCopyPath(diaryPath);
    if (QFileInfo(fixed).isFile() && !heldByItsMaker(fixed))
        found << fixed;
    // Earlier releases named the copy after their process.
    const QString oldPrefix = diary.fileName() + QStringLiteral(".encrypt-");
    for (const QFileInfo &file :
         QDir(diary.absolutePath()).entryInfoList({oldPrefix + u'*'}, QDir::Files | QDir::Hidden)) {
        bool isNumber = false;
        const pid_t maker = pid_t(file.fileName().mid(oldPrefix.size()).toLongLong(&isNumber));
        if (isNumber && maker > 0 && maker != ::getpid() && ::kill(maker, 0) != 0 && errno == ESRCH)
            found << file.absoluteFilePath();
    }
    return found;
}

QStringList removeLeftovers(const QString &diaryPath)
{
    QStringList removed;
    for (const QString &leftover : leftovers(diaryPath))
        if (OwnerFile::overwriteAndRemove(leftover))
            removed << leftover;
    if (!removed.isEmpty())
        OwnerFile::syncFolder(QFileInfo(diaryPath).absolutePath());
    return removed;
}

Encrypted encrypt(Diary &diary, const QString &password)
{
    NewKey fresh = newKey(password);
    // Held from here until the rename: no change of the diary can slip in.
    Diary::Transaction lock(diary);
    const QString path = diary.path();
    QStringList removed = removeLeftovers(path);
    const QString incoming = sealingCopyPath(path);
    // Whatever stops the work, the copy goes, overwritten first: its texts
    // are in the clear until they are sealed.
    const MakerLock maker(incoming);
    auto removeIncoming = qScopeGuard([&] { OwnerFile::overwriteAndRemove(incoming); });
    const qint64 sealed = buildSealedCopy(path, incoming, fresh);
    OwnerFile::syncFile(incoming);
    checkSealedCopy(incoming, password);
    OwnerFile::renameIntoPlace(incoming, path, OwnerFile::Replace::Allowed);
    removeIncoming.dismiss();
    // Kept in the clear, this machine's changes must not come back unsealed.
    ChangeJournal::forget(path);
    return {sealed, std::move(fresh.key), std::move(removed)};
}

QStringList plantedDays(Diary &diary)
{
    Diary::Transaction transaction(diary);
    const DiaryEntries::Census found = DiaryEntries::census(diary, true, nullptr, nullptr);
    DiaryFormat::recordEveryTextSealed(diary.connection());
    transaction.commit();
    return found.plantedDays;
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
