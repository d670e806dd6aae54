// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/common/adminio.h"

#include "store/storeerror.h"
#include "tools/common/admintext.h"
#include "tools/common/progressline.h"

#include <cstdio>
#include <unistd.h>

namespace AdminIo {

// Writes the text as UTF-8 and ends it with a newline, so each call is one whole line on standard
// error; ProgressLine::wipeShown is called before the write.
void message(const QString &text)
{
    ProgressLine::wipeShown();
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

// Returns Failure, so a subcommand can end with `return fail(...)` and hand that status straight
// to guarded.
int fail(const QString &text)
{
    message(QStringLiteral("mossvale-admin: ") + text);
    return Failure;
}

// The bytes go out unchanged, with no newline and no translation. Standard output is flushed only
// in guarded, where a failed flush can still turn the status into Failure.
void result(QByteArrayView bytes)
{
    if (!bytes.isEmpty()) // an empty view may have no bytes at all
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

void resultLine(const QString &line)
{
    result(line.toUtf8() + '\n');
}

QString printable(const QString &name)
{
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            shown += QStringLiteral("\\\\");
        else if (u < 0x20 || u == 0x7f)
            shown += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if ((u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029 || (u >= 0x202a && u <= 0x202e)
                 || (u >= 0x2066 && u <= 0x2069))
            shown += QStringLiteral("\\u{%1}").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

void leftOutPlanted(const QStringList &days)
{
    if (days.isEmpty())
        return;
    message(AdminText::tr("warning: %1 left out: stored in the clear in a diary whose texts are all encrypted, "
                          "so not written by the program (changed behind its back?): %2")
                .arg(counted(days.size(), AdminText::tr("entry"), AdminText::tr("entries")),
                     days.join(QStringLiteral(", "))));
}

// The plain number is used, not a locale's digits: counted(1, "entry", "entries") gives "1 entry",
// while 0 and 2 both take the plural ("0 entries").
QString counted(qint64 count, const QString &singular, const QString &plural)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? singular : plural);
}

DiaryLock::State takeWindowLock(DiaryLock &lock)
{
    // The state is returned unchanged, so the caller decides what HeldElsewhere means; takenFrom
    // is not empty only when a lock left by another computer was taken over.
    const DiaryLock::State state = lock.take();
    if (!lock.takenFrom().isEmpty())
        message(AdminText::tr("The diary's lock named another computer, %1, which left it: it is taken over, but "
                              "the diary may be open there.")
                    .arg(printable(lock.takenFrom())));
    return state;
}

void movedAside(const QList<DiaryFile::MovedAside> &moved)
{
    for (const DiaryFile::MovedAside &move : moved)
        message(AdminText::tr("%1 was left by an interrupted change to an earlier file; it is kept as %2 so "
                              "that it is never played into the new one.")
                    .arg(move.from, move.to));
}

// isatty returns 1 for a terminal and 0 otherwise, so anything but 1 counts as no terminal.
bool standardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

// Three cases: an SQLite failure shows its extended code, a system failure its error number, and
// any other failure the store's own error code as an integer.
QString describe(const StoreError &error)
{
    const EngineCode &engine = error.engine();
    if (engine.isSqlite())
        return AdminText::tr("SQLite error %1: %2").arg(engine.extended).arg(error.description());
    if (engine.isSystem())
        return AdminText::tr("system error %1: %2").arg(engine.code).arg(error.description());
    return AdminText::tr("error %1: %2").arg(int(error.code())).arg(error.description());
}

int guarded(const std::function<int()> &command)
{
    try {
        // A write error on buffered standard output may only show up at the flush; without this
        // check the command's own status would report success for output that never arrived.
        const int status = command();
        if (std::fflush(stdout) != 0)
            return fail(AdminText::tr("could not write to standard output."));
        return status;
    } catch (const StoreError &error) {
        return fail(describe(error));
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
}

} // namespace AdminIo
