// SPDX-License-Identifier: GPL-3.0-or-later
// mossvale-admin import --from: diaries made by RedNotebook, Almanah and
// Lifeograph themselves (fixtures/otherdiaries, remade by the scripts there),
// brought into a sealed diary.
#include "tests/testsupport.h"
#include "tests/tst_admin_support.h"
#include "tools/exchange/almanahtext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>

namespace {

// Joins the fixture folder given at build time by MOSSVALE_OTHER_DIARIES with a name that may hold
// subfolders, as "almanah/diary.db". No check is made that the file exists, so a wrong name only
// shows up as a failed import.
QString fixture(const QString &name)
{
    return QStringLiteral(MOSSVALE_OTHER_DIARIES "/") + name;
}

// Builds the command line "import --db <diary> --from <format> <source>" and puts any extra
// options after the source. For example, more = {"--on-conflict", "skip"} gives eight arguments,
// ending with those two.
QStringList importFrom(const TestDiary &diary, const QString &format, const QString &source,
                       const QStringList &more = {})
{
    return QStringList{
               QStringLiteral("import"), QStringLiteral("--db"), diary.path(), QStringLiteral("--from"), format, source}
    + more;
}

// Gives an expected stored row in the form storedRows yields: the day followed by a midnight time
// as the key, and the text as the value. The tests compare whole lists of these, so the time part
// must match exactly.
QPair<QString, QVariant> row(const char *day, const QString &text)
{
    return {QString::fromLatin1(day) + QStringLiteral(" 00:00:00"), text};
}

// One very long line that mixes scripts and has spaces in both halves. The RedNotebook expectation
// has it back as a single line after the import.
const QString LongLine
    = QStringLiteral("This long line mixes English words with 中文句子 so that the writer has to fold it: "
                     "我们今天早上去公园散步，看到了很多花 and then we walked home slowly, 路上买了一些水果和面包, "
                     "talking about the weekend plans 和下个月的旅行计划 before it started to rain again.");

} // namespace

// Each slot runs the admin tool as its own process against a fresh TestDiary. m_work belongs to
// the object, not to a data function, because QTest calls a _data slot before its test: files
// written there must still exist when the test reads them.
class TestAdminOtherDiaries : public QObject
{
    Q_OBJECT
    QTemporaryDir m_work;

private slots:
    // Every dated entry with its text exact and its tags on a last line;
    // what was left out is listed with the reason.
    void importsEveryDatedEntry_data()
    {
        // format is the value given to --from, and source is the fixture passed after it. expected
        // holds every row the diary must hold afterwards, in order. skipped holds texts that must
        // each appear somewhere on standard error.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("source");
        QTest::addColumn<StoredRows>("expected");
        QTest::addColumn<QStringList>("skipped");

        // Seven rows from the RedNotebook folder. Tags come last on their own line, CR LF inside
        // an entry survives as it is, and the backslash and bell character pass through. Only the
        // .old.txt month file is reported as skipped.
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
        // Almanah's rich text as the user saw it; a control character it
        // wrote as a reference XML does not allow comes back as itself.
        QTest::newRow("almanah")
            << QStringLiteral("almanah") << fixture(QStringLiteral("almanah/diary.db"))
            << StoredRows{
                   row("2024-03-01", QStringLiteral("今天去了长城。\n风很大，但是很开心。")),
                   row("2024-03-02",
                       QStringLiteral("A bold and italic and under see site (https://example.org/a?b=1&c=2) 🎉 done")),
                   row("2024-03-03", QStringLiteral("Important day\n#work")),
                   row("2024-03-05", QStringLiteral("first\n\nthird")),
                   row("2024-03-06", QStringLiteral("ctl\u0001end")),
               }
            << QStringList();
        // Two entries of one day joined in their order; the ":旅行:" tag stays
        // in the text and goes on the last line; the title is the first line.
        const StoredRows lifeograph{
            row("2024-03-01",
                QStringLiteral("长城\n今天去了长城。\n风很大，*但是*很开心。\n:旅行:\n\n"
                               "Evening\nsecond entry 🎉\n#旅行")),
            row("2024-03-02", QStringLiteral("Line one\n\nLine three")),
        };
        // One line on standard error gives the count of each kind of entry left out. The same list
        // serves both Lifeograph rows.
        const QStringList lifeographSkipped{
            QStringLiteral("chapters 1, undated 2 (tags among them), in the trash 1, of no calendar day 0")};
        // The same diary file serves two rows: as shipped, and rewritten with other line ends.
        const QString diary = fixture(QStringLiteral("lifeograph/diary.lifeograph"));
        QTest::newRow("lifeograph") << QStringLiteral("lifeograph") << diary << lifeograph << lifeographSkipped;
        // The CR LF copy lives in m_work so that it outlives this data function.
        const QString crlf = m_work.filePath(QStringLiteral("crlf.lifeograph"));
        // Every LF byte of the fixture becomes CR LF. The expected rows stay the same, so the
        // reader must strip CR from the file's line ends and never pass it into entry text.
        writeBytes(crlf, fileBytes(diary).replace("\n", "\r\n"));
        QTest::newRow("lifeograph, CRLF line ends")
            << QStringLiteral("lifeograph") << crlf << lifeograph << lifeographSkipped;
    }
    // Runs one import into an empty sealed diary. It then checks the exit code, the exact stored
    // rows, the count on standard output and each skipped notice.
    void importsEveryDatedEntry()
    {
        QFETCH(QString, format);
        QFETCH(QString, source);
        QFETCH(StoredRows, expected);
        QFETCH(QStringList, skipped);
        // A new diary for every row, so no row sees entries left by another.
        TestDiary diary;
        const AdminRun run = runAdmin(importFrom(diary, format, source));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(storedRows(diary.path()), expected);
        // The comma after the count pins the number. "added 5," cannot match inside "added 15," or
        // "added 50,".
        QVERIFY2(run.outText().contains(QStringLiteral("added %1,").arg(expected.size())), run.out.constData());
        for (const QString &line : skipped)
            QVERIFY2(run.err.contains(line), qPrintable(run.err));
    }

    // A day the diary has already meets the other diary's day as the policy
    // says; a dry run only tells.
    void aDayThatIsThereFollowsThePolicy_data()
    {
        // policy is passed as --on-conflict and dryRun adds --dry-run. expected is the text the
        // clashing day holds afterwards, and days is the total number of stored rows.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("policy");
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("days");
        const QString rednotebook = fixture(QStringLiteral("rednotebook"));
        const QString almanah = fixture(QStringLiteral("almanah/diary.db"));
        const QString lifeograph = fixture(QStringLiteral("lifeograph/diary.lifeograph"));
        // The existing text stays. Seven rows result: the existing day plus the six RedNotebook
        // days that do not clash with it.
        QTest::newRow("skip") << QStringLiteral("rednotebook") << rednotebook << QStringLiteral("skip") << false
                              << QStringLiteral("原有") << 7;
        // The imported text follows the existing one after a blank line. There are two rows
        // because Lifeograph brings two days and one of them merges.
        QTest::newRow("append") << QStringLiteral("lifeograph") << lifeograph << QStringLiteral("append") << false
                                << QStringLiteral("原有\n\n长城\n今天去了长城。\n风很大，*但是*很开心。\n:旅行:\n\n"
                                                  "Evening\nsecond entry 🎉\n#旅行")
                                << 2;
        // Almanah's text takes the day's place. There are five rows, the same count as the Almanah
        // import alone, because the clash replaces a row instead of adding one.
        QTest::newRow("replace") << QStringLiteral("almanah") << almanah << QStringLiteral("replace") << false
                                 << QStringLiteral("今天去了长城。\n风很大，但是很开心。") << 5;
        // The same replace, but with --dry-run: only the one existing row remains and its text is
        // untouched.
        QTest::newRow("dry run") << QStringLiteral("almanah") << almanah << QStringLiteral("replace") << true
                                 << QStringLiteral("原有") << 1;
    }
    void aDayThatIsThereFollowsThePolicy()
    {
        QFETCH(QString, format);
        QFETCH(QString, source);
        QFETCH(QString, policy);
        QFETCH(bool, dryRun);
        QFETCH(QString, expected);
        QFETCH(int, days);
        TestDiary diary;
        // This day is the first day of every fixture, so each row meets exactly one clash.
        diary.addEntry(QDate(2024, 3, 1), QStringLiteral("原有"));
        QStringList more{QStringLiteral("--on-conflict"), policy};
        if (dryRun)
            more << QStringLiteral("--dry-run");
        const AdminRun run = runAdmin(importFrom(diary, format, source, more));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const StoredRows rows = storedRows(diary.path());
        // Relies on the clashing day being the first stored row, since it is the earliest day in
        // each fixture.
        QCOMPARE(rows.first(), row("2024-03-01", expected));
        QCOMPARE(rows.size(), days);
        // Only the dry run is checked for its notice. The other policies are judged by the stored
        // rows alone.
        if (dryRun)
            QVERIFY2(run.outText().contains(QLatin1String("would replace 2024-03-01")), run.out.constData());
    }

    // Damaged, encrypted or foreign sources stop the import, which changes
    // nothing, with a message that says why (and for an encrypted Almanah
    // diary how to decrypt it).
    void whatCannotBeReadChangesNothing_data()
    {
        // damage chooses how the source is made. message is a text that standard error must
        // contain.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        // For an encrypted Almanah diary, the message must include the gpg command line that
        // decrypts it.
        QTest::newRow("almanah encrypted") << QStringLiteral("almanah") << QStringLiteral("encrypted")
                                           << QStringLiteral("gpg --output diary.db --decrypt");
        QTest::newRow("almanah no database")
            << QStringLiteral("almanah") << QStringLiteral("garbage") << QStringLiteral("is no Almanah diary");
        QTest::newRow("almanah damaged entry") << QStringLiteral("almanah") << QStringLiteral("entry")
                                               << QStringLiteral("the entry of 2024-03-02 is damaged");
        QTest::newRow("lifeograph encrypted") << QStringLiteral("lifeograph") << QStringLiteral("encrypted")
                                              << QStringLiteral("is an encrypted Lifeograph diary");
        // The version row takes a working Lifeograph file and changes only its "V 2000" marker to
        // "V 1050". The message must report the number read.
        QTest::newRow("lifeograph of another version") << QStringLiteral("lifeograph") << QStringLiteral("version")
                                                       << QStringLiteral("its format version is 1050");
        QTest::newRow("lifeograph no diary") << QStringLiteral("lifeograph") << QStringLiteral("garbage")
                                             << QStringLiteral("does not begin with LIFEOGRAPHDB");
        QTest::newRow("rednotebook damaged month")
            << QStringLiteral("rednotebook") << QStringLiteral("month") << QStringLiteral("is no RedNotebook month");
        // An empty folder with no month file at all.
        QTest::newRow("rednotebook no months") << QStringLiteral("rednotebook") << QStringLiteral("empty")
                                               << QStringLiteral("holds no month file of RedNotebook");
    }
    void whatCannotBeReadChangesNothing()
    {
        QFETCH(QString, format);
        QFETCH(QString, damage);
        QFETCH(QString, message);
        TestDiary diary;
        // The diary holds an entry before the import, so "changes nothing" is checked against
        // content that could be lost.
        diary.addEntry(QDate(2024, 3, 1), QStringLiteral("原有"));
        const StoredRows before = storedRows(diary.path());
        QTemporaryDir dir;
        // The default path inside dir is used by every case except the encrypted ones, which point
        // at fixtures instead.
        QString source = dir.filePath(QStringLiteral("source"));
        if (damage == QLatin1String("encrypted")) {
            source = fixture(format == QLatin1String("almanah") ? QStringLiteral("almanah/diary.db.encrypted")
                                                                : QStringLiteral("lifeograph/encrypted.lifeograph"));
        } else if (damage == QLatin1String("version")) {
            writeBytes(source,
                       fileBytes(fixture(QStringLiteral("lifeograph/diary.lifeograph"))).replace("V 2000", "V 1050"));
        } else if (damage == QLatin1String("garbage")) {
            writeBytes(source, "not a database at all, only words");
        } else if (damage == QLatin1String("entry")) {
            QVERIFY(QFile::copy(fixture(QStringLiteral("almanah/diary.db")), source));
            SQLite::Database db(source.toStdString(), SQLite::OPEN_READWRITE);
            // Overwrites the content of the row with day = 2 with an XML fragment that is cut
            // short, stored as a BLOB. The whole import must then fail and name that entry's day.
            db.exec("UPDATE entries SET content = CAST('<entry><bold>cut short' AS BLOB) WHERE day = 2");
        } else {
            // What remains, "month" and "empty", are folders. For "empty" the folder stays without
            // files.
            QVERIFY(QDir().mkdir(source));
            if (damage == QLatin1String("month")) {
                // Two readable months sit beside a broken one. The run must still store none of
                // the readable months' entries.
                for (const char *name : {"2024-03.txt", "2024-04.txt"})
                    QVERIFY(QFile::copy(fixture(QStringLiteral("rednotebook/") + QLatin1String(name)),
                                        source + u'/' + QLatin1String(name)));
                // A month file whose YAML opens a quote and a list and closes neither.
                writeBytes(source + QStringLiteral("/2024-05.txt"), "1:\n  text: 'never closed\n2: [");
            }
        }
        const AdminRun run = runAdmin(importFrom(diary, format, source));
        // A read failure must give exit code 1 exactly, and standard error must carry both the
        // cause and the notice that nothing was imported.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message) && run.err.contains(QLatin1String("nothing was imported")),
                 qPrintable(run.err));
        // Stored rows are compared, not file bytes, so only the content is required to stay as it
        // was.
        QCOMPARE(storedRows(diary.path()), before);
    }

    // What no Almanah of today writes: rows of the first version, in GTK's
    // serialisation of rich text or plain; and the edges of its XML.
    void almanahTextAsTheUserSawIt_data()
    {
        // content is the raw stored value and version is the row's format version. expected is the
        // plain text plainText must return.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("expected");
        // GTK text-buffer markup with one bold tag. The entities &lt; and &gt; inside the text
        // must come back as < and >.
        const QByteArray markup = "<text_view_markup>\n <tags>\n  <tag name=\"bold\" priority=\"1\">\n"
                                  "   <attr name=\"weight\" type=\"gint\" value=\"700\" />\n  </tag>\n </tags>\n"
                                  "<text><apply_tag name=\"bold\">粗体</apply_tag> and &lt;plain&gt;\nline</text>\n"
                                  "</text_view_markup>\n";
        // The header is the magic text followed by the markup's length as four big-endian bytes,
        // built by the shifts 24, 16, 8 and 0. A length of 300 would give the bytes 0, 0, 1, 44.
        QByteArray gtk = "GTKTEXTBUFFERCONTENTS-0001";
        for (int shift : {24, 16, 8, 0})
            gtk += char((markup.size() >> shift) & 0xFF);
        // The tag markup is dropped and its text kept, along with the newline inside the text
        // element.
        QTest::newRow("gtk serialisation") << gtk + markup << 1 << QStringLiteral("粗体 and <plain>\nline");
        // A first-version value that is not GTK markup is taken as plain text, so "<b>" stays
        // literally.
        QTest::newRow("plain first version") << QByteArray("plain <b>\ntext") << 1 << QStringLiteral("plain <b>\ntext");
        // Shared prefix for version-2 rows: the XML declaration and the opening entry element in
        // Almanah's namespace. Each row appends a body and the closing tag.
        const QByteArray entry = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<entry xmlns=\"http://www.gnome.org/almanah-diary/entry/2.0/\">";
        // When a link's text already is its URI, the URI is not repeated.
        QTest::newRow("a link that shows its address")
            << entry + "<link uri=\"https://a.example/\">https://a.example/</link></entry>" << 2
            << QStringLiteral("https://a.example/");
        // When the text differs, the URI follows in parentheses right after the link. Nested bold
        // is flattened into the link's text.
        QTest::newRow("nested formatting in a link")
            << entry + "<link uri=\"x:y\"><bold>go</bold> on</link>!</entry>" << 2 << QStringLiteral("go on (x:y)!");
        // Decimal references decode to their characters (7 becomes BEL, 65 becomes 'A'). The
        // reference to code 0 yields nothing.
        QTest::newRow("decimal references, NUL dropped")
            << entry + "a&#7;b&#0;c&#65;</entry>" << 2 << QStringLiteral("a\u0007bcA");
    }
    void almanahTextAsTheUserSawIt()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, version);
        QFETCH(QString, expected);
        // Calls the text converter directly, with no admin process. The day string is passed along
        // with the content and version.
        QCOMPARE(AlmanahText::plainText(content, version, QStringLiteral("2024-03-01")), expected);
    }
};

// Runs without a GUI application object. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestAdminOtherDiaries)
#include "tst_admin_otherdiaries.moc"
