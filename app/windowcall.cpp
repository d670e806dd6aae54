// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowcall.h"

#include "store/diaryfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {

// What a later start sends; anything else is ignored.
constexpr char CallMessage[] = "forward\n";
// Lets a later start reach the copy that owns a diary through a local socket whose name
// `socketName` derives from the diary's full path. `listen` first removes any leftover socket of
// that name and then serves it. `callOpenCopy` connects, writes CallMessage and disconnects, and
// the server side emits `called` only for that exact line. ConnectWaitMs bounds both the connect
// and the write wait, so a start facing a silent copy gives up after about half a second at each
// step.
constexpr int ConnectWaitMs = 500;

} // namespace

WindowCall::WindowCall(QObject *parent) : QObject(parent), m_server(std::make_unique<QLocalServer>())
{
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        // One newConnection signal may stand for several clients, so the loop drains every pending
        // one.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A partial line waits for a later readyRead. Once a full line is there, it is
                // compared whole with CallMessage and the socket is disconnected whatever it held.
                if (!socket->canReadLine())
                    return;
                const bool forward = socket->readLine(sizeof CallMessage) == CallMessage;
                socket->disconnectFromServer();
                if (forward)
                    emit called();
            });
        }
    });
}

WindowCall::~WindowCall() = default;

QString WindowCall::socketName(const QString &diaryPath)
{
    // Only the first 24 hex digits of the SHA-256 digest, which is 96 bits, go into the name,
    // keeping it short.
    const QByteArray hash
        = QCryptographicHash::hash(DiaryFile::fullPath(diaryPath).toUtf8(), QCryptographicHash::Sha256)
              .toHex()
              .left(24);
    // Only in the user's own runtime folder (theirs, 0700): in a shared
    // temporary folder another user could listen in the copy's place.
    const QFileInfo runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    const auto othersMay = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // An unset variable gives an empty path and is refused. Any group or other permission bit
    // refuses the folder too: mode 0755 returns an empty name, while 0700 passes.
    if (runtime.filePath().isEmpty() || !runtime.isDir() || runtime.ownerId() != ::getuid()
        || (runtime.permissions() & othersMay))
        return QString();
    return QDir(runtime.absoluteFilePath()).filePath(QStringLiteral("mossvale-") + QString::fromLatin1(hash));
}

bool WindowCall::listen(const QString &diaryPath)
{
    const QString name = socketName(diaryPath);
    if (name.isEmpty())
        return false;
    // UserAccessOption limits who may connect to the socket to the user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Removing first clears a socket file a killed copy left behind, which would otherwise make
    // listen fail on that name.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

bool WindowCall::callOpenCopy(const QString &diaryPath)
{
    const QString name = socketName(diaryPath);
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(ConnectWaitMs))
        return false;
    socket.write(CallMessage, sizeof CallMessage - 1);
    // The call counts as handed over when the wait reports the bytes written, or when nothing is
    // left queued because they already went out.
    const bool handedOver = socket.waitForBytesWritten(ConnectWaitMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return handedOver;
}
