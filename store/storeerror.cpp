// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/storeerror.h"

#include <cerrno>
#include <sqlite3.h>

namespace {

using Cause = StoreError::Cause;

// What SQLite's primary code says, when it says anything particular.
Cause sqliteCause(const EngineCode &engine)
{
    // Checked before the primary code because the primary code of SQLITE_IOERR_NOMEM is
    // SQLITE_IOERR, which would otherwise be read as IoError.
    if (engine.extended == SQLITE_IOERR_NOMEM)
        return Cause::OutOfMemory;
    switch (engine.code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Cause::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return Cause::ReadOnly;
    case SQLITE_FULL:
        return Cause::DiskFull;
    case SQLITE_CORRUPT:
        return Cause::Damaged;
    case SQLITE_NOTADB:
        return Cause::NotADiary;
    // SQLITE_CANTOPEN and SQLITE_AUTH both end in a file that could not be opened or read, so they
    // share one cause.
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return Cause::Unreadable;
    case SQLITE_IOERR:
        return Cause::IoError;
    case SQLITE_NOMEM:
        return Cause::OutOfMemory;
    // Other tells causeOf that SQLite named nothing particular, and the store's code then decides.
    default:
        return Cause::Other;
    }
}

// What the system's errno says.
Cause systemCause(int errnum)
{
    switch (errnum) {
    case EACCES:
    case EPERM:
        return Cause::NoPermission;
    case EROFS:
        return Cause::ReadOnly;
    case ENOSPC:
    case EDQUOT:
        return Cause::DiskFull;
    case EIO:
        return Cause::IoError;
    case ENOMEM:
        return Cause::OutOfMemory;
    case ENOTDIR:
        return Cause::NotAFolder;
    case EEXIST:
        return Cause::AlreadyExists;
    case ENOENT:
        return Cause::Missing;
    // A folder where the diary should be gives the same cause as the store's own IsAFolder code.
    case EISDIR:
        return Cause::NotADiary;
    default:
        return Cause::Other;
    }
}

Cause storeCause(StoreError::Code code)
{
    // Only reached when the engine named nothing particular. FromEngine falls through to Other,
    // because the store adds nothing to it.
    switch (code) {
    case StoreError::NoCurrentRow:
        return Cause::NoCurrentRecord;
    case StoreError::NoPasswordRow:
        return Cause::NoPassword;
    case StoreError::QueryNotUnderstood:
    case StoreError::DateNotReadable:
    case StoreError::NotOpen:
    case StoreError::NoPendingRow:
    case StoreError::NoSuchField:
    case StoreError::NoDatabaseName:
    case StoreError::OperationRefused:
    case StoreError::WorkLimitPassed:
    case StoreError::OutputRefused:
        return Cause::Refused;
    case StoreError::AlreadyExists:
        return Cause::AlreadyExists;
    case StoreError::IsAFolder:
    case StoreError::EmptyFile:
    case StoreError::MissingTable:
    case StoreError::MissingField:
        return Cause::NotADiary;
    case StoreError::Missing:
        return Cause::Missing;
    case StoreError::CannotCreate:
    case StoreError::BackupFailed:
    case StoreError::FileFailed:
        // File steps whose errno names nothing particular are still failures of reading or
        // writing.
        return Cause::IoError;
    case StoreError::BackupDamaged:
    case StoreError::DraftDamaged:
        return Cause::Damaged;
    case StoreError::BackupStopped:
        return Cause::Stopped;
    case StoreError::PasswordLibrary:
        return Cause::PasswordLibrary;
    case StoreError::EntryDamaged:
        return Cause::EntryDamaged;
    case StoreError::EntryPlanted:
        return Cause::EntryPlanted;
    case StoreError::EnvelopeDamaged:
        return Cause::EnvelopeDamaged;
    case StoreError::WrongPassword:
    case StoreError::NoKey:
        // A missing key is shown as a wrong password, since only the right password yields the
        // key.
        return Cause::WrongPassword;
    case StoreError::FromEngine:
        break;
    }
    return Cause::Other;
}

} // namespace

StoreError::Cause StoreError::causeOf(Code code, EngineCode engine) noexcept
{
    Cause cause = Cause::Other;
    // Kind None matches neither branch, so the store's code alone decides.
    if (engine.isSqlite())
        cause = sqliteCause(engine);
    else if (engine.isSystem())
        cause = systemCause(engine.code);
    // For example, FileFailed with errno ENOSPC gives DiskFull from the errno. FileFailed with
    // EBADF gets Other from systemCause, so storeCause gives IoError.
    return cause != Cause::Other ? cause : storeCause(code);
}
