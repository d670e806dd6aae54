// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/commands/exportcommand.h"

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

enum class Format { Markdown, Text, Json };

// The text format never mixes its files with others: the folder is new or empty.
int checkFolder(const QString &out)
{
    if (out.isEmpty())
        return AdminIo::fail(AdminText::tr("the text format writes a folder: name it with --out FOLDER."));
    const QFileInfo info(out);
    const auto everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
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
    ExportSink(Format format, const QString &out, const OutputFile::Rule &rule) : m_format(format), m_out(out)
    {
        if (format == Format::Text) {
            OutputFile::makeFolder(out);
            m_folder.emplace(out);
        } else {
            m_file.emplace(out, rule);
            m_buffer.reserve(2 * ChunkBytes);
            if (format == Format::Json)
                m_buffer += JsonFormat::begin();
        }
    }

    void add(const EntryDate &date, const std::optional<QByteArrayView> &text)
    {
        switch (m_format) {
        case Format::Text: {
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
            JsonFormat::append(m_buffer, date, text, m_count == 0);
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
        ++m_count;
        if (m_buffer.size() >= ChunkBytes) {
            m_file->write(m_buffer);
            m_buffer.resize(0); // keeps its room for the next piece
        }
    }

    void finish()
    {
        if (m_format == Format::Text) {
            m_folder->finish();
            OwnerFile::syncFolder(m_out);
            return;
        }
        if (m_format == Format::Json)
            m_buffer += JsonFormat::end();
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
    QHash<EntryDate, int> m_seen;
    qint64 m_count = 0;
};

} // namespace

int runExport(const ExportOptions &options)
{
    const Format format = options.format == QLatin1String("text") ? Format::Text
        : options.format == QLatin1String("json")                 ? Format::Json
                                                                  : Format::Markdown;
    if (format == Format::Text && checkFolder(options.out) != AdminIo::Success)
        return AdminIo::Failure;
    if (format != Format::Text && !options.out.isEmpty()) // before the password is asked for
        OutputFile::checkOutput(options.out, {options.database, options.force});

    UnlockedDiary diary = openForTexts(options.database);
    ProgressLine progress(AdminText::tr("exporting"), DiaryEntries::count(diary.diary));
    ExportSink sink(format, options.out, {options.database, options.force});
    QStringList undated;
    QStringList planted;
    qint64 done = 0;
    DiaryEntries::forEach(
        diary.diary,
        [&](const DiaryEntry &entry) {
            progress.advance(++done);
            if (entry.textIsPlanted) {
                planted << entry.dayName();
                return;
            }
            if (!entry.date) {
                undated << (entry.storedDate.isEmpty() ? QStringLiteral("Null") : QString::fromUtf8(entry.storedDate));
                return;
            }
            if (entry.text.isValidUtf8()) {
                sink.add(*entry.date, entry.textOrNull());
                return;
            }
            // The export is UTF-8 throughout; bytes that are none become U+FFFD.
            AdminIo::message(AdminText::tr("warning: the entry of %1 is not stored as UTF-8; "
                                           "its bad bytes are exported as U+FFFD.")
                                 .arg(entry.date->iso()));
            sink.add(*entry.date, QByteArrayView(entry.decodedText().toUtf8()));
        },
        diary.keyOrNull());
    progress.finish();
    sink.finish();

    AdminIo::message(AdminText::tr("Exported %1%2.")
                         .arg(AdminIo::counted(sink.count(), AdminText::tr("entry"), AdminText::tr("entries")))
                         .arg(options.out.isEmpty() ? QString() : AdminText::tr(" to ") + options.out));
    AdminIo::message(AdminText::tr("Note: the export is not protected by the diary's password; "
                                   "keep it where only you can read it."));
    AdminIo::leftOutPlanted(planted);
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
    struct Values
    {
        std::string format;
        std::string out;
        bool force = false;
    };
    auto values = std::make_shared<Values>();
    CLI::App *command = cli.addCommand("export",
                                       AdminText::tr("Write every entry, in date order, as markdown, as a folder of "
                                                     "text files or as JSON. The export is not password-protected.")
                                           .toStdString());
    command
        ->add_option("--format", values->format,
                     AdminText::tr("markdown (one file), text (a folder of YYYY-MM-DD.txt) or json").toStdString())
        ->required()
        ->check(CLI::IsMember({"markdown", "text", "json"}));
    command->add_option(
        "--out", values->out,
        AdminText::tr("The file (default: standard output) or, for text, the new folder").toStdString());
    command->add_flag("--force", values->force,
                      AdminText::tr("Replace an existing file (never the diary itself)").toStdString());
    command->callback([&cli, values] {
        cli.run([&] {
            return runExport({cli.database(), QString::fromStdString(values->format),
                              QString::fromStdString(values->out), values->force});
        });
    });
}
