// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/exchange/importsource.h"

#include "tools/common/adminio.h"
#include "tools/common/admintext.h"
#include "tools/common/progressline.h"
#include "tools/exchange/dayfiles.h"
#include "tools/exchange/jsonformat.h"
#include "tools/exchange/markdownformat.h"
#include "tools/exchange/sourcefiles.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace SourceFiles;

// Reads every file whose name `DayFiles::parse` accepts and adds every other name to `skipped`,
// which is sorted at the end.
void readFolder(const QString &path, const std::function<void(ExchangeEntry &&)> &take, QStringList &skipped)
{
    struct DayFile
    {
        DayFiles::Name name;
        QByteArray fileName;
    };
    // Each file is read through this descriptor and its raw name bytes. The decoded path built
    // below is passed only as `shownPath`.
    const Descriptor folder = openFolder(path);
    QList<DayFile> files;
    for (const QByteArray &name : namesIn(path)) {
        if (const std::optional<DayFiles::Name> day = DayFiles::parse(QFile::decodeName(name)))
            files.append({*day, name});
        else
            skipped << QFile::decodeName(name);
    }
    // Orders by date, then occurrence, then raw name. For `2026-12-13.md` and `2026-12-13.txt`,
    // which share a date and occurrence 1, the byte order puts `.md` first, and both reach `take`.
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
        // `advance` gets the count of files done before this one, 0 for the first.
        progress.advance(done++);
        const QString shownPath = path + u'/' + QFile::decodeName(file.fileName);
        std::optional<QByteArray> text = readTextAt(folder.get(), file.fileName, MaxEntryBytes, shownPath);
        if (!text) { // a folder, a link or a pipe with a day's name
            skipped << QFile::decodeName(file.fileName);
            continue;
        }
        take({file.name.date, std::move(*text)});
    }
    skipped.sort();
}

} // namespace

// A folder goes to `readFolder`. A file is chosen by its suffix in any letter case, so
// `notes.JSON` reads as JSON. The whole file is parsed into a list before any entry is handed to
// `take`.
void readImportSource(const QString &path, const std::function<void(ExchangeEntry &&)> &take, QStringList &skippedNames)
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
    // The limit is checked as each entry is handed on. Entries before an oversized one have
    // already reached `take` when it throws.
    for (ExchangeEntry &entry : entries) {
        requireEntryLimit(entry, path);
        take(std::move(entry));
    }
}

void requireEntryLimit(const ExchangeEntry &entry, const QString &source)
{
    // A Null text always passes. The message gives the limit in MiB: 16 * 1024 * 1024 bytes
    // divided by 1024 * 1024 shows 16.
    if (entry.text && entry.text->size() > MaxEntryBytes)
        throw ExchangeError(
            AdminText::tr("the entry of %1 in %2 is larger than %3 MiB, the most one entry may hold")
                .arg(entry.date.iso(), AdminIo::printable(source), QString::number(MaxEntryBytes / (1024 * 1024))));
}
