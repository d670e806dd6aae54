// SPDX-License-Identifier: GPL-3.0-or-later
// A store failure inside a handler: another program holding the file past the
// busy timeout, a full disk, the diary's folder turning read-only while the
// program runs, and a diary on a read-only mount. Each shows the run-time error
// message with its number and description; the program goes on, what the user
// typed stays, and the file holds the whole change or none of it.
#include "shell/appinfo.h"
#include "store/diaryfile.h"
#include "tests/fault/faultsupport.h"
#include "tests/testsupport.h"

#include <QTest>
#include <memory>

using namespace Fault;

namespace {

enum class Cause { HeldByOtherProgram, DiskFull, FolderTurnedReadOnly };

} // namespace

class TestFaultsInHandlers : public QObject
{
    Q_OBJECT

private slots:
    // The file held by another program is what these rows test, not the
    // length of the wait (the opening's test keeps the full five seconds).
    void initTestCase() { DiaryFile::setBusyTimeoutForTesting(300); }
    void init() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
    void cleanup() { App::setFolderForTesting(QString()); }

    void changeFailsWholeAndTypedTextStays_data()
    {
        QTest::addColumn<Cause>("cause");
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("number");
        const struct
        {
            Cause cause;
            const char *name;
            int number;
        } causes[] = {
            {Cause::HeldByOtherProgram, "held by another program", 5},    // SQLITE_BUSY
            {Cause::DiskFull, "disk full", 13},                           // SQLITE_FULL
            {Cause::FolderTurnedReadOnly, "folder turned read-only", 14}, // SQLITE_CANTOPEN: no journal
        };
        for (const auto &c : causes)
            for (Change change : {Change::Modify, Change::Delete, Change::SaveNew, Change::ChangePassword})
                QTest::addRow("%s, %s", c.name, qPrintable(nameOf(change))) << c.cause << change << c.number;
    }
    void changeFailsWholeAndTypedTextStays()
    {
        QFETCH(Cause, cause);
        QFETCH(Change, change);
        QFETCH(int, number);
        if (cause != Cause::HeldByOtherProgram && !runsAsRoot())
            QSKIP("a full disk and a read-only folder are made with tmpfs and bind mounts, which need root");

        std::unique_ptr<SmallDisk> disk;
        QTemporaryDir dir;
        QString folder = dir.path();
        if (cause == Cause::DiskFull) {
            disk = std::make_unique<SmallDisk>(1024 * 1024);
            QVERIFY2(disk->isMounted(), "cannot mount a tmpfs");
            folder = disk->folder();
        }
        const QString path = makeDiary(folder);

        std::unique_ptr<OtherProgramHold> hold;
        std::unique_ptr<ReadOnlyFolder> readOnly;
        const auto makeFault = [&] {
            switch (cause) {
            case Cause::HeldByOtherProgram:
                hold = std::make_unique<OtherProgramHold>(path);
                QVERIFY(hold->isHolding());
                break;
            case Cause::DiskFull:
                disk->fill();
                break;
            case Cause::FolderTurnedReadOnly:
                readOnly = std::make_unique<ReadOnlyFolder>(folder);
                QVERIFY(readOnly->isReadOnly());
                break;
            }
        };
        const auto clearFault = [&] {
            hold.reset();
            readOnly.reset();
            if (disk)
                disk->freeUp();
        };
        const QString description = checkChangeUnderFault(folder, change, number, makeFault, clearFault);
        qInfo().noquote() << "run-time error" << number << description;
    }

    // A diary on a read-only mount opens for reading, says so once, and every
    // change fails without touching it.
    void readOnlyMountOpensForReading()
    {
        if (!runsAsRoot())
            QSKIP("remounting a tmpfs read-only needs root");
        SmallDisk disk(1024 * 1024);
        QVERIFY2(disk.isMounted(), "cannot mount a tmpfs");
        makeReadOnlyTestDiary(disk.folder());
        QVERIFY(run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), disk.folder()}));
        const auto errors = checkReadOnlyDiary(disk.folder(), 8); // SQLITE_READONLY
        if (!errors.isEmpty())
            qInfo().noquote() << "run-time error" << errors.first().first << errors.first().second;
    }
};

QTEST_MAIN(TestFaultsInHandlers)
#include "tst_faults_handler.moc"
