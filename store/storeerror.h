// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

// A failed store operation: a number, the cause worked out from it once, and
// a description. Engine failures carry SQLite's extended result code (always
// below 1000); the store's own failures use the numbers of Code.
class StoreError : public std::runtime_error
{
public:
    enum Code {
        // The record source's own refusals.
        NoCurrentRow = 1001,
        QueryNotUnderstood = 1002,
        DateNotReadable = 1003,
        NotOpen = 1004,
        NoPendingRow = 1005,
        NoSuchField = 1006,
        NoDatabaseName = 1007,
        // What a file must be before it is read or written as the diary.
        IsAFolder = 1008,
        Missing = 1101,
        EmptyFile = 1102,
        MissingTable = 1103,
        MissingField = 1104,
        AlreadyExists = 1105,
        CannotCreate = 1106,
        // The password library, and the sealed texts it guards.
        PasswordLibrary = 1201,
        EntryDamaged = 1202,
        EnvelopeDamaged = 1203,
        WrongPassword = 1204,
        NoKey = 1205,
        // Backups.
        BackupFailed = 1301,  // the file system refused a step
        BackupDamaged = 1302, // the copy failed SQLite's integrity check
        BackupStopped = 1303, // the program asked it to end
        // A check stopped because it ran past its limit.
        WorkLimitPassed = 1304,
    };

    // What went wrong, for the messages the user reads.
    enum class Cause {
        Busy,            // another program holds the file
        ReadOnly,        // the file or its folder cannot be written
        DiskFull,
        Damaged,         // the engine found the file damaged
        NotADiary,       // a folder, an empty file, no database, or tables missing
        Missing,         // no file at the path
        Unreadable,      // the file cannot be opened or read (permissions)
        IoError,         // the system failed to read or write
        OutOfMemory,
        NoCurrentRecord, // a row operation with no current row
        Refused,         // the record source refused the operation
        PasswordLibrary, // the password library failed (not the password)
        EntryDamaged,    // a sealed text or the key envelope does not open
        WrongPassword,
        Other,
    };

    StoreError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number), m_cause(causeOf(number)),
          m_description(description)
    {
    }

    int number() const noexcept { return m_number; }
    Cause cause() const noexcept { return m_cause; }
    const QString &description() const noexcept { return m_description; }

    static Cause causeOf(int number) noexcept;

private:
    int m_number;
    Cause m_cause;
    QString m_description;
};
