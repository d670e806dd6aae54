// SPDX-License-Identifier: GPL-3.0-or-later
#include "almanahformat.h"

#include "adminio.h"
#include "admintext.h"
#include "almanahtext.h"
#include "progressline.h"
#include "sourcefiles.h"
#include "tagline.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

bool isGpgMessage(const QString &path)
{
    if (path.endsWith(QLatin1String(".encrypted")) || path.endsWith(QLatin1String(".gpg")))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(32);
    if (head.startsWith("-----BEGIN PGP MESSAGE"))
        return true;
    // An OpenPGP packet: a public-key or symmetric-key session key packet
    // (tags 1 and 3) or a compressed one, in the old or the new header form.
    if (head.isEmpty() || !(head.at(0) & 0x80))
        return false;
    const uchar first = static_cast<uchar>(head.at(0));
    const int tag = (first & 0x40) ? (first & 0x3F) : ((first >> 2) & 0x0F);
    return tag == 1 || tag == 3 || tag == 8 || tag == 18;
}

} // namespace

void AlmanahFormat::read(const QString &path, const std::function<void(ExchangeEntry &&)> &take, QStringList &skipped)
{
    SourceFiles::requireRegularFile(path);
    if (isGpgMessage(path))
        throw ExchangeError(AdminText::tr("%1 is encrypted with GPG. Close Almanah, decrypt it first "
                                          "(gpg --output diary.db --decrypt diary.db.encrypted), then import "
                                          "diary.db")
                                .arg(AdminIo::printable(path)));
    const QString shown = AdminIo::printable(path);
    try {
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
        if (!db.tableExists("entries"))
            throw ExchangeError(AdminText::tr("%1 is no Almanah diary: it has no table of entries").arg(shown));

        QHash<QDate, QStringList> tags;
        if (db.tableExists("entry_tag")) {
            SQLite::Statement tagRows(db, "SELECT year, month, day, tag FROM entry_tag ORDER BY rowid");
            while (tagRows.executeStep()) {
                const QDate day(tagRows.getColumn(0).getInt(), tagRows.getColumn(1).getInt(),
                                tagRows.getColumn(2).getInt());
                const SQLite::Column tag = tagRows.getColumn(3);
                tags[day] << QString::fromUtf8(static_cast<const char *>(tag.getBlob()), tag.getBytes());
            }
        }

        const bool hasVersion = [&db] {
            SQLite::Statement columns(db, "SELECT 1 FROM pragma_table_info('entries') WHERE name = 'version'");
            return columns.executeStep();
        }();
        SQLite::Statement count(db, "SELECT count(*) FROM entries");
        count.executeStep();
        ProgressLine progress(AdminText::tr("reading"), count.getColumn(0).getInt64());
        SQLite::Statement rows(db, hasVersion
                                       ? "SELECT year, month, day, content, version FROM entries ORDER BY year, month, day"
                                       : "SELECT year, month, day, content, 1 FROM entries ORDER BY year, month, day");
        qsizetype done = 0;
        while (rows.executeStep()) {
            progress.advance(done++);
            const int year = rows.getColumn(0).getInt();
            const int month = rows.getColumn(1).getInt();
            const int dayNumber = rows.getColumn(2).getInt();
            const QDate day(year, month, dayNumber);
            if (!day.isValid()) {
                skipped << AdminText::tr("skipped the entry of %1-%2-%3: no calendar day")
                               .arg(year)
                               .arg(month, 2, 10, QLatin1Char('0'))
                               .arg(dayNumber, 2, 10, QLatin1Char('0'));
                continue;
            }
            const SQLite::Column content = rows.getColumn(3);
            if (content.isNull()) {
                skipped << AdminText::tr("skipped the entry of %1: it has no content").arg(day.toString(Qt::ISODate));
                continue;
            }
            const QByteArray bytes(static_cast<const char *>(content.getBlob()), content.getBytes());
            const QString text = AlmanahText::plainText(bytes, rows.getColumn(4).getInt(), day.toString(Qt::ISODate));
            take({EntryDate(day), TagLine::withTags(text, tags.value(day))});
        }
    } catch (const SQLite::Exception &error) {
        throw ExchangeError(AdminText::tr("%1 is no Almanah diary that can be read: %2")
                                .arg(shown, QString::fromUtf8(error.what())));
    }
}
