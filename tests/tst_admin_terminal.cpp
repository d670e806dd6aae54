// SPDX-License-Identifier: GPL-3.0-or-later
// mossvale-admin's hidden password prompt on a real (pseudo) terminal: the
// echo comes back however the program ends.
#include "tests/testsupport.h"
#include "tests/tst_admin_support.h"

#include <QElapsedTimer>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads what the program shows until `wanted` appears (or 20 s pass).
bool waitFor(int terminal, const QByteArray &wanted)
{
    // Keeps everything read so far, since wanted may arrive split over several reads.
    QByteArray seen;
    QElapsedTimer timer;
    timer.start();
    // poll waits at most 200 ms, so the 20 s limit is checked even while nothing arrives.
    while (!seen.contains(wanted) && timer.elapsed() < 20000) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 200) > 0) {
            char buffer[256];
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            // 0 or an error from read means the other end is gone; the wait fails at once.
            if (got <= 0)
                return false;
            seen.append(buffer, got);
        }
    }
    return seen.contains(wanted);
}

bool echoes(int terminal)
{
    termios settings{};
    // Echo counts as on only if the attributes can be read and ECHO is set in the local modes.
    return ::tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

} // namespace

class TestAdminTerminal : public QObject
{
    Q_OBJECT

private slots:
    void echoComesBackWhenThePromptIsLeft_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("signal"); // what the program dies of; 0: it exits
        QTest::newRow("Ctrl-C") << QStringLiteral("ctrl-c") << SIGINT;
        QTest::newRow("SIGTERM") << QStringLiteral("term") << SIGTERM;
        QTest::newRow("SIGHUP") << QStringLiteral("hup") << SIGHUP;
        QTest::newRow("a wrong password") << QStringLiteral("wrong") << 0;
    }
    void echoComesBackWhenThePromptIsLeft()
    {
        QFETCH(QString, how);
        QFETCH(int, signal);
        TestDiary diary;
        const QByteArray program = MOSSVALE_ADMIN;
        const QByteArray db = diary.path().toLocal8Bit();

        int terminal = -1;
        // forkpty makes the pseudo terminal the child's controlling terminal; the parent keeps the
        // master end in terminal and reads attributes and output through it.
        const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        QVERIFY(child >= 0);
        // In the child: replace it with the program; _exit(127) is reached only if execl fails,
        // and skips exit handlers.
        if (child == 0) {
            ::execl(program.constData(), program.constData(), "export", "--format", "json", "--db", db.constData(),
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        // Echo is on before the prompt and off once the prompt is shown.
        QVERIFY(echoes(terminal));
        QVERIFY(waitFor(terminal, "Diary password: "));
        QVERIFY(!echoes(terminal));

        // \x03 is the interrupt character under default terminal settings, so the driver sends
        // SIGINT; the other rows signal the child directly or give a wrong password.
        if (how == QLatin1String("ctrl-c"))
            QCOMPARE(::write(terminal, "\x03", 1), 1);
        else if (how == QLatin1String("term"))
            ::kill(child, SIGTERM);
        else if (how == QLatin1String("hup"))
            ::kill(child, SIGHUP);
        else
            QCOMPARE(::write(terminal, "not it\n", 7), 7);

        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        if (signal != 0) {
            // The program must die of that very signal, not exit after catching it.
            QVERIFY(WIFSIGNALED(status));
            QCOMPARE(WTERMSIG(status), signal);
        } else {
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 1);
        }
        // Whichever way the program ended, ECHO must be set again on the terminal.
        QVERIFY(echoes(terminal));
        ::close(terminal);
    }
};

QTEST_GUILESS_MAIN(TestAdminTerminal)
#include "tst_admin_terminal.moc"
