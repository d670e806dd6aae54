// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/changejournal.h"

#include "store/changerecord.h"
#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryfile.h"
#include "store/diaryformat.h"
#include "store/machinestate.h"
#include "store/ownerfile.h"
#include "store/storeerror.h"
#include "store/storetext.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ChangeJournal {

namespace {

// An item on disk: the mark, the payload's length (4 bytes, little-endian),
// the payload (QDataStream), and 8 bytes of BLAKE2b over the payload.
constexpr char Mark[] = "MVJ1";
// Frame sizes in bytes: a whole item takes MarkSize + LengthSize + payload + SumSize, so a
// 100-byte payload takes 116 bytes on disk.
constexpr int MarkSize = 4;
constexpr int LengthSize = 4;
constexpr int SumSize = 8;
// Larger than any day's text with its record; a length beyond it is damage.
constexpr quint32 MaxPayload = 64 * 1024 * 1024;
// A journal is read whole; one past this is not a journal of this program's.
constexpr qint64 MaxFileBytes = 1024LL * 1024 * 1024;

// An unkeyed BLAKE2b digest of SumSize bytes over the payload alone; parse() computes it again and
// skips a frame whose last 8 bytes differ.
QByteArray checksum(QByteArrayView payload)
{
    QByteArray sum(SumSize, '\0');
    crypto_generichash(reinterpret_cast<unsigned char *>(sum.data()), SumSize,
                       reinterpret_cast<const unsigned char *>(payload.data()), payload.size(), nullptr, 0);
    return sum;
}

void writeOptional(QDataStream &out, const std::optional<QByteArray> &bytes)
{
    // Both the presence byte and the bytes are always written, so readOptional reads the same
    // shape; a present empty array stays distinct from none.
    out << quint8(bytes ? 1 : 0) << (bytes ? *bytes : QByteArray());
}

std::optional<QByteArray> readOptional(QDataStream &in)
{
    quint8 present = 0;
    QByteArray bytes;
    in >> present >> bytes;
    return present ? std::optional<QByteArray>(bytes) : std::nullopt;
}

QByteArray framed(const Item &item)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        // The stream version is fixed on both sides, so items written by one release read back the
        // same in another; unframed() must read the fields in exactly this order.
        out.setVersion(QDataStream::Qt_6_4);
        out << item.identity << item.file.device << item.file.inode << item.file.born << item.kept << item.day
            << quint8(item.stored) << item.value << item.record.written << item.record.machine;
        writeOptional(out, item.record.hash);
        writeOptional(out, item.record.agreed);
        out << item.record.deleted;
    }
    const quint32 length = quint32(payload.size());
    QByteArray frame(Mark, MarkSize);
    // The length is written little-endian one byte at a time, so it does not depend on the
    // machine's byte order: 300 (0x012C) becomes 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        frame.append(char((length >> shift) & 0xff));
    return frame + payload + checksum(payload);
}

std::optional<Item> unframed(QByteArrayView payload)
{
    QDataStream in(payload.toByteArray());
    in.setVersion(QDataStream::Qt_6_4);
    Item item;
    quint8 stored = 0;
    in >> item.identity >> item.file.device >> item.file.inode >> item.file.born >> item.kept >> item.day >> stored
        >> item.value >> item.record.written >> item.record.machine;
    item.record.hash = readOptional(in);
    item.record.agreed = readOptional(in);
    in >> item.record.deleted;
    // A stream that ran short or met bad data, or a stored kind above Sealed, makes the payload
    // count as damage, and parse() then skips past its mark.
    if (in.status() != QDataStream::Ok || stored > quint8(Item::Stored::Sealed))
        return std::nullopt;
    item.stored = Item::Stored(stored);
    return item;
}

// The items of a journal's bytes; a cut-short or damaged stretch is passed
// over to the next mark.
QList<Item> parse(const QByteArray &bytes)
{
    QList<Item> items;
    // Scanning goes from mark to mark: a frame that checks out moves the search past its checksum;
    // otherwise the search restarts one byte after this mark, so damaged bytes cannot hide the
    // next whole item.
    qsizetype at = bytes.indexOf(Mark);
    while (at >= 0) {
        const qsizetype lengthAt = at + MarkSize;
        bool whole = false;
        if (bytes.size() - lengthAt >= LengthSize) {
            quint32 length = 0;
            for (int i = 0; i < LengthSize; ++i)
                length |= quint32(quint8(bytes[lengthAt + i])) << (8 * i);
            const qsizetype payloadAt = lengthAt + LengthSize;
            // The length is checked against MaxPayload before it is trusted, and the buffer must
            // still hold the payload and its sum; a cut-short tail fails here and is skipped.
            if (length <= MaxPayload && bytes.size() - payloadAt >= qsizetype(length) + SumSize) {
                const QByteArrayView payload(bytes.constData() + payloadAt, length);
                const QByteArrayView sum(bytes.constData() + payloadAt + length, SumSize);
                if (sum == checksum(payload)) {
                    if (std::optional<Item> item = unframed(payload)) {
                        items.append(std::move(*item));
                        whole = true;
                        at = bytes.indexOf(Mark, payloadAt + length + SumSize);
                    }
                }
            }
        }
        if (!whole)
            at = bytes.indexOf(Mark, at + 1);
    }
    return items;
}

} // namespace

FileId fileOf(const QString &diaryPath)
{
    struct statx status = {};
    // A path that cannot be examined gives an all-zero FileId; flags 0 follow a symlink to the
    // file it names.
    if (::statx(AT_FDCWD, QFile::encodeName(diaryPath).constData(), 0, STATX_INO | STATX_BTIME, &status) != 0)
        return {};
    // The birth time is in nanoseconds: 1 s and 5 ns give 1000000005; it is 0 when the file system
    // reports none, and then only the device and inode tell files apart.
    const qint64 born
        = (status.stx_mask & STATX_BTIME) ? qint64(status.stx_btime.tv_sec) * 1000000000 + status.stx_btime.tv_nsec : 0;
    // The major number goes in the high 32 bits and the minor in the low ones: major 8 and minor 1
    // give 0x800000001.
    return {(quint64(status.stx_dev_major) << 32) | status.stx_dev_minor, quint64(status.stx_ino), born};
}

QString pathFor(const QString &diaryPath)
{
    return MachineState::pathFor(diaryPath, QStringLiteral(".journal"));
}

QList<Item> itemsOf(Diary &diary, const QSet<QByteArray> &days)
{
    QList<Item> items;
    try {
        const QList<QByteArray> asked(days.cbegin(), days.cend());
        // Every read here runs inside the caller's open change, so the identity, records and
        // values describe the same state that is about to commit.
        const quint32 identity = DiaryFormat::identity(diary.connection());
        const std::map<QByteArray, ChangeRecord::Record> records = ChangeRecord::readDays(diary, asked);
        QHash<QByteArray, Item> held;
        // Only each date's first row is taken; a day with no row keeps a default Item,
        // Stored::NoRow with an empty value.
        DiaryEntries::forEachFirstOfDate(diary, asked, [&](const DiaryEntries::StoredValue &stored) {
            Item &item = held[stored.storedDate.toByteArray()];
            item.stored = stored.isNull ? Item::Stored::Null
                : stored.isSealed       ? Item::Stored::Sealed
                                        : Item::Stored::Text;
            item.value = stored.value.toByteArray();
        });
        // One time for all items of this change, so they share one kept stamp and age out
        // together.
        const qint64 now = ChangeRecord::now();
        for (const QByteArray &day : asked) {
            const auto record = records.find(day);
            if (record == records.end())
                continue; // a day without a record is no change of this machine's
            Item item = held.value(day);
            item.identity = identity;
            item.kept = now;
            item.day = day;
            item.record = record->second;
            items.append(std::move(item));
        }
    } catch (const StoreError &) {
        // Left out: see the header.
    }
    return items;
}

void append(const QString &diaryPath, const QList<Item> &items)
{
    if (items.isEmpty())
        return;
    // The file's identity is taken once, after the commit, and stamped on every item, so a later
    // reader can tell whether the file at the path is still the one the change went into.
    const FileId file = fileOf(diaryPath);
    QByteArray bytes;
    for (Item item : items) {
        item.file = file;
        bytes += framed(item);
    }
    try {
        // A state folder that cannot be made drops the items without a word, since append must
        // never throw.
        MachineState::makeFolder();
    } catch (const StoreError &) {
        return;
    }
    // With O_NOFOLLOW a symlink at the journal's path fails the open; a new file is made 0600, and
    // writes always land at the end.
    const int fd = ::open(QFile::encodeName(pathFor(diaryPath)).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat status
    { };
    // The check is made on the opened descriptor, so it applies to the very file that gets
    // written: a regular file owned by this user, or nothing is written.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
        OwnerFile::writeAll(fd, bytes); // one write: a kill leaves it whole or cut, and a cut one is passed over
    ::close(fd);
}

QList<Item> read(const QString &diaryPath)
{
    const QString path = pathFor(diaryPath);
    const std::optional<QByteArray> bytes = OwnerFile::readRegular(
        path, MaxFileBytes,
        StoreError(StoreError::FileFailed,
                   StoreText::tr("%1 is no journal of this program's; it is not read.").arg(path)));
    // When readRegular gives no bytes, read() returns no items.
    return bytes ? parse(*bytes) : QList<Item>();
}

void rewrite(const QString &diaryPath, const QList<Item> &items)
{
    const QString path = pathFor(diaryPath);
    // An empty list removes the journal instead of leaving an empty file behind.
    if (items.isEmpty()) {
        forget(diaryPath);
        return;
    }
    QByteArray bytes;
    for (const Item &item : items)
        bytes += framed(item);
    // The whole journal is written as a part file in the state folder, which then takes the old
    // journal's place, as Replace::Allowed permits.
    OwnerFile::writeWhole(path, MachineState::folder() + QStringLiteral("/.journal.part-"), bytes,
                          OwnerFile::Replace::Allowed);
}

void forget(const QString &diaryPath)
{
    OwnerFile::overwriteAndRemove(pathFor(diaryPath));
}

} // namespace ChangeJournal
