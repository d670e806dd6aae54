// SPDX-License-Identifier: GPL-3.0-or-later
// mossvale-admin's memory is its own: while it waits for a diary's password,
// another process of the same user cannot read it, and no core dump would
// keep it.
#include "tests/testsupport.h"
#include "tests/tst_admin_support.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The user the tool runs as: the test's own, or nobody when the test runs as
// root (which may read any process's memory whatever the process says).
struct User
{
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
};
User toolUser()
{
    User user;
    if (user.uid == 0) {
        if (const passwd *nobody = ::getpwnam("nobody")) {
            user.uid = nobody->pw_uid;
            user.gid = nobody->pw_gid;
        }
    }
    return user;
}

void becomeUser(const User &user)
{
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0))
        ::_exit(3);
}

QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True once the process sleeps in a read of standard input: seen in its
// system call where that may be read, else as a sleep that lasts.
bool waitsForInput(qint64 pid)
{
    QElapsedTimer timer;
    timer.start();
    int sleeping = 0;
    while (timer.elapsed() < 20000) {
        const QByteArray syscall = procFile(pid, "syscall");
        if (syscall.startsWith("0 0x0 "))
            return true;
        const QByteArray stat = procFile(pid, "stat");
        const qsizetype after = stat.lastIndexOf(')');
        sleeping = after > 0 && stat.mid(after + 2, 1) == "S" ? sleeping + 1 : 0;
        if (syscall.isEmpty() && sleeping >= 10)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// Whether a process of `user` can open the memory of `pid` for reading.
bool memoryOpensTo(qint64 pid, const User &user)
{
    const pid_t child = ::fork();
    if (child == 0) {
        becomeUser(user);
        const int fd = ::open(QStringLiteral("/proc/%1/mem").arg(pid).toLocal8Bit().constData(), O_RDONLY);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

class TestAdminMemory : public QObject
{
    Q_OBJECT

private slots:
    // The probe first shows that it can read the memory of a plain process
    // of the same user: where nothing may (a ptrace scope, a sandbox), a
    // closed memory proves nothing, and the suite says so.
    void initTestCase()
    {
        const User user = toolUser();
        QProcess plain;
        plain.setChildProcessModifier([user] { becomeUser(user); });
        plain.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(plain.waitForStarted());
        const bool opens = memoryOpensTo(plain.processId(), user);
        plain.kill();
        plain.waitForFinished();
        if (!opens)
            QSKIP("no process of the user may read another's memory here: the probe cannot tell a closed one");
    }

    // Every command that asks for a password, waiting for it on a pipe.
    void memoryIsClosedWhileAPasswordIsAwaited_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("export") << QStringList{QStringLiteral("export"), QStringLiteral("--format"),
                                               QStringLiteral("json")};
        QTest::newRow("verify") << QStringList{QStringLiteral("verify")};
        QTest::newRow("init") << QStringList{QStringLiteral("init")};
    }
    void memoryIsClosedWhileAPasswordIsAwaited()
    {
        QFETCH(QStringList, arguments);
        const User user = toolUser();
        QTemporaryDir folder;
        TestDiary diary(folder.path());
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("只给自己看的"));
        for (const QString &path : {folder.path(), diary.path()})
            QVERIFY(::chown(QFile::encodeName(path).constData(), user.uid, user.gid) == 0 || ::geteuid() != 0);
        const QString target
            = arguments.first() == QLatin1String("init") ? folder.path() + QStringLiteral("/new.sql") : diary.path();

        QProcess tool;
        tool.setChildProcessModifier([user] { becomeUser(user); });
        tool.start(QStringLiteral(MOSSVALE_ADMIN), arguments + QStringList{QStringLiteral("--db"), target});
        QVERIFY(tool.waitForStarted());
        QVERIFY2(waitsForInput(tool.processId()), qPrintable(QString::fromUtf8(tool.readAllStandardError())));

        QVERIFY(!memoryOpensTo(tool.processId(), user));
        const QByteArray limits = procFile(tool.processId(), "limits");
        QVERIFY2(QRegularExpression(QStringLiteral("Max core file size +0 +0"))
                     .match(QString::fromLatin1(limits))
                     .hasMatch(),
                 limits.constData());
        tool.kill();
        tool.waitForFinished();
    }
};

QTEST_MAIN(TestAdminMemory)
#include "tst_admin_memory.moc"
