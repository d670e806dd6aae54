// SPDX-License-Identifier: GPL-3.0-or-later
#include "querytext.h"

#include "datetext.h"
#include "storeerror.h"

#include <QRegularExpression>

DiaryQuery parseQueryText(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+(\[?)([A-Za-z_][A-Za-z0-9_]*)(\]?))"
                       R"((?:\s+where\s+(\[?)date(\]?)\s*=\s*#([^#]*)#)?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);

    const QRegularExpressionMatch m = pattern.match(text);
    const bool bracketsPaired = m.hasMatch() && m.captured(1).isEmpty() == m.captured(3).isEmpty()
                                && m.captured(4).isEmpty() == m.captured(5).isEmpty();
    if (!bracketsPaired)
        throw StoreError(StoreError::QueryNotUnderstood,
                         QStringLiteral("无法理解的查询语句: %1").arg(text));

    DiaryQuery query;
    query.table = m.captured(2);
    if (m.capturedStart(6) >= 0) {
        const QString dayText = m.captured(6);
        const QDate day = DateText::toDate(dayText.trimmed());
        if (!day.isValid())
            throw StoreError(StoreError::DateNotReadable,
                             QStringLiteral("无法识别的日期: %1").arg(dayText));
        query.day = day;
    }
    return query;
}
