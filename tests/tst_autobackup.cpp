// SPDX-License-Identifier: GPL-3.0-or-later
// The backup the program makes itself once the main window is up, through
// the real window flow.
#include "app/windowflow.h"
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "forms/form3.h"
#include "shell/appinfo.h"
#include "store/diary.h"
#include "store/diarybackup.h"
#include "store/diaryfile.h"
#include "store/diaryformat.h"
#include "store/entrydate.h"
#include "tests/mainwindowtest.h"
#include "tests/tst_admin_support.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Backups live in the default folder DiaryBackup derives from the diary's path.
QString backupFolderOf(const TestDiary &diary)
{
    return DiaryBackup::defaultFolder(diary.path());
}

// The diary's backups as pruning and verify see them, newest first.
QList<DiaryBackup::Backup> backupsOf(const TestDiary &diary)
{
    Diary db = Diary::open(diary.path());
    return DiaryBackup::backupsOf(db, diary.path(), backupFolderOf(diary));
}

QString stampAgo(qint64 secs)
{
    // A UTC stamp secs seconds back, in the form the names in backupAfterOpening_data carry;
    // stampAgo(3600) is one an hour old.
    return QDateTime::currentDateTimeUtc().addSecs(-secs).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// Through the password window to the main window.
Form1 *openWithPassword(WindowFlow &flow)
{
    flow.start();
    // Types the test password; the click on Label2 then submits it.
    flow.passwordWindow()->Text1->setText(TestDiary::Password);
    QTest::mouseClick(flow.passwordWindow()->Label2, Qt::LeftButton);
    return flow.mainWindow();
}

// Enough long rows that a backup takes a while.
void fillLarge(const TestDiary &diary, int rows)
{
    // A recursive CTE counts i from 1 to rows and inserts one row per step: 4000 hex characters
    // from 2000 random bytes, dated 1900-01-01; 8000 rows make about 32 MB of text.
    diary.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO %2 (%3, %4) SELECT hex(randomblob(2000)), '1900-01-01 00:00:00' FROM n")
                   .arg(rows)
                   .arg(QLatin1String(DiaryFormat::EntryTable), QLatin1String(DiaryFormat::TextField),
                        QLatin1String(DiaryFormat::DateField)));
}

} // namespace

class TestAutoBackup : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
    void cleanup() { App::setFolderForTesting(QString()); }

    // "@" in a name stands for the diary's identity.
    void backupAfterOpening_data()
    {
        // Names of files placed in the backup folder beforehand, and whether opening must then
        // make a new backup.
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<bool>("made");
        QTest::newRow("no backup yet") << QStringList() << true;
        // An hour-old backup of this diary is recent enough that none is made.
        QTest::newRow("one from an hour ago")
            << QStringList{QStringLiteral("data-@-%1.sql").arg(stampAgo(3600))} << false;
        // Two days old: a new backup is made.
        QTest::newRow("one from two days ago")
            << QStringList{QStringLiteral("data-@-%1.sql").arg(stampAgo(2 * 86400))} << true;
        // Another diary's identity in the name: even a minute old, it does not count for this
        // diary.
        QTest::newRow("a fresh one of another diary")
            << QStringList{QStringLiteral("data-0badf00d-%1.sql").arg(stampAgo(60))} << true;
        // A name with no identity and a local yyyy-MM-dd-HHmmss stamp: fresh, but not counted.
        QTest::newRow("a fresh one named by an earlier version")
            << QStringList{QStringLiteral("data-%1.sql")
                               .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")))}
            << true;
    }
    void backupAfterOpening()
    {
        QFETCH(QStringList, present);
        QFETCH(bool, made);
        TestDiary diary;
        diary.addEntry(App::today(), QStringLiteral("今天的日记"));
        const QString folder = backupFolderOf(diary);
        if (!present.isEmpty()) {
            QVERIFY(QDir().mkpath(folder));
            Diary db = Diary::open(diary.path());
            // The identity as 8 hex digits, zero-padded, replaces each @ in the names.
            const QString id
                = QStringLiteral("%1").arg(DiaryFormat::identity(db.connection()), 8, 16, QLatin1Char('0'));
            for (QString name : present)
                writeBytes(folder + u'/' + name.replace(u'@', id), "a backup");
        }
        // The program's folder is pointed at the test diary's folder before the window flow
        // starts.
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        WindowFlow flow;
        Form1 *form = openWithPassword(flow);
        QVERIFY(form && form->isVisible());
        QVERIFY(flow.backup());
        // wait blocks until the background backup ends; made is the new file's path, empty when
        // none was made, and failure holds the error text.
        const BackgroundBackup::Outcome outcome = flow.backup()->wait();
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(!outcome.made.isEmpty(), made);
        // Counts every file, hidden ones included, so a stray temporary file would break the
        // count: the placed files plus one if made.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), present.size() + (made ? 1 : 0));
        if (made) {
            // The made file heads the newest-first list, has mode 0600 and holds the same rows as
            // the diary.
            QCOMPARE(backupsOf(diary).first().path, outcome.made);
            QCOMPARE(modeOf(outcome.made), 0600);
            QCOMPARE(storedRows(outcome.made), storedRows(diary.path()));
        }
        QCOMPARE(boxes.errors, (QList<QPair<int, QString>>()));
        delete form;
    }

    // A password change makes a backup at once, in the background: the
    // newest backup opens with the new password, the one before with the old.
    void backupAtOnceAfterAPasswordChange()
    {
        TestDiary diary;
        diary.addEntry(App::today(), QStringLiteral("改密码以前写的"));
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        WindowFlow flow;
        Form1 *form = openWithPassword(flow);
        QVERIFY(form && form->isVisible());
        // Opening makes the first backup, under the old password.
        const QString before = flow.backup()->wait().made;
        QVERIFY(!before.isEmpty());
        const QString newPassword = QStringLiteral("新的密码 new");
        // Answers, in order, for the prompts the change asks: old password, new one, the new one
        // again.
        boxes.answers = {TestDiary::Password, newPassword, newPassword};
        // Clicking Label5 starts the password change.
        QTest::mouseClick(form->Label5, Qt::LeftButton);
        QCOMPARE(boxes.messages, QStringList());
        QVERIFY(flow.backup());
        const BackgroundBackup::Outcome after = flow.backup()->wait();
        QCOMPARE(after.failure, QString());
        QVERIFY(!after.made.isEmpty());
        QVERIFY(after.made != before);
        QCOMPARE(backupsOf(diary).first().path, after.made);
        // The one entry as stored, its date in the store's own form.
        const StoredRows rows{{EntryDate(App::today()).stored(), QStringLiteral("改密码以前写的")}};
        QCOMPARE(storedRows(after.made, newPassword), rows);
        // The new backup's password row matches the new password; the older backup's still matches
        // the old one.
        QVERIFY(Password::matches(Diary::inspect(after.made).passwordRow()->stored, newPassword));
        QVERIFY(Password::matches(Diary::inspect(before).passwordRow()->stored, TestDiary::Password));
        QCOMPARE(boxes.errors, (QList<QPair<int, QString>>()));
        delete form;
    }

    // Closing the program while a backup runs stops it: no copy is left
    // under a backup's name, nor a part of one.
    void closingDuringTheBackupLeavesNoCopy()
    {
        TestDiary diary;
        // 8000 rows of 4000 characters, so the backup is likely still running when the window
        // closes.
        fillLarge(diary, 8000);
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        auto flow = std::make_unique<WindowFlow>();
        QVERIFY(openWithPassword(*flow));
        QVERIFY(flow->backup());
        // Deleting the main window and then the flow is the close; the backup started on opening
        // may still be running.
        delete flow->mainWindow();
        flow.reset();
        const QStringList names = QDir(backupFolderOf(diary)).entryList(QDir::Files | QDir::Hidden);
        // Stopped, or done before the stop came: then whole.
        QVERIFY2(names.isEmpty() || (names.size() == 1 && backupsOf(diary).size() == 1), qPrintable(names.join(u' ')));
        qInfo() << "the backup" << (names.isEmpty() ? "was stopped" : "had ended");
    }

    // Run as an unprivileged user (root writes anywhere): a backup folder
    // that cannot be written costs the backup, never the diary.
    void readOnlyBackupFolderLeavesTheDiaryWorking()
    {
        if (::geteuid() == 0)
            QSKIP("root ignores permission bits: ctest runs this as nobody (run-unprivileged.sh)");
        TestDiary diary;
        const QString folder = backupFolderOf(diary);
        QVERIFY(QDir().mkpath(folder));
        // 0555 takes write permission from everyone but root.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        WindowFlow flow;
        Form1 *form = openWithPassword(flow);
        QVERIFY(form && form->isVisible());
        const BackgroundBackup::Outcome outcome = flow.backup()->wait();
        // No backup is made, and the failure carries the system's permission error.
        QVERIFY(outcome.made.isEmpty());
        QVERIFY2(outcome.failure.contains(QLatin1String("Permission denied")), qPrintable(outcome.failure));
        // An entry is still written through the new-entry window and saved in the diary.
        QVERIFY(withNewEntryWindow(*form, [](Form2 *window) {
            window->Text1->setPlainText(QStringLiteral("备份失败了, 日记照样写"));
            QTest::mouseClick(window->Command1, Qt::LeftButton);
        }));
        QCOMPARE(diary.entriesOn(App::today()), QList<QVariant>{QStringLiteral("备份失败了, 日记照样写")});
        QCOMPARE(boxes.errors, (QList<QPair<int, QString>>()));
        // Nothing, not even a partial file, is left in the folder.
        QVERIFY(QDir(folder).isEmpty());
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        delete form;
    }
};

QTEST_MAIN(TestAutoBackup)
#include "tst_autobackup.moc"
