// When in the week events happen: the stretch counted, the requests asked, and the counts by hour
// summed per local weekday and hour (daylight saving days included).
#include "ScopedTimeZone.h"

#include "EventDashboard/logical/WeekHours.h"

#include "Trelvon/BARecords.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

using EventDashboard::DeviceCapabilities;
using EventDashboard::PlannedRequest;
using EventDashboard::RequestRole;
using EventDashboard::TimeBucket;
using EventDashboard::TimeRange;
using EventDashboard::WeekHoursAsk;

namespace {

const char* const kBerlin = "Europe/Berlin";

// The text carries its own offset, but the result is shifted to the process's local zone, so call
// this only once a ScopedTz is in place. That is why the case tables keep plain text and convert
// it inside the loops.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toLocalTime();
}

// Builds a device whose capabilities have been read; the unknown case uses a default-constructed
// DeviceCapabilities instead. A maxDays of 0 sets no limit on a window's length, as the "one
// window" case shows.
DeviceCapabilities device(int maxDays, std::vector<std::string> spans)
{
    DeviceCapabilities d;
    d.known = true;
    d.maxTimeRangeDays = maxDays;
    d.timeSpanTypes = std::move(spans);
    return d;
}

TEST(WeekHours, ThePeriodOrItsLast28LocalDays)
{
    ScopedTz tz(kBerlin);
    struct Case
    {
        const char* name;
        const char* start;
        const char* end;
        const char* wantStart;
    };
    // The day the period ends in counts as one of the 28, even when it is only partly over: from
    // 25 December 18:00, 25 days of December and 3 of November give 28 November. An end at
    // midnight belongs to the day before, so 1 April 00:00 counts back from 31 March to 4 March.
    // Days are counted on the calendar, not as 24-hour steps: the last two cases start at +01:00
    // and end at +02:00, and still start at a local midnight.
    const Case cases[] = {
        {"7 days: all of them", "2026-12-19T00:00:00+01:00", "2026-12-25T18:00:00+01:00",
         "2026-12-19T00:00:00+01:00"},
        {"exactly 28 days: all of them", "2026-11-28T00:00:00+01:00", "2026-12-25T18:00:00+01:00",
         "2026-11-28T00:00:00+01:00"},
        {"31 days: the last 28, from a midnight", "2026-11-25T00:00:00+01:00",
         "2026-12-25T18:00:00+01:00", "2026-11-28T00:00:00+01:00"},
        {"a month ending at a midnight: its own last 28 days", "2026-03-01T00:00:00+01:00",
         "2026-04-01T00:00:00+02:00", "2026-03-04T00:00:00+01:00"},
        {"a year across the spring change", "2025-04-01T00:00:00+02:00",
         "2026-04-10T12:00:00+02:00", "2026-03-14T00:00:00+01:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeRange got = EventDashboard::weekHoursRange(TimeRange{at(c.start), at(c.end)});
        EXPECT_EQ(got.start, at(c.wantStart));
        // Only the start may move; the end keeps its time of day.
        EXPECT_EQ(got.end, at(c.end));
        EXPECT_LE(got.dayCount(), EventDashboard::kWeekHoursMaxDays);
    }
    // An empty period has no last day to count back from and must stay empty.
    EXPECT_TRUE(EventDashboard::weekHoursRange(TimeRange()).isEmpty());
}

TEST(WeekHours, AskedInTheDevicesWindowsOnlyWhereItCountsHours)
{
    ScopedTz tz(kBerlin);
    // The odd seconds in the end show how it is turned into request text: the range excludes its
    // end, while a request names its last second, so 18:30:15 becomes 18:30:14.
    const TimeRange month{at("2026-11-25T00:00:00+01:00"), at("2026-12-25T18:30:15+01:00")};
    struct Case
    {
        const char* name;
        DeviceCapabilities device;
        WeekHoursAsk ask;
        std::vector<std::pair<const char*, const char*>> windows;
    };
    // Not knowing the device and knowing that it lacks "hour" are separate answers, and neither
    // adds a request. With 10-day windows the 28 days split into 10, 10 and 8, each window
    // starting one second after the one before it ends, so no second is asked for twice or missed.
    const Case cases[] = {
        {"capabilities unknown", DeviceCapabilities(), WeekHoursAsk::CapabilitiesUnknown, {}},
        {"a device of days only", device(31, {"day"}), WeekHoursAsk::DeviceCannot, {}},
        {"one window",
         device(0, {"day", "hour"}),
         WeekHoursAsk::Asked,
         {{"2026-11-28T00:00:00+01:00", "2026-12-25T18:30:14+01:00"}}},
        {"windows of 10 days",
         device(10, {"hour"}),
         WeekHoursAsk::Asked,
         {{"2026-11-28T00:00:00+01:00", "2026-12-07T23:59:59+01:00"},
          {"2026-12-08T00:00:00+01:00", "2026-12-17T23:59:59+01:00"},
          {"2026-12-18T00:00:00+01:00", "2026-12-25T18:30:14+01:00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PlannedRequest> requests(1); // one there before: only appended to
        EXPECT_EQ(EventDashboard::addWeekHoursRequests(requests, month, c.device), c.ask);
        // This has to be an ASSERT, because the loop below indexes requests by the expected number
        // of windows.
        ASSERT_EQ(requests.size(), c.windows.size() + 1);
        for (size_t w = 0; w < c.windows.size(); ++w) {
            const PlannedRequest& r = requests[w + 1];
            EXPECT_EQ(r.kind, EventDashboard::RequestKind::CountByTime);
            EXPECT_EQ(r.role, RequestRole::WeekHours);
            EXPECT_FALSE(r.required()) << "its failure leaves the rest of the search";
            EXPECT_EQ(r.bucket, TimeBucket::Hour);
            EXPECT_EQ(r.startText, c.windows[w].first);
            EXPECT_EQ(r.endText, c.windows[w].second);
            EXPECT_EQ(r.window, static_cast<int>(w));
            EXPECT_EQ(r.windowCount, static_cast<int>(c.windows.size()));
        }
    }
}

Trelvon::BAResultEventType hour(const char* time, Trelvon::EventCountMap counts)
{
    return Trelvon::BAResultEventType{time, std::move(counts)};
}

// Each cell is checked twice, over all selected types and for one type alone. A key's index is its
// place in the list given to the constructor, so 0 is "linedetection" and 1 is "fielddetection".
TEST(WeekHours, HoursAreSummedIntoTheirLocalWeekdayAndHour)
{
    ScopedTz tz(kBerlin);
    Trelvon::BAResultByTime answer;
    answer.strTimeSpanType = "hour";
    answer.vecTimeResult = {
        // Tuesday 2026-12-22 and 2026-12-15, 14:00: one cell.
        hour("2026-12-22T14:00:00+01:00", {{"linedetection", 30}, {"fielddetection", 5}}),
        hour("2026-12-15T14:00:00+01:00", {{"linedetection", 7}}),
        // Sunday 2026-03-29, the spring change: 01:00 then 03:00; there is no 02:00.
        hour("2026-03-29T01:00:00+01:00", {{"linedetection", 4}}),
        hour("2026-03-29T03:00:00+02:00", {{"linedetection", 6}}),
        // Sunday 2026-10-25, the autumn change: 02:00 twice, both into Sunday 02:00.
        hour("2026-10-25T02:00:00+02:00", {{"linedetection", 2}}),
        hour("2026-10-25T02:00:00+01:00", {{"linedetection", 3}}),
        // Midnight Monday, and a type that is not selected.
        hour("2026-12-21T00:00:00+01:00", {{"linedetection", 1}, {"loitering", 100}}),
        // A time that does not read is left out and counted.
        hour("yesterday", {{"linedetection", 1000}}),
    };
    size_t unread = 0;
    const EventDashboard::CWeekHourCounts counts(answer, {"linedetection", "fielddetection"},
                                                 &unread);
    EXPECT_EQ(unread, 1u);
    const EventDashboard::WeekHourGrid& all = counts.total();
    // Days are numbered from Monday as 0 to Sunday as 6.
    constexpr size_t monday = 0, tuesday = 1, sunday = 6;
    struct Cell
    {
        size_t day;
        size_t hour;
        int64_t all;
        int64_t lines;
    };
    // Tuesday 14:00 is 30 + 5 + 7 = 42 in all, 37 of them lines. Monday 00:00 stays at 1 because
    // the 100 of "loitering" are not selected, and Monday 14:00 stands for a cell without events.
    const Cell cells[] = {
        {tuesday, 14, 42, 37}, {sunday, 1, 4, 4}, {sunday, 2, 5, 5},
        {sunday, 3, 6, 6},     {monday, 0, 1, 1}, {monday, 14, 0, 0},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::to_string(c.day) + " " + std::to_string(c.hour));
        EXPECT_EQ(all[c.day][c.hour], c.all);
        EXPECT_EQ(counts.ofKey(0)[c.day][c.hour], c.lines);
    }
    EXPECT_EQ(counts.ofKey(1)[tuesday][14], 5);
    EXPECT_EQ(counts.ofKey(7)[tuesday][14], 0) << "a key that is not there";
    const EventDashboard::WeekHourRange range = EventDashboard::rangeOf(all);
    // Cells without events take part in the range, so the least is 0 and not the smallest count
    // found.
    EXPECT_EQ(range.least, 0);
    EXPECT_EQ(range.most, 42);
    EXPECT_EQ(range.sum, 42 + 4 + 5 + 6 + 1);
}

TEST(WeekHours, EachDeviceKeyCountsWhereTheRuleSays)
{
    ScopedTz tz(kBerlin);
    Trelvon::BAResultByTime answer;
    answer.vecTimeResult = {
        hour("2026-12-23T09:00:00+01:00", {{"a", 1}, {"b", 2}, {"c", 4}}),
        hour("2026-12-23T10:00:00+01:00", {{"c", 8}, {"a", 16}}), // another list
    };
    // "b" counts as the first type, "a" is not selected, "c" is the second.
    const EventDashboard::CWeekHourCounts counts(answer, 2, [](const std::string& key) {
        return key == "b" ? 0 : key == "c" ? 1 : -1;
    });
    constexpr size_t wednesday = 2;
    EXPECT_EQ(counts.total()[wednesday][9], 6);
    EXPECT_EQ(counts.total()[wednesday][10], 8);
    EXPECT_EQ(counts.ofKey(0)[wednesday][9], 2);
    EXPECT_EQ(counts.ofKey(1)[wednesday][10], 8);
}

} // namespace
