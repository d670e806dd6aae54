// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/foundwordsdelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

// Each word is looked for again just past the end of its last match, so one word's matches never
// overlap (in "aaa", "aa" is found at 0 only), while matches of different words may overlap.
// Sorting the pairs puts them in order of start, then length.
QList<QPair<qsizetype, qsizetype>> FoundWordsDelegate::marks(const QString &line, qsizetype excerptStart) const
{
    QList<QPair<qsizetype, qsizetype>> found;
    for (const QString &word : m_words) {
        for (qsizetype at = line.indexOf(word, excerptStart, Qt::CaseInsensitive); at >= 0;
             at = line.indexOf(word, at + word.size(), Qt::CaseInsensitive))
            found.append({at, word.size()});
    }
    std::sort(found.begin(), found.end());
    return found;
}

void FoundWordsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant excerptStart = index.data(ExcerptStartRole);
    // With no words, or for an item without an excerpt start (such as a note row), the row is
    // drawn the usual way.
    if (m_words.isEmpty() || !excerptStart.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString line = item.text;
    // The row's background, selection and focus as the style draws them;
    // the line over it, with its marks.
    item.text.clear();
    QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    const bool selected = item.state & QStyle::State_Selected;
    QTextCharFormat marked;
    marked.setFontWeight(QFont::Bold);
    // The marks take the selection's colours the other way round in a selected row, so they still
    // stand out against the highlight.
    marked.setBackground(item.palette.brush(selected ? QPalette::Base : QPalette::Highlight));
    marked.setForeground(item.palette.brush(selected ? QPalette::Text : QPalette::HighlightedText));
    QList<QTextLayout::FormatRange> formats;
    for (const auto &[start, length] : marks(line, excerptStart.toLongLong()))
        formats.append({int(start), int(length), marked});

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    QTextLayout layout(line, item.font);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine text = layout.createLine();
    // A width far beyond any row keeps the whole line as one line; the clip rectangle set below
    // cuts it at the text area's edge.
    text.setLineWidth(1e6); // one line, cut at the row's end
    layout.endLayout();
    painter->save();
    painter->setClipRect(area);
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter, QPointF(area.left(), area.top() + (area.height() - text.height()) / 2));
    painter->restore();
}
