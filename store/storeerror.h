// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

// What the engine beneath the store said when it failed, in its own terms:
// SQLite's primary and extended result codes, or the system's errno. The
// kinds are never mixed: an errno is not read as an SQLite code, nor the
// other way round.
struct EngineCode
{
    enum class Kind { None, Sqlite, System };

    Kind kind = Kind::None;
    int code = 0;     // SQLite's primary result code, or errno
    int extended = 0; // SQLite's extended result code; equal to `code` for errno

    static EngineCode sqlite(int primary, int extended) { return {Kind::Sqlite, primary, extended}; }
    // An extended code names its primary code in its low byte.
    static EngineCode sqlite(int extended) { return sqlite(extended & 0xff, extended); }
    static EngineCode system(int errnum) { return {Kind::System, errnum, errnum}; }

    bool isSqlite() const { return kind == Kind::Sqlite; }
    bool isSystem() const { return kind == Kind::System; }
};

// A failed store operation: the store's own code (or FromEngine), the
// engine's code in a field of its own, the cause worked out once from both,
// and a description. This is the one exception the store throws.
class StoreError : public std::runtime_error
{
public:
    enum Code {
        // The engine failed, and the store has nothing to add but its words.
        FromEngine = 0,
        // The record source's own refusals.
        NoCurrentRow = 1001,
        QueryNotUnderstood = 1002,
        DateNotReadable = 1003,
        NotOpen = 1004,
        NoPendingRow = 1005,
        NoSuchField = 1006,
        NoDatabaseName = 1007,
        OperationRefused = 1009, // a row operation the record source does not make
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
        NoPasswordRow = 1206,
        EntryPlanted = 1207, // a text in the clear in a diary whose texts are all sealed
        DraftDamaged = 1208, // a draft of unsaved text does not open or read
        // Backups.
        BackupFailed = 1301,  // the file system refused a step
        BackupDamaged = 1302, // the copy failed SQLite's integrity check
        BackupStopped = 1303, // the program asked it to end
        // A check stopped because it ran past its limit.
        WorkLimitPassed = 1304,
        // A file the store writes beside the diary (a copy, an output).
        FileFailed = 1401,
        OutputRefused = 1402, // an output that would replace the diary or an existing file
    };

    // What went wrong, for the messages the user reads.
    enum class Cause {
        Busy,         // another program holds the file
        ReadOnly,     // the file, its folder or the disk cannot be written
        NoPermission, // the system refused: no permission for this file or folder
        DiskFull,
        Damaged,       // the engine found the file damaged
        NotADiary,     // a folder, an empty file, no database, or tables missing
        Missing,       // no file at the path
        NotAFolder,    // a file stands where a folder should be
        AlreadyExists, // something is already there, and is never replaced
        Unreadable,    // the file cannot be opened or read
        IoError,       // the system failed to read or write
        OutOfMemory,
        NoCurrentRecord, // a row operation with no current row
        NoPassword,      // the password table holds no row
        Refused,         // the record source refused the operation
        PasswordLibrary, // the password library failed (not the password)
        EntryDamaged,    // a sealed text does not open
        EntryPlanted,    // a text in the clear where every text is sealed: not the program's
        EnvelopeDamaged, // the key envelope is damaged: no password opens it
        WrongPassword,
        Stopped, // the program asked the work to end
        Other,
    };

    StoreError(Code code, const QString &description, EngineCode engine = {})
        : std::runtime_error(description.toStdString()), m_code(code), m_engine(engine), m_cause(causeOf(code, engine)),
          m_description(description)
    { }
    // The engine's failure alone.
    StoreError(EngineCode engine, const QString &description) : StoreError(FromEngine, description, engine) { }

    Code code() const noexcept { return m_code; }
    const EngineCode &engine() const noexcept { return m_engine; }
    Cause cause() const noexcept { return m_cause; }
    const QString &description() const noexcept { return m_description; }

    // The number a person is shown: the engine's own (SQLite's extended
    // code, or errno) when there is one, else the store's code.
    int number() const noexcept { return m_engine.kind == EngineCode::Kind::None ? int(m_code) : m_engine.extended; }

    // The engine's code says more than the store's when it names a cause;
    // otherwise the store's code decides.
    static Cause causeOf(Code code, EngineCode engine) noexcept;

private:
    Code m_code;
    EngineCode m_engine;
    Cause m_cause;
    QString m_description;
};
