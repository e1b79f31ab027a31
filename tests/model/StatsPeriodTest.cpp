// The period of the figures and what it is compared with, in zones with and without daylight
// saving time: the device's time texts that the view, the report and the setup dialog send.
#include "EventDashboard/logical/StatsPeriod.h"
#include "EventDashboard/logical/EventDashboardMgr.h"
#include "EventDashboard/ui/DashboardModel.h"
#include "Trelvon/BARecords.h"

#include "ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <string>

using EventDashboard::CDashboardModel;
using EventDashboard::CStatsPeriod;

namespace {

// Checks how a period of 7 or 31 days, given by its end, turns into time texts with zone offsets,
// and how the previous and the usual stretch follow from it. Each table row names a zone and an
// end in local wall clock; the parameterized test builds the period there, compares six texts and
// reads the first two back into an equal period. The second test hands such texts to the dashboard
// model and checks which day counts as partial.
struct PeriodCase
{
    // Becomes the test's name through the generator lambda below, so it must be unique in the
    // table and hold only letters, digits and underscores.
    const char* name;
    const char* tz;
    const char* end; // local wall clock
    bool is7Days;
    // the device's time texts
    const char* start;
    const char* endText;
    // The same number of days directly before the shown start, cut off at the end's wall clock
    // time.
    const char* previousStart;
    const char* previousEnd;
    // The 28 whole days before the shown start, whichever length is shown: for a start on 25 Nov
    // they run from 28 Oct to 24 Nov, 23:59:59.
    const char* usualStart;
    const char* usualEnd;
};

class PeriodCases : public ::testing::TestWithParam<PeriodCase>
{
};

std::pair<std::string, std::string> texts(const QDateTime& start, const QDateTime& end)
{
    std::pair<std::string, std::string> out;
    EventDashboard::CEventSearchMgr::makeTimeRange(out.first, out.second, start, end);
    return out;
}

} // namespace

TEST_P(PeriodCases, PreviousIsTheSameWallClockStretchWholeDaysEarlier)
{
    const PeriodCase& c = GetParam();
    // Has to come before the parsing: an ISO text without an offset is read as local time, so the
    // zone in force decides which moment it means.
    ScopedTz tz(c.tz);
    const QDateTime end = QDateTime::fromString(QString::fromLatin1(c.end), Qt::ISODate);
    ASSERT_TRUE(end.isValid());
    const CStatsPeriod period = CStatsPeriod::endingAt(end, c.is7Days);

    std::string start, endText;
    period.timeTexts(start, endText);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(endText, c.endText);
    // Days are taken off the calendar, not as seconds. In the first case the two ends lie 167
    // hours apart because the clock change falls between them; taking off 168 hours would give
    // 09:52 instead of 10:52.
    period.previous().timeTexts(start, endText);
    EXPECT_EQ(start, c.previousStart);
    EXPECT_EQ(endText, c.previousEnd);
    const auto usual = texts(period.usualStart(), period.usualEnd());
    EXPECT_EQ(usual.first, c.usualStart);
    EXPECT_EQ(usual.second, c.usualEnd);

    // What the setup dialog writes into the record, the view reads back as the same period.
    period.timeTexts(start, endText);
    // The strings held the usual test's earlier texts of the previous period until the line above
    // refilled them.
    EXPECT_EQ(CStatsPeriod::ofTimeTexts(start, endText, c.is7Days), period);
    // Calendar days are counted, the partial last one included, so a day of 23 or 25 hours is
    // still one entry: 4 to 10 Mar makes 7.
    EXPECT_EQ(period.dayList().size(), c.is7Days ? 7u : 31u);
    EXPECT_EQ(period.dayList().back(), end.date());
}

// New York: daylight saving time from 8 Mar to 1 Nov 2026.
INSTANTIATE_TEST_SUITE_P(
    Zones, PeriodCases,
    ::testing::Values(
        PeriodCase{"NewYorkSpringInsideTheShownWeek", "America/New_York", "2026-03-10T10:52:00",
                   true, "2026-03-04T00:00:00-05:00", "2026-03-10T10:52:00-04:00",
                   "2026-02-25T00:00:00-05:00", "2026-03-03T10:52:00-05:00",
                   "2026-02-04T00:00:00-05:00", "2026-03-03T23:59:59-05:00"},
        PeriodCase{"NewYorkSpringOnThePreviousLastDay", "America/New_York",
                   "2026-03-15T10:52:00", true, "2026-03-09T00:00:00-04:00",
                   "2026-03-15T10:52:00-04:00", "2026-03-02T00:00:00-05:00",
                   "2026-03-08T10:52:00-04:00", "2026-02-09T00:00:00-05:00",
                   "2026-03-08T23:59:59-04:00"},
        PeriodCase{"NewYorkAutumnInsideTheShownWeek", "America/New_York", "2026-11-03T10:52:00",
                   true, "2026-10-28T00:00:00-04:00", "2026-11-03T10:52:00-05:00",
                   "2026-10-21T00:00:00-04:00", "2026-10-27T10:52:00-04:00",
                   "2026-09-30T00:00:00-04:00", "2026-10-27T23:59:59-04:00"},
        PeriodCase{"NewYorkAutumnInsideThePrevious31Days", "America/New_York",
                   "2026-12-25T10:52:00", false, "2026-11-25T00:00:00-05:00",
                   "2026-12-25T10:52:00-05:00", "2026-10-25T00:00:00-04:00",
                   "2026-11-24T10:52:00-05:00", "2026-10-28T00:00:00-04:00",
                   "2026-11-24T23:59:59-05:00"},
        PeriodCase{"KolkataHalfHourOffset", "Asia/Kolkata", "2026-12-25T10:52:00", true,
                   "2026-12-19T00:00:00+05:30", "2026-12-25T10:52:00+05:30",
                   "2026-12-12T00:00:00+05:30", "2026-12-18T10:52:00+05:30",
                   "2026-11-21T00:00:00+05:30", "2026-12-18T23:59:59+05:30"},
        // Santiago's summer time starts at midnight on 6 Sep 2026: that day starts at 01:00.
        PeriodCase{"SantiagoSkippedMidnightStartsTheShownWeek", "America/Santiago",
                   "2026-09-12T10:52:00", true, "2026-09-06T01:00:00-03:00",
                   "2026-09-12T10:52:00-03:00", "2026-08-30T00:00:00-04:00",
                   "2026-09-05T10:52:00-04:00", "2026-08-09T00:00:00-04:00",
                   "2026-09-05T23:59:59-04:00"},
        PeriodCase{"SantiagoSkippedMidnightStartsThePreviousWeek", "America/Santiago",
                   "2026-09-19T10:52:00", true, "2026-09-13T00:00:00-03:00",
                   "2026-09-19T10:52:00-03:00", "2026-09-06T01:00:00-03:00",
                   "2026-09-12T10:52:00-03:00", "2026-08-16T00:00:00-04:00",
                   "2026-09-12T23:59:59-03:00"}),
    [](const ::testing::TestParamInfo<PeriodCase>& info) { return std::string(info.param.name); });

// Today is not over at any time of it: the last day is drawn and written as partial, the one
// before is whole, also at midnight.
TEST(PartialDay, TheLastDayIsPartialAtAnyTimeOfIt)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDate today(2026, 12, 25);
    struct Case
    {
        QTime end;
        const char* note;
    };
    // At 00:00:00 the last day has only just begun and still counts as the seventh.
    for (const Case& c : {Case{QTime(0, 0, 0), "partial, so far (until 00:00)"},
                          Case{QTime(10, 52, 0), "partial, so far (until 10:52)"},
                          Case{QTime(23, 59, 59), "partial, so far (until 23:59)"}}) {
        SCOPED_TRACE(c.note);
        SetupParameters param;
        param.EventTypes = "linedetection,";
        CStatsPeriod::endingAt(QDateTime(today, c.end), true)
            .timeTexts(param.StartTime, param.EndTime);
        // The first three arguments are empty, so the notes are checked without any event figures.
        // Today and now are passed in, which keeps the real clock out of it.
        const CDashboardModel model =
            CDashboardModel::build({}, {}, {}, param, today, QDateTime(today, c.end));
        // Stops here on a wrong count, since index 6 is used below.
        ASSERT_EQ(model.dayCount(), 7);
        EXPECT_EQ(model.days().back(), today);
        for (int day = 0; day + 1 < model.dayCount(); ++day) {
            EXPECT_FALSE(model.isPartialDay(day)) << day;
            EXPECT_EQ(model.dayNote(day), QString()) << day;
        }
        EXPECT_TRUE(model.isPartialDay(6));
        // Seconds are cut, not rounded: 23:59:59 reads 23:59.
        EXPECT_EQ(model.dayNote(6).toStdString(), c.note);
    }
    QLocale::setDefault(QLocale::c());
}
