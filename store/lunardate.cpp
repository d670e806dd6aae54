// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/lunardate.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace {

// ICU counts the Chinese years from 2637 BC: the lunar year that begins in
// Gregorian year Y is its year Y + 2637.
constexpr int ChineseEpochOffset = 2637;
// Julian day number of 1970-01-01, where ICU's milliseconds start.
constexpr qint64 UnixEpochJulianDay = 2440588;
constexpr double DayMs = 86400000.0;

const std::array<const char16_t *, 10> Stems{u"甲", u"乙", u"丙", u"丁", u"戊", u"己", u"庚", u"辛", u"壬", u"癸"};
const std::array<const char16_t *, 12> Branches{u"子", u"丑", u"寅", u"卯", u"辰", u"巳",
                                                u"午", u"未", u"申", u"酉", u"戌", u"亥"};
const std::array<const char16_t *, 12> Animals{u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                               u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};
const std::array<const char16_t *, 12> Months{u"正", u"二", u"三", u"四", u"五", u"六",
                                              u"七", u"八", u"九", u"十", u"冬", u"腊"};
const std::array<const char16_t *, 10> Digits{u"一", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十"};
// The 24 terms from the March equinox on, one each 15 degrees of the sun's
// longitude.
const std::array<const char16_t *, 24> Terms{u"春分", u"清明", u"谷雨", u"立夏", u"小满", u"芒种", u"夏至", u"小暑",
                                             u"大暑", u"立秋", u"处暑", u"白露", u"秋分", u"寒露", u"霜降", u"立冬",
                                             u"小雪", u"大雪", u"冬至", u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰"};

struct LunarFields
{
    int cycleYear = 0;
    int month = 0;
    bool leap = false;
    int day = 0;
};

// One calendar per thread: an ICU calendar is not to be shared, and making
// one costs far more than asking it.
icu::Calendar *chineseCalendar()
{
    thread_local const std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> made(
            icu::Calendar::createInstance(*icu::TimeZone::getGMT(), icu::Locale("zh_CN@calendar=chinese"), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return calendar.get();
}

std::optional<LunarFields> icuFieldsOf(const QDate &date)
{
    icu::Calendar *calendar = chineseCalendar();
    if (!calendar || !date.isValid())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Noon in the calendar's zone (GMT) is the day itself; ICU reckons the
    // months' beginnings in China's time, whatever the zone.
    calendar->setTime((static_cast<double>(date.toJulianDay() - UnixEpochJulianDay) + 0.5) * DayMs, status);
    LunarFields fields;
    fields.cycleYear = calendar->get(UCAL_YEAR, status);
    fields.month = calendar->get(UCAL_MONTH, status) + 1;
    fields.leap = calendar->get(UCAL_IS_LEAP_MONTH, status) != 0;
    fields.day = calendar->get(UCAL_DATE, status);
    if (U_FAILURE(status) || fields.cycleYear < 1 || fields.cycleYear > 60)
        return std::nullopt;
    return fields;
}

// ICU works each day out afresh from the moon and the sun, some tens of
// microseconds; a month once met is known by its first day. A day within
// the 29 days every month has (or the 30 of a month seen to have them)
// counts from there; any other day asks ICU.
struct KnownMonth
{
    LunarFields first; // of its 初一
    int days = 29;     // at least
};
constexpr size_t MostKnownMonths = 4096; // two centuries hold about 2,500

std::optional<LunarFields> fieldsOf(const QDate &date)
{
    thread_local std::map<qint64, KnownMonth> known; // by the Julian day of the 初一
    if (!date.isValid())
        return std::nullopt;
    const qint64 day = date.toJulianDay();
    if (auto after = known.upper_bound(day); after != known.begin()) {
        const auto &[firstDay, month] = *std::prev(after);
        if (day - firstDay < month.days) {
            LunarFields fields = month.first;
            fields.day = static_cast<int>(day - firstDay) + 1;
            return fields;
        }
    }
    const std::optional<LunarFields> fields = icuFieldsOf(date);
    if (!fields)
        return std::nullopt;
    if (known.size() >= MostKnownMonths)
        known.clear();
    KnownMonth &month = known[day - (fields->day - 1)];
    month.first = *fields;
    month.first.day = 1;
    month.days = std::max(month.days, fields->day);
    return fields;
}

// The sun's apparent ecliptic longitude in degrees at Julian ephemeris day
// `jde`: the low-precision solar coordinates of Meeus, Astronomical
// Algorithms, chapter 25 (within about 0.01 degree, a quarter of an hour of
// the sun's motion, from 1900 to 2100).
double sunLongitude(double jde)
{
    constexpr double Degree = 3.14159265358979323846 / 180.0;
    const double t = (jde - 2451545.0) / 36525.0;
    const double meanLongitude = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double anomaly = (357.52911 + 35999.05029 * t - 0.0001537 * t * t) * Degree;
    const double centre = (1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(anomaly)
        + (0.019993 - 0.000101 * t) * std::sin(2 * anomaly) + 0.000289 * std::sin(3 * anomaly);
    const double node = (125.04 - 1934.136 * t) * Degree;
    const double apparent = meanLongitude + centre - 0.00569 - 0.00478 * std::sin(node);
    return std::fmod(std::fmod(apparent, 360.0) + 360.0, 360.0);
}

// Terrestrial time runs ahead of universal time by ΔT: Morrison and
// Stephenson's parabola, within half a minute over these two centuries,
// which is far below the longitude's own error.
double deltaTDays(double year)
{
    const double u = (year - 1820.0) / 100.0;
    return (-20.0 + 32.0 * u * u) / 86400.0;
}

// The term whose longitude the sun reaches during `date` in Beijing (UTC+8),
// if any.
QString solarTermOn(const QDate &date)
{
    // Beijing's midnight is 16:00 UTC of the day before; a Julian day starts
    // at noon UTC.
    const double start = static_cast<double>(date.toJulianDay()) - 0.5 - 8.0 / 24.0;
    const double lag = deltaTDays(date.year() + (date.dayOfYear() - 0.5) / date.daysInYear());
    const int before = static_cast<int>(sunLongitude(start + lag) / 15.0);
    const int after = static_cast<int>(sunLongitude(start + 1.0 + lag) / 15.0);
    if (before == after)
        return {};
    return QString::fromUtf16(Terms[static_cast<size_t>(after % 24)]);
}

QStringList festivalsOf(const LunarFields &fields, const QDate &date, const QString &term)
{
    QStringList names;
    if (!fields.leap) {
        struct Festival
        {
            int month;
            int day;
            const char16_t *name;
        };
        static constexpr std::array<Festival, 7> Fixed{{{1, 1, u"春节"},
                                                        {1, 15, u"元宵"},
                                                        {5, 5, u"端午"},
                                                        {7, 7, u"七夕"},
                                                        {8, 15, u"中秋"},
                                                        {9, 9, u"重阳"},
                                                        {12, 8, u"腊八"}}};
        for (const Festival &festival : Fixed)
            if (fields.month == festival.month && fields.day == festival.day)
                names << QString::fromUtf16(festival.name);
        // The eve is the twelfth month's last day, the 29th or the 30th.
        if (fields.month == 12 && fields.day >= 29) {
            const std::optional<LunarFields> next = fieldsOf(date.addDays(1));
            if (next && next->month == 1 && next->day == 1 && !next->leap)
                names << QStringLiteral("除夕");
        }
    }
    if (term == QLatin1String("清明"))
        names << term;
    return names;
}

} // namespace

std::optional<LunarDate> LunarDate::of(const QDate &date)
{
    const std::optional<LunarFields> fields = fieldsOf(date);
    if (!fields)
        return std::nullopt;
    LunarDate lunar;
    lunar.cycleYear = fields->cycleYear;
    lunar.month = fields->month;
    lunar.leapMonth = fields->leap;
    lunar.day = fields->day;
    lunar.solarTerm = solarTermOn(date);
    lunar.festivals = festivalsOf(*fields, date, lunar.solarTerm);
    return lunar;
}

std::optional<QDate> LunarDate::dayOf(int year, int month, int day)
{
    icu::Calendar *calendar = chineseCalendar();
    if (!calendar || month < 1 || month > 12 || day < 1 || day > 30)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, year + ChineseEpochOffset);
    calendar->set(UCAL_MONTH, month - 1);
    calendar->set(UCAL_IS_LEAP_MONTH, 0);
    calendar->set(UCAL_DATE, day);
    const UDate at = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    const QDate date = QDate::fromJulianDay(static_cast<qint64>(std::floor(at / DayMs)) + UnixEpochJulianDay);
    // A 30th asked of a month of 29 days runs on into the next month.
    const std::optional<LunarFields> back = fieldsOf(date);
    if (!back || back->month != month || back->day != day || back->leap)
        return std::nullopt;
    return date;
}

QString LunarDate::yearName() const
{
    const auto index = static_cast<size_t>(cycleYear - 1);
    return QString::fromUtf16(Stems[index % 10]) + QString::fromUtf16(Branches[index % 12]);
}

QString LunarDate::animal() const
{
    return QString::fromUtf16(Animals[static_cast<size_t>(cycleYear - 1) % 12]);
}

QString LunarDate::monthName() const
{
    return (leapMonth ? QStringLiteral("闰") : QString()) + QString::fromUtf16(Months[static_cast<size_t>(month - 1)])
        + u'月';
}

QString LunarDate::dayName() const
{
    const auto digit = [](int n) { return QString::fromUtf16(Digits[static_cast<size_t>(n - 1)]); };
    if (day <= 10)
        return QStringLiteral("初") + digit(day);
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    return (day < 20 ? QStringLiteral("十") : QStringLiteral("廿")) + digit(day % 10);
}

QString LunarDate::shortText() const
{
    QStringList parts{monthName() + dayName()};
    if (!solarTerm.isEmpty() && !festivals.contains(solarTerm))
        parts << solarTerm;
    parts << festivals;
    return parts.join(u' ');
}

QString LunarDate::text() const
{
    return QStringLiteral("农历%1年(%2) ").arg(yearName(), animal()) + shortText();
}

QString lunarText(const QDate &date)
{
    const std::optional<LunarDate> lunar = LunarDate::of(date);
    return lunar ? lunar->text() : QString();
}

QString shortLunarText(const QDate &date)
{
    const std::optional<LunarDate> lunar = LunarDate::of(date);
    return lunar ? lunar->shortText() : QString();
}
