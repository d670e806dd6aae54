#pragma once

#include "exchangeentry.h"

#include <QStringList>
#include <functional>

// Almanah's diary.db, opened read-only: a row per day in `entries`, its text
// an XML document of Almanah's rich text (bold, italic, underline, links),
// its tags in `entry_tag`. The text becomes what the user saw, a link's
// address following its text; older rows may hold GTK's own serialisation
// of rich text, or plain text. A diary Almanah encrypted with GPG is refused
// with the way to decrypt it.
namespace AlmanahFormat {

void read(const QString &path, const std::function<void(ExchangeEntry &&)> &take, QStringList &skipped);

// The plain text of one stored `content`, for the tests and the fuzzer;
// throws ExchangeError naming `where` when it is damaged.
QString plainText(const QByteArray &content, int version, const QString &where);

} // namespace AlmanahFormat
