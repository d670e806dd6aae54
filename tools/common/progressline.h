// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>

// A line on standard error that tells how far a long piece of work has come.
// It appears only when standard error is a terminal and the work has taken
// more than a second, and it is wiped when the work ends or a message is
// written, so that it never mixes with other text.
class ProgressLine
{
public:
    ProgressLine(QString label, qint64 total);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    void advance(qint64 done);
    void finish();

    // Wipes the line that is showing, if any; the next advance redraws it.
    static void wipeShown();

private:
    QString m_label;
    qint64 m_total;
    bool m_terminal;
    qint64 m_shownAt = -1;
    QElapsedTimer m_clock;
};
