// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/storetext.h"

#include <QTranslator>

void StoreText::installChinese()
{
    // Owned by the application, which outlives every text.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral(":/i18n/mossvale-store_zh_CN.qm")))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
