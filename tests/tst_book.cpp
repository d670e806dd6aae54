// SPDX-License-Identifier: GPL-3.0-or-later
// The book from the main window (Ctrl+Shift+P): the range and the file are
// asked for, the PDF is the tool's, written off the window's thread, whole
// and private; the diary itself is never written over.
#include "forms/form1.h"
#include "tests/mainwindowtest.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

// Extracts the PDF's text with pdftotext, whose "-" output argument sends it to standard output.
// Gives an empty string when the tool has not finished within 60 seconds, so the entries expected
// in the book are then reported missing.
QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    return process.waitForFinished(60000) ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

} // namespace

// Each test drives the main window through scripted boxes: queued answers go out in order, and the
// prompts, file titles and messages they were shown are recorded for the checks.
class TestBook : public MainWindowTest
{
    Q_OBJECT

private slots:
    void init() { startWithNewDiary(); }
    void cleanup() { checkNothingUnexpected(); }

    // An empty range asks for every day. "2024-02-01 2024-02-29" takes in only the entry of 10
    // February, and "2024-03-05" only that day's.
    void bookOfTheDaysAsked_data()
    {
        QTest::addColumn<QString>("range"); // typed into the input box
        QTest::addColumn<QStringList>("inBook");
        QTest::addColumn<QStringList>("notInBook");
        const QString january = QStringLiteral("一月的雪"), february = QStringLiteral("二月的春节"),
                      march = QStringLiteral("三月的风");
        QTest::newRow("every day") << QString() << QStringList{january, february, march} << QStringList();
        QTest::newRow("February") << QStringLiteral("2024-02-01 2024-02-29") << QStringList{february}
                                  << QStringList{january, march};
        QTest::newRow("one day") << QStringLiteral("2024-03-05") << QStringList{march}
                                 << QStringList{january, february};
    }
    void bookOfTheDaysAsked()
    {
        QFETCH(QString, range);
        QFETCH(QStringList, inBook);
        QFETCH(QStringList, notInBook);
        // One entry per month, so each range's result shows exactly which days reached the book.
        diary->addEntry(QDate(2024, 1, 20), QStringLiteral("一月的雪"));
        diary->addEntry(QDate(2024, 2, 10), QStringLiteral("二月的春节"));
        diary->addEntry(QDate(2024, 3, 5), QStringLiteral("三月的风"));
        auto form = openActiveWindow();
        QVERIFY(form);
        // The opening message is cleared, so only the book's own message is compared.
        boxes->messages.clear();
        const QString out = diary->folder() + QStringLiteral("/book"); // ".pdf" is added
        // The range answer goes to the range prompt, and the save-file answer, given without its
        // extension, to the file dialog.
        boxes->answers << range;
        boxes->saveFileAnswers << out;
        press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
        QCOMPARE(boxes->prompts, QStringList{Form1::BookRangePrompt});
        QCOMPARE(boxes->saveFileTitles, QStringList{Form1::BookFileTitle});
        // The message counts the days written, 3, 1 and 1 for the three rows, and names the path
        // with its extension.
        QCOMPARE(boxes->messages,
                 QStringList{Form1::bookWrittenMessage(int(inBook.size()), out + QStringLiteral(".pdf"))});
        // Owner read and write only.
        QCOMPARE(modeOf(out + QStringLiteral(".pdf")), 0600);
        const QString text = pdfText(out + QStringLiteral(".pdf"));
        for (const QString &entry : inBook)
            QVERIFY2(text.contains(entry), qPrintable(entry));
        for (const QString &entry : notInBook)
            QVERIFY2(!text.contains(entry), qPrintable(entry));
    }

    // "春天" holds no date, and the backward range ends before it starts; both are refused before
    // any file is asked for. The third row gives an empty range and then chooses the diary's own
    // file.
    void refusals_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<bool>("overDiary"); // the file chosen is the diary's
        QTest::addColumn<QString>("message");
        QTest::newRow("no days") << QStringLiteral("春天") << false << Form1::BookRangeRefused;
        QTest::newRow("backwards") << QStringLiteral("2024-03-01 2024-02-01") << false << Form1::BookRangeRefused;
        QTest::newRow("over the diary") << QString() << true << Form1::BookOverDiaryRefused;
    }
    void refusals()
    {
        QFETCH(QString, range);
        QFETCH(bool, overDiary);
        QFETCH(QString, message);
        diary->addEntry(QDate(2024, 2, 10), QStringLiteral("二月的春节"));
        // The diary file's bytes as they stood before the attempt, compared after it.
        const QByteArray before = [&] {
            QFile file(diary->path());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        auto form = openActiveWindow();
        QVERIFY(form);
        boxes->messages.clear();
        boxes->answers << range;
        if (overDiary)
            boxes->saveFileAnswers << diary->path();
        press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
        QCOMPARE(boxes->messages, QStringList{message});
        // A refused range asks for no file; only the over-the-diary row reaches the save dialog.
        QCOMPARE(boxes->saveFileTitles.size(), overDiary ? 1 : 0);
        QFile file(diary->path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // No hidden file matching ".*part-*" may be left in the diary's folder after a refusal.
        QCOMPARE(QDir(diary->folder()).entryList({QStringLiteral(".*part-*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }
};

// QTEST_MAIN gives a full application, which the main window's widgets need.
QTEST_MAIN(TestBook)
#include "tst_book.moc"
