// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/common/progressline.h"

#include "tools/common/adminio.h"
#include "tools/common/admintext.h"

#include <cstdio>

namespace {

// Nothing is drawn during the first second, so short work never shows a line; after that the line
// is redrawn at most every 200 ms.
constexpr qint64 QuietMs = 1000;
constexpr qint64 RefreshMs = 200;

// Shared by every ProgressLine, so the static wipeShown can clear whichever line is on screen, and
// the next advance then redraws at once.
bool lineShowing = false;

} // namespace

ProgressLine::ProgressLine(QString label, qint64 total)
    : m_label(std::move(label)), m_total(total), m_terminal(AdminIo::standardErrorIsTerminal())
{
    m_clock.start();
}

ProgressLine::~ProgressLine()
{
    finish();
}

void ProgressLine::advance(qint64 done)
{
    if (!m_terminal || m_total <= 0)
        return;
    const qint64 now = m_clock.elapsed();
    if (now < QuietMs || (lineShowing && now - m_shownAt < RefreshMs))
        return;
    // The leading carriage return makes each redraw overwrite the last one. The percentage uses
    // integer division, so 37 done of 200 shows 18%.
    const QByteArray line = AdminText::tr("%1: %2% (%3 of %4)")
                                .prepend(u'\r')
                                .arg(m_label)
                                .arg(done * 100 / m_total)
                                .arg(done)
                                .arg(m_total)
                                .toUtf8();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    lineShowing = true;
    m_shownAt = now;
}

void ProgressLine::finish()
{
    m_total = 0;
    wipeShown();
}

void ProgressLine::wipeShown()
{
    if (!lineShowing)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    lineShowing = false;
}
