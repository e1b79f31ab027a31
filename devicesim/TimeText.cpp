// Time text parsing and local-day arithmetic over the C library's time zone database.
#include "TimeText.h"

#include <cstdio>
#include <ctime>

namespace devicesim {

// Counts years from March, so January and February belong to the previous year and a leap day
// falls at the end. 1970-01-01 becomes year 1969, era 4, yoe 369 and doy 306, so doe is 135080,
// and 4 * 146097 + 135080 - 719468 gives 0.
int64_t daysFromCivil(const CivilDate& d)
{
    // Howard Hinnant's algorithm: exact for every proleptic Gregorian date.
    const int64_t y = static_cast<int64_t>(d.year) - (d.month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted by 399 first to round down;
    // yoe then stays in 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // March is 0 and February 11.
    const int64_t mp = (d.month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Reverses daysFromCivil through the same March-based years and 400-year eras of 146097 days, so
// the two must keep the same constants.
CivilDate civilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. The last term matters only on an era's final
    // day, 146096, where it keeps the result at 399 instead of 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    CivilDate d;
    d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
    return d;
}

CivilDate addDays(const CivilDate& d, int64_t n)
{
    return civilFromDays(daysFromCivil(d) + n);
}

bool isValidDate(int year, int month, int day)
{
    // The month must be checked before it indexes the table below.
    if (month < 1 || month > 12 || day < 1)
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int limit = days[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= limit;
}

namespace {

// Reads exactly n decimal digits, refusing signs and spaces; out is written only on success.
bool digits(const std::string& s, size_t pos, size_t n, int& out)
{
    if (pos + n > s.size())
        return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

} // namespace

std::optional<int64_t> parseTimeText(const std::string& s)
{
    // yyyy-MM-ddTHH:mm:ss then Z (20 chars) or ±HH:MM (25 chars)
    if (s.size() != 20 && s.size() != 25)
        return std::nullopt;
    int year, month, day, hour, minute, second;
    // The length check above keeps these fixed positions inside the text.
    if (!digits(s, 0, 4, year) || s[4] != '-' || !digits(s, 5, 2, month) || s[7] != '-' ||
        !digits(s, 8, 2, day) || s[10] != 'T' || !digits(s, 11, 2, hour) || s[13] != ':' ||
        !digits(s, 14, 2, minute) || s[16] != ':' || !digits(s, 17, 2, second))
        return std::nullopt;
    // A leap second (60) and hour 24 are refused.
    if (!isValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int offset = 0;
    if (s.size() == 20) {
        if (s[19] != 'Z')
            return std::nullopt;
    } else {
        int oh, om;
        if ((s[19] != '+' && s[19] != '-') || !digits(s, 20, 2, oh) || s[22] != ':' ||
            !digits(s, 23, 2, om))
            return std::nullopt;
        if (oh > 23 || om > 59)
            return std::nullopt;
        offset = (oh * 3600 + om * 60) * (s[19] == '-' ? -1 : 1);
    }
    const int64_t local =
        daysFromCivil({year, month, day}) * 86400 + hour * 3600 + minute * 60 + second;
    // Local time is ahead of UTC by the offset, so 01:00:00+02:00 is 23:00:00Z of the day before.
    return local - offset;
}

CivilDate localDateOf(int64_t t)
{
    const time_t tt = static_cast<time_t>(t);
    struct tm tm
    {
    };
    localtime_r(&tt, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

int localOffsetAt(int64_t t)
{
    const time_t tt = static_cast<time_t>(t);
    struct tm tm
    {
    };
    localtime_r(&tt, &tm);
    return static_cast<int>(tm.tm_gmtoff);
}

int64_t localDayStart(const CivilDate& date)
{
    // Search rather than mktime: a midnight that daylight saving skips has no local 00:00, and the
    // day then starts at the first instant that carries its date.
    const int64_t utcMidnight = daysFromCivil(date) * 86400;
    int64_t lo = utcMidnight - 2 * 86400; // local date surely before `date`
    int64_t hi = utcMidnight + 2 * 86400; // local date surely not before `date`
    // Keeps lo before the date and hi not before it, until they are adjacent seconds; the four-day
    // span takes about 19 steps. If the zone skipped the whole date, hi is the start of the next
    // date that exists.
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (localDateOf(mid) < date)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

int64_t localHourStart(int64_t t)
{
    const time_t tt = static_cast<time_t>(t);
    struct tm tm
    {
    };
    localtime_r(&tt, &tm);
    // At local 10:47:30 this takes off 2850 seconds. Using local minutes also suits zones whose
    // offset is not a whole hour.
    return t - (tm.tm_min * 60 + tm.tm_sec);
}

std::string formatOffset(int offsetSeconds)
{
    if (offsetSeconds == 0)
        return "Z";
    const char sign = offsetSeconds < 0 ? '-' : '+';
    // The sign is split off first so that both remainders stay positive: -12600 gives "-03:30".
    // Odd seconds of an offset are dropped.
    const int a = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", sign, (a / 3600) % 100, (a / 60) % 60);
    return buf;
}

std::string formatLocalTimeText(int64_t t)
{
    const time_t tt = static_cast<time_t>(t);
    struct tm tm
    {
    };
    localtime_r(&tt, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return std::string(buf) + formatOffset(static_cast<int>(tm.tm_gmtoff));
}

} // namespace devicesim
