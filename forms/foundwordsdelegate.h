// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

// Draws a found day's line in the search window's list with the words
// searched for marked where they stand in its excerpt, in the colours of a
// text selection; the line itself, which a screen reader reads, stays plain.
class FoundWordsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The item's role that holds where its excerpt starts in its line: the
    // date before it is never marked.
    static constexpr int ExcerptStartRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The words to mark from now on (none: lines drawn as usual).
    void markWords(const QStringList &words) { m_words = words; }

    // Where the words stand in `line`'s excerpt, from `excerptStart` on:
    // start and length of each, in order, case not counting.
    QList<QPair<qsizetype, qsizetype>> marks(const QString &line, qsizetype excerptStart) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QStringList m_words;
};
