#include "importsource.h"

#include "adminio.h"
#include "admintext.h"
#include "dayfiles.h"
#include "jsonformat.h"
#include "markdownformat.h"
#include "progressline.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void cannotRead(const QString &path, const QString &why)
{
    throw ExchangeError(AdminText::tr("cannot read %1: %2").arg(AdminIo::printable(path), why));
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The whole of an open regular file, read with read(2), never mapped: a file
// cut short while it is mapped would kill the tool. At most `limit` bytes;
// a file that grows or shrinks while it is read is refused.
QByteArray readOpenFile(int fd, const struct stat &opened, qint64 limit, const QString &path)
{
    if (opened.st_size > limit)
        throw ExchangeError(AdminText::tr("%1 is larger than %2 MiB, the most one entry may hold")
                                .arg(AdminIo::printable(path))
                                .arg(limit / (1024 * 1024)));
    // One byte more than the file had: reading it means the file grew.
    QByteArray bytes(static_cast<qsizetype>(opened.st_size) + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + size, static_cast<size_t>(bytes.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            cannotRead(path, systemError(errno));
        if (got == 0)
            break;
        size += got;
    }
    struct stat after {};
    if (size != opened.st_size || ::fstat(fd, &after) != 0 || after.st_size != opened.st_size
        || after.st_mtim.tv_sec != opened.st_mtim.tv_sec || after.st_mtim.tv_nsec != opened.st_mtim.tv_nsec)
        throw ExchangeError(AdminText::tr("%1 changed while it was being read").arg(AdminIo::printable(path)));
    bytes.truncate(size);
    return bytes;
}

// A JSON or markdown source file.
QByteArray readSourceFile(const QString &path)
{
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        cannotRead(path, systemError(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        cannotRead(path, systemError(errno));
    if (!S_ISREG(info.st_mode))
        cannotRead(path, AdminText::tr("it is no regular file"));
    return readOpenFile(fd.get(), info, std::numeric_limits<qint64>::max() / 2, path);
}

// One day file of the open folder `folder`: a regular file only, never
// through a link, never waiting on a pipe. Empty for anything else.
std::optional<QByteArray> readDayFile(int folder, const QByteArray &name, const QString &shownPath)
{
    const Descriptor fd(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ELOOP)
            return std::nullopt; // a link
        cannotRead(shownPath, systemError(errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        cannotRead(shownPath, systemError(errno));
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    return readOpenFile(fd.get(), info, MaxEntryBytes, shownPath);
}

void readFolder(const QString &path, const std::function<void(ExchangeEntry &&)> &take, QStringList &skipped)
{
    struct DayFile
    {
        DayFiles::Name name;
        QByteArray fileName;
    };
    const Descriptor folder(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        cannotRead(path, systemError(errno));
    QList<DayFile> files;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(QFile::encodeName(path).toStdString(), error)) {
        const QByteArray name = QByteArray::fromStdString(entry.path().filename().native());
        if (const std::optional<DayFiles::Name> day = DayFiles::parse(QFile::decodeName(name)))
            files.append({*day, name});
        else
            skipped << QFile::decodeName(name);
    }
    if (error)
        cannotRead(path, QString::fromStdString(error.message()));
    std::sort(files.begin(), files.end(), [](const DayFile &a, const DayFile &b) {
        if (!(a.name.date == b.name.date))
            return a.name.date < b.name.date;
        if (a.name.occurrence != b.name.occurrence)
            return a.name.occurrence < b.name.occurrence;
        return a.fileName < b.fileName; // "….txt" and "….md" of one day
    });
    ProgressLine progress(AdminText::tr("reading"), files.size());
    qsizetype done = 0;
    for (const DayFile &file : std::as_const(files)) {
        progress.advance(done++);
        const QString shownPath = path + u'/' + QFile::decodeName(file.fileName);
        std::optional<QByteArray> text = readDayFile(folder.get(), file.fileName, shownPath);
        if (!text) { // a folder, a link or a pipe with a day's name
            skipped << QFile::decodeName(file.fileName);
            continue;
        }
        // An editor's byte order mark is no part of the entry.
        if (text->startsWith("\xEF\xBB\xBF"))
            text->remove(0, 3);
        if (!text->isValidUtf8())
            requireUtf8(*text, AdminIo::printable(shownPath));
        take({file.name.date, std::move(*text)});
    }
    skipped.sort();
}

} // namespace

void readImportSource(const QString &path, const std::function<void(ExchangeEntry &&)> &take,
                      QStringList &skippedNames)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw ExchangeError(AdminText::tr("%1 does not exist").arg(AdminIo::printable(path)));
    if (info.isDir())
        return readFolder(path, take, skippedNames);

    const QString suffix = info.suffix().toLower();
    QList<ExchangeEntry> entries;
    if (suffix == QLatin1String("json"))
        entries = JsonFormat::read(readSourceFile(path));
    else if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown"))
        entries = MarkdownFormat::read(readSourceFile(path));
    else
        throw ExchangeError(AdminText::tr("%1 is neither a folder of day files, a .json file nor a .md file")
                                .arg(AdminIo::printable(path)));
    for (ExchangeEntry &entry : entries) {
        if (entry.text && entry.text->size() > MaxEntryBytes)
            throw ExchangeError(AdminText::tr("the entry of %1 in %2 is larger than %3 MiB, the most one entry "
                                               "may hold")
                                    .arg(entry.date.iso(), AdminIo::printable(path))
                                    .arg(MaxEntryBytes / (1024 * 1024)));
        take(std::move(entry));
    }
}
