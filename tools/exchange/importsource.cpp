#include "importsource.h"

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
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void cannotRead(const QString &path, const QString &why)
{
    throw ExchangeError(AdminText::tr("cannot read %1: %2").arg(path, why));
}

// A whole source file, mapped rather than copied when it is large.
class SourceFile
{
public:
    explicit SourceFile(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            cannotRead(path, m_file.errorString());
        if (m_file.size() == 0)
            return;
        if (uchar *mapped = m_file.map(0, m_file.size())) {
            m_bytes = QByteArrayView(reinterpret_cast<const char *>(mapped), m_file.size());
        } else {
            m_copy = m_file.readAll();
            m_bytes = m_copy;
        }
    }
    QByteArrayView bytes() const { return m_bytes; }

private:
    QFile m_file;
    QByteArray m_copy;
    QByteArrayView m_bytes;
};

// One small day file of the open folder `folder`, read with plain system
// calls: a folder may hold many. Empty when the name is no regular file.
std::optional<QByteArray> readDayFile(int folder, const QByteArray &name, const QString &folderPath)
{
    const auto shownPath = [&] { return folderPath + u'/' + QFile::decodeName(name); };
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        cannotRead(shownPath(), QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // Read to the size the file had when opened: one read for a small file.
    QByteArray bytes(static_cast<qsizetype>(info.st_size), Qt::Uninitialized);
    qsizetype size = 0;
    while (size < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + size, static_cast<size_t>(bytes.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            cannotRead(shownPath(), QString::fromLocal8Bit(std::strerror(error)));
        }
        if (got == 0)
            break;
        size += got;
    }
    ::close(fd);
    bytes.truncate(size);
    return bytes;
}

// An open folder and the names in it, read without looking at each file.
class Folder
{
public:
    explicit Folder(const QString &path) : m_folder(::opendir(QFile::encodeName(path).constData()))
    {
        if (!m_folder)
            cannotRead(path, QString::fromLocal8Bit(std::strerror(errno)));
        while (const dirent *entry = ::readdir(m_folder)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                m_names << name;
        }
    }
    ~Folder() { ::closedir(m_folder); }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    int descriptor() const { return ::dirfd(m_folder); }
    const QList<QByteArray> &names() const { return m_names; }

private:
    DIR *m_folder;
    QList<QByteArray> m_names;
};

ImportSource readFolder(const QString &path)
{
    struct DayFile
    {
        DayFiles::Name name;
        QByteArray fileName;
    };
    const Folder folder(path);
    ImportSource source;
    QList<DayFile> files;
    files.reserve(folder.names().size());
    for (const QByteArray &name : folder.names()) {
        if (const std::optional<DayFiles::Name> day = DayFiles::parse(QFile::decodeName(name)))
            files.append({*day, name});
        else
            source.skippedNames << QFile::decodeName(name);
    }
    std::sort(files.begin(), files.end(), [](const DayFile &a, const DayFile &b) {
        if (!(a.name.date == b.name.date))
            return a.name.date < b.name.date;
        if (a.name.occurrence != b.name.occurrence)
            return a.name.occurrence < b.name.occurrence;
        return a.fileName < b.fileName; // "….txt" and "….md" of one day
    });
    source.entries.reserve(files.size());
    ProgressLine progress(AdminText::tr("reading"), files.size());
    for (const DayFile &file : std::as_const(files)) {
        progress.advance(source.entries.size());
        std::optional<QByteArray> text = readDayFile(folder.descriptor(), file.fileName, path);
        if (!text) { // a folder with a day's name
            source.skippedNames << QFile::decodeName(file.fileName);
            continue;
        }
        // An editor's byte order mark is no part of the entry.
        if (text->startsWith("\xEF\xBB\xBF"))
            text->remove(0, 3);
        if (!text->isValidUtf8())
            requireUtf8(*text, path + u'/' + QFile::decodeName(file.fileName));
        source.entries.append({file.name.date, std::move(*text)});
    }
    source.skippedNames.sort();
    return source;
}

} // namespace

ImportSource readImportSource(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw ExchangeError(AdminText::tr("%1 does not exist").arg(path));
    if (info.isDir())
        return readFolder(path);

    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("json"))
        return {JsonFormat::read(SourceFile(path).bytes()), {}};
    if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown"))
        return {MarkdownFormat::read(SourceFile(path).bytes()), {}};
    throw ExchangeError(AdminText::tr("%1 is neither a folder of day files, a .json file nor a .md file").arg(path));
}
