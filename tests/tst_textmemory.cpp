// SPDX-License-Identifier: GPL-3.0-or-later
// The texts held in memory for the searches: they find what the file finds,
// follow the changes made through a record source, and leave to the file
// what they do not hold yet.
#include "store/datacontrol.h"
#include "store/diaryformat.h"
#include "store/entrydate.h"
#include "store/entrysearch.h"
#include "store/guardedblock.h"
#include "store/textmemory.h"
#include "tests/testsupport.h"

#include <QTest>
#include <SQLiteCpp/Database.h>

namespace {

struct Found
{
    QList<QDate> days;
    QStringList excerpts;
    friend bool operator==(const Found &, const Found &) = default;
};

// What a search finds with `memory` (nullptr: the file alone).
Found search(const TestDiary &diary, const TextMemory *memory, const QStringList &words)
{
    Found found;
    EntrySearch::findWords(diary.path(), diary.key(), memory, TextSearch(words), {}, [&](const FoundEntry &entry) {
        found.days << entry.day;
        found.excerpts << entry.excerpt;
    });
    return found;
}

QList<QDate> onThisDay(const TestDiary &diary, const TextMemory *memory, const QDate &today)
{
    QList<QDate> days;
    EntrySearch::onThisDay(diary.path(), diary.key(), memory, today, {},
                           [&](const FoundEntry &entry) { days << entry.day; });
    return days;
}

} // namespace

class TestTextMemory : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDiary> diary;

    // The entries of the tests, with rows no window loads among them.
    void writeEntries()
    {
        diary->addEntry(QDate(2024, 5, 17), QStringLiteral("今天去公园散步, 遇见了Anna."));
        diary->addEntry(QDate(2024, 6, 2), QStringLiteral("公园里的咖啡很好喝, coffee!"));
        diary->addEntry(QDate(2025, 1, 9), QStringLiteral("在家读书。鹤鸣于九皋"));
        diary->addEntry(QDate(2023, 3, 3), QStringLiteral("Coffee with ANNA at the café"));
        diary->addEntry(QDate(2023, 3, 3), QStringLiteral("a second 公园 entry that day"));
        diary->addEntry(QDate(2022, 12, 13), QStringLiteral("那年今日 公园"));
        diary->addRow(QStringLiteral("2024-05-20 08:30:00"), QStringLiteral("timed 公园"));
        diary->addEntry(QDate(2024, 7, 1), QVariant());
        // Put back in the clear behind the program: no search shows it.
        diary->addClearRow(EntryDate(QDate(2024, 8, 8)).stored(), QStringLiteral("planted 公园"));
    }

    std::unique_ptr<TextMemory> filledMemory()
    {
        auto memory = std::make_unique<TextMemory>();
        memory->fill(diary->path(), diary->key());
        if (!QTest::qWaitFor([&] { return memory->isFilled(); }, 10000))
            return nullptr;
        return memory;
    }

private slots:
    void init()
    {
        diary = std::make_unique<TestDiary>();
        writeEntries();
    }
    void cleanup() { diary.reset(); }

    void findsWhatTheFileFinds_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::newRow("Chinese, in several entries of a day") << QStringList{QStringLiteral("公园")};
        QTest::newRow("two words") << QStringList{QStringLiteral("公园"), QStringLiteral("coffee")};
        QTest::newRow("Latin in another case") << QStringList{QStringLiteral("anna")};
        QTest::newRow("Latin beyond ASCII") << QStringList{QStringLiteral("CAFÉ")};
        QTest::newRow("nothing") << QStringList{QStringLiteral("火车")};
    }
    // Filled, the memory answers alone, newest first, in the file's words;
    // once it is wiped the file answers again, the same.
    void findsWhatTheFileFinds()
    {
        QFETCH(QStringList, words);
        const std::unique_ptr<TextMemory> memory = filledMemory();
        QVERIFY(memory);
        const Found fromFile = search(*diary, nullptr, words);
        Found fromMemory;
        const TextMemory::Reach reach
            = memory->findWords(TextSearch(words), {}, [&](const FoundEntry &entry) { fromMemory.days << entry.day; });
        QVERIFY(reach.everything);
        QCOMPARE(fromMemory.days, fromFile.days);
        QCOMPARE(search(*diary, memory.get(), words), fromFile);
        QCOMPARE(onThisDay(*diary, memory.get(), QDate(2026, 12, 13)), QList<QDate>{QDate(2022, 12, 13)});

        memory->wipe();
        QVERIFY(!memory->holdsTexts());
        QCOMPARE(search(*diary, memory.get(), words), fromFile);
    }

    // Saves, overwrites and deletes through a record source that tells the
    // memory: the memory alone finds what the file holds after each.
    void keptCurrentByTheRecordSource()
    {
        const std::unique_ptr<TextMemory> memory = filledMemory();
        QVERIFY(memory);
        DataControl source;
        source.useKey(diary->key());
        source.useMemory(memory.get());
        source.setDatabaseName(diary->path());
        const auto change = [&](const QDate &day, auto act) {
            source.setRecordSource(DiaryFormat::dayQuery(EntryDate(day).iso()));
            source.Refresh();
            act(source.Recordset());
        };
        const QStringList train{QStringLiteral("火车")};
        const QStringList park{QStringLiteral("公园")};
        const auto memoryFinds = [&](const QStringList &words) {
            QList<QDate> days;
            const TextMemory::Reach reach
                = memory->findWords(TextSearch(words), {}, [&](const FoundEntry &entry) { days << entry.day; });
            return reach.everything ? days : QList<QDate>{QDate()};
        };

        change(QDate(2026, 12, 13), [](OpenResult &entry) { // a new day
            entry.AddNew();
            entry.Fields(QLatin1String(DiaryFormat::DateField)).setValue(QDate(2026, 12, 13));
            entry.Fields(QLatin1String(DiaryFormat::TextField)).setValue(QStringLiteral("坐火车回家"));
            entry.Update();
        });
        QCOMPARE(memoryFinds(train), QList<QDate>{QDate(2026, 12, 13)});
        change(QDate(2024, 5, 17), [](OpenResult &entry) { // overwritten
            entry.Edit();
            entry.Fields(QLatin1String(DiaryFormat::TextField)).setValue(QStringLiteral("火车站"));
            entry.Update();
        });
        QCOMPARE(memoryFinds(train), (QList<QDate>{QDate(2026, 12, 13), QDate(2024, 5, 17)}));
        change(QDate(2026, 12, 13), [](OpenResult &entry) { entry.Delete(); });
        QCOMPARE(memoryFinds(train), QList<QDate>{QDate(2024, 5, 17)});
        QCOMPARE(memoryFinds(park), search(*diary, nullptr, park).days);
        QCOMPARE(memoryFinds(train), search(*diary, nullptr, train).days);
    }

    // While it fills, and here after it gave up on a file another writer
    // held, a search reads the file for what it lacks; a row saved
    // meanwhile is found once, then and after a filling that ends.
    void theFileAnswersWhileItFills()
    {
        const QStringList park{QStringLiteral("公园")};
        const Found fromFile = search(*diary, nullptr, park);
        const DataKey *key = diary->key(); // read before the file is held
        TextMemory memory;
        {
            SQLite::Database holder(diary->path().toStdString(), SQLite::OPEN_READWRITE);
            holder.exec("BEGIN EXCLUSIVE");
            memory.fill(diary->path(), key);
            QTRY_VERIFY_WITH_TIMEOUT(!memory.isFilling(), 10000);
            holder.exec("ROLLBACK");
        }
        QVERIFY(!memory.isFilled());
        QVERIFY(!memory.findWords(TextSearch(park), {}, [](const FoundEntry &) {}).everything);
        QCOMPARE(search(*diary, &memory, park), fromFile);
        QCOMPARE(onThisDay(*diary, &memory, QDate(2026, 12, 13)), QList<QDate>{QDate(2022, 12, 13)});

        const QString text = QStringLiteral("新的公园");
        const qint64 row = diary->addEntry(QDate(2026, 1, 1), text);
        memory.keep(row, EntryDate(QDate(2026, 1, 1)).stored().toUtf8(), text.toUtf8());
        const Found withNew = search(*diary, nullptr, park);
        QCOMPARE(withNew.days.first(), QDate(2026, 1, 1));
        QCOMPARE(search(*diary, &memory, park), withNew);
        memory.fill(diary->path(), diary->key());
        QTRY_VERIFY_WITH_TIMEOUT(memory.isFilled(), 10000);
        QCOMPARE(search(*diary, &memory, park), withNew);
    }

    // Held in guarded memory, given back (and wiped) when it is wiped or goes.
    void wipedWhenItGoes()
    {
        const int before = GuardedBlock::heldBlocks();
        {
            const std::unique_ptr<TextMemory> memory = filledMemory();
            QVERIFY(memory);
            QVERIFY(memory->holdsTexts());
            QCOMPARE(GuardedBlock::heldBlocks(), before + 1);
            memory->fill(diary->path(), diary->key()); // filled anew: the old block goes first
            QTRY_VERIFY(memory->isFilled());
            QCOMPARE(GuardedBlock::heldBlocks(), before + 1);
        }
        QCOMPARE(GuardedBlock::heldBlocks(), before);
    }
};

QTEST_GUILESS_MAIN(TestTextMemory)
#include "tst_textmemory.moc"
