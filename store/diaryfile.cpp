#include "diaryfile.h"

#include "sqliteerror.h"

#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace DiaryFile {

static void applyConnectionSettings(SQLite::Database &db)
{
    db.exec("PRAGMA synchronous = FULL");
    db.exec("PRAGMA secure_delete = ON");
}

std::unique_ptr<SQLite::Database> open(const QString &path)
{
    if (QFileInfo(path).isDir())
        throw StoreError(StoreError::NotADiary,
                         QStringLiteral("%1 是一个文件夹, 不是日记文件").arg(path));
    return withStoreErrors(
        [&] {
            auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE,
                                                         BusyTimeoutMs);
            applyConnectionSettings(*db);
            return db;
        },
        QStringLiteral("无法打开 %1").arg(path));
}

void create(const QString &path, const QString &passwordHash)
{
    const QByteArray target = QFile::encodeName(path);
    if (QFileInfo::exists(path))
        throw StoreError(EEXIST, QStringLiteral("%1 已经存在, 不会覆盖它").arg(path));

    // Build the diary beside the target, then link it into place: link() never
    // replaces an existing file, so a file that appeared meanwhile is kept.
    const QString temporary = path + QStringLiteral(".new-%1").arg(::getpid());
    QFile::remove(temporary);
    withStoreErrors(
        [&] {
            SQLite::Database db(temporary.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            applyConnectionSettings(db);
            SQLite::Transaction transaction(db);
            db.exec("CREATE TABLE yz (id INTEGER PRIMARY KEY, yz TEXT, date DATETIME)");
            db.exec("CREATE INDEX yz_date ON yz (date)");
            db.exec("CREATE TABLE admin (id INTEGER PRIMARY KEY, pass TEXT)");
            SQLite::Statement insert(db, "INSERT INTO admin (pass) VALUES (?)");
            insert.bind(1, passwordHash.toStdString());
            insert.exec();
            transaction.commit();
        },
        QStringLiteral("无法创建 %1").arg(path));

    const QByteArray source = QFile::encodeName(temporary);
    const int linked = ::link(source.constData(), target.constData());
    const int linkErrno = errno;
    ::unlink(source.constData());
    if (linked != 0)
        throw StoreError(linkErrno, QStringLiteral("无法创建 %1: %2")
                                        .arg(path, QString::fromLocal8Bit(std::strerror(linkErrno))));
    // The new name must survive a power cut as well as the file's contents.
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace DiaryFile
