// SPDX-License-Identifier: GPL-3.0-or-later
// The date-text reader on any text under any of a dozen locales: a text it
// reads as a day gives, written back and read again, the same day; writing
// that day with any time of day does not fail.
#include "fuzz/fuzzlocale.h"
#include "store/datetext.h"

#include <QDateTime>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QLocale locale = FuzzInput::localeOf(data[0]);
    const QString text = FuzzInput::textOf(data + 1, size - 1);

    const QDate day = DateText::toDate(text, locale);
    if (!FuzzInput::isWritableDay(day))
        return 0;
    const QString written = DateText::fromDate(day, locale);
    if (DateText::toDate(written, locale) != day)
        std::abort();
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(size * 7919 % 86400000));
    (void)DateText::fromDateTime(QDateTime(day, time), locale);
    return 0;
}
