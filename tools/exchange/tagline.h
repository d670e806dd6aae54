// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What other diaries keep beside a day's text (tags, categories) goes on a
// last line of it, "#work #旅行", so that search finds it.
namespace TagLine {

// `text` with a last line of `tags`, each as "#tag" with its spaces made
// "_" so that a tag stays one word; the line break follows the text's own.
QByteArray withTags(const QString &text, const QStringList &tags);

} // namespace TagLine
