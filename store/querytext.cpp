// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/querytext.h"

#include "store/datetext.h"
#include "store/storeerror.h"
#include "store/storetext.h"

#include <QRegularExpression>

DiaryQuery parseQueryText(const QString &text)
{
    // Groups 1 and 3 take optional brackets around the table name, groups 4 and 5 around date, and
    // group 6 the text between the '#' signs. The pattern is static, so it is built once.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+(\[?)([A-Za-z_][A-Za-z0-9_]*)(\]?))"
                       R"((?:\s+where\s+(\[?)date(\]?)\s*=\s*#([^#]*)#)?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);

    const QRegularExpressionMatch m = pattern.match(text);
    // Each pair of brackets must be both there or both absent. "select * from [T" fails because
    // group 1 is set and group 3 is empty.
    const bool bracketsPaired = m.hasMatch() && m.captured(1).isEmpty() == m.captured(3).isEmpty()
        && m.captured(4).isEmpty() == m.captured(5).isEmpty();
    if (!bracketsPaired)
        throw StoreError(StoreError::QueryNotUnderstood,
                         StoreText::tr("a query the record source does not understand: %1").arg(text));

    DiaryQuery query;
    query.table = m.captured(2);
    // A start of 0 or more tells "#...#" apart from no where clause at all. Even "date=##" has a
    // start, and it then fails as a date.
    if (m.capturedStart(6) >= 0) {
        const QString dayText = m.captured(6);
        const QDate day = DateText::toDate(dayText.trimmed());
        if (!day.isValid())
            throw StoreError(StoreError::DateNotReadable, StoreText::tr("a date that cannot be read: %1").arg(dayText));
        query.day = day;
    }
    return query;
}
