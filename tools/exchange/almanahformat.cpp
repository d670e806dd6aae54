// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/exchange/almanahformat.h"

#include "store/otherdatabase.h"
#include "store/storeerror.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"
#include "tools/common/progressline.h"
#include "tools/exchange/almanahtext.h"
#include "tools/exchange/sourcefiles.h"
#include "tools/exchange/tagline.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// Decides by the file name first, then by the first bytes: either an ASCII-armoured message or a
// binary OpenPGP packet header. A file that cannot be opened counts as not encrypted and goes on
// to the database open.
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
    // When bit 6 is set, the header is the new form and the tag is the low six bits; otherwise the
    // old form keeps the tag in bits 5 to 2. For example, 0x8C gives old-form tag 3, and 0xC1
    // gives new-form tag 1.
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
        OtherDatabase db(path);
        if (!db.hasTable("entries"))
            throw ExchangeError(AdminText::tr("%1 is no Almanah diary: it has no table of entries").arg(shown));

        // Tags for every day are collected before the entries are read, in rowid order, so each
        // entry takes its day's tags in stored order.
        QHash<QDate, QStringList> tags;
        if (db.hasTable("entry_tag")) {
            OtherDatabase::Rows tagRows(db, "SELECT year, month, day, tag FROM entry_tag ORDER BY rowid");
            while (tagRows.next()) {
                const QDate day(int(tagRows.integer(0)), int(tagRows.integer(1)), int(tagRows.integer(2)));
                tags[day] << QString::fromUtf8(tagRows.bytes(3));
            }
        }

        // The row count only sizes the progress line.
        OtherDatabase::Rows count(db, "SELECT count(*) FROM entries");
        count.next();
        ProgressLine progress(AdminText::tr("reading"), count.integer(0));
        // Diaries without a version column read every entry as version 1, so AlmanahText takes the
        // content as plain UTF-8 unless it carries the GTK marker.
        OtherDatabase::Rows rows(
            db,
            db.hasColumn("entries", "version")
                ? "SELECT year, month, day, content, version FROM entries ORDER BY year, month, day"
                : "SELECT year, month, day, content, 1 FROM entries ORDER BY year, month, day");
        qsizetype done = 0;
        while (rows.next()) {
            // done counts the rows before this one, so the line shows the share already finished.
            progress.advance(done++);
            const int year = int(rows.integer(0));
            const int month = int(rows.integer(1));
            const int dayNumber = int(rows.integer(2));
            const QDate day(year, month, dayNumber);
            // QDate rejects days such as 2023-02-30; such an entry is reported with zero-padded
            // month and day, then skipped.
            if (!day.isValid()) {
                skipped << AdminText::tr("skipped the entry of %1-%2-%3: no calendar day")
                               .arg(year)
                               .arg(month, 2, 10, QLatin1Char('0'))
                               .arg(dayNumber, 2, 10, QLatin1Char('0'));
                continue;
            }
            if (rows.isNull(3)) {
                skipped << AdminText::tr("skipped the entry of %1: it has no content").arg(day.toString(Qt::ISODate));
                continue;
            }
            const QString text = AlmanahText::plainText(rows.bytes(3), int(rows.integer(4)), day.toString(Qt::ISODate));
            // A day with no tags gets an empty list from the hash.
            take({EntryDate(day), TagLine::withTags(text, tags.value(day))});
        }
    } catch (const StoreError &error) {
        throw ExchangeError(
            AdminText::tr("%1 is no Almanah diary that can be read: %2").arg(shown, error.description()));
    }
}
