// SPDX-License-Identifier: GPL-3.0-or-later
#include "diarycheck.h"

#include "diaryfile.h"
#include "diaryformat.h"
#include "sqliteerror.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <mutex>
#include <string>

namespace DiaryCheck {

namespace {

// How many of the quick check's findings a message quotes.
constexpr int FindingsQuoted = 3;

StoreError damaged(const QString &path, const QString &finding)
{
    return StoreError(EngineCode::sqlite(SQLITE_CORRUPT), QStringLiteral("日记文件 %1 已损坏: %2").arg(path, finding));
}

// The engine's own failures while reading the file, told with the file's name.
StoreError readFailure(const SQLite::Exception &e, const QString &path)
{
    const QString engine = QString::fromUtf8(e.what());
    const EngineCode code = engineCode(e);
    switch (code.code) {
    case SQLITE_NOTADB:
        return StoreError(code, QStringLiteral("日记文件 %1 不是数据库文件: %2").arg(path, engine));
    case SQLITE_CORRUPT:
        return StoreError(code, QStringLiteral("日记文件 %1 已损坏: %2").arg(path, engine));
    case SQLITE_BUSY:
        return StoreError(code, QStringLiteral("日记文件 %1 正被另一个程序占用: %2").arg(path, engine));
    default:
        return storeErrorFrom(e, QStringLiteral("无法读取日记文件 %1").arg(path));
    }
}

} // namespace

void beforeOpening(const QString &path)
{
    const QFileInfo file(path);
    if (file.isDir())
        throw StoreError(StoreError::IsAFolder, QStringLiteral("%1 是一个文件夹, 不是日记文件").arg(path));
    if (!file.exists())
        throw StoreError(StoreError::Missing, QStringLiteral("找不到日记文件 %1").arg(path));
    if (file.size() == 0)
        throw StoreError(StoreError::EmptyFile, QStringLiteral("日记文件 %1 是空的 (0 字节), 里面没有日记").arg(path));
}

void afterOpening(SQLite::Database &db, const QString &path)
{
    static std::mutex checkedLock;
    static QSet<QString> checked;
    const QString file = QFileInfo(path).canonicalFilePath();
    try {
        std::unique_lock lock(checkedLock);
        if (!checked.contains(file)) {
            lock.unlock();
            SQLite::Statement check(db, "PRAGMA quick_check(" + std::to_string(FindingsQuoted) + ")");
            QStringList findings;
            while (check.executeStep()) {
                const QString finding = QString::fromUtf8(check.getColumn(0).getText());
                if (finding != QLatin1String("ok"))
                    findings << finding;
            }
            if (!findings.isEmpty())
                throw damaged(path, findings.join(QStringLiteral("; ")));
            lock.lock();
            checked.insert(file);
        }

        for (const DiaryFormat::NeededField &needed : DiaryFormat::NeededFields) {
            if (!DiaryFormat::hasTable(db, needed.table))
                throw StoreError(StoreError::MissingTable, QStringLiteral("日记文件 %1 里没有表 %2")
                                                   .arg(path, QLatin1String(needed.table)));
            if (!DiaryFormat::hasField(db, needed.table, needed.field))
                throw StoreError(StoreError::MissingField,
                                 QStringLiteral("日记文件 %1 的表 %2 里没有字段 %3")
                                     .arg(path, QLatin1String(needed.table), QLatin1String(needed.field)));
        }
    } catch (const SQLite::Exception &e) {
        throw readFailure(e, path);
    }
}

bool canWrite(SQLite::Database &db)
{
    if (sqlite3_db_readonly(db.getHandle(), "main") == 1)
        return false;

    // Another program in the middle of a change says nothing about whether
    // this one could write: the probe does not wait for it.
    db.setBusyTimeout(0);
    bool writable = true;
    try {
        // Never committed: the guard rolls the probe back as it goes.
        SQLite::Transaction probe(db, SQLite::TransactionBehavior::IMMEDIATE);
        // Rewriting the header field with its own value makes the engine
        // open its rollback journal beside the file, as any change would.
        const int version = db.execAndGet("PRAGMA user_version").getInt();
        db.exec("PRAGMA user_version = " + std::to_string(version));
    } catch (const SQLite::Exception &e) {
        const int code = engineCode(e).code;
        writable = code != SQLITE_READONLY && code != SQLITE_CANTOPEN && code != SQLITE_PERM;
    }
    db.setBusyTimeout(DiaryFile::busyTimeoutMs());
    return writable;
}

QStringList integrityProblems(SQLite::Database &db)
{
    return withStoreErrors(
        [&] {
            SQLite::Statement check(db, "PRAGMA integrity_check(10)");
            QStringList found;
            while (check.executeStep()) {
                // One result row may hold several findings, a line each.
                const QString row = QString::fromUtf8(check.getColumn(0).getText());
                for (const QString &line : row.split(u'\n', Qt::SkipEmptyParts)) {
                    if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("*** in database")))
                        found << line;
                }
            }
            return found;
        },
        {}, &db);
}

} // namespace DiaryCheck
