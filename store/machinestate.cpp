// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/machinestate.h"

#include "store/diaryfile.h"
#include "store/diarylocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>

namespace MachineState {

namespace {

// Long enough for a person to know the diary, short enough that the digest,
// the ending and a temporary copy's marks stay within a file name's 255 bytes.
constexpr qsizetype ReadableNameLength = 64;

QString readableName(const QString &fullPath)
{
    QString name = QFileInfo(fullPath).fileName();
    if (name.size() > ReadableNameLength)
        name.truncate(name.at(ReadableNameLength - 1).isHighSurrogate() ? ReadableNameLength - 1 : ReadableNameLength);
    return name;
}

// The first 8 bytes of a BLAKE2b digest of the path's bytes as the system
// spells them, in hex.
QString digestOf(const QString &fullPath)
{
    // Only picks the fastest BLAKE2b code for this processor: the digest is
    // the same without it.
    static const int started = sodium_init();
    Q_UNUSED(started);
    const QByteArray bytes = QFile::encodeName(fullPath);
    unsigned char digest[crypto_generichash_BYTES_MIN];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), 8).toHex());
}

} // namespace

QString folder()
{
    QString home = qEnvironmentVariable("XDG_STATE_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(home) + QStringLiteral("/Mossvale");
}

QString pathFor(const QString &diaryPath, const QString &ending)
{
    const QString full = DiaryFile::fullPath(diaryPath);
    return folder() + u'/' + readableName(full) + u'-' + digestOf(full) + ending;
}

QString besideDiary(const QString &diaryPath, const QString &ending)
{
    return DiaryFile::fullPath(diaryPath) + ending;
}

void makeFolder()
{
    DiaryLocation::makeOwnFolder(folder());
}

} // namespace MachineState
