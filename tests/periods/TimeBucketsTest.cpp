// The buckets of a period in local time (daylight saving days, ISO weeks, leap months), the
// automatic choice of their kind, and day answers rolled up into weeks and months exactly.
#include "ScopedTimeZone.h"

#include "EventDashboard/logical/StatsPeriod.h"
#include "EventDashboard/logical/TimeBuckets.h"
#include "Trelvon/BARecords.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

using EventDashboard::bucketChoices;
using EventDashboard::TimeBucket;
using EventDashboard::bucketList;
using EventDashboard::chooseBucket;
using EventDashboard::placeOnBuckets;
using EventDashboard::PeriodBucket;
using EventDashboard::TimeRange;

namespace {

// In 2026 its clocks change on 29 March and 25 October, the days with 23 and 25 hours that many of
// the expected values rest on.
const char* const kBerlin = "Europe/Berlin";

// Each text names its offset, so the result is the same instant whatever zone is set. Only the
// label helpers and day starts depend on ScopedTz.
QDateTime at(const char* text)
{
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    EXPECT_TRUE(t.isValid()) << text;
    return t;
}

// Goes through localDayStart, the same notion of a day's beginning that the expected bucket ends
// are compared with.
QDateTime midnight(int y, int m, int d)
{
    return EventDashboard::localDayStart(QDate(y, m, d));
}

// Both days are included, while the range itself ends before its end time: the same day given
// twice is one full day, up to the start of the next. The zone must be set before the call.
TimeRange days(const QDate& first, const QDate& last)
{
    return {EventDashboard::localDayStart(first), EventDashboard::localDayStart(last.addDays(1))};
}

std::vector<std::string> labels(const std::vector<PeriodBucket>& buckets)
{
    std::vector<std::string> out;
    for (const PeriodBucket& b : buckets)
        out.push_back(b.label);
    return out;
}

// A bucket is partial when the range covers only some of it. Comparing the whole list also shows
// that no inner bucket is marked by mistake.
std::vector<bool> partials(const std::vector<PeriodBucket>& buckets)
{
    std::vector<bool> out;
    for (const PeriodBucket& b : buckets)
        out.push_back(b.partial);
    return out;
}

// The hours of a day of the summer time change: each one an hour long, one after the other.
void expectHoursFollowEachOther(const std::vector<PeriodBucket>& buckets)
{
    // secsTo measures elapsed time, not clock readings, so the step from 01:00+01:00 to
    // 03:00+02:00 is an hour like the others.
    for (size_t i = 0; i < buckets.size(); ++i) {
        EXPECT_EQ(buckets[i].start.secsTo(buckets[i].end), 3600) << buckets[i].label;
        if (i > 0) {
            EXPECT_EQ(buckets[i - 1].end, buckets[i].start) << buckets[i].label;
        }
    }
}

TEST(HourBuckets, TheDaySummerTimeStartsHas23)
{
    ScopedTz tz(kBerlin);
    const auto buckets = bucketList(days(QDate(2026, 3, 29), QDate(2026, 3, 29)), TimeBucket::Hour);
    ASSERT_EQ(buckets.size(), 23u);
    EXPECT_EQ(buckets[0].label, "2026-03-29T00:00:00+01:00");
    EXPECT_EQ(buckets[1].label, "2026-03-29T01:00:00+01:00");
    // The clock jumps from 02:00 to 03:00, so the third bucket is already 03:00 and from here on
    // the index is one behind the hour: 22 is 23:00.
    EXPECT_EQ(buckets[2].label, "2026-03-29T03:00:00+02:00");
    EXPECT_EQ(buckets[22].label, "2026-03-29T23:00:00+02:00");
    // Whatever hour is missing inside, the last bucket must still close exactly at the next local
    // midnight.
    EXPECT_EQ(buckets[22].end, midnight(2026, 3, 30));
    expectHoursFollowEachOther(buckets);
    EXPECT_EQ(partials(buckets), std::vector<bool>(23, false));
}

TEST(HourBuckets, TheDaySummerTimeEndsHas25WithTheRepeatedHourTwice)
{
    ScopedTz tz(kBerlin);
    const auto buckets = bucketList(days(QDate(2026, 10, 25), QDate(2026, 10, 25)), TimeBucket::Hour);
    ASSERT_EQ(buckets.size(), 25u);
    EXPECT_EQ(buckets[1].label, "2026-10-25T01:00:00+02:00");
    EXPECT_EQ(buckets[2].label, "2026-10-25T02:00:00+02:00");
    // Both buckets read 02:00 and only the offset tells them apart, so a label without it would be
    // ambiguous. After them the index is one ahead of the hour: 24 is 23:00.
    EXPECT_EQ(buckets[3].label, "2026-10-25T02:00:00+01:00");
    EXPECT_EQ(buckets[4].label, "2026-10-25T03:00:00+01:00");
    EXPECT_EQ(buckets[24].label, "2026-10-25T23:00:00+01:00");
    expectHoursFollowEachOther(buckets);
}

TEST(HourBuckets, TodaySoFarEndsWithAPartialHour)
{
    ScopedTz tz(kBerlin);
    const TimeRange today{midnight(2026, 3, 11), at("2026-03-11T14:30:15+01:00")};
    const auto buckets = bucketList(today, TimeBucket::Hour);
    // Hours 0 to 14 have begun. The one from 14:00 is cut at 14:30:15, while 13:00 to 14:00 is
    // complete.
    ASSERT_EQ(buckets.size(), 15u);
    EXPECT_EQ(buckets.back().label, "2026-03-11T14:00:00+01:00");
    EXPECT_TRUE(buckets.back().partial);
    EXPECT_FALSE(buckets[13].partial);
    // A stretch that starts inside an hour (a zoom) starts with a partial one.
    const auto zoomed =
        bucketList({at("2026-03-11T09:45:00+01:00"), at("2026-03-11T12:00:00+01:00")}, TimeBucket::Hour);
    // The first label is the start of the full hour, 09:00, and not the 09:45 where the range
    // begins. The range ends before 12:00, so no bucket for that hour follows.
    EXPECT_EQ(labels(zoomed),
              (std::vector<std::string>{"2026-03-11T09:00:00+01:00", "2026-03-11T10:00:00+01:00",
                                        "2026-03-11T11:00:00+01:00"}));
    EXPECT_EQ(partials(zoomed), (std::vector<bool>{true, false, false}));
}

// Santiago skips its midnight when summer time starts: the day starts at 01:00 and has 23 hours.
TEST(HourBuckets, ADayWhoseMidnightIsSkippedStartsAtItsFirstHour)
{
    // Building this day from a time of 00:00 would name an instant that does not exist here; its
    // start has to come from the zone.
    ScopedTz tz("America/Santiago");
    const auto hours = bucketList(days(QDate(2026, 9, 6), QDate(2026, 9, 6)), TimeBucket::Hour);
    ASSERT_EQ(hours.size(), 23u);
    EXPECT_EQ(hours.front().label, "2026-09-06T01:00:00-03:00");
    EXPECT_EQ(hours.back().label, "2026-09-06T23:00:00-03:00");
    expectHoursFollowEachOther(hours);
    // The neighbouring days are included to check the seam: the 5th has to end at the same instant
    // the 6th begins, although the clock there shows 01:00.
    const auto dayBuckets = bucketList(days(QDate(2026, 9, 5), QDate(2026, 9, 7)), TimeBucket::Day);
    ASSERT_EQ(dayBuckets.size(), 3u);
    EXPECT_EQ(dayBuckets[1].label, "2026-09-06");
    EXPECT_EQ(dayBuckets[0].end, dayBuckets[1].start);
    EXPECT_EQ(dayBuckets[1].start.secsTo(dayBuckets[1].end), 23 * 3600);
}

TEST(HourBuckets, AZoneOfHalfHourOffsetKeepsItsLocalHours)
{
    ScopedTz tz("Asia/Kolkata");
    const auto buckets = bucketList(days(QDate(2026, 3, 11), QDate(2026, 3, 11)), TimeBucket::Hour);
    ASSERT_EQ(buckets.size(), 24u);
    // 10:00 here is 04:30 in UTC. Hours cut at whole UTC hours would begin at half past on the
    // local clock.
    EXPECT_EQ(buckets[10].label, "2026-03-11T10:00:00+05:30");
}

struct ListCase
{
    const char* label;
    // A function and not a value, because the cases are built before a test body runs and so
    // before ScopedTz sets the zone. Local midnights computed that early would belong to the
    // machine's own zone.
    TimeRange (*range)();
    TimeBucket kind;
    std::vector<std::string> labels;
    std::vector<bool> partial;
    std::vector<qint64> hours; // length of each bucket in hours; empty: not checked
};

class BucketLists : public ::testing::TestWithParam<ListCase>
{
};

TEST_P(BucketLists, InLocalTime)
{
    ScopedTz tz(kBerlin);
    const ListCase& c = GetParam();
    // The range is made only now, with Berlin's time in force.
    const auto buckets = bucketList(c.range(), c.kind);
    EXPECT_EQ(labels(buckets), c.labels);
    EXPECT_EQ(partials(buckets), c.partial);
    // Lengths are given where a clock change or a partial bucket makes them interesting; an empty
    // list skips the check and does not mean that no buckets are expected.
    if (!c.hours.empty()) {
        std::vector<qint64> hours;
        for (const PeriodBucket& b : buckets)
            hours.push_back(b.start.secsTo(b.end) / 3600);
        EXPECT_EQ(hours, c.hours);
    }
}

// A partial bucket keeps the full extent of its day, week or month and is only marked as cut. The
// months from 15 January to 10 March therefore still measure 31 days, 28 days, and 31 days less
// the hour lost to summer time.
INSTANTIATE_TEST_SUITE_P(
    ByKind, BucketLists,
    ::testing::Values(
        // The last seven days across the change to summer time, today so far.
        ListCase{"daysAcrossSummerTime",
                 [] {
                     // Ends at 10:00 on the 30th, so that day is marked partial although its
                     // expected length is the whole 24 hours.
                     return TimeRange{midnight(2026, 3, 27), at("2026-03-30T10:00:00+02:00")};
                 },
                 TimeBucket::Day,
                 {"2026-03-27", "2026-03-28", "2026-03-29", "2026-03-30"},
                 {false, false, false, true},
                 {24, 24, 23, 24}},
        ListCase{"daysAcrossWinterTime",
                 [] { return days(QDate(2026, 10, 24), QDate(2026, 10, 26)); },
                 TimeBucket::Day,
                 {"2026-10-24", "2026-10-25", "2026-10-26"},
                 {false, false, false},
                 {24, 25, 24}},
        // ISO week 53 of 2026 runs into 2027; the first and last weeks are cut by the range.
        ListCase{"isoWeeksWithWeek53",
                 [] { return days(QDate(2026, 12, 2), QDate(2027, 1, 13)); },
                 TimeBucket::Week,
                 {"2026-W49", "2026-W50", "2026-W51", "2026-W52", "2026-W53", "2027-W01", "2027-W02"},
                 {true, false, false, false, false, false, true},
                 {}},
        // 2025-12-29 is a Monday of ISO week 1 of 2026.
        ListCase{"isoWeekOfTheNextYear",
                 [] { return days(QDate(2025, 12, 29), QDate(2026, 1, 4)); },
                 TimeBucket::Week,
                 {"2026-W01"},
                 {false},
                 {}},
        ListCase{"weekWithSummerTime",
                 [] { return days(QDate(2026, 3, 23), QDate(2026, 3, 29)); },
                 TimeBucket::Week,
                 {"2026-W13"},
                 {false},
                 {7 * 24 - 1}},
        ListCase{"monthsOfTwelveMonths",
                 [] {
                     // Starts exactly on a first of the month, so April 2025 is complete and only
                     // March 2026, cut on the 11th, is partial.
                     return TimeRange{midnight(2025, 4, 1), at("2026-03-11T14:30:15+01:00")};
                 },
                 TimeBucket::Month,
                 {"2025-04", "2025-05", "2025-06", "2025-07", "2025-08", "2025-09", "2025-10",
                  "2025-11", "2025-12", "2026-01", "2026-02", "2026-03"},
                 {false, false, false, false, false, false, false, false, false, false, false, true},
                 {}},
        ListCase{"leapFebruary",
                 [] { return days(QDate(2028, 2, 1), QDate(2028, 2, 29)); },
                 TimeBucket::Month,
                 {"2028-02"},
                 {false},
                 {29 * 24}},
        ListCase{"monthCutAtBothEnds",
                 [] { return days(QDate(2026, 1, 15), QDate(2026, 3, 10)); },
                 TimeBucket::Month,
                 {"2026-01", "2026-02", "2026-03"},
                 {true, false, true},
                 {31 * 24, 28 * 24, 31 * 24 - 1}},
        ListCase{"emptyRange",
                 [] { return TimeRange{midnight(2026, 3, 11), midnight(2026, 3, 11)}; },
                 TimeBucket::Day,
                 {},
                 {},
                 {}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.label); });

// Holds both answers for one length of period: the bucket taken when the user asks for none, and
// the exact list offered, in its order.
struct ChoiceCase
{
    const char* label;
    int days; // whole local days from 2026-01-01
    bool deviceHasHours;
    TimeBucket chosen;
    std::vector<TimeBucket> offered; // what the picker lets the user switch between
};

class BucketChoice : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(BucketChoice, FollowsTheLengthAndTheDevice)
{
    ScopedTz tz(kBerlin);
    const ChoiceCase& c = GetParam();
    // The last day is included in the range, hence one less: a case of 1 day starts and ends on 1
    // January.
    const TimeRange range = days(QDate(2026, 1, 1), QDate(2026, 1, 1).addDays(c.days - 1));
    const std::vector<std::string> spans =
        c.deviceHasHours ? std::vector<std::string>{"day", "hour"} : std::vector<std::string>{"day"};
    EXPECT_EQ(chooseBucket(range, spans), c.chosen);
    const auto choices = bucketChoices(range, spans);
    // The automatic choice has to be among the possible ones, otherwise the bucket shown could not
    // be selected again.
    EXPECT_NE(std::find(choices.begin(), choices.end(), c.chosen), choices.end());
    // Hours are offered only where the device counts them.
    EXPECT_EQ(std::find(choices.begin(), choices.end(), TimeBucket::Hour) != choices.end(),
              c.deviceHasHours && c.days <= 2);
    // Compared as a whole, so order and extra entries matter too.
    EXPECT_EQ(EventDashboard::offeredBuckets(range, spans), c.offered);
}

// The cases sit on both sides of each limit. Hours are chosen up to 2 days if the device has them,
// days up to 62, weeks from 63 to 183 and months from 184. The offered list changes at 63 as well,
// where days give way to months beside weeks.
INSTANTIATE_TEST_SUITE_P(
    Lengths, BucketChoice,
    ::testing::Values(ChoiceCase{"oneDayWithHours", 1, true, TimeBucket::Hour, {TimeBucket::Hour, TimeBucket::Day}},
                      ChoiceCase{"oneDayWithoutHours", 1, false, TimeBucket::Day, {TimeBucket::Day}},
                      ChoiceCase{"twoDaysWithHours", 2, true, TimeBucket::Hour, {TimeBucket::Hour, TimeBucket::Day}},
                      ChoiceCase{"threeDaysWithHours", 3, true, TimeBucket::Day, {TimeBucket::Day}},
                      ChoiceCase{"days8", 8, true, TimeBucket::Day, {TimeBucket::Day, TimeBucket::Week}},
                      ChoiceCase{"days62", 62, true, TimeBucket::Day, {TimeBucket::Day, TimeBucket::Week}},
                      ChoiceCase{"days63", 63, false, TimeBucket::Week, {TimeBucket::Week, TimeBucket::Month}},
                      ChoiceCase{"days90", 90, false, TimeBucket::Week, {TimeBucket::Week, TimeBucket::Month}},
                      ChoiceCase{"days183", 183, false, TimeBucket::Week, {TimeBucket::Week, TimeBucket::Month}},
                      ChoiceCase{"days184", 184, false, TimeBucket::Month, {TimeBucket::Week, TimeBucket::Month}},
                      ChoiceCase{"days365", 365, true, TimeBucket::Month, {TimeBucket::Week, TimeBucket::Month}},
                      ChoiceCase{"days800", 800, false, TimeBucket::Month, {TimeBucket::Week, TimeBucket::Month}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.label); });

TEST(BucketChoice, TodaySoFarCountsAsOneDay)
{
    ScopedTz tz(kBerlin);
    // One second after midnight the day has begun and counts as a full one, so today shows hours
    // from its first moment on.
    const TimeRange today{midnight(2026, 3, 11), at("2026-03-11T00:00:01+01:00")};
    EXPECT_EQ(chooseBucket(today, {"day", "hour"}), TimeBucket::Hour);
    // Midnight to midnight is one day, not two.
    EXPECT_EQ(days(QDate(2026, 3, 10), QDate(2026, 3, 11)).dayCount(), 2);
    // Three days are beyond the limit for hours, so days are chosen even though the device could
    // count hours.
    EXPECT_EQ(chooseBucket(days(QDate(2026, 3, 9), QDate(2026, 3, 11)), {"day", "hour"}),
              TimeBucket::Day);
}

TEST(BucketKeys, PrintAndParse)
{
    // Printing and parsing must undo each other. parseTimeBucket returns an optional, and an empty
    // one never equals a bucket, so a failed parse is caught here as well.
    for (const TimeBucket k : {TimeBucket::Hour, TimeBucket::Day, TimeBucket::Week, TimeBucket::Month})
        EXPECT_EQ(EventDashboard::parseTimeBucket(EventDashboard::timeSpanTypeOf(k)), k);
    EXPECT_STREQ(EventDashboard::timeSpanTypeOf(TimeBucket::Week), "week");
    // Keys must match exactly: an empty text, another case, a plural or an unknown word gives no
    // value instead of some default.
    for (const char* key : {"", "Day", "days", "quarter"})
        EXPECT_FALSE(EventDashboard::parseTimeBucket(key).has_value()) << key;
    // What is asked of the device differs from what is shown: hours are requested as hours, but a
    // month is requested as days and summed afterwards.
    EXPECT_EQ(EventDashboard::requestedSpan(TimeBucket::Hour), TimeBucket::Hour);
    EXPECT_EQ(EventDashboard::requestedSpan(TimeBucket::Month), TimeBucket::Day);
}

// A device's day answer: one bucket per day labelled with its local midnight.
Trelvon::BAResultByTime dayAnswer(const QDate& first, int n,
                                  const std::function<Trelvon::EventCountMap(int)>& counts)
{
    Trelvon::BAResultByTime answer;
    answer.strTimeSpanType = "day";
    // Steps by calendar date and not by 24 hours, so each label stays on local midnight and takes
    // its own day's offset across a clock change.
    for (int i = 0; i < n; ++i)
        answer.vecTimeResult.push_back(
            {EventDashboard::localTimeText(EventDashboard::localDayStart(first.addDays(i))),
             counts(i)});
    return answer;
}

// A type that is absent reads as 0, so this cannot tell a missing entry from a stored zero; where
// that matters, the tests look at the map itself.
int32_t countOf(const Trelvon::BAResultEventType& bucket, const char* type)
{
    const auto it = bucket.mapEventCount.find(type);
    return it == bucket.mapEventCount.end() ? 0 : it->second;
}

TEST(RollUp, DaysIntoIsoWeeksExactly)
{
    ScopedTz tz(kBerlin);
    // Wednesday 2026-03-04 to Tuesday 2026-03-17: 5 days of week 10, 7 of week 11, 2 of week 12.
    const TimeRange range = days(QDate(2026, 3, 4), QDate(2026, 3, 17));
    const auto weeks = bucketList(range, TimeBucket::Week);
    // Day i counts i + 1 events, so a day put into the wrong week changes two sums. The right ones
    // are 15, 63 and 27, together the 105 of all 14 days.
    const auto answer = dayAnswer(QDate(2026, 3, 4), 14, [](int i) {
        Trelvon::EventCountMap m{{"loitering", i + 1}};
        if (i % 3 == 0)
            m["parking"] = 100;
        return m;
    });
    // Starts at a value that cannot be right, so the 0 expected below proves that placeOnBuckets
    // wrote it.
    size_t outside = 99;
    const auto placed = placeOnBuckets(answer, weeks, TimeBucket::Week, &outside);
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(placed.strTimeSpanType, "week");
    ASSERT_EQ(placed.vecTimeResult.size(), 3u);
    // The merged entry carries the start of its full ISO week, Monday the 2nd, although the range
    // and the answer begin only on the 4th. It is a time text like the device's, not the bucket's
    // label.
    EXPECT_EQ(placed.vecTimeResult[0].strTime, "2026-03-02T00:00:00+01:00");
    EXPECT_EQ(countOf(placed.vecTimeResult[0], "loitering"), 1 + 2 + 3 + 4 + 5);
    EXPECT_EQ(countOf(placed.vecTimeResult[1], "loitering"), 6 + 7 + 8 + 9 + 10 + 11 + 12);
    EXPECT_EQ(countOf(placed.vecTimeResult[2], "loitering"), 13 + 14);
    // Days 0, 3, 6, 9, 12: the 4th, 7th, 10th, 13th and 16th of March.
    EXPECT_EQ(countOf(placed.vecTimeResult[0], "parking"), 200);
    EXPECT_EQ(countOf(placed.vecTimeResult[1], "parking"), 200);
    EXPECT_EQ(countOf(placed.vecTimeResult[2], "parking"), 100);
}

TEST(RollUp, DaysIntoMonthsAcrossSummerTimeAndALeapDay)
{
    ScopedTz tz(kBerlin);
    // Labels change their offset on 2028-03-26; February has 29 days.
    const TimeRange range = days(QDate(2028, 2, 1), QDate(2028, 4, 30));
    const auto months = bucketList(range, TimeBucket::Month);
    // One event for each of the 90 days, so each month's sum is simply its number of days, and a
    // day slipping over a month's edge shows at once.
    const auto answer = dayAnswer(QDate(2028, 2, 1), 29 + 31 + 30,
                                  [](int) { return Trelvon::EventCountMap{{"intrusion", 1}}; });
    size_t outside = 99;
    const auto placed = placeOnBuckets(answer, months, TimeBucket::Month, &outside);
    EXPECT_EQ(outside, 0u);
    ASSERT_EQ(placed.vecTimeResult.size(), 3u);
    EXPECT_EQ(countOf(placed.vecTimeResult[0], "intrusion"), 29);
    EXPECT_EQ(countOf(placed.vecTimeResult[1], "intrusion"), 31);
    EXPECT_EQ(countOf(placed.vecTimeResult[2], "intrusion"), 30);
    // The first of April lies behind the clock change, so its text has +02:00 although the period
    // began at +01:00.
    EXPECT_EQ(placed.vecTimeResult[2].strTime, "2028-04-01T00:00:00+02:00");
}

TEST(RollUp, HoursLandInTheirOwnHourOnTheDayWithTwoOfThem)
{
    ScopedTz tz(kBerlin);
    const auto hours = bucketList(days(QDate(2026, 10, 25), QDate(2026, 10, 25)), TimeBucket::Hour);
    Trelvon::BAResultByTime answer;
    answer.strTimeSpanType = "hour";
    // Entries are matched by instant and not by their text: 01:00Z is the second 02:00, so it
    // joins the 7 there and makes 18, while the first 02:00 keeps its 5.
    answer.vecTimeResult = {{"2026-10-25T02:00:00+02:00", {{"a", 5}}},
                            {"2026-10-25T02:00:00+01:00", {{"a", 7}}},
                            {"2026-10-25T01:00:00Z", {{"a", 11}}}}; // 02:00+01:00 in UTC
    const auto placed = placeOnBuckets(answer, hours, TimeBucket::Hour);
    // Hours without an answer are kept as empty entries, so the result has one entry per bucket in
    // the same order.
    ASSERT_EQ(placed.vecTimeResult.size(), 25u);
    EXPECT_EQ(countOf(placed.vecTimeResult[2], "a"), 5);
    EXPECT_EQ(countOf(placed.vecTimeResult[3], "a"), 18);
    EXPECT_TRUE(placed.vecTimeResult[4].mapEventCount.empty());
}

TEST(RollUp, WhatFallsOutsideIsCountedNotAdded)
{
    ScopedTz tz(kBerlin);
    const auto weeks = bucketList(days(QDate(2026, 3, 9), QDate(2026, 3, 15)), TimeBucket::Week);
    Trelvon::BAResultByTime answer;
    // An entry need not stand at a bucket's start: 23:59:59 on Sunday still belongs to the week
    // and gives 2 + 16 = 18. The next midnight is already outside, as the week ends before it.
    answer.vecTimeResult = {{"2026-03-08T00:00:00+01:00", {{"a", 1}}}, // the Sunday before
                            {"2026-03-09T00:00:00+01:00", {{"a", 2}}},
                            {"not a time", {{"a", 4}}},
                            {"2026-03-16T00:00:00+01:00", {{"a", 8}}}, // the Monday after
                            {"2026-03-15T23:59:59+01:00", {{"a", 16}}}};
    size_t outside = 0;
    const auto placed = placeOnBuckets(answer, weeks, TimeBucket::Week, &outside);
    // Counts entries and not their events: the Sunday before, the unreadable time and the Monday
    // after make 3, though they hold 13 events.
    EXPECT_EQ(outside, 3u);
    ASSERT_EQ(placed.vecTimeResult.size(), 1u);
    EXPECT_EQ(countOf(placed.vecTimeResult[0], "a"), 18);
}

TEST(RollUp, SumsClampAtTheCountsRange)
{
    ScopedTz tz(kBerlin);
    const auto months = bucketList(days(QDate(2026, 3, 1), QDate(2026, 3, 31)), TimeBucket::Month);
    // Two such days already exceed what a 32-bit count can hold, so the sum has to stop at
    // INT32_MAX and stay there when the third is added.
    const auto answer = dayAnswer(QDate(2026, 3, 1), 3,
                                  [](int) { return Trelvon::EventCountMap{{"a", INT32_MAX - 1}}; });
    const auto placed = placeOnBuckets(answer, months, TimeBucket::Month);
    EXPECT_EQ(countOf(placed.vecTimeResult[0], "a"), INT32_MAX);
}

} // namespace
