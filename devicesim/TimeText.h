// Time texts of the device protocol ("yyyy-MM-ddTHH:mm:ssZ" or "...±HH:MM") and local-day
// arithmetic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace devicesim {

struct CivilDate
{
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    bool operator==(const CivilDate& o) const
    {
        return year == o.year && month == o.month && day == o.day;
    }
    bool operator<(const CivilDate& o) const
    {
        if (year != o.year)
            return year < o.year;
        if (month != o.month)
            return month < o.month;
        return day < o.day;
    }
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(const CivilDate& d);
CivilDate civilFromDays(int64_t days);
CivilDate addDays(const CivilDate& d, int64_t n);
bool isValidDate(int year, int month, int day);

// The instant a time text names, or nothing when the text is not exactly of that form.
std::optional<int64_t> parseTimeText(const std::string& text);

// Local time zone (TZ) helpers.
CivilDate localDateOf(int64_t t);
int localOffsetAt(int64_t t);                 // seconds east of UTC in force at t
int64_t localDayStart(const CivilDate& date); // first instant whose local date is `date`
// The instant the local hour holding t began (t less its local minutes and seconds): an hour that
// daylight saving repeats is two hours, each with its own offset.
int64_t localHourStart(int64_t t);
// "yyyy-MM-ddTHH:mm:ss" of t in local time with the offset in force at t ("Z" when zero).
std::string formatLocalTimeText(int64_t t);
// Any offset as "Z" or "±HH:MM".
std::string formatOffset(int offsetSeconds);

} // namespace devicesim
