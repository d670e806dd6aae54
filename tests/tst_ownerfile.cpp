// SPDX-License-Identifier: GPL-3.0-or-later
// The owner's files under faults: a full disk, a name already taken, a link
// at the name, a kill -9 in the middle of writing. Whatever happens, the
// name holds the old file or the whole new one, never a part; nothing is
// made through a link or over a file; a failure carries the system's errno.
#include "store/ownerfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// 2000 bytes (a 20-character line repeated 100 times), so it is small beside both new sizes and is
// written before any size limit is lowered.
const QByteArray OldBytes = QByteArray("the old file, whole\n").repeated(100);

// Each 4096-byte block holds one letter, and the letters cycle a to z. For example, byte 5000 lies
// in block 1 and is 'b', and block 26 starts again at 'a'.
QByteArray newBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i / 4096) % 26);
    return bytes;
}

// A name that can't be opened, whether missing or a dangling link, reads as an empty array. That
// matches neither OldBytes nor any written bytes.
QByteArray bytesAt(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// lstat looks at the name itself rather than at what it points to, so a dangling link still counts
// as a link. QFileInfo::exists follows the link and calls that same name absent.
bool isLink(const QString &path)
{
    struct stat status
    { };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A folder of its own, the name each case writes to in it, and the new
// bytes it writes there.
struct Scene
{
    explicit Scene(qsizetype newSize) : written(newBytes(newSize)) { }

    QTemporaryDir folder;
    // Members are built in declaration order: folder first, then path, which needs it, then
    // written from the constructor. Reordering the fields would build path from an unmade folder.
    const QString path = folder.filePath(QStringLiteral("data.out"));
    const QByteArray written;

    QString at(const QString &name) const { return folder.filePath(name); }
    // Hidden entries are included, so a leftover part whose name starts with a dot is counted.
    // Each caller compares this list with a sorted expectation.
    QStringList names() const
    {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// Keeps the permission, setuid, setgid and sticky bits (07777), so a new file can be checked
// against exactly 0600. It gives 0 when the name can't be examined.
mode_t modeOf(const QString &path)
{
    struct stat status
    { };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// While it lives, writes past `bytes` into any file fail with EFBIG, as
// writes on a full disk fail with ENOSPC: with or without root.
class FullDisk
{
public:
    // SIGXFSZ is ignored first: a write past RLIMIT_FSIZE would otherwise send that signal, whose
    // default ends the test. With it ignored, the write fails with EFBIG instead. Only the soft
    // limit is lowered.
    explicit FullDisk(rlim_t bytes) : m_handler(::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limited = m_before;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Restores the limit and the handler saved by the constructor, so later cases write without a
    // cap.
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        ::signal(SIGXFSZ, m_handler);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    sighandler_t m_handler;
    rlimit m_before{};
};

enum class Fault { None, DiskFills, NameTaken, LinkAtName, DanglingLinkAtName };
enum class Operation { WriteWholeReplacing, WriteWholeNeverReplacing, WriteNew };
// What the name holds afterwards.
enum class Holds { Nothing, OldFile, NewFile, TheLink };

// Reads a byte the child sends when it has reached a step: false when it died first.
bool waitForStep(int pipe)
{
    // A read cut off by a signal is retried. End of file (0), which comes when the child's write
    // end closes as it dies, or any other error, yields false.
    char step = 0;
    ssize_t got;
    do
        got = ::read(pipe, &step, 1);
    while (got < 0 && errno == EINTR);
    return got == 1;
}

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Holds)

class TestOwnerFile : public QObject
{
    Q_OBJECT

private slots:
    void faultKeepsWhatWasThere_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("error"); // 0: it succeeds
        QTest::addColumn<Holds>("holds");

        // Each row gives the fault set up at the name, the call made, the errno expected in the
        // thrown StoreError (0 when nothing is thrown) and what the name must hold afterwards.
        QTest::newRow("no fault, beside and renamed over the old file")
            << Fault::None << Operation::WriteWholeReplacing << 0 << Holds::NewFile;
        QTest::newRow("disk fills while writing beside")
            << Fault::DiskFills << Operation::WriteWholeReplacing << EFBIG << Holds::OldFile;
        QTest::newRow("disk fills while writing a new file")
            << Fault::DiskFills << Operation::WriteNew << EFBIG << Holds::Nothing;
        QTest::newRow("name taken, beside, never replacing")
            << Fault::NameTaken << Operation::WriteWholeNeverReplacing << EEXIST << Holds::OldFile;
        QTest::newRow("name taken, new file") << Fault::NameTaken << Operation::WriteNew << EEXIST << Holds::OldFile;
        // The rename takes the place of the link itself: what it points at stays.
        QTest::newRow("link at the name, beside, replacing")
            << Fault::LinkAtName << Operation::WriteWholeReplacing << 0 << Holds::NewFile;
        // Never replacing treats any link at the name as taken, even one that points nowhere, and
        // fails with EEXIST instead of writing through it.
        QTest::newRow("link at the name, beside, never replacing")
            << Fault::LinkAtName << Operation::WriteWholeNeverReplacing << EEXIST << Holds::TheLink;
        QTest::newRow("link at the name, new file")
            << Fault::LinkAtName << Operation::WriteNew << EEXIST << Holds::TheLink;
        QTest::newRow("dangling link at the name, beside, never replacing")
            << Fault::DanglingLinkAtName << Operation::WriteWholeNeverReplacing << EEXIST << Holds::TheLink;
        QTest::newRow("dangling link at the name, new file")
            << Fault::DanglingLinkAtName << Operation::WriteNew << EEXIST << Holds::TheLink;
    }
    void faultKeepsWhatWasThere()
    {
        QFETCH(Fault, fault);
        QFETCH(Operation, operation);
        QFETCH(int, error);
        QFETCH(Holds, holds);

        // 1 MiB to write, far over the 64 KiB cap set below, so each DiskFills case must fail
        // partway through its writing.
        const Scene scene(1 << 20);
        QVERIFY(scene.folder.isValid());
        const QString &path = scene.path;
        const QByteArray &written = scene.written;
        const QString elsewhere = scene.at(QStringLiteral("elsewhere"));
        // An old file is set at the name wherever the test must check that it is kept or replaced.
        // DiskFills with WriteNew starts with no file, so it must end with nothing.
        if (fault == Fault::None || fault == Fault::NameTaken
            || (fault == Fault::DiskFills && operation != Operation::WriteNew))
            put(path, OldBytes);
        if (fault == Fault::LinkAtName)
            put(elsewhere, OldBytes);
        // QFile::link makes a symbolic link at path pointing to elsewhere. In the dangling case
        // elsewhere is never made.
        if (fault == Fault::LinkAtName || fault == Fault::DanglingLinkAtName)
            QVERIFY(QFile::link(elsewhere, path));
        const QStringList namesBefore = scene.names();

        int thrown = 0;
        QString description;
        try {
            // The cap lives inside the try block, so unwinding restores it before the catch body
            // and the checks run, whether the call throws or not.
            std::optional<FullDisk> full;
            if (fault == Fault::DiskFills)
                full.emplace(64 * 1024);
            if (operation == Operation::WriteNew)
                OwnerFile::writeNew(path, written, OwnerFile::Sync::Synced);
            else
                OwnerFile::writeWhole(path, path + QStringLiteral(".part-"), written,
                                      operation == Operation::WriteWholeReplacing ? OwnerFile::Replace::Allowed
                                                                                  : OwnerFile::Replace::Never);
        } catch (const StoreError &failure) {
            QCOMPARE(failure.code(), StoreError::FileFailed);
            QVERIFY(failure.engine().isSystem());
            thrown = failure.engine().code;
            description = failure.description();
        }
        // The errno must match exactly: EFBIG comes from the size cap, and EEXIST from a taken
        // name.
        QCOMPARE(thrown, error);
        if (error != 0)
            QVERIFY2(description.endsWith(QString::fromLocal8Bit(std::strerror(error))), qPrintable(description));

        switch (holds) {
        case Holds::Nothing:
            QVERIFY(!QFileInfo::exists(path) && !isLink(path));
            break;
        case Holds::OldFile:
            QCOMPARE(bytesAt(path), OldBytes);
            break;
        case Holds::NewFile:
            QVERIFY(!isLink(path));
            QCOMPARE(bytesAt(path), written);
            QCOMPARE(modeOf(path), mode_t(0600));
            break;
        case Holds::TheLink:
            QVERIFY(isLink(path));
            break;
        }
        // Whatever a link pointed at is never written, nor made.
        if (fault == Fault::LinkAtName)
            QCOMPARE(bytesAt(elsewhere), OldBytes);
        if (fault == Fault::DanglingLinkAtName)
            QVERIFY(!QFileInfo::exists(elsewhere));
        // No part is left behind, and no file appeared but the one written.
        QStringList expected = namesBefore;
        if (holds == Holds::NewFile && !expected.contains(QStringLiteral("data.out")))
            expected << QStringLiteral("data.out");
        if (holds == Holds::Nothing)
            expected.removeAll(QStringLiteral("data.out"));
        expected.sort();
        QCOMPARE(scene.names(), expected);
    }

    void freeName_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected"); // empty: it gives up with EEXIST

        // kept.sql and kept-2 to kept-100 make 100 names. With all of them taken, the row expects
        // a failure with EEXIST, not a try at kept-101.
        QStringList hundred{QStringLiteral("kept.sql")};
        for (int n = 2; n <= 100; ++n)
            hundred << QStringLiteral("kept-%1.sql").arg(n);
        for (const bool link : {false, true}) {
            const char *how = link ? "link" : "move";
            QTest::addRow("%s, the first name free", how) << link << QStringList() << QStringLiteral("kept.sql");
            QTest::addRow("%s, two names taken", how)
                << link << QStringList{QStringLiteral("kept.sql"), QStringLiteral("kept-2.sql")}
                << QStringLiteral("kept-3.sql");
            // With kept-3 taken and kept-2 free, kept-2 is chosen: the lowest free number wins,
            // not one past the highest.
            QTest::addRow("%s, a gap is filled", how)
                << link << QStringList{QStringLiteral("kept.sql"), QStringLiteral("kept-3.sql")}
                << QStringLiteral("kept-2.sql");
            QTest::addRow("%s, a hundred names taken", how) << link << hundred << QString();
        }
        // A leading '@' means a dangling link is made at that name. Moving must count it as taken
        // and go on to kept-2.
        QTest::newRow("move, a dangling link at the first name")
            << false << QStringList{QStringLiteral("@kept.sql")} << QStringLiteral("kept-2.sql");
    }
    void freeName()
    {
        QFETCH(bool, link);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);

        const Scene scene(10000);
        QVERIFY(scene.folder.isValid());
        const QString file = scene.at(QStringLiteral(".kept.part"));
        const QByteArray &written = scene.written;
        put(file, written);
        // Names starting with '@' become links to "nowhere", which is never created. All other
        // names get OldBytes.
        for (const QString &name : std::as_const(taken)) {
            if (name.startsWith(u'@'))
                QVERIFY(QFile::link(scene.at(QStringLiteral("nowhere")), scene.at(name.mid(1))));
            else
                put(scene.at(name), OldBytes);
        }

        const QString base = scene.at(QStringLiteral("kept"));
        QString named;
        int thrown = 0;
        try {
            named = link ? OwnerFile::linkToFreeName(file, base, QStringLiteral(".sql"), StoreError::BackupFailed)
                         : OwnerFile::moveToFreeName(file, base, QStringLiteral(".sql"), StoreError::BackupFailed);
        } catch (const StoreError &failure) {
            QCOMPARE(failure.code(), StoreError::BackupFailed);
            thrown = failure.engine().code;
        }
        if (expected.isEmpty()) {
            QCOMPARE(thrown, EEXIST);
            QCOMPARE(bytesAt(file), written);
        } else {
            QCOMPARE(thrown, 0);
            QCOMPARE(named, scene.at(expected));
            QCOMPARE(bytesAt(named), written);
            // Linking leaves the part at its own name as well; moving takes it away.
            QCOMPARE(QFileInfo::exists(file), link);
        }
        // Not one name taken before was replaced or followed.
        for (const QString &name : std::as_const(taken)) {
            if (name.startsWith(u'@'))
                QVERIFY(isLink(scene.at(name.mid(1))));
            else
                QCOMPARE(bytesAt(scene.at(name)), OldBytes);
        }
        // Nothing was made through a dangling link: its target is still absent.
        QVERIFY(!QFileInfo::exists(scene.at(QStringLiteral("nowhere"))));
    }

    // A child writes a large file beside the name and is killed with SIGKILL
    // at a step it reports through a pipe, or (Anywhere) as soon as its part
    // appears and after a growing wait.
    void killWhileWritingBeside_data()
    {
        QTest::addColumn<int>("killAtStep"); // 0: anywhere
        QTest::addColumn<Holds>("holds");    // after a kill at that step

        QTest::newRow("before the first byte") << 1 << Holds::OldFile;
        QTest::newRow("half written") << 2 << Holds::OldFile;
        QTest::newRow("all written, not renamed") << 3 << Holds::OldFile;
        QTest::newRow("renamed into place") << 4 << Holds::NewFile;
        QTest::newRow("anywhere") << 0 << Holds::Nothing;
    }
    void killWhileWritingBeside()
    {
        QFETCH(int, killAtStep);
        QFETCH(Holds, holds);

        // 32 MiB (33554432 bytes), large enough that a kill at an arbitrary moment has a fair
        // chance of landing mid-write.
        const Scene scene(32 << 20);
        QVERIFY(scene.folder.isValid());
        const QString prefix = scene.at(QStringLiteral(".data.out.part-"));
        const QString &path = scene.path;
        const QByteArray &written = scene.written;
        // Anywhere repeats the kill twelve times with a growing delay of run × 15 ms (0, 15 ms, …
        // 165 ms), reaching later points in the write each run.
        const int runs = killAtStep == 0 ? 12 : 1;
        int keptOld = 0;
        int madeNew = 0;
        for (int run = 0; run < runs; ++run) {
            put(path, OldBytes);
            // The child writes a byte to this pipe when it reaches its chosen step, then waits
            // there until the kill.
            int steps[2];
            QVERIFY(::pipe(steps) == 0);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            // The child ends only through _exit, so the parent's exit handlers and test state are
            // never run in the forked copy. Any exception gives status 1.
            if (child == 0) {
                ::close(steps[0]);
                const auto reached = [&](char step) {
                    // Only the chosen step reports and then pauses forever, so the kill lands
                    // exactly after that step. The other steps go straight on.
                    if (step == killAtStep) {
                        [[maybe_unused]] const ssize_t sent = ::write(steps[1], &step, 1);
                        for (;;)
                            ::pause();
                    }
                };
                try {
                    OwnerFile::FileBeside file(path, prefix);
                    reached(1);
                    file.write(QByteArrayView(written).first(written.size() / 2));
                    reached(2);
                    file.write(QByteArrayView(written).sliced(written.size() / 2));
                    reached(3);
                    file.commit(OwnerFile::Replace::Allowed);
                    reached(4);
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            ::close(steps[1]);
            if (killAtStep > 0) {
                // The parent closed its write end first, so a child that dies early gives end of
                // file here instead of a blocked read.
                QVERIFY2(waitForStep(steps[0]), "the writer ended before its step");
            } else {
                // Polls every 200 µs until the part appears as a second name beside data.out, or
                // the child has already ended.
                while (scene.names().size() < 2 && ::waitpid(child, nullptr, WNOHANG) == 0)
                    QThread::usleep(200);
                QThread::usleep(run * 15000);
            }
            ::close(steps[0]);
            ::kill(child, SIGKILL);
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            // Being killed, or exiting 0 because it finished before the kill, is accepted. Exit
            // status 1 means the writer threw.
            QVERIFY2(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0), "the writer failed");

            // Whatever the timing, the name must hold one whole file: OldBytes or all 32 MiB of
            // written. Anything else, including empty, fails.
            const QByteArray found = bytesAt(path);
            QVERIFY2(
                found == OldBytes || found == written,
                qPrintable(QStringLiteral("run %1: %2 bytes at the name, neither file").arg(run).arg(found.size())));
            (found == OldBytes ? keptOld : madeNew) += 1;
            // Anywhere expects neither file in particular; its outcomes are only counted and
            // reported below.
            if (holds != Holds::Nothing)
                QCOMPARE(found == OldBytes ? Holds::OldFile : Holds::NewFile, holds);
            // A part a kill cut short lies beside the name, never at it.
            for (const QString &name : scene.names())
                if (name != QStringLiteral("data.out"))
                    QVERIFY2(scene.at(name).startsWith(prefix), qPrintable(name));
        }
        // Reports how the twelve runs split between the old file and the new one; no split is
        // required.
        if (killAtStep == 0)
            qInfo("kill -9 anywhere while writing 32 MiB beside: %d runs kept the old file, %d found the new one",
                  keptOld, madeNew);
    }
};

QTEST_GUILESS_MAIN(TestOwnerFile)
#include "tst_ownerfile.moc"
