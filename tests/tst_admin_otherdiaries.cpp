// mossvale-admin import --from: diaries made by RedNotebook, Almanah and
// Lifeograph themselves (fixtures/otherdiaries, remade by the scripts there),
// brought into a sealed diary.
#include "almanahformat.h"
#include "testsupport.h"
#include "tst_admin_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(MOSSVALE_OTHER_DIARIES "/") + name;
}

QStringList importFrom(const TestDiary &diary, const QString &format, const QString &source,
                       const QStringList &more = {})
{
    return QStringList{QStringLiteral("import"), QStringLiteral("--db"), diary.path(), QStringLiteral("--from"),
                       format, source}
           + more;
}

QPair<QString, QVariant> row(const char *day, const QString &text)
{
    return {QString::fromLatin1(day) + QStringLiteral(" 00:00:00"), text};
}

const QString LongLine = QStringLiteral(
    "This long line mixes English words with 中文句子 so that the writer has to fold it: "
    "我们今天早上去公园散步，看到了很多花 and then we walked home slowly, 路上买了一些水果和面包, "
    "talking about the weekend plans 和下个月的旅行计划 before it started to rain again.");

} // namespace

class TestAdminOtherDiaries : public QObject
{
    Q_OBJECT

private slots:
    // Every dated entry with its text exact and its tags on a last line;
    // what was left out is listed with the reason.
    void importsEveryDatedEntry_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("source");
        QTest::addColumn<StoredRows>("expected");
        QTest::addColumn<QStringList>("skipped");

        QTest::newRow("rednotebook")
            << QStringLiteral("rednotebook") << fixture(QStringLiteral("rednotebook"))
            << StoredRows{
                   row("2024-03-01", QStringLiteral("今天去了长城。\n风很大，但是很开心。\n#work #旅行:长城")),
                   row("2024-03-02", QStringLiteral("A **bold** and //italic// word 🎉 and 𠀀.\n") + LongLine),
                   row("2024-03-03", QStringLiteral("line one\r\nline two\r\n")),
                   row("2024-03-04",
                       QStringLiteral("\"Quoted\" start: it's a 'test'\n\n# not a heading\n  two leading spaces\ttab")),
                   row("2024-03-05", QStringLiteral("#休息")),
                   row("2024-04-15", QStringLiteral("四月")),
                   row("2024-04-16", QStringLiteral("C:\\path\\file and \a bell")),
               }
            << QStringList{QStringLiteral("skipped 2024-03.old.txt")};
    }
    void importsEveryDatedEntry()
    {
        QFETCH(QString, format);
        QFETCH(QString, source);
        QFETCH(StoredRows, expected);
        QFETCH(QStringList, skipped);
        TestDiary diary;
        const AdminRun run = runAdmin(importFrom(diary, format, source));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(storedRows(diary.path()), expected);
        QVERIFY2(run.outText().contains(QStringLiteral("added %1,").arg(expected.size())), run.out.constData());
        for (const QString &line : skipped)
            QVERIFY2(run.err.contains(line), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestAdminOtherDiaries)
#include "tst_admin_otherdiaries.moc"
