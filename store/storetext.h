// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>

// The store's texts for people (the descriptions of StoreError above all),
// written in English and translated like the companion tool's own: the
// windows always show them in Chinese, mossvale-admin in the user's language.
// lupdate finds every StoreText::tr("...") call; the context is StoreText.
class StoreText
{
    Q_DECLARE_TR_FUNCTIONS(StoreText)

public:
    // Whether the user's locale asks for Chinese: the first of LC_ALL,
    // LC_MESSAGES and LANG that is set and not empty starts with "zh". Read
    // from the environment, so it answers before any application object.
    static bool chineseWanted();
    // Installs the store's Chinese translation, embedded as :/i18n/. Call it
    // once after the application object is made and before any text is
    // built.
    static void installChinese();
};
