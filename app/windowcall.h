// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

// A second start on a diary that is open brings the open copy's window
// forward: the copy that holds the diary's lock listens on a local socket
// named for the diary, in the user's own runtime folder, and a later start
// calls it there instead of opening a window of its own.
class WindowCall : public QObject
{
    Q_OBJECT
public:
    explicit WindowCall(QObject *parent = nullptr);
    ~WindowCall() override;

    // Listens for later starts on the diary at `diaryPath`. Only the copy that
    // holds the diary's lock listens: a socket left by a killed copy is
    // removed first. False when no socket can be made (nothing else is lost:
    // a later start then only says that the diary is open).
    bool listen(const QString &diaryPath);

    // Asks the copy that has `diaryPath` open to bring its window forward.
    // True once the call is handed over; false when no copy listens.
    static bool callOpenCopy(const QString &diaryPath);

    // The socket's path for a diary: a hash of its full path, so that two
    // diaries never share one and the name says nothing of the path. Empty
    // where the user has no runtime folder of their own.
    static QString socketName(const QString &diaryPath);

signals:
    void called();

private:
    // Only this file's own code sees the network module: its define would
    // keep the windows' precompiled headers from being used.
    std::unique_ptr<QLocalServer> m_server;
};
