// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/common/admintext.h"

#include "store/storetext.h"

#include <QTranslator>

bool AdminText::chineseWanted()
{
    return StoreText::chineseWanted();
}

QLocale AdminText::locale()
{
    return chineseWanted() ? QLocale(QLocale::Chinese, QLocale::China) : QLocale::c();
}

void AdminText::install()
{
    if (!chineseWanted())
        return;
    // The store's descriptions come in the same language as the tool's texts.
    StoreText::installChinese();
    // Owned by the application, which outlives every text.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral(":/i18n/mossvale-admin_zh_CN.qm")))
        QCoreApplication::installTranslator(translator);
}
