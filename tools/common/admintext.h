// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QLocale>

// The texts mossvale-admin shows a person, in the user's language: English as
// written in the code, Chinese from translations/mossvale-admin_zh_CN.ts when
// the locale is Chinese. Machine-readable output (exports, file formats) is
// never passed through here.
//
//     AdminIo::message(AdminText::tr("Created %1.").arg(path));
//
// lupdate finds every AdminText::tr("...") call; the context is AdminText.
class AdminText
{
    Q_DECLARE_TR_FUNCTIONS(AdminText)

public:
    // Whether the user's locale is Chinese: the first of LC_ALL, LC_MESSAGES
    // and LANG that is set and not empty starts with "zh".
    static bool chineseWanted();
    // The locale of the texts: Chinese (China) when chineseWanted(), else C,
    // whose names are English.
    static QLocale locale();
    // Installs the embedded Chinese translations, the tool's and the store's,
    // when chineseWanted(); call it once after the QCoreApplication is made
    // and before any text is built.
    static void install();
};
