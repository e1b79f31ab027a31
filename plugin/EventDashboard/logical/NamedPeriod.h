// The periods a user can pick (today, last week, the last 12 months, a custom range of days) and
// the stretch of local time each covers at a given moment, with the stretch its trend compares
// with. Widget-free: the picker, the search plan and the report all resolve a choice here.
#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>
#include <string>
#include <string_view>

class QLocale;
class QString;

namespace EventDashboard {

// A stretch of time: start included, end not. Both in local time.
struct TimeRange
{
    QDateTime start;
    QDateTime end;

    // Both ends set and not reversed; an empty range (start == end) is valid.
    bool isValid() const { return start.isValid() && end.isValid() && start <= end; }
    bool isEmpty() const { return !isValid() || start == end; }
    // The local days it touches, counting a day it ends inside (0 when empty).
    int dayCount() const;
    bool operator==(const TimeRange& o) const { return start == o.start && end == o.end; }
    bool operator!=(const TimeRange& o) const { return !(*this == o); }
};

enum class PeriodName
{
    Today,
    Yesterday,
    ThisWeek,
    LastWeek,
    ThisMonth,
    LastMonth,
    Last7Days,
    Last31Days,
    Last90Days,
    Last12Months,
    Custom, // from–to, local days, both included
};

// The name's key in lower case with hyphens, as the report's --period takes it ("last-7-days");
// "custom" for Custom.
const char* periodKey(PeriodName name);
// The name of a key, exactly as periodKey prints it (so "custom" too); nullopt for anything else.
std::optional<PeriodName> parsePeriodKey(std::string_view key);

// The name as the picker shows it, in the user's language ("Last 12 months").
QString periodTitle(PeriodName name);

// What the picker holds: a named period, or a custom range of local days.
struct PeriodChoice
{
    PeriodName name = PeriodName::Last7Days;
    QDate from; // Custom only: the first and the last day, both included
    QDate to;

    static PeriodChoice named(PeriodName n) { return PeriodChoice{n, QDate(), QDate()}; }
    static PeriodChoice custom(const QDate& first, const QDate& last)
    {
        return PeriodChoice{PeriodName::Custom, first, last};
    }
    // A custom range needs both days, the first not after the last; a named period is always valid.
    bool isValid() const;
    bool operator==(const PeriodChoice& o) const
    {
        return name == o.name && (name != PeriodName::Custom || (from == o.from && to == o.to));
    }
    bool operator!=(const PeriodChoice& o) const { return !(*this == o); }
};

// A choice resolved at one moment: what it covers and what its trend compares with.
struct ResolvedPeriod
{
    TimeRange current;
    // The same stretch one period earlier: whole periods for whole ones (the week before last
    // week), and for one that runs to now the same length of the period before, ending at the same
    // wall-clock time (yesterday until this time of day; last month until this day of the month,
    // or its last day when it is shorter).
    TimeRange previous;
};

// The stretch `choice` covers at `now` in local time. Weeks start on locale.firstDayOfWeek();
// the last 7, 31 and 90 days are CStatsPeriod's rule (local midnight of the first day to now);
// the last 12 months run from the 1st of the month 11 months back to now. A custom range runs from
// the local midnight of its first day to the midnight after its last day, or to now when that is
// earlier. An invalid choice gives invalid ranges.
ResolvedPeriod resolvePeriod(const PeriodChoice& choice, const QDateTime& now,
                             const QLocale& locale);

} // namespace EventDashboard
