// SPDX-License-Identifier: GPL-3.0-or-later
#include "encryptcommand.h"

#include "admincli.h"
#include "adminio.h"
#include "admintext.h"
#include "diaryentries.h"
#include "diaryfile.h"
#include "diaryformat.h"
#include "diarylock.h"
#include "diaryunlock.h"
#include "keyenvelope.h"
#include "password.h"
#include "passwordprompt.h"
#include "privatefile.h"
#include "storeerror.h"

#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The password of a diary kept in the clear, checked against its hash (or
// the clear text of a diary made by hand) before anything is written.
QString askForPassword(const QVariant &stored)
{
    std::optional<std::string> typed = readPassword(AdminText::tr("Diary password: ").toStdString());
    if (!typed)
        throw StoreError(StoreError::WrongPassword, AdminText::tr("no password was given; nothing was changed"));
    const QString password = QString::fromStdString(*typed);
    std::fill(typed->begin(), typed->end(), '\0');
    if (!Password::matches(stored, password))
        throw StoreError(StoreError::WrongPassword, AdminText::tr("wrong password; nothing was changed"));
    return password;
}

void fsyncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw StoreError(StoreError::FileFailed,
                         AdminText::tr("cannot sync %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))),
                         EngineCode::system(error));
    }
    ::close(fd);
}

// Builds the sealed copy of `source` at `target`: every text sealed under a
// fresh key, the password's envelope in place of its hash, then VACUUM, so
// that no free page keeps an old text. Its journal stays in memory: a journal
// file would hold the texts in the clear until it is deleted. The copy is read
// through a connection of its own: SQLite refuses (SQLITE_BUSY) to back up
// from a connection inside a write transaction, and the caller's holds one so
// that no other change slips in.
void buildSealedCopy(const QString &sourcePath, const QString &target, const QString &password)
{
    SQLite::Database source(sourcePath.toStdString(), SQLite::OPEN_READONLY);
    PrivateFile::writeNew(target, {}, PrivateFile::Sync::Unsynced);
    SQLite::Database copy(target.toStdString(), SQLite::OPEN_READWRITE);
    copy.exec("PRAGMA journal_mode = MEMORY");
    copy.exec("PRAGMA secure_delete = ON");
    {
        SQLite::Backup backup(copy, source);
        if (backup.executeStep(-1) != SQLITE_DONE)
            throw StoreError(EngineCode::sqlite(SQLITE_BUSY),
                             AdminText::tr("the diary could not be copied; nothing was changed"));
    }
    const DataKey key = DataKey::random();
    const QString envelope = KeyEnvelope::make(password, key);
    SQLite::Transaction transaction(copy);
    const qint64 sealed = DiaryEntries::resealAll(copy, nullptr, key);
    DiaryFormat::writePassword(copy, envelope);
    transaction.commit();
    copy.exec("VACUUM");
    AdminIo::message(AdminText::tr("Encrypted %1.").arg(AdminIo::counted(sealed, AdminText::tr("text"),
                                                                         AdminText::tr("texts"))));
}

// The copy as the program will see it: the store's checks, and every text opens.
void checkSealedCopy(const QString &path, const QString &password)
{
    const auto db = DiaryFile::open(path);
    const std::optional<DiaryFormat::PasswordRow> row = DiaryFormat::readPasswordRow(*db);
    Password::Check check = Password::check(row ? row->stored : QVariant(), password);
    if (!check.matched)
        throw StoreError(StoreError::EntryDamaged, AdminText::tr("the encrypted copy does not open with the password"));
    QStringList damaged;
    const DiaryEntries::Census census = DiaryEntries::census(*db, true, &*check.key, &damaged);
    if (!damaged.isEmpty() || !census.clearDays.isEmpty())
        throw StoreError(StoreError::EntryDamaged, AdminText::tr("the encrypted copy holds texts that do not open"));
}

// A sealed diary: texts that another program stored in the clear are sealed
// where they are.
int sealStragglers(UnlockedDiary &diary)
{
    SQLite::Transaction transaction(*diary.db, SQLite::TransactionBehavior::IMMEDIATE);
    const DiaryEntries::Census before = DiaryEntries::census(*diary.db, true, nullptr, nullptr);
    if (before.clearDays.isEmpty()) {
        AdminIo::message(AdminText::tr("The diary is encrypted already; every text is sealed."));
        return AdminIo::Success;
    }
    DiaryEntries::sealClearTexts(*diary.db, *diary.key);
    transaction.commit();
    AdminIo::message(AdminText::tr("Sealed %1 stored in the clear (%2).")
                         .arg(AdminIo::counted(before.clearDays.size(), AdminText::tr("text"),
                                               AdminText::tr("texts")),
                              before.clearDays.join(QStringLiteral(", "))));
    return AdminIo::Success;
}

} // namespace

int runEncrypt(const QString &databasePath)
{
    // Held from the look at the password until the rename: no change of the
    // diary can slip in between.
    UnlockedDiary diary;
    diary.db = DiaryFile::open(databasePath);
    if (DiaryFile::isReadOnly(*diary.db))
        return AdminIo::fail(AdminText::tr("%1 cannot be written; nothing was changed.").arg(databasePath));
    const std::optional<DiaryFormat::PasswordRow> row = DiaryFormat::readPasswordRow(*diary.db);
    if (!row)
        return AdminIo::fail(AdminText::tr("%1 has no password; nothing was changed.").arg(databasePath));
    if (Password::isEnvelope(row->stored)) {
        diary.key = unlockTexts(row->stored);
        return sealStragglers(diary);
    }
    // A sealed copy takes the diary's place: held until it is there, so that
    // no diary window opens the file that is about to go, and none has it
    // open now. (Sealing in place, above, works beside an open window.)
    DiaryLock windowLock(databasePath);
    if (windowLock.take() == DiaryLock::State::HeldElsewhere)
        return AdminIo::fail(AdminText::tr("%1 is open in the diary window; close the window first. "
                                           "Nothing was changed.").arg(databasePath));
    const QString password = askForPassword(row->stored);

    SQLite::Transaction lock(*diary.db, SQLite::TransactionBehavior::IMMEDIATE);
    const QString incoming = databasePath + QStringLiteral(".encrypt-%1").arg(::getpid());
    QFile::remove(incoming);
    try {
        buildSealedCopy(databasePath, incoming, password);
        fsyncFile(incoming);
        checkSealedCopy(incoming, password);
        if (::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(databasePath).constData()) != 0) {
            const int error = errno;
            throw StoreError(StoreError::FileFailed,
                             AdminText::tr("cannot rename %1 to %2: %3")
                                 .arg(incoming, databasePath, QString::fromLocal8Bit(std::strerror(error))),
                             EngineCode::system(error));
        }
    } catch (...) {
        QFile::remove(incoming);
        throw;
    }
    PrivateFile::syncFolder(QFileInfo(databasePath).absolutePath());
    AdminIo::message(AdminText::tr("%1 is encrypted: its texts open only with its password.").arg(databasePath));
    AdminIo::message(AdminText::tr("Older backups and exports of it are not encrypted and stay readable "
                                    "without the password; delete them if that matters."));
    return AdminIo::Success;
}

void addEncryptCommand(AdminCli &cli)
{
    CLI::App *encrypt = cli.addCommand("encrypt",
                                       AdminText::tr("Encrypt the texts of a diary made before encryption, under its own "
                                       "password (asked for as by the other commands). Older backups and exports "
                                       "stay readable without it.").toStdString());
    encrypt->callback([&cli] { cli.run([&] { return runEncrypt(cli.database()); }); });
}
