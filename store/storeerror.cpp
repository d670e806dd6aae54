// SPDX-License-Identifier: GPL-3.0-or-later
#include "storeerror.h"

#include <sqlite3.h>

StoreError::Cause StoreError::causeOf(int number) noexcept
{
    switch (number) {
    case NoCurrentRow:
        return Cause::NoCurrentRecord;
    case QueryNotUnderstood:
    case DateNotReadable:
    case NotOpen:
    case NoPendingRow:
    case NoSuchField:
    case NoDatabaseName:
    case AlreadyExists:
    case WorkLimitPassed:
        return Cause::Refused;
    case IsAFolder:
    case EmptyFile:
    case MissingTable:
    case MissingField:
        return Cause::NotADiary;
    case Missing:
        return Cause::Missing;
    case CannotCreate:
    case BackupFailed:
        return Cause::IoError;
    case BackupDamaged:
        return Cause::Damaged;
    case PasswordLibrary:
        return Cause::PasswordLibrary;
    case EntryDamaged:
    case EnvelopeDamaged:
        return Cause::EntryDamaged;
    case WrongPassword:
    case NoKey:
        return Cause::WrongPassword;
    default:
        break;
    }
    if (number < 0 || number >= 1000)
        return Cause::Other;

    // SQLite's extended codes name their primary code in the low byte.
    if (number == SQLITE_IOERR_NOMEM)
        return Cause::OutOfMemory;
    switch (number & 0xff) {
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
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return Cause::Unreadable;
    case SQLITE_IOERR:
        return Cause::IoError;
    case SQLITE_NOMEM:
        return Cause::OutOfMemory;
    default:
        return Cause::Other;
    }
}
