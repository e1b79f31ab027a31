// The named periods resolved at a known moment, in a known zone and locale: what each covers, what
// its trend compares with, and the report's names of them.
#include "ScopedTimeZone.h"

#include "EventDashboard/logical/NamedPeriod.h"
#include "EventDashboard/logical/StatsPeriod.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <iterator>
#include <set>
#include <string>

using EventDashboard::parsePeriodKey;
using EventDashboard::PeriodChoice;
using EventDashboard::periodKey;
using EventDashboard::PeriodName;
using EventDashboard::resolvePeriod;
using EventDashboard::TimeRange;

namespace {

// The texts carry their own UTC offset or Z, so each names one instant whatever zone the test has
// set. The result keeps that offset as its time spec, and QDateTime compares by instant, so it can
// stand against a local time. A text that does not parse fails the test by name, but the invalid
// value is still returned and the test runs on.
QDateTime at(const char* text)
{
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    EXPECT_TRUE(t.isValid()) << text;
    return t;
}

// Both ends go through toLocalTime(), so a failure reads as wall-clock time in the zone the test
// has set, as in "2026-03-11T00:00:00 – 2026-03-11T14:30:15" for today in Berlin. Local times
// print without an offset here, so two ends on either side of a clock change do not show it.
std::string show(const TimeRange& r)
{
    return (r.start.toLocalTime().toString(Qt::ISODate) + QStringLiteral(" – ") +
            r.end.toLocalTime().toString(Qt::ISODate))
        .toStdString();
}

// One row of the table below. Moments are kept as text and parsed in the test body, because the
// rows are built before a test has set its zone.
struct PeriodCase
{
    // Becomes the end of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* label;
    const char* tz;
    // Decides the weekday a week starts on. For the same Wednesday, 11 March, this week starts on
    // Monday the 9th with de_DE, on Sunday the 8th with en_US and on Saturday the 7th with ar_EG.
    const char* locale;
    const char* now;
    PeriodChoice choice;
    // The first instant of the stretch, which is the start of a local day. That is not midnight on
    // a day whose midnight is skipped.
    const char* start;
    // The first instant after the stretch. Finished periods end where the next day starts, so
    // yesterday ends at 00:00 on the 11th; running ones end at now.
    const char* end;
    // Weeks and day counts go back by their full length, months by one month, twelve months by a
    // year. For a custom range the length is that of the chosen days, even when now cuts it short:
    // 10 to 20 March is 11 days, so the start moves to 27 February.
    const char* previousStart;
    // For a running period this is now moved back by the same step, so equal parts are compared:
    // 11 March 14:30:15 less 11 days is 28 February 14:30:15. Where that wall-clock time was
    // skipped, the end is the first instant after the gap.
    const char* previousEnd;
};

// Has no state of its own; it only gives the table's rows to TEST_P. The plain TESTs below use the
// same suite name without this class, while the rows run under AtKnownMoments/NamedPeriods.
class NamedPeriods : public ::testing::TestWithParam<PeriodCase>
{
};

TEST_P(NamedPeriods, CoverTheirStretchAndComparePreviousOne)
{
    const PeriodCase& c = GetParam();
    // Has to come before resolvePeriod and show, since both work out local time from the zone in
    // force.
    ScopedTz tz(c.tz);
    const auto resolved = resolvePeriod(c.choice, at(c.now), QLocale(QString::fromLatin1(c.locale)));
    const TimeRange expected{at(c.start), at(c.end)};
    const TimeRange expectedPrevious{at(c.previousStart), at(c.previousEnd)};
    // The bounds are compared as instants, so the offset of the expected text need not match the
    // time spec of the result.
    EXPECT_EQ(resolved.current, expected) << show(resolved.current);
    EXPECT_EQ(resolved.previous, expectedPrevious) << show(resolved.previous);
    // Every bound is local time: what the labels and the device's day buckets are made of.
    EXPECT_EQ(resolved.current.start.timeSpec(), Qt::LocalTime);
    // In the rows that end at now, the moment passed in has a fixed offset or is UTC. This holds
    // only if resolvePeriod turned it into local time, which the comparison of instants above
    // would not show.
    EXPECT_EQ(resolved.current.end.timeSpec(), Qt::LocalTime);
}

// 2026-03-11 is a Wednesday; Berlin changes to summer time on 2026-03-29 and back on 2025-10-26.
const char* const kBerlin = "Europe/Berlin";
// The odd minute and seconds make it visible when a bound that should be now is rounded or cut to
// the day.
const char* const kWed = "2026-03-11T14:30:15+01:00";

// Day counts include today: 90 days up to 11 March start on 12 December, 89 days earlier. Twelve
// months start on the first of the month eleven months back, so March 2026 gives 1 April 2025 and
// January 2026 gives 1 February 2025. Expected offsets follow the date of each bound, not that of
// now, which is why one row can mix +01:00 and +02:00. The last argument names each test after its
// label.
INSTANTIATE_TEST_SUITE_P(
    AtKnownMoments, NamedPeriods,
    ::testing::Values(
        PeriodCase{"today", kBerlin, "de_DE", kWed, PeriodChoice::named(PeriodName::Today),
                   "2026-03-11T00:00:00+01:00", kWed, "2026-03-10T00:00:00+01:00",
                   "2026-03-10T14:30:15+01:00"},
        PeriodCase{"yesterday", kBerlin, "de_DE", kWed, PeriodChoice::named(PeriodName::Yesterday),
                   "2026-03-10T00:00:00+01:00", "2026-03-11T00:00:00+01:00",
                   "2026-03-09T00:00:00+01:00", "2026-03-10T00:00:00+01:00"},
        PeriodCase{"thisWeekFromMonday", kBerlin, "de_DE", kWed,
                   PeriodChoice::named(PeriodName::ThisWeek), "2026-03-09T00:00:00+01:00", kWed,
                   "2026-03-02T00:00:00+01:00", "2026-03-04T14:30:15+01:00"},
        PeriodCase{"thisWeekFromSunday", kBerlin, "en_US", kWed,
                   PeriodChoice::named(PeriodName::ThisWeek), "2026-03-08T00:00:00+01:00", kWed,
                   "2026-03-01T00:00:00+01:00", "2026-03-04T14:30:15+01:00"},
        PeriodCase{"thisWeekFromSaturday", kBerlin, "ar_EG", kWed,
                   PeriodChoice::named(PeriodName::ThisWeek), "2026-03-07T00:00:00+01:00", kWed,
                   "2026-02-28T00:00:00+01:00", "2026-03-04T14:30:15+01:00"},
        PeriodCase{"thisWeekOnItsFirstDay", kBerlin, "en_US", "2026-03-08T09:00:00+01:00",
                   PeriodChoice::named(PeriodName::ThisWeek), "2026-03-08T00:00:00+01:00",
                   "2026-03-08T09:00:00+01:00", "2026-03-01T00:00:00+01:00",
                   "2026-03-01T09:00:00+01:00"},
        PeriodCase{"lastWeekFromMonday", kBerlin, "de_DE", kWed,
                   PeriodChoice::named(PeriodName::LastWeek), "2026-03-02T00:00:00+01:00",
                   "2026-03-09T00:00:00+01:00", "2026-02-23T00:00:00+01:00",
                   "2026-03-02T00:00:00+01:00"},
        PeriodCase{"lastWeekFromSunday", kBerlin, "en_US", kWed,
                   PeriodChoice::named(PeriodName::LastWeek), "2026-03-01T00:00:00+01:00",
                   "2026-03-08T00:00:00+01:00", "2026-02-22T00:00:00+01:00",
                   "2026-03-01T00:00:00+01:00"},
        PeriodCase{"lastWeekAcrossTheYear", kBerlin, "de_DE", "2026-01-02T08:00:00+01:00",
                   PeriodChoice::named(PeriodName::LastWeek), "2025-12-22T00:00:00+01:00",
                   "2025-12-29T00:00:00+01:00", "2025-12-15T00:00:00+01:00",
                   "2025-12-22T00:00:00+01:00"},
        PeriodCase{"thisMonth", kBerlin, "de_DE", kWed, PeriodChoice::named(PeriodName::ThisMonth),
                   "2026-03-01T00:00:00+01:00", kWed, "2026-02-01T00:00:00+01:00",
                   "2026-02-11T14:30:15+01:00"},
        // The month before is shorter: its stretch ends on its last day, in winter time.
        PeriodCase{"thisMonthOnItsLastDay", kBerlin, "de_DE", "2026-03-31T12:00:00+02:00",
                   PeriodChoice::named(PeriodName::ThisMonth), "2026-03-01T00:00:00+01:00",
                   "2026-03-31T12:00:00+02:00", "2026-02-01T00:00:00+01:00",
                   "2026-02-28T12:00:00+01:00"},
        PeriodCase{"lastMonth", kBerlin, "de_DE", kWed, PeriodChoice::named(PeriodName::LastMonth),
                   "2026-02-01T00:00:00+01:00", "2026-03-01T00:00:00+01:00",
                   "2026-01-01T00:00:00+01:00", "2026-02-01T00:00:00+01:00"},
        PeriodCase{"lastMonthALeapFebruary", kBerlin, "de_DE", "2028-03-05T10:00:00+01:00",
                   PeriodChoice::named(PeriodName::LastMonth), "2028-02-01T00:00:00+01:00",
                   "2028-03-01T00:00:00+01:00", "2028-01-01T00:00:00+01:00",
                   "2028-02-01T00:00:00+01:00"},
        PeriodCase{"lastMonthAcrossTheYear", kBerlin, "de_DE", "2026-01-15T10:00:00+01:00",
                   PeriodChoice::named(PeriodName::LastMonth), "2025-12-01T00:00:00+01:00",
                   "2026-01-01T00:00:00+01:00", "2025-11-01T00:00:00+01:00",
                   "2025-12-01T00:00:00+01:00"},
        PeriodCase{"last7Days", kBerlin, "de_DE", kWed, PeriodChoice::named(PeriodName::Last7Days),
                   "2026-03-05T00:00:00+01:00", kWed, "2026-02-26T00:00:00+01:00",
                   "2026-03-04T14:30:15+01:00"},
        // Across the change to summer time the days keep their wall-clock bounds.
        PeriodCase{"last7DaysAcrossSummerTime", kBerlin, "de_DE", "2026-03-31T10:00:00+02:00",
                   PeriodChoice::named(PeriodName::Last7Days), "2026-03-25T00:00:00+01:00",
                   "2026-03-31T10:00:00+02:00", "2026-03-18T00:00:00+01:00",
                   "2026-03-24T10:00:00+01:00"},
        PeriodCase{"last31Days", kBerlin, "de_DE", kWed,
                   PeriodChoice::named(PeriodName::Last31Days), "2026-02-09T00:00:00+01:00", kWed,
                   "2026-01-09T00:00:00+01:00", "2026-02-08T14:30:15+01:00"},
        PeriodCase{"last90Days", kBerlin, "de_DE", kWed,
                   PeriodChoice::named(PeriodName::Last90Days), "2025-12-12T00:00:00+01:00", kWed,
                   "2025-09-13T00:00:00+02:00", "2025-12-11T14:30:15+01:00"},
        PeriodCase{"last12Months", kBerlin, "de_DE", kWed,
                   PeriodChoice::named(PeriodName::Last12Months), "2025-04-01T00:00:00+02:00", kWed,
                   "2024-04-01T00:00:00+02:00", "2025-03-11T14:30:15+01:00"},
        PeriodCase{"last12MonthsInJanuary", kBerlin, "de_DE", "2026-01-15T10:00:00+01:00",
                   PeriodChoice::named(PeriodName::Last12Months), "2025-02-01T00:00:00+01:00",
                   "2026-01-15T10:00:00+01:00", "2024-02-01T00:00:00+01:00",
                   "2025-01-15T10:00:00+01:00"},
        // 46 days, both ends included; the trend compares the 46 days before.
        PeriodCase{"customDays", kBerlin, "de_DE", kWed,
                   PeriodChoice::custom(QDate(2026, 1, 1), QDate(2026, 2, 15)),
                   "2026-01-01T00:00:00+01:00", "2026-02-16T00:00:00+01:00",
                   "2025-11-16T00:00:00+01:00", "2026-01-01T00:00:00+01:00"},
        PeriodCase{"customOneDay", kBerlin, "de_DE", kWed,
                   PeriodChoice::custom(QDate(2026, 3, 1), QDate(2026, 3, 1)),
                   "2026-03-01T00:00:00+01:00", "2026-03-02T00:00:00+01:00",
                   "2026-02-28T00:00:00+01:00", "2026-03-01T00:00:00+01:00"},
        PeriodCase{"customUntilNow", kBerlin, "de_DE", kWed,
                   PeriodChoice::custom(QDate(2026, 3, 10), QDate(2026, 3, 20)),
                   "2026-03-10T00:00:00+01:00", kWed, "2026-02-27T00:00:00+01:00",
                   "2026-02-28T14:30:15+01:00"},
        // Santiago skips midnight on 2026-09-06: that day starts at 01:00.
        PeriodCase{"last7DaysFromASkippedMidnight", "America/Santiago", "es_CL",
                   "2026-09-12T10:00:00-03:00", PeriodChoice::named(PeriodName::Last7Days),
                   "2026-09-06T01:00:00-03:00", "2026-09-12T10:00:00-03:00",
                   "2026-08-30T00:00:00-04:00", "2026-09-05T10:00:00-04:00"},
        PeriodCase{"yesterdayWithoutMidnight", "America/Santiago", "es_CL",
                   "2026-09-07T10:00:00-03:00", PeriodChoice::named(PeriodName::Yesterday),
                   "2026-09-06T01:00:00-03:00", "2026-09-07T00:00:00-03:00",
                   "2026-09-05T00:00:00-04:00", "2026-09-06T01:00:00-03:00"},
        // Yesterday until 00:30 did not exist: the stretch compared with is empty.
        PeriodCase{"todayComparedWithAGap", "America/Santiago", "es_CL",
                   "2026-09-07T00:30:00-03:00", PeriodChoice::named(PeriodName::Today),
                   "2026-09-07T00:00:00-03:00", "2026-09-07T00:30:00-03:00",
                   "2026-09-06T01:00:00-03:00", "2026-09-06T01:00:00-03:00"},
        PeriodCase{"thisMonthAfterTheSkippedMidnight", "America/Santiago", "es_CL",
                   "2026-10-06T00:30:00-03:00", PeriodChoice::named(PeriodName::ThisMonth),
                   "2026-10-01T00:00:00-03:00", "2026-10-06T00:30:00-03:00",
                   "2026-09-01T00:00:00-04:00", "2026-09-06T01:00:00-03:00"},
        // Far from UTC the local day is not the UTC day.
        PeriodCase{"todayInAuckland", "Pacific/Auckland", "en_NZ", "2026-03-11T01:30:00Z",
                   PeriodChoice::named(PeriodName::Today), "2026-03-11T00:00:00+13:00",
                   "2026-03-11T14:30:00+13:00", "2026-03-10T00:00:00+13:00",
                   "2026-03-10T14:30:00+13:00"}),
    [](const ::testing::TestParamInfo<PeriodCase>& info) { return std::string(info.param.label); });

// Runs the same moment through CStatsPeriod and resolvePeriod and asks for equal bounds, so the
// two cannot drift apart unnoticed.
TEST(NamedPeriods, LastSevenAndThirtyOneDaysAreTheSettingsRule)
{
    ScopedTz tz(kBerlin);
    const QLocale locale(QStringLiteral("de_DE"));
    // Besides the plain Wednesday: two days after the change to summer time; a midnight right
    // after the 25-hour day of 26 October, when today has no length yet; and the first instant of
    // summer time, when the clock goes from 02:00 to 03:00.
    for (const char* now : {kWed, "2026-03-31T10:00:00+02:00", "2025-10-27T00:00:00+01:00",
                            "2026-03-29T03:00:00+02:00"}) {
        for (const bool is7 : {true, false}) {
            // The loops run eight combinations through the same two checks; this tells which one
            // failed.
            SCOPED_TRACE(std::string(now) + (is7 ? " 7" : " 31"));
            const EventDashboard::CStatsPeriod stats =
                EventDashboard::CStatsPeriod::endingAt(at(now), is7);
            const auto resolved = resolvePeriod(
                PeriodChoice::named(is7 ? PeriodName::Last7Days : PeriodName::Last31Days), at(now),
                locale);
            // The parentheses around the braces are needed: without them the preprocessor takes
            // the comma as the start of another macro argument.
            EXPECT_EQ(resolved.current, (TimeRange{stats.start(), stats.end()}));
            EXPECT_EQ(resolved.previous, (TimeRange{stats.previous().start(), stats.previous().end()}));
        }
    }
}

// Separates two results that are easy to mix up: a range with nothing in it yet, which is valid
// and empty, and a choice that makes no range, which is invalid.
TEST(NamedPeriods, ACustomRangeOutsideNowOrReversed)
{
    ScopedTz tz(kBerlin);
    const QLocale locale(QStringLiteral("de_DE"));
    // Starting after now: nothing to count yet, but not an error.
    const auto future =
        resolvePeriod(PeriodChoice::custom(QDate(2026, 4, 1), QDate(2026, 4, 3)), at(kWed), locale);
    EXPECT_TRUE(future.current.isValid());
    EXPECT_TRUE(future.current.isEmpty());
    EXPECT_EQ(future.current.dayCount(), 0);

    // Reversed by a single day, the smallest case. The same day at both ends is a valid choice of
    // one day, as the row customOneDay shows.
    const PeriodChoice reversed = PeriodChoice::custom(QDate(2026, 3, 5), QDate(2026, 3, 4));
    EXPECT_FALSE(reversed.isValid());
    // An invalid choice may still be passed in: it gives an invalid range, and the two days are
    // not swapped.
    EXPECT_FALSE(resolvePeriod(reversed, at(kWed), locale).current.isValid());
    // A default QDate is invalid, so one missing end is enough to refuse the choice.
    EXPECT_FALSE(PeriodChoice::custom(QDate(), QDate(2026, 3, 4)).isValid());
}

// dayCount() counts the calendar days a range reaches into, not spans of 24 hours. The last 31
// days at kWed are 30 whole days and a part of the 31st, which gives 31; at midnight sharp today
// is still empty and gives 0.
TEST(NamedPeriods, DaysTouched)
{
    ScopedTz tz(kBerlin);
    const QLocale locale(QStringLiteral("de_DE"));
    struct Case
    {
        PeriodChoice choice;
        const char* now;
        // Worked out by hand. For the last twelve months, 1 April 2025 to 31 March 2026 would be
        // 365 days; the 20 days after 11 March are still to come, which leaves 345.
        int days;
    };
    const Case cases[] = {
        {PeriodChoice::named(PeriodName::Today), kWed, 1},
        {PeriodChoice::named(PeriodName::Today), "2026-03-11T00:00:00+01:00", 0},
        {PeriodChoice::named(PeriodName::Yesterday), kWed, 1},
        {PeriodChoice::named(PeriodName::LastWeek), kWed, 7},
        {PeriodChoice::named(PeriodName::Last31Days), kWed, 31},
        {PeriodChoice::named(PeriodName::Last90Days), kWed, 90},
        {PeriodChoice::named(PeriodName::Last12Months), kWed, 345},
        {PeriodChoice::named(PeriodName::LastMonth), "2028-03-05T10:00:00+01:00", 29},
        {PeriodChoice::custom(QDate(2026, 1, 1), QDate(2026, 2, 15)), kWed, 46},
    };
    for (const Case& c : cases) {
        // The moment is part of the trace because Today is in the table twice, with different
        // results.
        SCOPED_TRACE(std::string(periodKey(c.choice.name)) + " at " + c.now);
        EXPECT_EQ(resolvePeriod(c.choice, at(c.now), locale).current.dayCount(), c.days);
    }
}

// The keys are written out here, so changing one fails the test even when printing and parsing
// change together.
TEST(PeriodKeys, EveryNamePrintsAndParsesBack)
{
    // This list is kept by hand: a new PeriodName is not covered until it is added here.
    const std::pair<PeriodName, const char*> keys[] = {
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
    // A set drops duplicates, so its size matches the number of keys only when no two titles are
    // the same.
    std::set<QString> titles;
    for (const auto& [name, key] : keys) {
        EXPECT_STREQ(periodKey(name), key);
        EXPECT_EQ(parsePeriodKey(key), name) << key;
        titles.insert(EventDashboard::periodTitle(name));
    }
    // Each shows as a title of its own in the picker.
    EXPECT_EQ(titles.size(), std::size(keys));
    // Needed besides the size, because a single empty title would still count as a distinct one.
    EXPECT_EQ(titles.count(QString()), 0u);
}

// Parsing takes the exact key or nothing: no folding of case, no trimming, no other separators and
// no nearest match.
TEST(PeriodKeys, AnythingElseIsRefused)
{
    // last-30-days is close to a real key and still has to fail. The quotes in the message make a
    // stray blank visible.
    for (const char* key : {"", "Today", "LAST-WEEK", "last_7_days", "last-7-days ", " today",
                            "last-30-days", "last 7 days", "this-year"})
        EXPECT_FALSE(parsePeriodKey(key).has_value()) << '"' << key << '"';
}

} // namespace
