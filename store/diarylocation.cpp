// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/diarylocation.h"

#include "store/diaryfile.h"
#include "store/ownerfile.h"
#include "store/remembereddiary.h"
#include "store/storeerror.h"
#include "store/storetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>

namespace DiaryLocation {

namespace {

const QString FileName = QStringLiteral("data.sql");
const QString ApplicationName = QStringLiteral("Mossvale");

// The folders an installed program lies in; the last is the bin folder of
// this build's configured install prefix (CMAKE_INSTALL_FULL_BINDIR).
const QStringList SystemProgramFolders = {
    QStringLiteral("/usr/bin"),
    QStringLiteral("/usr/local/bin"),
    QStringLiteral("/bin"),
    QStringLiteral("/usr/games"),
    QStringLiteral("/usr/local/games"),
    QDir::cleanPath(QStringLiteral(MOSSVALE_INSTALL_BINDIR)),
};

[[noreturn]] void cannotMakeFolder(const QString &folder, int error)
{
    OwnerFile::fail(StoreText::tr("cannot create the folder %1").arg(folder), error, StoreError::CannotCreate);
}

} // namespace

namespace {

// Makes one folder with `mode`. An existing folder is fine; anything else in
// its place is told as what it is: a file in the way is ENOTDIR, not EEXIST.
void makeOne(const QString &folder, mode_t mode)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), mode) == 0)
        return;
    const int error = errno;
    if (error != EEXIST)
        cannotMakeFolder(folder, error);
    if (!QFileInfo(folder).isDir())
        cannotMakeFolder(folder, ENOTDIR);
}

} // namespace

void makeOwnFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return;
    // The folders above it are made as any program makes them, one at a
    // time, so that a failure names the folder and the system's reason.
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    QStringList missing;
    for (QString at = QFileInfo(absolute).absolutePath(); !QFileInfo::exists(at) && at != QDir::rootPath();
         at = QFileInfo(at).absolutePath())
        missing.prepend(at);
    for (const QString &above : std::as_const(missing))
        makeOne(above, 0777);
    const QString parent = QFileInfo(absolute).absolutePath();
    if (!QFileInfo(parent).isDir())
        cannotMakeFolder(absolute, ENOTDIR);
    const QByteArray name = QFile::encodeName(absolute);
    if (::mkdir(name.constData(), 0700) != 0) {
        const int error = errno;
        if (error == EEXIST && QFileInfo(absolute).isDir())
            return; // made meanwhile by someone else: theirs to keep as it is
        cannotMakeFolder(absolute, error == EEXIST ? ENOTDIR : error);
    }
    if (::chmod(name.constData(), 0700) != 0)
        cannotMakeFolder(absolute, errno);
}

bool isInstalledIn(const QString &programFolder)
{
    const QString named = QDir::cleanPath(programFolder);
    const QString real = QFileInfo(programFolder).canonicalFilePath();
    for (const QString &folder : SystemProgramFolders) {
        if (named == folder || (!real.isEmpty() && real == QFileInfo(folder).canonicalFilePath()))
            return true;
    }
    return false;
}

Places placesFor(const QString &programFolder)
{
    // The data folder of an application named Mossvale with no organisation,
    // whatever name the running program goes by.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString user = inFolder(dataHome + u'/' + ApplicationName);
    const QString portable = isInstalledIn(programFolder) ? QString() : inFolder(programFolder);
    return {portable, user, RememberedDiary::read()};
}

QString inFolder(const QString &folder)
{
    return folder + u'/' + FileName;
}

Choice choose(const Places &places)
{
    if (!places.portable.isEmpty() && QFileInfo::exists(places.portable))
        return {places.portable, Source::Portable, QString()};
    if (places.remembered.isEmpty() || places.remembered == places.user)
        return {places.user, Source::User, QString()};
    if (QFileInfo::exists(places.remembered))
        return {places.remembered, Source::Remembered, QString()};
    return {places.user, Source::User, places.remembered};
}

void rememberOpened(const Places &places, const QString &path)
{
    if (path != places.portable)
        RememberedDiary::write(path);
}

QList<DiaryFile::MovedAside> createNew(const QString &path, const QString &password)
{
    if (QFileInfo::exists(path))
        throw StoreError(StoreError::AlreadyExists,
                         StoreText::tr("%1 exists already and is never overwritten").arg(path));
    makeOwnFolder(QFileInfo(path).absolutePath());
    return DiaryFile::createSealed(path, password);
}

} // namespace DiaryLocation
