/*
 * Writes the admin tool's output: notes and failures go to standard error as UTF-8 lines, after
 * any shown progress line is wiped, while results go to standard output. `guarded` runs a command
 * body and turns a thrown StoreError, SQLite exception or standard exception, or an unflushable
 * standard output, into one prefixed message and the Failure status, so command bodies may throw
 * instead of returning codes.
 */
#include "adminio.h"

#include "progressline.h"
#include "storeerror.h"

#include <SQLiteCpp/Exception.h>
#include <cstdio>
#include <unistd.h>

namespace AdminIo {

void message(const QString &text)
{
    ProgressLine::wipeShown();
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

int fail(const QString &text)
{
    message(QStringLiteral("mossvale-admin: ") + text);
    return Failure;
}

void result(QByteArrayView bytes)
{
    if (!bytes.isEmpty()) // an empty view may have no bytes at all
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

void resultLine(const QString &line)
{
    result(line.toUtf8() + '\n');
}

QString counted(qint64 count, const QString &singular, const QString &plural)
{
    // Picks the word by the count, e.g. counted(1, "entry", "entries") gives "1 entry" and a count
    // of 0 gives "0 entries".
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? singular : plural);
}

bool standardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

int guarded(const std::function<int()> &command)
{
    try {
        const int status = command();
        // Buffered results may only fail on the flush; checking it keeps a lost write from
        // reporting the command's own success.
        if (std::fflush(stdout) != 0)
            return fail(QStringLiteral("could not write to standard output."));
        return status;
    } catch (const StoreError &error) {
        return fail(QStringLiteral("error %1: %2").arg(error.number()).arg(error.description()));
    } catch (const SQLite::Exception &error) {
        return fail(QStringLiteral("error %1: %2")
                        .arg(error.getExtendedErrorCode())
                        .arg(QString::fromUtf8(error.what())));
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
}

} // namespace AdminIo
