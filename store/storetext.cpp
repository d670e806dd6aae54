// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/storetext.h"

#include <QTranslator>

bool StoreText::chineseWanted()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(name);
        // Only the first variable that is not empty decides: with LC_ALL=C and LANG=zh_CN set,
        // LC_ALL is found first and the answer is false.
        if (!value.isEmpty())
            return value.startsWith("zh");
    }
    return false;
}

void StoreText::installChinese()
{
    // Owned by the application, which outlives every text.
    auto *translator = new QTranslator(QCoreApplication::instance());
    // When the load fails, the translator is deleted at once instead of staying parented to the
    // application.
    if (translator->load(QStringLiteral(":/i18n/mossvale-store_zh_CN.qm")))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
