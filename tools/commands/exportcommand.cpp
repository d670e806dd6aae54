// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/commands/exportcommand.h"

#include "book/diarybook.h"
#include "store/diaryentries.h"
#include "store/diaryfile.h"
#include "store/ownerfile.h"
#include "tools/common/admincli.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"
#include "tools/common/diaryunlock.h"
#include "tools/common/outputfile.h"
#include "tools/common/progressline.h"
#include "tools/exchange/dayfiles.h"
#include "tools/exchange/dayfilewriter.h"
#include "tools/exchange/jsonformat.h"
#include "tools/exchange/markdownformat.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

// Bytes are handed to the file in pieces of about this size.
constexpr qsizetype ChunkBytes = 1 << 20;

// The format named by --format; runExport maps any name it does not know to Markdown, though the
// command line admits only the five names.
enum class Format { Markdown, Text, Json, Pdf, Html };

// The text format never mixes its files with others: the folder is new or empty.
int checkFolder(const QString &out)
{
    // An empty name would mean standard output, which cannot hold a folder of files.
    if (out.isEmpty())
        return AdminIo::fail(AdminText::tr("the text format writes a folder: name it with --out FOLDER."));
    const QFileInfo info(out);
    // Hidden and system entries count too, so a folder that holds only a dot-file is still
    // refused.
    const auto everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    // A missing path passes, as does an existing empty folder; a file of that name, or a folder
    // with anything in it, fails.
    if (info.exists() && (!info.isDir() || !QDir(out).isEmpty(everything)))
        return AdminIo::fail(AdminText::tr("%1 already exists and is not an empty folder; "
                                           "nothing was written.")
                                 .arg(out));
    return AdminIo::Success;
}

// Where the entries go, one at a time, in date order.
class ExportSink
{
public:
    // The text format writes through a DayFileWriter into a folder made here; every other format
    // collects bytes in m_buffer and writes them through an OutputFile::Writer, which is given the
    // diary and --force rule for an existing file.
    ExportSink(Format format, const QString &out, const OutputFile::Rule &rule) : m_format(format), m_out(out)
    {
        if (format == Format::Text) {
            OutputFile::makeFolder(out);
            m_folder.emplace(out);
        } else {
            m_file.emplace(out, rule);
            // Room for two chunks: add writes the buffer out once it reaches one chunk (1 << 20
            // bytes, 1 MiB), so an entry under a chunk appended to a buffer just below that limit
            // still fits without the buffer growing.
            m_buffer.reserve(2 * ChunkBytes);
            if (format == Format::Json)
                m_buffer += JsonFormat::begin();
        }
    }

    // The book's range, for its title page.
    void setRange(const QDate &from, const QDate &to)
    {
        m_book.from = from;
        m_book.to = to;
    }

    // Called once per entry in the order DiaryEntries::forEach gives; JSON keeps a null text apart
    // from an empty one, while the text and markdown formats read a null text as empty.
    void add(const EntryDate &date, const std::optional<QByteArrayView> &text)
    {
        switch (m_format) {
        case Format::Text: {
            // Counts rows per whole date: the first row of a date gets occurrence 1, a second row
            // of the same date gets 2, and DayFiles::name builds a distinct file name from it.
            const int occurrence = ++m_seen[date];
            const QString name = DayFiles::name(date, occurrence);
            if (occurrence > 1)
                AdminIo::message(AdminText::tr("%1 has more than one row; row %2 of it is in %3.")
                                     .arg(date.iso())
                                     .arg(occurrence)
                                     .arg(name));
            m_folder->add(name, text.value_or(QByteArrayView()).toByteArray());
            break;
        }
        case Format::Json:
            // The last argument tells JsonFormat that no entry came before; m_count is still zero
            // only for the first entry added.
            JsonFormat::append(m_buffer, date, text, m_count == 0);
            break;
        // Book formats gather days in m_book and write nothing until finish; rows with no text, an
        // empty text or a time of day are left out and, through the early return, not counted.
        case Format::Pdf:
        case Format::Html:
            // The book holds the days the window loads: written, at midnight.
            if (!text || text->isEmpty() || date.hasTimeOfDay())
                return;
            m_book.days.append({date.day(), QString::fromUtf8(*text)});
            break;
        case Format::Markdown:
            if (text && MarkdownFormat::splitsEntry(*text))
                AdminIo::message(AdminText::tr("warning: the entry of %1 holds a line that reads like a day "
                                               "heading; importing this markdown would split it there. "
                                               "The JSON format keeps it whole.")
                                     .arg(date.iso()));
            MarkdownFormat::append(m_buffer, date, text.value_or(QByteArrayView()));
            break;
        }
        // m_count counts entries handed on, so the final "Exported" total leaves out the book days
        // skipped above.
        ++m_count;
        // Example: with entries of about 300 KiB each, the fourth brings the buffer past 1 MiB and
        // the whole buffer is written at once; the rest waits for finish.
        if (m_buffer.size() >= ChunkBytes) {
            m_file->write(m_buffer);
            m_buffer.resize(0); // keeps its room for the next piece
        }
    }

    // Must run once, after the last add; the text format finishes and syncs its folder, the others
    // close the JSON array or build the whole book from m_book, then write what is left and commit
    // the file.
    void finish()
    {
        if (m_format == Format::Text) {
            m_folder->finish();
            OwnerFile::syncFolder(m_out);
            return;
        }
        if (m_format == Format::Json)
            m_buffer += JsonFormat::end();
        // For PDF and HTML the buffer held nothing, so the rendered book takes its place.
        if (m_format == Format::Pdf)
            m_buffer = DiaryBook::pdf(m_book, DiaryBook::localePageSize());
        if (m_format == Format::Html)
            m_buffer = DiaryBook::html(m_book, DiaryBook::localePageSize());
        m_file->write(m_buffer);
        m_file->commit();
    }

    qint64 count() const { return m_count; }

private:
    Format m_format;
    QString m_out;
    std::optional<OutputFile::Writer> m_file;
    std::optional<DayFileWriter> m_folder;
    QByteArray m_buffer;
    // Rows seen per date, used by the text format only.
    QHash<EntryDate, int> m_seen;
    DiaryBook::Book m_book;
    qint64 m_count = 0;
};

} // namespace

// The checks come in an order that fails before the diary is opened and its password asked for:
// the date range, PDF's need for --out, the text folder, then an existing output file. Entries
// then stream through ExportSink in one pass.
int runExport(const ExportOptions &options)
{
    const Format format = options.format == QLatin1String("text") ? Format::Text
        : options.format == QLatin1String("json")                 ? Format::Json
        : options.format == QLatin1String("pdf")                  ? Format::Pdf
        : options.format == QLatin1String("html")                 ? Format::Html
                                                                  : Format::Markdown;
    // An invalid date on either side is an open end, so only two valid dates can contradict each
    // other; equal dates export a single day.
    if (options.from.isValid() && options.to.isValid() && options.from > options.to)
        return AdminIo::fail(AdminText::tr("--from %1 comes after --to %2; nothing was written.")
                                 .arg(options.from.toString(Qt::ISODate), options.to.toString(Qt::ISODate)));
    // A PDF is bytes that no terminal shows.
    if (format == Format::Pdf && options.out.isEmpty())
        return AdminIo::fail(AdminText::tr("the pdf format writes a file: name it with --out FILE."));
    if (format == Format::Text && checkFolder(options.out) != AdminIo::Success)
        return AdminIo::Failure;
    // Standard output needs no check; a named file is checked against the diary and --force here,
    // while a failure costs nothing.
    if (format != Format::Text && !options.out.isEmpty()) // before the password is asked for
        OutputFile::checkOutput(options.out, {options.database, options.force});

    UnlockedDiary diary = openForTexts(options.database);
    // The total is every entry of the diary, so progress also runs over rows outside the range and
    // rows left out.
    ProgressLine progress(AdminText::tr("exporting"), DiaryEntries::count(diary.diary));
    ExportSink sink(format, options.out, {options.database, options.force});
    sink.setRange(options.from, options.to);
    QStringList undated;
    QStringList planted;
    qint64 done = 0;
    DiaryEntries::forEach(
        diary.diary,
        [&](const DiaryEntry &entry) {
            progress.advance(++done);
            // The planted test comes before the date test, so a planted row is reported as planted
            // whatever its date.
            if (entry.textIsPlanted) {
                planted << entry.dayName();
                return;
            }
            if (!entry.date) {
                // A row whose stored date is empty is listed as "Null".
                undated << (entry.storedDate.isEmpty() ? QStringLiteral("Null") : QString::fromUtf8(entry.storedDate));
                return;
            }
            // inRange takes an invalid end as open; only the day is compared, without the time of
            // day.
            if (!DiaryBook::inRange(entry.date->day(), options.from, options.to))
                return;
            if (entry.text.isValidUtf8()) {
                sink.add(*entry.date, entry.textOrNull());
                return;
            }
            // The export is UTF-8 throughout; bytes that are none become U+FFFD.
            AdminIo::message(AdminText::tr("warning: the entry of %1 is not stored as UTF-8; "
                                           "its bad bytes are exported as U+FFFD.")
                                 .arg(entry.date->iso()));
            // add copies what it keeps in every format, so a view into this temporary UTF-8 array,
            // alive for the whole call, is enough.
            sink.add(*entry.date, QByteArrayView(entry.decodedText().toUtf8()));
        },
        diary.keyOrNull());
    progress.finish();
    // The output is complete before totals and warnings, so a failure over undated rows below
    // still leaves a full export of the other rows.
    sink.finish();

    AdminIo::message(AdminText::tr("Exported %1%2.")
                         .arg(AdminIo::counted(sink.count(), AdminText::tr("entry"), AdminText::tr("entries")))
                         .arg(options.out.isEmpty() ? QString() : AdminText::tr(" to ") + options.out));
    AdminIo::message(AdminText::tr("Note: the export is not protected by the diary's password; "
                                   "keep it where only you can read it."));
    AdminIo::leftOutPlanted(planted);
    // Undated rows make the exit status a failure although the rest was written; the count covers
    // them all, but only the first ten dates are listed.
    if (!undated.isEmpty()) {
        return AdminIo::fail(
            AdminText::tr("%1 left out because the date is no day "
                          "(such as \"2026-12-13 00:00:00\"): %2")
                .arg(AdminIo::counted(undated.size(), AdminText::tr("row was"), AdminText::tr("rows were")))
                .arg(undated.mid(0, 10).join(QStringLiteral(", "))));
    }
    return AdminIo::Success;
}

void addExportCommand(AdminCli &cli)
{
    // Held in a shared_ptr because CLI11 parses into references to these fields, and the callback,
    // which runs after this function has returned, must still reach them.
    struct Values
    {
        std::string format;
        std::string out;
        std::string from;
        std::string to;
        bool force = false;
    };
    auto values = std::make_shared<Values>();
    CLI::App *command = cli.addCommand(
        "export",
        AdminText::tr("Write every entry, in date order, as markdown, as a folder of text files, as JSON, "
                      "or as a printable book (PDF or HTML). The export is not password-protected.")
            .toStdString());
    command
        ->add_option("--format", values->format,
                     AdminText::tr("markdown (one file), text (a folder of YYYY-MM-DD.txt), json, or the book: pdf "
                                   "(needs --out) or html")
                         .toStdString())
        ->required()
        ->check(CLI::IsMember({"markdown", "text", "json", "pdf", "html"}));
    // CLI11 takes an empty string from a check as a pass and any other string as its error
    // message.
    const auto isDay = [](const std::string &text) {
        return QDate::fromString(QString::fromStdString(text), Qt::ISODate).isValid()
            ? std::string()
            : AdminText::tr("takes a day such as 2026-12-13").toStdString();
    };
    command
        ->add_option("--from", values->from,
                     AdminText::tr("The first day exported (default: the first written)").toStdString())
        ->check(isDay);
    command
        ->add_option("--to", values->to,
                     AdminText::tr("The last day exported (default: the last written)").toStdString())
        ->check(isDay);
    command->add_option(
        "--out", values->out,
        AdminText::tr("The file (default: standard output) or, for text, the new folder").toStdString());
    command->add_flag("--force", values->force,
                      AdminText::tr("Replace an existing file (never the diary itself)").toStdString());
    command->callback([&cli, values] {
        cli.run([&] {
            // An option not given leaves an empty string, which yields an invalid QDate and so an
            // open end of the range.
            const auto day
                = [](const std::string &text) { return QDate::fromString(QString::fromStdString(text), Qt::ISODate); };
            return runExport({cli.database(), QString::fromStdString(values->format),
                              QString::fromStdString(values->out), values->force, day(values->from), day(values->to)});
        });
    });
}
