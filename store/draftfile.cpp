// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/draftfile.h"

#include "store/diarylocation.h"
#include "store/entryseal.h"
#include "store/machinestate.h"
#include "store/ownerfile.h"
#include "store/secrettext.h"
#include "store/storeerror.h"
#include "store/storetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DraftFile {

namespace {

// Followed by the count of the windows' saves the draft is bound to, and a
// line break: a draft is still opened after saves made since (on another
// machine, whose copy a sync service brought), and offered as such.
constexpr QByteArrayView CountedHeader = "MOSSVALE-DRAFT 3 sealed ";
// The first kind bound to a count, which opens only at that count.
constexpr QByteArrayView SealedHeader = "MOSSVALE-DRAFT 2 sealed\n";
// The JSON payload follows this header unsealed. read() refuses such a draft when the diary has a
// key; decode() accepts it with or without a key.
constexpr QByteArrayView PlainHeader = "MOSSVALE-DRAFT 1 plain\n";
// The release before bound every sealed draft to this alone.
constexpr QByteArrayView UnboundHeader = "MOSSVALE-DRAFT 1 sealed\n";
// The additional data the older sealed drafts were opened with. decode() accepts an UnboundHeader
// draft only while binding.windowSaves is 0.
constexpr QByteArrayView UnboundData = "MOSSVALE-DRAFT 1";

// Bound to a sealed draft where an entry binds its row's date.
QByteArray additionalData(const Binding &binding)
{
    // The diary's number goes in hex and the save count in decimal: diary 255 at 3 saves gives
    // "MOSSVALE-DRAFT 2 ff 3". Opening with any other diary or count fails, so a sealed draft
    // cannot pass to another diary.
    return QByteArrayLiteral("MOSSVALE-DRAFT 2 ") + QByteArray::number(binding.diary, 16) + ' '
        + QByteArray::number(binding.windowSaves);
}
// partPrefix and removeCopiesCutShort both build on this mark; writeBytes hands the same prefix to
// OwnerFile::writeWhole for its copy.
const QString PartMark = QStringLiteral(".part-");
// Far above any text typed in one sitting.
constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;

// These are the names stored in the JSON "place" field. draftsOf maps them back, and any other
// name makes the whole file unreadable.
const char *placeName(Place place)
{
    return place == Place::NewEntryWindow ? "new-entry" : "main-text";
}

[[noreturn]] void damaged(const QString &path)
{
    throw StoreError(StoreError::DraftDamaged,
                     StoreText::tr("The draft %1 is damaged or belongs to another key.").arg(path));
}

// Copies cut short lie hidden beside the draft: ".data.sql-<digest>.draft.part-XXXXXXXX".
QString partPrefix(const QString &path)
{
    return QStringLiteral(".") + QFileInfo(path).fileName() + PartMark;
}

void removeCopiesCutShort(const QString &path)
{
    const QFileInfo draft(path);
    QDir folder = draft.absoluteDir();
    // QDir::Hidden is needed because the copies' names start with a dot. Only names carrying this
    // draft's own prefix match, so other drafts in the same folder keep theirs.
    for (const QString &name : folder.entryList({partPrefix(path) + QStringLiteral("*")}, QDir::Files | QDir::Hidden))
        folder.remove(name);
}

// The typing time is stored in UTC and the day as an ISO date, so draftsOf reads them back the
// same in any time zone.
QByteArray payloadOf(const QList<Draft> &drafts)
{
    QJsonArray list;
    for (const Draft &draft : drafts)
        list.append(QJsonObject{{QStringLiteral("place"), QLatin1String(placeName(draft.place))},
                                {QStringLiteral("day"), draft.day.toString(Qt::ISODate)},
                                {QStringLiteral("typed"), draft.typedAt.toUTC().toString(Qt::ISODate)},
                                {QStringLiteral("text"), draft.text}});
    return QJsonDocument(QJsonObject{{QStringLiteral("drafts"), list}}).toJson(QJsonDocument::Compact);
}

// One draft with an unknown place, or with an invalid day or time, rejects the whole file rather
// than that draft alone. A document without a "drafts" array yields an empty list.
std::optional<QList<Draft>> draftsOf(const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QList<Draft> drafts;
    for (const QJsonValue &value : document.object().value(QStringLiteral("drafts")).toArray()) {
        const QJsonObject object = value.toObject();
        const QString place = object.value(QStringLiteral("place")).toString();
        Draft draft;
        if (place == QLatin1String(placeName(Place::NewEntryWindow)))
            draft.place = Place::NewEntryWindow;
        else if (place == QLatin1String(placeName(Place::MainTextArea)))
            draft.place = Place::MainTextArea;
        else
            return std::nullopt;
        draft.day = QDate::fromString(object.value(QStringLiteral("day")).toString(), Qt::ISODate);
        draft.typedAt = QDateTime::fromString(object.value(QStringLiteral("typed")).toString(), Qt::ISODate);
        draft.text = object.value(QStringLiteral("text")).toString();
        if (!draft.day.isValid() || !draft.typedAt.isValid())
            return std::nullopt;
        drafts.append(draft);
    }
    return drafts;
}

} // namespace

QString pathFor(const QString &diaryPath)
{
    return MachineState::pathFor(diaryPath, QStringLiteral(".draft"));
}

QByteArray encode(const QList<Draft> &drafts, const DataKey *key, const Binding &binding)
{
    QByteArray payload = payloadOf(drafts);
    if (!key)
        return PlainHeader.toByteArray() + payload;
    const DataKey::Access access(*key);
    // The count goes before the sealed bytes in plain digits, so decode can rebuild the additional
    // data before it opens them.
    QByteArray bytes = CountedHeader.toByteArray() + QByteArray::number(binding.windowSaves) + '\n'
        + EntrySeal::seal(access, payload, additionalData(binding));
    // The clear JSON is wiped once sealed; the keyless branch above returns it inside the result
    // instead.
    wipe(payload);
    return bytes;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is made before writing. writeWhole writes through a part copy, and copies left by
    // earlier writes that were cut short are cleared after it.
    DiaryLocation::makeOwnFolder(folder);
    OwnerFile::writeWhole(path, folder + QStringLiteral("/") + partPrefix(path), bytes, OwnerFile::Replace::Allowed);
    removeCopiesCutShort(path);
}

void remove(const QString &path)
{
    // A draft that is already gone counts as removed; any other unlink error throws. The folder is
    // synced either way, then leftover part copies are cleared.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        const int error = errno;
        OwnerFile::fail(StoreText::tr("cannot remove %1").arg(path), error);
    }
    OwnerFile::syncFolder(QFileInfo(path).absolutePath());
    removeCopiesCutShort(path);
}

std::optional<QList<Draft>> read(const QString &path, const DataKey *key, const Binding &binding)
{
    // A regular file of the owner's, never through a link, and never a pipe
    // or a device, which could keep the reader waiting for ever.
    std::optional<QByteArray> read = OwnerFile::readRegular(
        path, MaxFileBytes,
        StoreError(StoreError::DraftDamaged,
                   StoreText::tr("The draft %1 is no regular file of a draft's size; it is not read.").arg(path)));
    if (!read)
        return std::nullopt;
    QByteArray bytes = std::move(*read);
    // A draft in the clear beside a diary whose texts are sealed was never
    // written by the program: it is not offered as the owner's.
    if (key && bytes.startsWith(PlainHeader)) {
        // The bytes may hold typed text, so they are wiped before the throw.
        wipe(bytes);
        throw StoreError(StoreError::DraftDamaged,
                         StoreText::tr("The draft %1 is in the clear although the diary is encrypted: the program "
                                       "did not write it, and it is not offered.")
                             .arg(path));
    }
    std::optional<QList<Draft>> drafts = decode(bytes, key, binding);
    wipe(bytes);
    // decode gives nothing for an unknown header, a seal that does not open or a payload that does
    // not parse. All three are reported as damaged.
    if (!drafts)
        damaged(path);
    return drafts;
}

std::optional<QList<Draft>> decode(QByteArrayView bytes, const DataKey *key, const Binding &binding)
{
    if (bytes.startsWith(PlainHeader))
        return draftsOf(bytes.sliced(PlainHeader.size()).toByteArray());
    if (!key)
        return std::nullopt;
    QByteArrayView sealed;
    QByteArray bound;
    bool savedSince = false;
    if (bytes.startsWith(CountedHeader)) {
        const QByteArrayView rest = bytes.sliced(CountedHeader.size());
        // The count is looked for in the first 16 bytes only. An empty count (end 0) or no line
        // break there (end -1) leaves isCount false and rejects the draft.
        const qsizetype end = rest.first(std::min<qsizetype>(rest.size(), 16)).indexOf('\n');
        bool isCount = false;
        const quint32 count = end > 0 ? rest.first(end).toUInt(&isCount) : 0;
        if (!isCount)
            return std::nullopt;
        sealed = rest.sliced(end + 1);
        bound = additionalData(Binding{binding.diary, count});
        // The draft opens with the count it was written at, then is marked when the windows have
        // saved since. Written at 4 saves and read at 6, it opens with diarySavedSince true.
        savedSince = count != binding.windowSaves;
    } else if (bytes.startsWith(SealedHeader)) {
        sealed = bytes.sliced(SealedHeader.size());
        // The current binding is used here, so such a draft opens only at the very count it was
        // written at.
        bound = additionalData(binding);
    } else if (bytes.startsWith(UnboundHeader) && binding.windowSaves == 0) {
        sealed = bytes.sliced(UnboundHeader.size());
        bound = UnboundData.toByteArray();
    } else {
        return std::nullopt;
    }
    QByteArray payload;
    const DataKey::Access access(*key);
    std::optional<QList<Draft>> drafts;
    if (EntrySeal::open(access, sealed, bound, payload))
        drafts = draftsOf(payload);
    wipe(payload);
    if (drafts)
        for (Draft &draft : *drafts)
            draft.diarySavedSince = savedSince;
    return drafts;
}

void sealPlainDraft(const QString &path, const DataKey &key, const Binding &binding)
{
    try {
        // Read without a key, only a plain draft decodes. A sealed one throws DraftDamaged, which
        // the catch swallows, leaving the file as it was; an empty list is not rewritten.
        const std::optional<QList<Draft>> drafts = read(path, nullptr, binding);
        if (drafts && !drafts->isEmpty())
            writeBytes(path, encode(*drafts, &key, binding));
    } catch (const StoreError &) { }
}

std::optional<Presence> presence(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only as many bytes as the longest header are read. Whether the draft is sealed is judged
    // from the header alone, without opening it.
    const QByteArray header = file.read(CountedHeader.size());
    return Presence{QFileInfo(path).lastModified().toUTC(),
                    header == CountedHeader || header.startsWith(SealedHeader) || header.startsWith(UnboundHeader)};
}

} // namespace DraftFile
