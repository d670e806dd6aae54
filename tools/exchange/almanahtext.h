// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/exchange/exchangeentry.h"

#include <QByteArray>
#include <QString>

// The text of one Almanah entry as the user saw it. Almanah stores an XML
// document of its rich text (<entry xmlns="…/almanah-diary/entry/2.0/"> with
// <bold>, <italic>, <underline>, <link uri>): the formatting goes, a link's
// address follows its text in brackets. Rows of the first version hold GTK's
// own serialisation of rich text, or plain text.
namespace AlmanahText {

// Throws ExchangeError naming `where` when the content is damaged.
QString plainText(const QByteArray &content, int version, const QString &where);

} // namespace AlmanahText
