// SPDX-License-Identifier: GPL-3.0-or-later
// A machine's journal of its own changes: a sync service puts another
// machine's copy in place of this machine's file, keeping no conflict copy,
// and what this machine wrote goes back in by the merge's rules; the journal
// keeps only what a later replacement could still take away.
#include "store/changejournal.h"
#include "store/datacontrol.h"
#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryformat.h"
#include "store/diarymerge.h"
#include "store/entrydate.h"
#include "store/journalreplay.h"
#include "store/storeerror.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QTest>

namespace {

const QDate Day(2026, 12, 14);

// Writes the day in the diary at `path` as `machine` does: "-" deletes it.
void write(const QString &path, const DataKey *key, const TestMachine &machine, const QString &text)
{
    machine.enter();
    Diary diary = Diary::open(path);
    DiaryEntries::Writer rows(diary, key);
    const std::optional<DiaryEntries::Row> row = rows.firstOf(EntryDate(Day));
    if (text == u'-')
        rows.remove(row->row);
    else if (row)
        rows.setText(row->row, row->storedDate, text.toUtf8());
    else
        rows.add(EntryDate(Day), text.toUtf8());
    QTest::qWait(2); // a later write is a later change
}

QVariant textOn(const QString &path, const DataKey *key)
{
    Diary diary = Diary::inspect(path);
    DiaryEntries::Writer rows(diary, key);
    const std::optional<DiaryEntries::Row> row = rows.firstOf(EntryDate(Day));
    return row ? QVariant(QString::fromUtf8(*row->text)) : QVariant();
}

// What a sync service does: the other file written beside and renamed over.
void replaceWith(const QString &path, const QString &arriving)
{
    const QString beside = path + QStringLiteral(".arriving");
    QVERIFY(QFile::copy(arriving, beside));
    QVERIFY(QFile::rename(beside, path) || (QFile::remove(path) && QFile::rename(beside, path)));
}

DiaryMerge::Report bringBack(const QString &path, const DataKey *key, const TestMachine &machine)
{
    machine.enter();
    Diary diary = Diary::open(path);
    return JournalReplay::bringBack(diary, key);
}

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

    TestMachine m_here, m_there;

private slots:
    // `before`: the day in both copies at first; `here`: what this machine
    // writes next; `there`: what the other machine writes on its copy, which
    // then replaces this machine's file (`thereAfterHere`: its copy had this
    // machine's change first).
    void bringsBackWhatTheFileLacks_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("here");
        QTest::addColumn<QString>("there");
        QTest::addColumn<bool>("thereAfterHere");
        QTest::addColumn<QVariant>("expected"); // invalid: no entry; "*": both texts kept
        QTest::addColumn<QString>("listed");    // the report's list naming the day, or "" for none

        QTest::newRow("own change lost") << "a"
                                         << "b"
                                         << "" << false << QVariant("b") << "updated";
        QTest::newRow("own new day lost") << ""
                                          << "b"
                                          << "" << false << QVariant("b") << "added";
        QTest::newRow("own deletion lost") << "a"
                                           << "-"
                                           << "" << false << QVariant() << "deleted";
        QTest::newRow("changed there since") << "a"
                                             << "b"
                                             << "c" << true << QVariant("c") << "";
        QTest::newRow("deleted there since") << "a"
                                             << "b"
                                             << "-" << true << QVariant() << "";
        QTest::newRow("both changed") << "a"
                                      << "b"
                                      << "c" << false << QVariant("*") << "keptBoth";
        QTest::newRow("held by a byte copy") << "a"
                                             << "b"
                                             << "" << true << QVariant("b") << "";
    }
    void bringsBackWhatTheFileLacks()
    {
        QFETCH(QString, before);
        QFETCH(QString, here);
        QFETCH(QString, there);
        QFETCH(bool, thereAfterHere);
        QFETCH(QVariant, expected);
        QFETCH(QString, listed);
        TestDiary diary;
        if (!before.isEmpty())
            write(diary.path(), diary.key(), m_there, before);
        const QString theirs = diary.folder() + QStringLiteral("/theirs.sql");
        if (!thereAfterHere)
            QVERIFY(QFile::copy(diary.path(), theirs));
        write(diary.path(), diary.key(), m_here, here);
        if (thereAfterHere)
            QVERIFY(QFile::copy(diary.path(), theirs));
        if (!there.isEmpty())
            write(theirs, diary.key(), m_there, there);
        replaceWith(diary.path(), theirs);

        const DiaryMerge::Report report = bringBack(diary.path(), diary.key(), m_here);
        const QVariant text = textOn(diary.path(), diary.key());
        if (expected == QVariant("*")) {
            QVERIFY(text.toString().startsWith(QStringLiteral("c\n\n")));
            QVERIFY(text.toString().endsWith(QStringLiteral("\nb")));
        } else {
            QCOMPARE(text, expected);
        }
        const QHash<QString, QStringList> lists{{"added", report.added},
                                                {"updated", report.updated},
                                                {"deleted", report.deleted},
                                                {"keptBoth", report.keptBoth}};
        for (auto list = lists.cbegin(); list != lists.cend(); ++list)
            QCOMPARE(list.value(), list.key() == listed ? QStringList{Day.toString(Qt::ISODate)} : QStringList());

        // Once is enough; and the journal keeps what went into this very file.
        QVERIFY(!bringBack(diary.path(), diary.key(), m_here).changesAnything());
        m_here.enter();
        const QList<ChangeJournal::Item> kept = ChangeJournal::read(diary.path());
        QCOMPARE(kept.size(), listed.isEmpty() ? 0 : 1);
    }

    // Put back, a day merges with the other machine as if the file had never
    // been replaced: its change still starts from the text both had.
    void putBackKeepsWhereTheChangeStarted()
    {
        TestDiary diary;
        write(diary.path(), diary.key(), m_there, QStringLiteral("a"));
        const QString theirs = diary.folder() + QStringLiteral("/theirs.sql");
        QVERIFY(QFile::copy(diary.path(), theirs));
        write(diary.path(), diary.key(), m_here, QStringLiteral("b"));
        replaceWith(diary.path(), theirs);
        QCOMPARE(bringBack(diary.path(), diary.key(), m_here).updated.size(), 1);
        // The other machine's copy, still at "a", merged in: "b" stays alone.
        Diary ours = Diary::open(diary.path());
        Diary other = Diary::inspect(theirs);
        const DiaryMerge::Report merged = DiaryMerge::merge(ours, diary.key(), other, diary.key(), false);
        QVERIFY(!merged.changesAnything());
        QCOMPARE(textOn(diary.path(), diary.key()), QVariant("b"));
    }

    // A save cut short mid-append leaves a piece; the items on both sides of it read.
    void cutShortItemIsPassedOver()
    {
        TestDiary diary;
        m_here.enter();
        write(diary.path(), diary.key(), m_here, QStringLiteral("a"));
        {
            QFile journal(ChangeJournal::pathFor(diary.path()));
            QVERIFY(journal.open(QIODevice::Append));
            journal.write(QByteArray("MVJ1\x40\0\0\0cut", 11));
        }
        write(diary.path(), diary.key(), m_here, QStringLiteral("b"));
        const QList<ChangeJournal::Item> items = ChangeJournal::read(diary.path());
        QCOMPARE(items.size(), 2);
        QVERIFY(!items[0].record.deleted && items[0].stored == ChangeJournal::Item::Stored::Sealed);
        QVERIFY(items[0].value != items[1].value);
    }

    // Sealed under another key (the password was changed on the other
    // machine), the journal cannot be put back; it is kept, and said.
    void otherKeyFailsAndKeepsTheJournal()
    {
        TestDiary diary;
        const QString theirs = diary.folder() + QStringLiteral("/theirs.sql");
        QVERIFY(QFile::copy(diary.path(), theirs));
        write(diary.path(), diary.key(), m_here, QStringLiteral("b"));
        m_there.enter();
        const std::optional<DataKey> otherKey = changePassword(theirs, diary.key(), QStringLiteral("另一个"));
        replaceWith(diary.path(), theirs);
        m_here.enter();
        try {
            bringBack(diary.path(), &*otherKey, m_here);
            QFAIL("put back under another key");
        } catch (const StoreError &error) {
            QCOMPARE(error.code(), StoreError::EntryDamaged);
        }
        QCOMPARE(ChangeJournal::read(diary.path()).size(), 1);
        QCOMPARE(textOn(diary.path(), &*otherKey), QVariant());
    }

    // After a password change every text is sealed anew: the journal goes.
    void passwordChangeForgetsTheJournal()
    {
        TestDiary diary;
        write(diary.path(), diary.key(), m_here, QStringLiteral("b"));
        QVERIFY(QFile::exists(ChangeJournal::pathFor(diary.path())));
        changePassword(diary.path(), diary.key(), QStringLiteral("新的"));
        QVERIFY(!QFile::exists(ChangeJournal::pathFor(diary.path())));
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
