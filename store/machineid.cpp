// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/machineid.h"

#include "store/diarylocation.h"
#include "store/machinestate.h"
#include "store/ownerfile.h"
#include "store/storeerror.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace MachineId {

namespace {

// Width of an id written out: a 64-bit number takes at most 16 hex digits, and shorter ones are
// padded with zeros to this width.
constexpr qsizetype Digits = 16;

// Draws again while the number is 0, because readId turns a stored 0 down as no id at all.
quint64 randomId()
{
    quint64 id = 0;
    while (id == 0)
        id = QRandomGenerator::system()->generate64();
    return id;
}

// Reads at most 17 bytes (16 digits and a newline) and trims them, so a missing or unreadable
// file, a shorter or longer text, a non-hex text or an all-zero id each give nothing, and
// readOrMake then makes a new id.
std::optional<quint64> readId(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(Digits + 1).trimmed();
    bool ok = false;
    const quint64 id = text.size() == Digits ? text.toULongLong(&ok, 16) : 0;
    return ok && id != 0 ? std::optional<quint64>(id) : std::nullopt;
}

// Made under a name of its own and linked into place, so that two processes
// making it at once agree on the one that got there first.
quint64 readOrMake(const QString &folder)
{
    const QString path = folder + QStringLiteral("/machine-id");
    if (const std::optional<quint64> id = readId(path))
        return *id;
    DiaryLocation::makeOwnFolder(folder);
    const quint64 made = randomId();
    // The part has a random name of its own, so two processes never write the same part file.
    const QString part = path + QStringLiteral(".part-") + QString::number(randomId(), 16);
    OwnerFile::writeNew(part, QByteArray::number(made, 16).rightJustified(Digits, '0') + '\n', OwnerFile::Sync::Synced);
    // link never replaces an existing name: if another process linked its id first, this fails
    // with EEXIST and the id already in place stands.
    const bool linked = ::link(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0;
    QFile::remove(part);
    // Reading back rather than trusting `made` makes every racing process return the id that won.
    if (const std::optional<quint64> id = readId(path))
        return *id;
    // Only reached when nothing readable is in place and the link failed; thisMachine catches this
    // and uses a random id.
    if (!linked)
        throw StoreError(StoreError::FileFailed, QString());
    return made;
}

} // namespace

quint64 thisMachine()
{
    // One answer per state folder: a test may move it.
    static std::mutex lock;
    static QHash<QString, quint64> known;
    const QString folder = MachineState::folder();
    // The mutex covers both the lookup and the making, so threads of one process make at most one
    // id per folder.
    const std::lock_guard hold(lock);
    if (const auto found = known.constFind(folder); found != known.constEnd())
        return *found;
    quint64 id = 0;
    try {
        id = readOrMake(folder);
    } catch (const StoreError &) {
        id = randomId();
    }
    known.insert(folder, id);
    return id;
}

QString shortName(quint64 id)
{
    // Padding comes before the cut: id 0x1f gives 000000000000001f and so 00000000.
    return QString::number(id, 16).rightJustified(Digits, u'0').left(8);
}

} // namespace MachineId
