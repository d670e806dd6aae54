#include "faultsupport.h"

#include "clicklabel.h"
#include "diaryfile.h"
#include "form1.h"
#include "form2.h"
#include "password.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace Fault {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

QString makeDiary(const QString &folder)
{
    const QString path = folder + QStringLiteral("/data.sql");
    DiaryFile::create(path, Password::hash(QStringLiteral("secret")));
    return path;
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// --- Another program holding the file ---------------------------------------

OtherProgramHold::OtherProgramHold(const QString &path)
{
    m_shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
    if (!m_shell.waitForStarted(5000))
        return;
    m_shell.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
    QByteArray answer;
    while (!answer.contains("held") && m_shell.waitForReadyRead(5000))
        answer += m_shell.readAllStandardOutput();
    m_holding = answer.contains("held");
}

OtherProgramHold::~OtherProgramHold()
{
    release();
}

void OtherProgramHold::release()
{
    if (m_shell.state() == QProcess::NotRunning)
        return;
    m_shell.write("ROLLBACK;\n.quit\n");
    m_shell.closeWriteChannel();
    if (!m_shell.waitForFinished(5000)) {
        m_shell.kill();
        m_shell.waitForFinished(1000);
    }
    m_holding = false;
}

// --- A small disk -----------------------------------------------------------

SmallDisk::SmallDisk(qint64 bytes)
{
    if (!runsAsRoot() || !m_dir.isValid())
        return;
    m_mounted = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"),
                                              m_dir.path()});
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        run(QStringLiteral("umount"), {m_dir.path()});
}

void SmallDisk::fill()
{
    const QByteArray filler = QFile::encodeName(m_dir.path() + QStringLiteral("/filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    // Large blocks first, then single bytes, so that not one byte stays free.
    static const char zeros[4096] = {};
    for (size_t block : {sizeof zeros, size_t(1)}) {
        while (::write(fd, zeros, block) == ssize_t(block)) {
        }
    }
    ::close(fd);
}

void SmallDisk::freeUp()
{
    QFile::remove(m_dir.path() + QStringLiteral("/filler"));
}

// --- A folder that turns read-only ------------------------------------------

ReadOnlyFolder::ReadOnlyFolder(const QString &folder) : m_folder(folder)
{
    if (!runsAsRoot())
        return;
    if (!run(QStringLiteral("mount"), {QStringLiteral("--bind"), folder, folder}))
        return;
    m_mounted = true;
    if (!run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), folder}))
        undo();
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    undo();
}

void ReadOnlyFolder::undo()
{
    if (m_mounted)
        run(QStringLiteral("umount"), {m_folder});
    m_mounted = false;
}

// --- The windows ------------------------------------------------------------

bool withNewEntryWindow(Form1 &form, const std::function<void(Form2 *)> &act)
{
    bool closedByItself = true;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<Form2 *>(QApplication::activeModalWidget()));
        auto *window = qobject_cast<Form2 *>(QApplication::activeModalWidget());
        act(window);
        QTest::qWait(0);
        if (QApplication::activeModalWidget() == window) {
            closedByItself = false;
            QTest::mouseClick(window->Command2, Qt::LeftButton);
        }
    });
    QTest::mouseClick(form.write, Qt::LeftButton);
    return closedByItself;
}

} // namespace Fault
