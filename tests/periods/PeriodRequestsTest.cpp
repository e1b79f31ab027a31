// A picked period's requests: which kinds, in which windows and order, with which bucket, and the
// previous period's counts per type for the trend.
#include "ScopedTimeZone.h"

#include "EventDashboard/logical/PeriodRequests.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

using EventDashboard::PeriodChoice;
using EventDashboard::PeriodName;
using EventDashboard::PeriodPlanInput;
using EventDashboard::planPeriod;
using EventDashboard::PlannedRequest;
using EventDashboard::RequestKind;
using EventDashboard::RequestRole;
using EventDashboard::TimeBucket;

namespace {

// The expected texts spell out Berlin's offsets, +01:00 in winter and +02:00 in summer, so each
// test sets this zone before it plans anything.
const char* const kBerlin = "Europe/Berlin";

// Describes a known device and leaves the bucket and the kinds at their defaults; a test that
// needs others sets them on the returned input before planning.
PeriodPlanInput input(PeriodChoice choice, const char* now, int maxDays,
                      std::vector<std::string> spans)
{
    PeriodPlanInput in;
    in.choice = choice;
    // The text brings its own offset and may carry a fraction of a second, which decides whether
    // the current second is still asked for.
    in.now = QDateTime::fromString(QString::fromLatin1(now), Qt::ISODate);
    in.locale = QLocale(QStringLiteral("de_DE"));
    in.device.known = true;
    in.device.maxTimeRangeDays = maxDays;
    in.device.timeSpanTypes = std::move(spans);
    return in;
}

// The cast makes the signed result of count_if comparable with the unsigned sizes the tests
// expect.
size_t countOf(const std::vector<PlannedRequest>& requests, RequestRole role)
{
    return static_cast<size_t>(std::count_if(requests.begin(), requests.end(),
                                             [&](const PlannedRequest& r) { return r.role == role; }));
}

TEST(PeriodRequests, TwelveMonthsAreAskedInWindowsAndCountedInMonths)
{
    ScopedTz tz(kBerlin);
    // The period starts on the first of April 2025, so March 2026 is its twelfth month, although
    // only eleven days of it have begun.
    const auto plan = planPeriod(input(PeriodChoice::named(PeriodName::Last12Months),
                                       "2026-03-11T14:30:15+01:00", 31, {"day"}));
    EXPECT_EQ(plan.bucket, TimeBucket::Month);
    EXPECT_EQ(plan.buckets.size(), 12u);
    // 345 days: 12 windows of the three kinds, then the 12 windows of the year before.
    ASSERT_EQ(countOf(plan.requests, RequestRole::Shown), 36u);
    // Only counts per type are needed for the trend, so each earlier window takes one request
    // instead of three. The assertion also guards the fixed indexes below.
    ASSERT_EQ(countOf(plan.requests, RequestRole::Previous), 12u);
    const RequestKind order[] = {RequestKind::CountByTime, RequestKind::CountByEventType,
                                 RequestKind::CountByTask};
    // All kinds of one window come before the next window. Request 7, for example, is window 7 / 3
    // = 2 and kind 7 % 3 = 1, the counts per event type.
    for (size_t i = 0; i < 36; ++i) {
        const PlannedRequest& r = plan.requests[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.role, RequestRole::Shown);
        EXPECT_EQ(r.kind, order[i % 3]);
        EXPECT_EQ(r.window, static_cast<int>(i / 3));
        EXPECT_EQ(r.windowCount, 12);
        if (r.kind == RequestKind::CountByTime) {
            EXPECT_EQ(r.bucket, TimeBucket::Day); // months are rolled up from days
        }
    }
    EXPECT_EQ(plan.requests.front().startText, "2025-04-01T00:00:00+02:00");
    // Index 35 closes window 11. The period ends before the second 14:30:15, so the last second
    // asked for is 14:30:14.
    EXPECT_EQ(plan.requests[35].endText, "2026-03-11T14:30:14+01:00");
    for (size_t i = 36; i < plan.requests.size(); ++i)
        EXPECT_EQ(plan.requests[i].kind, RequestKind::CountByEventType);
    // The earlier period has the same dates and clock time one year back, not the 345 days
    // directly before the shown ones.
    EXPECT_EQ(plan.requests[36].startText, "2024-04-01T00:00:00+02:00");
    EXPECT_EQ(plan.requests.back().endText, "2025-03-11T14:30:14+01:00");
}

TEST(PeriodRequests, TodayIsAskedInHoursWhereTheDeviceCountsThem)
{
    ScopedTz tz(kBerlin);
    // Half a second into 14:30:15 that second has begun, so the end texts below name :15 and not
    // :14.
    const char* now = "2026-03-11T14:30:15.500+01:00";
    const auto hours =
        planPeriod(input(PeriodChoice::named(PeriodName::Today), now, 31, {"day", "hour"}));
    EXPECT_EQ(hours.bucket, TimeBucket::Hour);
    // The hours 00:00 to 14:00 make 15 buckets, the last one still running.
    EXPECT_EQ(hours.buckets.size(), 15u);
    // The three kinds, the trend's, then today's hours again for when in the week they happen.
    ASSERT_EQ(hours.requests.size(), 5u);
    EXPECT_EQ(hours.requests[0].bucket, TimeBucket::Hour);
    EXPECT_EQ(hours.requests[0].startText, "2026-03-11T00:00:00+01:00");
    EXPECT_EQ(hours.requests[0].endText, "2026-03-11T14:30:15+01:00");
    // Today so far is compared with yesterday up to the same clock time, not with the whole of
    // yesterday.
    EXPECT_EQ(hours.requests[3].role, RequestRole::Previous);
    EXPECT_EQ(hours.requests[3].endText, "2026-03-10T14:30:15+01:00");
    EXPECT_EQ(hours.requests[4].role, RequestRole::WeekHours);
    EXPECT_EQ(hours.requests[4].bucket, TimeBucket::Hour);

    // Without "hour" among the device's spans even a single day falls back to the day bucket, both
    // for display and in the request.
    const auto days = planPeriod(input(PeriodChoice::named(PeriodName::Today), now, 0, {"day"}));
    EXPECT_EQ(days.bucket, TimeBucket::Day);
    EXPECT_EQ(days.requests[0].bucket, TimeBucket::Day);
}

TEST(PeriodRequests, TheUsersBucketWhereItFitsThePeriod)
{
    ScopedTz tz(kBerlin);
    struct Case
    {
        std::optional<TimeBucket> asked;
        TimeBucket used;
    };
    // With nothing asked, 90 days get weeks. A bucket that does not fit is replaced by that same
    // automatic choice rather than refused.
    const Case cases[] = {{std::nullopt, TimeBucket::Week},
                          {TimeBucket::Day, TimeBucket::Day},
                          {TimeBucket::Month, TimeBucket::Month},
                          {TimeBucket::Hour, TimeBucket::Week}}; // 90 days of hours: not offered
    for (const Case& c : cases) {
        auto in = input(PeriodChoice::named(PeriodName::Last90Days), "2026-03-11T14:30:15+01:00",
                        31, {"day", "hour"});
        in.bucket = c.asked;
        const auto plan = planPeriod(in);
        EXPECT_EQ(plan.bucket, c.used);
        // The user's bucket changes only the display here: days are requested in each case, and
        // weeks and months are summed from them.
        EXPECT_EQ(plan.requests.front().bucket, TimeBucket::Day);
    }
}

TEST(PeriodRequests, ADeviceOfShorterWindowsAndFewerKinds)
{
    ScopedTz tz(kBerlin);
    auto in = input(PeriodChoice::named(PeriodName::Last31Days), "2026-03-11T14:30:15+01:00", 7,
                    {"day"});
    // The trend is built from counts per type, so leaving that kind out must drop the previous
    // period's requests too.
    in.kinds = {RequestKind::CountByTime};
    const auto plan = planPeriod(in);
    // 31 days in windows of 7; no counts per type asked, so no trend either.
    ASSERT_EQ(plan.requests.size(), 5u);
    // Windows count from 0: four of 7 days and a last one of 3 make 31.
    EXPECT_EQ(plan.requests.back().window, 4);
    EXPECT_EQ(countOf(plan.requests, RequestRole::Previous), 0u);
}

TEST(PeriodRequests, NothingToAsk)
{
    ScopedTz tz(kBerlin);
    EXPECT_TRUE(planPeriod(input(PeriodChoice::custom(QDate(2026, 3, 2), QDate(2026, 3, 1)),
                                 "2026-03-11T14:30:15+01:00", 31, {"day"}))
                    .requests.empty());
    // At the very first instant of the day, today runs from midnight to midnight and is empty, so
    // there is neither a request nor a bucket.
    const auto midnight = planPeriod(input(PeriodChoice::named(PeriodName::Today),
                                           "2026-03-11T00:00:00+01:00", 31, {"day"}));
    EXPECT_TRUE(midnight.requests.empty());
    EXPECT_TRUE(midnight.buckets.empty());
}

} // namespace
