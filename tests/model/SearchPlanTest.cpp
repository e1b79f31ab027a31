// What a search asks: the requests of a plan, their periods and the bodies the table makes of
// them, for the settings, a record handed over, and a subset of the kinds.
#include "EventDashboard/logical/RequestKinds.h"
#include "EventDashboard/logical/SearchPlan.h"

#include "ScopedTimeZone.h"
#include "Vorlek/Error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace EventDashboard;

namespace {

struct Expected
{
    RequestKind kind;
    RequestRole role;
    const char* start;
    const char* end;
};

void expectRequests(const CSearchPlan& plan, const std::vector<Expected>& expected)
{
    ASSERT_EQ(plan.requests().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const PlannedRequest& r = plan.requests()[i];
        EXPECT_EQ(r.kind, expected[i].kind);
        EXPECT_EQ(r.role, expected[i].role);
        EXPECT_EQ(r.startText, expected[i].start);
        EXPECT_EQ(r.endText, expected[i].end);
        EXPECT_EQ(r.required(), r.role == RequestRole::Shown);
    }
}

// The dashboard's three counts, named so that a kind added to the table does not change what these
// cases ask.
const std::vector<RequestKind> kCounts = {RequestKind::CountByTime, RequestKind::CountByEventType,
                                          RequestKind::CountByTask};

SetupParameters settings(bool is7Days)
{
    SetupParameters s;
    s.ID = "device";
    s.EventTypes = "linedetection,";
    s.Is7days = is7Days;
    return s;
}

QDateTime local(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

} // namespace

// The shown period, then the trend's same stretch one period earlier, then the four weeks before:
// across New York's spring change, the offsets of each end are those in force then.
TEST(SearchPlan, SettingsAtNowAskTheShownPeriodThenItsComparisons)
{
    ScopedTz tz("America/New_York");
    struct Case
    {
        const char* name;
        bool is7Days;
        std::vector<Expected> requests;
    };
    const Case cases[] = {
        {"7 days",
         true,
         {{RequestKind::CountByTime, RequestRole::Shown, "2026-03-04T00:00:00-05:00",
           "2026-03-10T10:52:00-04:00"},
          {RequestKind::CountByEventType, RequestRole::Shown, "2026-03-04T00:00:00-05:00",
           "2026-03-10T10:52:00-04:00"},
          {RequestKind::CountByTask, RequestRole::Shown, "2026-03-04T00:00:00-05:00",
           "2026-03-10T10:52:00-04:00"},
          {RequestKind::CountByEventType, RequestRole::Previous, "2026-02-25T00:00:00-05:00",
           "2026-03-03T10:52:00-05:00"},
          {RequestKind::CountByTime, RequestRole::Usual, "2026-02-04T00:00:00-05:00",
           "2026-03-03T23:59:59-05:00"}}},
        {"31 days",
         false,
         {{RequestKind::CountByTime, RequestRole::Shown, "2026-02-08T00:00:00-05:00",
           "2026-03-10T10:52:00-04:00"},
          {RequestKind::CountByEventType, RequestRole::Shown, "2026-02-08T00:00:00-05:00",
           "2026-03-10T10:52:00-04:00"},
          {RequestKind::CountByTask, RequestRole::Shown, "2026-02-08T00:00:00-05:00",
           "2026-03-10T10:52:00-04:00"},
          {RequestKind::CountByEventType, RequestRole::Previous, "2026-01-08T00:00:00-05:00",
           "2026-02-07T10:52:00-05:00"},
          {RequestKind::CountByTime, RequestRole::Usual, "2026-01-11T00:00:00-05:00",
           "2026-02-07T23:59:59-05:00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanInput input;
        input.settings = settings(c.is7Days);
        input.now = local("2026-03-10T10:52:00");
        input.kinds = kCounts;
        const CSearchPlan plan = CSearchPlan::make(input);
        expectRequests(plan, c.requests);
        EXPECT_EQ(plan.period(), CSearchPlan::shownPeriod(input.settings, input.now));
        EXPECT_EQ(plan.period().days(), c.is7Days ? 7 : 31);
        // The record the setup dialog hands over reads back as the same plan.
        input.now = QDateTime();
        plan.timeTexts(input.settings.StartTime, input.settings.EndTime);
        expectRequests(CSearchPlan::make(input), c.requests);
    }
}

// A record's own texts go out as they are; one whose end does not parse is still asked, with
// nothing to compare it with.
TEST(SearchPlan, RecordTextsAreSentAsTheyAre)
{
    ScopedTz tz("Asia/Kolkata");
    PlanInput input;
    input.settings = settings(true);
    input.kinds = kCounts;
    input.settings.StartTime = "2026-12-19T00:00:00+05:30";
    input.settings.EndTime = "2026-12-25T05:22:00Z";
    const CSearchPlan plan = CSearchPlan::make(input);
    ASSERT_EQ(plan.requests().size(), 5u);
    EXPECT_EQ(plan.requests()[0].endText, "2026-12-25T05:22:00Z");
    EXPECT_EQ(plan.requests()[3].endText, "2026-12-18T10:52:00+05:30");

    input.settings.EndTime = "not a time";
    const CSearchPlan unreadable = CSearchPlan::make(input);
    EXPECT_FALSE(unreadable.period().isValid());
    expectRequests(unreadable,
                   {{RequestKind::CountByTime, RequestRole::Shown, "2026-12-19T00:00:00+05:30",
                     "not a time"},
                    {RequestKind::CountByEventType, RequestRole::Shown,
                     "2026-12-19T00:00:00+05:30", "not a time"},
                    {RequestKind::CountByTask, RequestRole::Shown, "2026-12-19T00:00:00+05:30",
                     "not a time"}});
}

// Fewer kinds (what a site overview asks of each device): a comparison only for a kind asked.
TEST(SearchPlan, ComparisonsOnlyForTheKindsAsked)
{
    ScopedTz tz("UTC");
    struct Case
    {
        const char* name;
        std::vector<RequestKind> kinds;
        bool trend, usual;
        std::vector<std::pair<RequestKind, RequestRole>> requests;
    };
    const Case cases[] = {
        {"by time and type, trend",
         {RequestKind::CountByTime, RequestKind::CountByEventType},
         true,
         false,
         {{RequestKind::CountByTime, RequestRole::Shown},
          {RequestKind::CountByEventType, RequestRole::Shown},
          {RequestKind::CountByEventType, RequestRole::Previous}}},
        {"by task only",
         {RequestKind::CountByTask},
         true,
         true,
         {{RequestKind::CountByTask, RequestRole::Shown}}},
        {"no comparisons",
         kCounts,
         false,
         false,
         {{RequestKind::CountByTime, RequestRole::Shown},
          {RequestKind::CountByEventType, RequestRole::Shown},
          {RequestKind::CountByTask, RequestRole::Shown}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanInput input;
        input.settings = settings(true);
        input.now = local("2026-12-25T10:52:00");
        input.kinds = c.kinds;
        input.withTrend = c.trend;
        input.withUsual = c.usual;
        const CSearchPlan plan = CSearchPlan::make(input);
        ASSERT_EQ(plan.requests().size(), c.requests.size());
        for (size_t i = 0; i < c.requests.size(); ++i) {
            EXPECT_EQ(plan.requests()[i].kind, c.requests[i].first) << i;
            EXPECT_EQ(plan.requests()[i].role, c.requests[i].second) << i;
        }
    }
}

// Without a list of kinds a plan asks every kind of the table, in the table's order, then the
// comparisons.
TEST(SearchPlan, WithoutAListEveryKindOfTheTableIsAsked)
{
    ScopedTz tz("UTC");
    PlanInput input;
    input.settings = settings(false);
    input.now = local("2026-12-25T10:52:00");
    const CSearchPlan plan = CSearchPlan::make(input);
    ASSERT_EQ(plan.requests().size(), requestKinds().size() + 2);
    for (size_t i = 0; i < requestKinds().size(); ++i) {
        EXPECT_EQ(plan.requests()[i].kind, requestKinds()[i].kind) << i;
        EXPECT_EQ(plan.requests()[i].role, RequestRole::Shown) << i;
    }
    EXPECT_EQ(plan.requests()[requestKinds().size()].role, RequestRole::Previous);
    EXPECT_EQ(plan.requests().back().role, RequestRole::Usual);
}

// What goes to the device for each kind: the protocol's bodies, the count by time in its bucket,
// and the names the log entries have always used.
TEST(RequestKinds, BodiesAndNamesOfEachKind)
{
    PlannedRequest r;
    r.startText = "2026-12-19T00:00:00Z";
    r.endText = "2026-12-25T10:52:00Z";
    struct Case
    {
        RequestKind kind;
        RequestRole role;
        TimeBucket bucket;
        const char* body;
        const char* logName;
        const char* path;
    };
    const Case cases[] = {
        {RequestKind::CountByTime, RequestRole::Shown, TimeBucket::Day,
         R"({"CountByTimeCond":{"startTime":"2026-12-19T00:00:00Z","endTime":"2026-12-25T10:52:00Z","timeSpanType":"day"}})",
         "SearchDataByTime", "/countByTime?"},
        {RequestKind::CountByTime, RequestRole::Usual, TimeBucket::Hour,
         R"({"CountByTimeCond":{"startTime":"2026-12-19T00:00:00Z","endTime":"2026-12-25T10:52:00Z","timeSpanType":"hour"}})",
         "SearchDataOfTheFourWeeksBefore", "/countByTime?"},
        {RequestKind::CountByEventType, RequestRole::Previous, TimeBucket::Day,
         R"({"CountByEventTypeCond":{"startTime":"2026-12-19T00:00:00Z","endTime":"2026-12-25T10:52:00Z"}})",
         "SearchDataOfThePreviousPeriod", "/countByEventType?"},
        {RequestKind::CountByTask, RequestRole::Shown, TimeBucket::Day,
         R"({"CountByTaskCond":{"startTime":"2026-12-19T00:00:00Z","endTime":"2026-12-25T10:52:00Z"}})",
         "SearchDataByTask", "/countByTask?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logName);
        r.kind = c.kind;
        r.role = c.role;
        r.bucket = c.bucket;
        const RequestKindEntry& entry = requestKind(c.kind);
        EXPECT_EQ(entry.makeBody(r), c.body);
        EXPECT_STREQ(logNameOf(c.kind, c.role), c.logName);
        EXPECT_NE(std::string(entry.requestLine).find(c.path), std::string::npos);
        EXPECT_EQ(requestKindNamed(entry.cacheName), &entry);
    }
}

// An answer the kind's reader cannot read is a failed request, never an empty period.
TEST(RequestKinds, AnUnreadableAnswerIsAFailure)
{
    for (const RequestKindEntry& entry : requestKinds()) {
        SCOPED_TRACE(entry.logName);
        std::any result;
        Vorlek::Error::SetLastError(Vorlek::Error::ErrorCode());
        EXPECT_FALSE(entry.read(R"({"CountBy)", result));
        EXPECT_FALSE(result.has_value());
        EXPECT_NE(Vorlek::Error::GetLastError().second, 0);
    }
}
