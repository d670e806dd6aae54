// SPDX-License-Identifier: GPL-3.0-or-later
// The diary as a book: `mossvale-admin export --format pdf` (and html), read
// back with poppler's tools as a reader's program would read it.
#include "tests/testsupport.h"
#include "tests/tst_admin_support.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Runs an external program to completion and returns its standard output decoded as UTF-8. If the
// program has not finished within 60 seconds, the result is an empty string, so the caller's later
// contains() checks fail instead of waiting forever. Standard error is never read.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The entries, across two months and a year's end: one with line breaks and
// blanks, one with characters HTML would take for markup.
struct Written
{
    QDate day;
    QString text;
};
// Four entries in date order. The PDF test's range, 2024-02-01 to 2025-01-31, holds all four,
// while the HTML test's --to 2024-02-10 keeps only the first two.
const QList<Written> Entries{
    {QDate(2024, 2, 9), QStringLiteral("除夕守岁\n第二行: 饺子\n\n空了一行")},
    {QDate(2024, 2, 10), QStringLiteral("春节 <b>拜年</b> & 红包")},
    {QDate(2024, 3, 22), QStringLiteral("三月的一天")},
    {QDate(2025, 1, 28), QStringLiteral("又是除夕")},
};

} // namespace

class TestAdminBook : public QObject
{
    Q_OBJECT

private slots:
    // Every day of the range, in order, with its dates and its text whole;
    // the font in the file; the title the only metadata; a private file, made
    // without a display.
    void pdfHoldsTheRangeInOrder()
    {
        TestDiary diary;
        for (const Written &entry : Entries)
            diary.addEntry(entry.day, entry.text);
        // These fall just outside each end of the exported range, so their text turning up in the
        // book would mean --from or --to was ignored.
        diary.addEntry(QDate(2024, 1, 1), QStringLiteral("范围之前"));
        diary.addEntry(QDate(2025, 2, 1), QStringLiteral("范围之后"));
        diary.addEntry(QDate(2024, 2, 11), QString()); // an empty entry is no page of the book
        const QString out = diary.folder() + QStringLiteral("/book.pdf");
        // Starts from the full environment and removes the variables a Qt program uses to reach a
        // display server, so the export must render the PDF with none available.
        QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            noDisplay.remove(QLatin1String(name));

        const AdminRun run = runAdmin({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("pdf"),
                                       QStringLiteral("--from"), QStringLiteral("2024-02-01"), QStringLiteral("--to"),
                                       QStringLiteral("2025-01-31"), QStringLiteral("--out"), out,
                                       QStringLiteral("--db"), diary.path()},
                                      QByteArrayLiteral("secret\n"), QStringLiteral(MOSSVALE_ADMIN), noDisplay);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The written book must be readable and writable by its owner only (octal 0600).
        QCOMPARE(modeOf(out), 0600);
        // Hidden files are included in the search, so no *.part-* file of any kind may be left
        // beside the finished book.
        QCOMPARE(QDir(diary.folder()).entryList({QStringLiteral("*.part-*")}, QDir::Files | QDir::Hidden),
                 QStringList());

        // -layout keeps the page arrangement, so line breaks and page ends survive, and "-" sends
        // the text to standard output, where runTool captures it.
        const QString text
            = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), out, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("日记本")));
        QVERIFY(text.contains(QStringLiteral("2024年2月1日 至 2025年1月31日")));
        // What must come, in this order.
        const QStringList expected{
            QStringLiteral("2024年2月"),
            QStringLiteral("2024年2月9日 星期五"),
            QStringLiteral("农历癸卯年(兔) 腊月三十 除夕"),
            QStringLiteral("除夕守岁"),
            QStringLiteral("第二行: 饺子"),
            QStringLiteral("空了一行"),
            QStringLiteral("2024年2月10日 星期六"),
            QStringLiteral("农历甲辰年(龙) 正月初一 春节"),
            QStringLiteral("春节 <b>拜年</b> & 红包"),
            QStringLiteral("2024年3月"),
            QStringLiteral("三月的一天"),
            QStringLiteral("2025年1月"),
            QStringLiteral("农历甲辰年(龙) 腊月廿九 除夕"),
            QStringLiteral("又是除夕"),
        };
        // Each piece is searched for from just past the end of the previous match, so a piece that
        // appears only earlier counts as missing; this checks order as well as presence. For
        // example, if the first piece ends at offset 12, the second is looked for from 12 onward.
        qsizetype at = 0;
        for (const QString &piece : expected) {
            const qsizetype found = text.indexOf(piece, at);
            QVERIFY2(found >= 0, qPrintable(piece + QStringLiteral(" missing or out of order in:\n") + text));
            at = found + piece.size();
        }
        // The lines of an entry stay lines.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("除夕守岁\\s*\\n\\s*第二行"))));
        // Neither out-of-range entry may appear anywhere in the text, nor may a date line for
        // 2024-02-11, whose entry is empty.
        for (const char *absent : {"范围之前", "范围之后", "2024年2月11日"})
            QVERIFY2(!text.contains(QString::fromUtf8(absent)), absent);
        // Numbered pages: the last number is the page count.
        const QString info = runTool(QStringLiteral("pdfinfo"), {out});
        // Takes the digit run after "Pages:" in pdfinfo's report. If pdfinfo printed nothing, the
        // capture is empty and the next check no longer pins a page number.
        const QString pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1);
        // pdftotext ends each page with a form feed, so a line holding only the page count just
        // before a form feed shows that the last page is numbered. With "Pages: 7", for example,
        // the pattern becomes \n\s*7\s*\f.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\n\\s*") + pages + QStringLiteral("\\s*\\f"))));

        // pdffonts prints a line of column titles and a dashed rule before one line per font, and
        // mid(2) drops those two.
        const QStringList fonts = runTool(QStringLiteral("pdffonts"), {out}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fonts.isEmpty());
        // The loop alone would pass on an empty list, hence the check above it. Fields are counted
        // from the right because font names and types can hold spaces. The trailing columns emb,
        // sub, uni and the two-part object ID put emb fifth from the end.
        for (const QString &font : fonts)
            QCOMPARE(font.simplified().section(u' ', -5, -5), QStringLiteral("yes")); // the emb column
        // The title joins the book's name and the range heading with a single space.
        QVERIFY(info.contains(QStringLiteral("Title:           日记本 2024年2月1日 至 2025年1月31日")));
        // pdfinfo prints only the fields a file carries, so none of these lines appearing means
        // the PDF holds no such metadata.
        for (const char *field : {"Producer:", "Creator:", "CreationDate:", "Author:"})
            QVERIFY2(!info.contains(QLatin1String(field)), qPrintable(info));
    }

    // With no --out, the HTML arrives on standard output. With no --from, the earliest entry is
    // included, while the March entry falls after --to and must be absent.
    void htmlIsOnePageWithTheTextEscaped()
    {
        TestDiary diary;
        for (const Written &entry : Entries)
            diary.addEntry(entry.day, entry.text);
        const AdminRun run
            = runAdmin({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("html"),
                        QStringLiteral("--to"), QStringLiteral("2024-02-10"), QStringLiteral("--db"), diary.path()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString html = run.outText();
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(html.contains(QStringLiteral("<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">")));
        // Each line break becomes <br/>, so the blank line in the entry shows up as two in a row.
        QVERIFY(html.contains(QStringLiteral("除夕守岁<br/>第二行: 饺子<br/><br/>空了一行")));
        // The entry's markup-like characters must reach the page as entities, not as tags.
        QVERIFY(html.contains(QStringLiteral("春节 &lt;b&gt;拜年&lt;/b&gt; &amp; 红包")));
        QVERIFY(html.contains(QStringLiteral("农历甲辰年(龙) 正月初一 春节")));
        QVERIFY(!html.contains(QStringLiteral("三月的一天")));
    }

    // Each row gives export arguments that must be refused and a fragment the error text must
    // contain.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        // A PDF with no --out would go to standard output, and the refusal must name the --out
        // FILE option.
        QTest::newRow("a pdf to the terminal")
            << QStringList{QStringLiteral("--format"), QStringLiteral("pdf")} << "--out FILE";
        QTest::newRow("a range backwards")
            << QStringList{QStringLiteral("--format"),   QStringLiteral("html"), QStringLiteral("--from"),
                           QStringLiteral("2024-03-01"), QStringLiteral("--to"), QStringLiteral("2024-02-01")}
            << "comes after";
        // 2024-02-30 is no calendar day. This row matches on the literal 2026-12-13 in the error
        // text, not on the rejected date.
        QTest::newRow("no day") << QStringList{QStringLiteral("--format"), QStringLiteral("pdf"),
                                               QStringLiteral("--from"), QStringLiteral("2024-02-30")}
                                << "2026-12-13";
    }
    // Each refusal must exit non-zero, explain itself on standard error and print nothing on
    // standard output.
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        TestDiary diary;
        diary.addEntry(QDate(2024, 2, 10), QStringLiteral("春节"));
        const AdminRun run = runAdmin(QStringList{QStringLiteral("export")} + arguments
                                      + QStringList{QStringLiteral("--db"), diary.path()});
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAdminBook)
#include "tst_admin_book.moc"
