#pragma once

#include "exchangeentry.h"

#include <QStringList>
#include <functional>

// Diaries of other programs that `import --from` reads. Each keeps a page
// per calendar day; what they keep beside the text (tags, categories) goes
// on a last line of the day's text, "#work #旅行", so that search finds it.
// Markup typed as text stays as it was typed.
enum class OtherDiary { RedNotebook, Almanah, Lifeograph };

namespace OtherDiaryText {

// `text` with a last line of `tags`, each as "#tag" with its spaces made
// "_" so that a tag stays one word; the line break follows the text's own.
QByteArray withTags(const QString &text, const QStringList &tags);

} // namespace OtherDiaryText

// Hands the entries of the diary at `path` to `take`, in date order, one per
// day. `skipped` gets a line for each thing left out and why. Throws
// ExchangeError when the diary cannot be read or is not in its format.
void readOtherDiary(OtherDiary format, const QString &path, const std::function<void(ExchangeEntry &&)> &take,
                    QStringList &skipped);
