// SPDX-License-Identifier: GPL-3.0-or-later
// Two copies of one diary, each changed on a machine of its own, merged day
// by day: the rules, the other copy under another password, an older
// release's writes, a dry run and a failure half-way.
#include "store/changerecord.h"
#include "store/conflictcopies.h"
#include "store/diary.h"
#include "store/diaryencryption.h"
#include "store/diaryentries.h"
#include "store/diaryformat.h"
#include "store/diarymerge.h"
#include "store/entrydate.h"
#include "store/entryseal.h"
#include "store/machineid.h"
#include "store/password.h"
#include "store/storeerror.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

// Every change, check and expected report line in these tests is about this one day; a report
// lists it in ISO form, as "2026-12-14".
const QDate Day(2026, 12, 14);

using Machine = TestMachine;

// Applies `steps` to the day in the diary at `path`, one after another, as
// `machine`: "-" deletes it, "old:TEXT" writes TEXT as an older release
// does (the entry table alone), anything else is written as the program does.
void change(const QString &path, const DataKey *key, const Machine &machine, const QString &steps)
{
    // An empty step string enters no machine and writes nothing, so that copy stays byte for byte
    // as it was copied.
    if (steps.isEmpty())
        return;
    // Every write below counts as this machine's; recordFollowsTheWindowsChanges reads that
    // machine back from the record.
    machine.enter();
    // "我们的|我们的二" gives two steps. The diary is opened afresh for each step and let go at the end
    // of it, so each step is a change of its own.
    for (const QString &step : steps.split(u'|')) {
        Diary diary = Diary::open(path);
        DiaryEntries::Writer rows(diary, key);
        // The day is looked up before the step is chosen. A "-" step needs the day to exist, and
        // every "-" in the rows below follows a text.
        const std::optional<DiaryEntries::Row> row = rows.firstOf(EntryDate(Day));
        // The text is sealed under the same key, with the day's stored form, and written straight
        // into the entry table. No DiaryEntries writer is used, so nothing records the change. The
        // count of one means an "old:" step needs the day to be there already.
        if (step.startsWith(QLatin1String("old:"))) {
            const QByteArray stored = EntryDate(Day).stored().toUtf8();
            const DataKey::Access access(*key);
            const QByteArray sealed = EntrySeal::seal(access, step.mid(4).toUtf8(), stored);
            SQLite::Statement update(diary.connection(), "UPDATE yz SET yz = ? WHERE date = ?");
            update.bind(1, sealed.constData(), int(sealed.size()));
            update.bind(2, stored.toStdString());
            QCOMPARE(update.exec(), 1);
        } else if (step == u'-') {
            rows.remove(row->row);
        } else if (row) {
            // An existing day keeps its stored date and only its text is replaced; a day with no
            // row gets a new one below.
            rows.setText(row->row, row->storedDate, step.toUtf8());
        } else {
            rows.add(EntryDate(Day), step.toUtf8());
        }
        // Two milliseconds apart, each step is later than the one before. The merge's choice
        // between "theirs later" and "ours later" rests on that order.
        QTest::qWait(2); // a later step is a later change
    }
}

// Reads the first row for the day through an inspected diary. It gives a null QVariant when there
// is none, so a deleted day compares equal to the `none` of the rules table.
QVariant textOn(const QString &path, const DataKey *key)
{
    Diary diary = Diary::inspect(path);
    DiaryEntries::Writer rows(diary, key);
    const std::optional<DiaryEntries::Row> row = rows.firstOf(EntryDate(Day));
    return row ? QVariant(QString::fromUtf8(*row->text)) : QVariant();
}

// Ours is opened to be written and theirs only inspected. rules checks that theirs keeps its
// bytes. With dryRun set, dryRunChangesNothing expects a full report and an unchanged file.
DiaryMerge::Report merge(const QString &ours, const DataKey *ourKey, const QString &theirs, const DataKey *theirKey,
                         bool dryRun = false)
{
    Diary our = Diary::open(ours);
    Diary their = Diary::inspect(theirs);
    return DiaryMerge::merge(our, ourKey, their, theirKey, dryRun);
}

// A file that cannot be opened reads as an empty array.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Back-dates a file, as a write a while ago leaves it.
void backDate(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Sixty seconds back is far more than the two-millisecond steps, so whatever the back-dated
    // copy holds counts as the earlier change.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
}

// Flattens the report into "kind day" lines, in a fixed order of kinds. One updated day gives
// {"updated 2026-12-14"}, and a merge that changes nothing gives an empty list.
QStringList listed(const DiaryMerge::Report &report)
{
    QStringList found;
    const QList<QPair<QString, QStringList>> lists = {{QStringLiteral("added"), report.added},
                                                      {QStringLiteral("updated"), report.updated},
                                                      {QStringLiteral("deleted"), report.deleted},
                                                      {QStringLiteral("keptBoth"), report.keptBoth},
                                                      {QStringLiteral("keptOverDeletion"), report.keptOverDeletion}};
    for (const auto &[name, days] : lists)
        for (const QString &day : days)
            found << name + u' ' + day;
    return found;
}

} // namespace

// Each test makes its own diaries. Machine A writes the shared base, C changes theirs, and B
// changes ours and runs the merge, as the owner of ours.
class TestMerge : public QObject
{
    Q_OBJECT

private:
    // A diary written on machine A, and two byte copies of it.
    struct Copies
    {
        // Owns the folder and key; ours and theirs are files in that same folder, opened with that
        // key.
        TestDiary base;
        QString ours;
        QString theirs;
    };
    // Writes the base text as machine A before copying, so both copies start from one history.
    std::unique_ptr<Copies> copies(const QString &baseText)
    {
        auto made = std::make_unique<Copies>();
        change(made->base.path(), made->base.key(), m_a, baseText);
        made->ours = made->base.folder() + QStringLiteral("/ours.sql");
        made->theirs = made->base.folder() + QStringLiteral("/theirs.sql");
        // QVERIFY returns from the function it is in without a value, so it is wrapped in a lambda
        // here, inside a function that returns the copies.
        [&] {
            QVERIFY(QFile::copy(made->base.path(), made->ours));
            QVERIFY(QFile::copy(made->base.path(), made->theirs));
        }();
        return made;
    }
    Machine m_a, m_b, m_c;

private slots:
    void rules_data()
    {
        QTest::addColumn<QString>("base");   // the day in both copies
        QTest::addColumn<QString>("ours");   // what machine B does in ours
        QTest::addColumn<QString>("theirs"); // then what machine C does in theirs
        QTest::addColumn<bool>("theirsFirst");
        QTest::addColumn<QVariant>("merged"); // "later|earlier": both kept
        QTest::addColumn<QString>("listed");

        // A null QVariant, which is what textOn returns for a day with no row.
        const QVariant none;
        const auto text = [](const char *t) { return QVariant(QString::fromUtf8(t)); };
        // Rows that list nothing are ones where ours already holds the result; only what the merge
        // changes in ours is reported.
        QTest::newRow("only in theirs") << ""
                                        << ""
                                        << "他们的" << false << text("他们的") << "added";
        QTest::newRow("only in ours") << ""
                                      << "我们的"
                                      << "" << false << text("我们的") << "";
        QTest::newRow("same text") << "原来"
                                   << "一样"
                                   << "一样" << false << text("一样") << "";
        QTest::newRow("theirs changed") << "原来"
                                        << ""
                                        << "他们的" << false << text("他们的") << "updated";
        QTest::newRow("ours changed") << "原来"
                                      << "我们的"
                                      << "" << false << text("我们的") << "";
        QTest::newRow("ours changed twice") << "原来"
                                            << "我们的|我们的二"
                                            << "" << false << text("我们的二") << "";
        QTest::newRow("theirs changed twice") << "原来"
                                              << ""
                                              << "他们的|他们的二" << false << text("他们的二") << "updated";
        // When both changed, the later text is kept on top and the earlier one below a marked
        // line: "他们的|我们的" means theirs on top.
        QTest::newRow("both changed, theirs later") << "原来"
                                                    << "我们的"
                                                    << "他们的" << false << text("他们的|我们的") << "keptBoth";
        // theirsFirst makes C change theirs before B changes ours, so ours is the later change and
        // goes on top.
        QTest::newRow("both changed, ours later") << "原来"
                                                  << "我们的"
                                                  << "他们的" << true << text("我们的|他们的") << "keptBoth";
        QTest::newRow("ours deleted, theirs unchanged") << "原来"
                                                        << "-"
                                                        << "" << false << none << "";
        QTest::newRow("theirs deleted, ours unchanged") << "原来"
                                                        << ""
                                                        << "-" << false << none << "deleted";
        QTest::newRow("ours deleted, theirs changed") << "原来"
                                                      << "-"
                                                      << "他们的" << false << text("他们的") << "keptOverDeletion";
        QTest::newRow("theirs deleted, ours changed") << "原来"
                                                      << "我们的"
                                                      << "-" << false << text("我们的") << "keptOverDeletion";
        // Theirs writes and then deletes after ours wrote, so its deletion is the latest change
        // and the day goes. In the next row the same steps come in the other order, and ours
        // survives the earlier deletion.
        QTest::newRow("theirs deleted after ours wrote the day") << ""
                                                                 << "我们的"
                                                                 << "他们的|-" << false << none << "deleted";
        QTest::newRow("ours written after theirs deleted the day") << ""
                                                                   << "我们的"
                                                                   << "他们的|-" << true << text("我们的") << "";
        // These rows rest on the back-dating in rules, because a write done the older way leaves
        // no record of when it was made.
        QTest::newRow("an older release changed theirs") << "原来"
                                                         << ""
                                                         << "old:他们的" << false << text("他们的") << "updated";
        QTest::newRow("an older release changed ours") << "原来"
                                                       << "old:我们的"
                                                       << "" << false << text("我们的") << "";
        QTest::newRow("older releases changed both") << "原来"
                                                     << "old:我们的"
                                                     << "old:他们的" << false << text("他们的|我们的") << "keptBoth";
    }

    void rules()
    {
        QFETCH(QString, base);
        QFETCH(QString, ours);
        QFETCH(QString, theirs);
        QFETCH(bool, theirsFirst);
        QFETCH(QVariant, merged);
        QFETCH(QString, listed);

        // Copies are made after the base text is written, so both copies hold "原来" when the base
        // is not empty.
        const auto made = copies(base);
        const DataKey *key = made->base.key();
        if (theirsFirst) {
            change(made->theirs, key, m_c, theirs);
            change(made->ours, key, m_b, ours);
        } else {
            change(made->ours, key, m_b, ours);
            change(made->theirs, key, m_c, theirs);
        }
        if (ours.startsWith(QLatin1String("old:")) || theirs.startsWith(QLatin1String("old:"))) {
            // An older release's write is dated by the file: keep the order apart.
            backDate(theirsFirst ? made->theirs : made->ours);
        }
        // Taken before the merge, to show later that the merge only read theirs.
        const QByteArray theirBytes = fileBytes(made->theirs);

        // The merge is run as B, the machine the ours copy belongs to.
        m_b.enter();
        const DiaryMerge::Report report = merge(made->ours, key, made->theirs, key);
        // Every row expects at most one report line, for the single day.
        QCOMPARE(::listed(report),
                 listed.isEmpty() ? QStringList() : QStringList{listed + u' ' + Day.toString(Qt::ISODate)});
        const QVariant found = textOn(made->ours, key);
        if (listed == QLatin1String("keptBoth")) {
            // Example: "他们的|我们的" expects "他们的\n\n——— ", then the machine's name, then " 写的
            // ———\n我们的".
            const QStringList parts = merged.toString().split(u'|');
            const QString text = found.toString();
            QVERIFY2(text.startsWith(parts[0] + QStringLiteral("\n\n——— ")), qPrintable(text));
            QVERIFY2(text.endsWith(QStringLiteral(" 写的 ———\n") + parts[1]), qPrintable(text));
            // The marked line names the machine that wrote the text below it.
            const bool oursBelow = parts[1] == ours.section(u':', -1);
            // Ours written the older way leaves no record of its machine, so the name is not
            // checked in that row.
            if (!ours.startsWith(QLatin1String("old:")))
                QVERIFY(text.contains(MachineId::shortName(oursBelow ? m_b.id() : m_c.id())));
            m_b.enter();
        } else {
            QCOMPARE(found, merged);
        }
        QCOMPARE(fileBytes(made->theirs), theirBytes); // only read

        // What was merged is agreed on: the same copy again changes nothing.
        QCOMPARE(::listed(merge(made->ours, key, made->theirs, key)), QStringList());
        // The second merge also leaves the merged text exactly as the first one left it.
        QCOMPARE(textOn(made->ours, key), found);
    }

    // The other machine changed its password: its texts open with its own
    // key, and come in sealed under ours; its days that are the same text
    // under another key are told the same by their records.
    void otherPasswordIsResealed()
    {
        // A then adds the next day to the base, and both copies are made again so each holds the
        // two days.
        const auto made = copies(QStringLiteral("原来"));
        m_a.enter();
        {
            Diary diary = Diary::open(made->base.path());
            DiaryEntries::Writer(diary, made->base.key()).add(EntryDate(Day.addDays(1)), QByteArray("第二天"));
        }
        QFile::remove(made->theirs);
        QVERIFY(QFile::copy(made->base.path(), made->theirs));
        m_c.enter();
        // C seals its whole copy under a new key, inside one transaction, before changing the 14th
        // under that key.
        DiaryEncryption::NewKey fresh = DiaryEncryption::newKey(QStringLiteral("other"));
        {
            Diary diary = Diary::open(made->theirs);
            Diary::Transaction transaction(diary);
            DiaryEncryption::sealUnder(diary, made->base.key(), fresh);
            transaction.commit();
        }
        QFile::remove(made->ours);
        QVERIFY(QFile::copy(made->base.path(), made->ours));
        change(made->theirs, &fresh.key, m_c, QStringLiteral("他们的"));

        m_b.enter();
        // Each side is opened with its own key. The next day's text is equal under both keys, so
        // only the 14th is reported.
        const DiaryMerge::Report report = merge(made->ours, made->base.key(), made->theirs, &fresh.key);
        QCOMPARE(::listed(report), QStringList{QStringLiteral("updated 2026-12-14")});
        QCOMPARE(textOn(made->ours, made->base.key()), QVariant(QStringLiteral("他们的")));
        Diary merged = Diary::inspect(made->ours);
        int opened = 0;
        DiaryEntries::forEach(
            merged, [&](const DiaryEntry &) { ++opened; }, made->base.key());
        // Both days, the merged one and the untouched one, count as opened when read with our key.
        QCOMPARE(opened, 2); // every text opens with our key
    }

    void dryRunChangesNothing()
    {
        const auto made = copies(QStringLiteral("原来"));
        change(made->theirs, made->base.key(), m_c, QStringLiteral("他们的"));
        const QByteArray before = fileBytes(made->ours);
        m_b.enter();
        // The last argument asks for a dry run: the report below is what a real merge would give.
        const DiaryMerge::Report report = merge(made->ours, made->base.key(), made->theirs, made->base.key(), true);
        QCOMPARE(::listed(report), QStringList{QStringLiteral("updated 2026-12-14")});
        QCOMPARE(fileBytes(made->ours), before);
    }

    // A text of theirs that does not open, on a day after one that merges:
    // the merge stops there, and ours is as it was.
    void failureHalfWayLeavesOursAsItWas()
    {
        const auto made = copies(QStringLiteral("原来"));
        // The 14th differs in theirs, so it would merge. The zero-filled row inserted below for
        // the 20th does not open, and it comes after the 14th.
        change(made->theirs, made->base.key(), m_c, QStringLiteral("他们的"));
        {
            SQLite::Database db(made->theirs.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("INSERT INTO yz (yz, date) VALUES (zeroblob(300), '2026-12-20 00:00:00')");
        }
        const QByteArray before = fileBytes(made->ours);
        m_b.enter();
        try {
            merge(made->ours, made->base.key(), made->theirs, made->base.key());
            // Reached only if the merge returns rather than throwing.
            QFAIL("a damaged text merged");
        } catch (const StoreError &error) {
            QCOMPARE(error.code(), StoreError::EntryDamaged);
        }
        // Ours keeps its exact bytes, so the update to the 14th made before the failure is not
        // kept either.
        QCOMPARE(fileBytes(made->ours), before);
    }

    // The record is made with the change it records, in the diary's table of
    // its own, and older releases' checks still pass.
    void recordFollowsTheWindowsChanges()
    {
        TestDiary diary;
        // A adds "一", replaces it with "二", then deletes the day, all as separate changes.
        change(diary.path(), diary.key(), m_a, QStringLiteral("一|二|-"));
        Diary opened = Diary::open(diary.path());
        const std::map<QByteArray, ChangeRecord::Record> records = ChangeRecord::readAll(opened);
        // The three changes to one day leave a single record, which describes the last change: a
        // deletion by A.
        QCOMPARE(records.size(), size_t(1));
        const ChangeRecord::Record &record = records.begin()->second;
        QVERIFY(record.deleted);
        QCOMPARE(record.machine, m_a.id());
        QCOMPARE(*record.agreed, ChangeRecord::TextDigest::absent()); // one machine's run, from no text
        // The entry table gains no "day" field; the record lives in a table of its own.
        QVERIFY(!DiaryFormat::hasField(opened.connection(), DiaryFormat::EntryTable, "day"));
    }

    // The names the sync services give a diary's conflict copies, and names
    // that are not one of this diary's.
    void conflictCopiesByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("copy");
        QTest::newRow("Syncthing") << "data.sync-conflict-20261214-101010-ABCDEFG.sql" << true;
        QTest::newRow("Nextcloud, ownCloud") << "data (conflicted copy 2026-12-14 101010).sql" << true;
        QTest::newRow("Dropbox") << "data (Li Lei's conflicted copy 2026-12-14).sql" << true;
        QTest::newRow("another diary's") << "notes.sync-conflict-20261214-101010-ABCDEFG.sql" << false;
        QTest::newRow("the diary itself") << "data.sql" << false;
        QTest::newRow("a backup") << "data.sql.bak-20261214T101010Z" << false;
        // The date part is cut short, so the name does not have the full timestamp form a conflict
        // copy needs.
        QTest::newRow("a half-made Syncthing name") << "data.sync-conflict-2026.sql" << false;
        QTest::newRow("another suffix") << "data.sync-conflict-20261214-101010-ABCDEFG.sqlite" << false;
    }
    void conflictCopiesByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, copy);
        // The name alone is checked against the diary's file name first; below, it is checked
        // again as a file in a folder.
        QCOMPARE(ConflictCopies::isCopyOf(name, QStringLiteral("data.sql")), copy);
        // Only beside the diary, oldest first.
        QTemporaryDir folder;
        const QString diary = folder.filePath(QStringLiteral("data.sql"));
        // Makes an empty file with the row's name next to the diary.
        QFile(folder.filePath(name)).open(QIODevice::WriteOnly);
        QFile older(folder.filePath(QStringLiteral("data (conflicted copy 2020-01-01 000000).sql")));
        QVERIFY(older.open(QIODevice::WriteOnly));
        // Dated 2020, this copy is older than the one just made, so it should be listed first.
        QVERIFY(older.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
        older.close();
        QStringList found;
        // Only files in the diary's own folder are considered; the diary itself and names that are
        // not its copies are left out.
        for (const ConflictCopies::Copy &each : ConflictCopies::beside(diary))
            found << QFileInfo(each.path).fileName();
        QCOMPARE(found,
                 (copy ? QStringList{QFileInfo(older).fileName(), name} : QStringList{QFileInfo(older).fileName()}));
    }
};

// No window is shown in these tests, so a core application is enough.
QTEST_GUILESS_MAIN(TestMerge)
#include "tst_merge.moc"
