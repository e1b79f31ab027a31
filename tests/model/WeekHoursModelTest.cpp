// When in the week events happen, as the model holds it: a search's counts by hour, answered,
// failed or not asked, beside the rest of its figures; the drill-down's type; the cell's words.
#include "ScopedTimeZone.h"

#include "EventDashboard/logical/SearchPlan.h"
#include "EventDashboard/ui/DashboardExporter.h"
#include "EventDashboard/ui/DashboardModel.h"

#include "Trelvon/BARecords.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <string>
#include <vector>

using EventDashboard::CDashboardModel;
using EventDashboard::PlanInput;
using EventDashboard::RequestKind;
using EventDashboard::RequestOutcome;
using EventDashboard::RequestRole;
using EventDashboard::SearchResults;
using State = EventDashboard::CDashboardModel::WeekHoursState;

namespace {

// Fills in search results by hand, without a device, and checks what the dashboard model and its
// CSV export make of the counts by weekday and hour. A helper plans the requests and sets their
// outcomes; the hours request is handled apart, so it can fail or stay unsent while the others are
// answered. The first test goes through the states of the hours beside an unchanged total, the
// second through grid cells, type filter, wording and CSV rows. Both set Berlin's zone, whose
// winter offset the sample times carry.
const char* const kBerlin = "Europe/Berlin";

SetupParameters settings()
{
    SetupParameters param;
    // Loitering is not selected here, so the 50 in someHours() must not reach a cell or a total.
    param.EventTypes = "linedetection,parking,";
    param.Is7days = true;
    param.ID = "device-1";
    return param;
}

// A Wednesday, so the 7 days run from Thursday 17 Dec, 00:00, to this moment.
const QDateTime kNow(QDate(2026, 12, 23), QTime(10, 52), Qt::LocalTime);

// The results of one search of the 7 days to kNow for a device with `spans`; the shown requests
// answered with 30 line crossings, the hours of the week as `hours` says.
SearchResults search(std::vector<std::string> spans, const Trelvon::BAResultByTime* hours,
                     bool hoursFail)
{
    PlanInput input;
    input.settings = settings();
    input.now = kNow;
    // An empty list stands for a device whose abilities are unknown. It must be tested before the
    // next line moves the list away.
    input.device.known = !spans.empty();
    input.device.timeSpanTypes = std::move(spans);
    SearchResults results(EventDashboard::CSearchPlan::make(input));
    for (RequestOutcome& o : results.outcomes()) {
        // The role is tested before the kind, and the branch ends in continue, so the switch below
        // cannot overwrite it. With no hours and no failure the outcome keeps the state the plan
        // gave it, which is the unsent case.
        if (o.request.role == RequestRole::WeekHours) {
            if (hoursFail) {
                o.state = RequestOutcome::State::Failed;
            } else if (hours) {
                o.state = RequestOutcome::State::Answered;
                o.result = *hours;
            }
            continue;
        }
        o.state = RequestOutcome::State::Answered;
        switch (o.request.kind) {
        case RequestKind::CountByTime:
            // Counts by time and by task are left empty, so the total of 30 can come only from the
            // counts by type.
            o.result = Trelvon::BAResultByTime();
            break;
        case RequestKind::CountByEventType: {
            Trelvon::BAResultByEventType types;
            types.mapEventCount = {{"linedetection", 30}};
            o.result = types;
            break;
        }
        case RequestKind::CountByTask:
            o.result = Trelvon::BAResultByTask();
            break;
        }
    }
    return results;
}

// Tuesday 14:00 holds 30 + 7 = 37 selected events and Thursday 08:00 holds 1.
Trelvon::BAResultByTime someHours()
{
    Trelvon::BAResultByTime hours;
    hours.strTimeSpanType = "hour";
    hours.vecTimeResult = {
        {"2026-12-22T14:00:00+01:00", {{"linedetection", 30}, {"parking", 7}}},
        {"2026-12-17T08:00:00+01:00", {{"parking", 1}, {"loitering", 50}}},
    };
    return hours;
}

TEST(WeekHoursModel, EachOutcomeAndTheRestOfTheFiguresStand)
{
    ScopedTz tz(kBerlin);
    const Trelvon::BAResultByTime hours = someHours();
    struct Case
    {
        const char* name;
        std::vector<std::string> spans;
        const Trelvon::BAResultByTime* hours;
        bool fail;
        State state;
        const char* note;
    };
    // The last two cases differ only in the list of spans: one without hours means the device
    // cannot, an empty one that nothing is known yet.
    const Case cases[] = {
        {"answered", {"day", "hour"}, &hours, false, State::Answered, ""},
        {"failed", {"day", "hour"}, nullptr, true, State::Failed,
         "The counts by hour could not be read; the other figures are current."},
        {"not sent (the search ended first)", {"day", "hour"}, nullptr, false, State::Failed,
         "The counts by hour could not be read; the other figures are current."},
        {"a device of days", {"day"}, nullptr, false, State::DeviceCannot,
         "This device cannot count events by hour."},
        {"capabilities unknown", {}, nullptr, false, State::CapabilitiesUnknown,
         "Whether this device counts events by hour is not known yet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchResults results = search(c.spans, c.hours, c.fail);
        EXPECT_TRUE(results.succeeded()) << "the hours never fail the search";
        const CDashboardModel model =
            CDashboardModel::build(results, settings(), kNow.date(), kNow);
        EXPECT_EQ(model.weekHoursState(), c.state);
        EXPECT_EQ(model.weekHoursNote(), QString::fromUtf8(c.note));
        EXPECT_EQ(model.total(), 30) << "the rest of the figures are shown";
        // The range is expected in every state, also when no hours came back.
        EXPECT_EQ(model.weekHoursRange().start, QDateTime(QDate(2026, 12, 17), QTime(0, 0)));
        const QString csv = EventDashboard::CDashboardExporter::toCsv(model, "Gate");
        EXPECT_TRUE(csv.contains(QStringLiteral("Events by weekday and hour")));
        // The row is matched from its line start, and belongs in the export only when the hours
        // are missing.
        if (c.state == State::Answered)
            EXPECT_FALSE(csv.contains(QStringLiteral("\r\nNote,")));
        else
            EXPECT_TRUE(csv.contains(QString::fromUtf8(c.note)));
    }
}

TEST(WeekHoursModel, SelectedTypesAndTheChosenOneAndTheCsvRows)
{
    ScopedTz tz(kBerlin);
    // Copies the current default locale, so it has to be made before setDefault().
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_US"))); // weeks from Sunday
    const Trelvon::BAResultByTime hours = someHours();
    const CDashboardModel model =
        CDashboardModel::build(search({"hour"}, &hours, false), settings(), kNow.date(), kNow);
    // Grid rows start on Monday although this locale's week starts on Sunday, so the index is Qt's
    // day number less one: Qt::Tuesday is 2, its row 1.
    constexpr size_t tuesday = 1, thursday = 3;
    EXPECT_EQ(model.weekHourGrid()[tuesday][14], 37);
    EXPECT_EQ(model.weekHourGrid()[thursday][8], 1) << "loitering is not selected";
    EXPECT_EQ(model.weekHourGrid("parking")[tuesday][14], 7);
    EXPECT_EQ(model.weekHourGrid("loitering")[thursday][8], 0);
    EXPECT_EQ(model.weekHoursNote("loitering"), QStringLiteral("No events in this stretch."));
    EXPECT_EQ(CDashboardModel::weekHourText(Qt::Tuesday, 14, 37),
              QStringLiteral("Tuesday 14:00–15:00: 37 events"));
    // The last hour ends at 24:00, not 00:00, and a count of one takes the singular.
    EXPECT_EQ(CDashboardModel::weekHourText(Qt::Sunday, 23, 1),
              QStringLiteral("Sunday 23:00–24:00: 1 event"));

    const QString csv = EventDashboard::CDashboardExporter::toCsv(model, "Gate");
    // Cuts off what stands before the heading and drops blank lines, so fixed indexes work below:
    // 0 heading, 1 range, 2 column names, 3 to 9 the weekdays, which puts Tuesday at 5.
    const QStringList lines = csv.mid(csv.indexOf(QStringLiteral("Events by weekday and hour")))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 10);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("From,2026-12-17T00:00:00")));
    EXPECT_EQ(lines[2].split(',').size(), 26) << "weekday, 24 hours, total";
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Sunday,"))) << "the locale's first day";
    const QStringList tuesdayRow = lines[5].split(',');
    EXPECT_EQ(tuesdayRow.front(), QStringLiteral("Tuesday"));
    // Column 0 is the weekday, so hour 14 is in column 15.
    EXPECT_EQ(tuesdayRow.value(1 + 14), QStringLiteral("37"));
    // Tuesday has events in one hour only, so the row's total equals that cell.
    EXPECT_EQ(tuesdayRow.back(), QStringLiteral("37"));
    QLocale::setDefault(before);
}

} // namespace
