// The named periods of the picker and the report, resolved in local time.
#include "EventDashboard/logical/NamedPeriod.h"

#include "EventDashboard/logical/StatsPeriod.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <iterator>

namespace EventDashboard {

namespace {

struct NameKey
{
    PeriodName name;
    const char* key;
};

// Both directions read this one table: periodKey goes from name to key, parsePeriodKey from key to
// name. A new PeriodName needs a row here, or its key is empty and cannot be parsed.
constexpr NameKey kKeys[] = {
    {PeriodName::Today, "today"},
    {PeriodName::Yesterday, "yesterday"},
    {PeriodName::ThisWeek, "this-week"},
    {PeriodName::LastWeek, "last-week"},
    {PeriodName::ThisMonth, "this-month"},
    {PeriodName::LastMonth, "last-month"},
    {PeriodName::Last7Days, "last-7-days"},
    {PeriodName::Last31Days, "last-31-days"},
    {PeriodName::Last90Days, "last-90-days"},
    {PeriodName::Last12Months, "last-12-months"},
    {PeriodName::Custom, "custom"},
};

// Whole local days, with afterLast itself excluded: yesterday is days(today - 1, today). Both
// bounds are day starts rather than a start plus 24 hours, so a day on which the clocks change
// keeps its real length.
TimeRange days(const QDate& first, const QDate& afterLast)
{
    return TimeRange{localDayStart(first), localDayStart(afterLast)};
}

// A stretch that runs to now compared with the same stretch moved back by whole days or months:
// from the first instant of the earlier day to the same wall-clock time (on the shorter month's
// last day where the month is shorter). Every stretch here starts at a day's first instant.
TimeRange backByDays(const TimeRange& r, int n)
{
    return TimeRange{localDayStart(r.start.date().addDays(-n)), addLocalDays(r.end, -n)};
}

TimeRange backByMonths(const TimeRange& r, int n)
{
    // At 10:00 on 31 March of a common year, one month back gives 1 February 00:00 to 28 February
    // 10:00.
    return TimeRange{localDayStart(r.start.date().addMonths(-n)), addLocalMonths(r.end, -n)};
}

// Both stretches come from CStatsPeriod, so the comparison follows its previous() and not
// backByDays.
ResolvedPeriod lastDays(const QDateTime& now, int n)
{
    const CStatsPeriod period = CStatsPeriod::lastDaysEndingAt(now, n);
    const CStatsPeriod before = period.previous();
    return {{period.start(), period.end()}, {before.start(), before.end()}};
}

} // namespace

int TimeRange::dayCount() const
{
    if (isEmpty())
        return 0;
    // The end is exclusive, so the last day touched is that of the millisecond before it. From 1
    // May 00:00 to 3 May 00:00 counts 2 days; ending at 00:01 on 3 May counts 3.
    return static_cast<int>(start.date().daysTo(end.addMSecs(-1).date())) + 1;
}

const char* periodKey(PeriodName name)
{
    for (const NameKey& k : kKeys)
        if (k.name == name)
            return k.key;
    return "";
}

std::optional<PeriodName> parsePeriodKey(std::string_view key)
{
    // Compares the text, not the pointers, and is case-sensitive.
    const auto it = std::find_if(std::begin(kKeys), std::end(kKeys),
                                 [&](const NameKey& k) { return key == k.key; });
    if (it == std::end(kKeys))
        return std::nullopt;
    return it->name;
}

QString periodTitle(PeriodName name)
{
    // Each title is a literal inside its translate call because Qt's lupdate collects only literal
    // strings for translation.
    switch (name) {
    case PeriodName::Today:
        return QCoreApplication::translate("EventDashboard", "Today");
    case PeriodName::Yesterday:
        return QCoreApplication::translate("EventDashboard", "Yesterday");
    case PeriodName::ThisWeek:
        return QCoreApplication::translate("EventDashboard", "This week");
    case PeriodName::LastWeek:
        return QCoreApplication::translate("EventDashboard", "Last week");
    case PeriodName::ThisMonth:
        return QCoreApplication::translate("EventDashboard", "This month");
    case PeriodName::LastMonth:
        return QCoreApplication::translate("EventDashboard", "Last month");
    case PeriodName::Last7Days:
        return QCoreApplication::translate("EventDashboard", "Last 7 days");
    case PeriodName::Last31Days:
        return QCoreApplication::translate("EventDashboard", "Last 31 days");
    case PeriodName::Last90Days:
        return QCoreApplication::translate("EventDashboard", "Last 90 days");
    case PeriodName::Last12Months:
        return QCoreApplication::translate("EventDashboard", "Last 12 months");
    case PeriodName::Custom:
        return QCoreApplication::translate("EventDashboard", "Custom range");
    }
    return QString();
}

bool PeriodChoice::isValid() const
{
    if (name != PeriodName::Custom)
        return true;
    return from.isValid() && to.isValid() && from <= to;
}

ResolvedPeriod resolvePeriod(const PeriodChoice& choice, const QDateTime& now,
                             const QLocale& locale)
{
    // The default result holds null times, so both ranges fail isValid() and count 0 days.
    if (!choice.isValid() || !now.isValid())
        return ResolvedPeriod();
    // Converted before the date is taken, since a time given in UTC can fall on a different local
    // day.
    const QDateTime local = now.toLocalTime();
    const QDate today = local.date();
    // Qt numbers Monday 1 to Sunday 7, and adding 7 keeps the remainder from going negative. With
    // weeks starting on Sunday, a Wednesday gives (3 - 7 + 7) % 7 = 3 days back; the first day of
    // the week gives 0.
    const int sinceWeekStart = (today.dayOfWeek() - static_cast<int>(locale.firstDayOfWeek()) + 7) % 7;
    const QDate weekStart = today.addDays(-sinceWeekStart);
    const QDate monthStart(today.year(), today.month(), 1);

    switch (choice.name) {
    case PeriodName::Today: {
        const TimeRange current{localDayStart(today), local};
        return {current, backByDays(current, 1)};
    }
    case PeriodName::Yesterday:
        return {days(today.addDays(-1), today), days(today.addDays(-2), today.addDays(-1))};
    case PeriodName::ThisWeek: {
        const TimeRange current{localDayStart(weekStart), local};
        return {current, backByDays(current, 7)};
    }
    case PeriodName::LastWeek:
        return {days(weekStart.addDays(-7), weekStart),
                days(weekStart.addDays(-14), weekStart.addDays(-7))};
    case PeriodName::ThisMonth: {
        const TimeRange current{localDayStart(monthStart), local};
        return {current, backByMonths(current, 1)};
    }
    case PeriodName::LastMonth:
        return {days(monthStart.addMonths(-1), monthStart),
                days(monthStart.addMonths(-2), monthStart.addMonths(-1))};
    case PeriodName::Last7Days:
        return lastDays(local, 7);
    case PeriodName::Last31Days:
        return lastDays(local, 31);
    case PeriodName::Last90Days:
        return lastDays(local, 90);
    case PeriodName::Last12Months: {
        // Eleven months back plus the running month makes twelve. On 15 May 2024 this starts on 1
        // June 2023, and the comparison runs from 1 June 2022 to 15 May 2023.
        const TimeRange current{localDayStart(monthStart.addMonths(-11)), local};
        return {current, backByMonths(current, 12)};
    }
    case PeriodName::Custom: {
        // A range that reaches past now holds what there is so far; one that starts after now is
        // empty.
        const QDateTime start = localDayStart(choice.from);
        // The cap at now comes first, then the floor at start: for a range that begins tomorrow,
        // now lies before start, and the floor keeps the range from being reversed.
        const QDateTime end = std::max(start, std::min(localDayStart(choice.to.addDays(1)), local));
        const TimeRange current{start, end};
        // Moves back by the days picked, not the days elapsed. For 1 to 10 May at noon on 5 May,
        // the shift is 10 days: 21 April to noon on 25 April.
        return {current, backByDays(current, static_cast<int>(choice.from.daysTo(choice.to)) + 1)};
    }
    }
    return ResolvedPeriod();
}

} // namespace EventDashboard
