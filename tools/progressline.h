#pragma once

#include <QElapsedTimer>
#include <QString>

// A line on standard error that tells how far a long piece of work has come.
// It appears only when standard error is a terminal and the work has taken
// more than a second, and it is wiped when the work ends.
class ProgressLine
{
public:
    ProgressLine(QString label, qint64 total);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    void advance(qint64 done);

private:
    QString m_label;
    qint64 m_total;
    bool m_terminal;
    bool m_shown = false;
    qint64 m_shownAt = 0;
    QElapsedTimer m_clock;
};
