// A picked period searched against the real simulator (events of a CSV file, in Europe/Berlin)
// and drawn by hour, week or month: the line chart's points, their names and axis words, the
// partial marks, and the PDF's page of buckets, all against the events the file holds.
#include "EventDashboard/logical/EventDashboardMgr.h"
#include "EventDashboard/ui/ChartTableToggle.h"
#include "EventDashboard/logical/PeriodRequests.h"
#include "EventDashboard/ui/DashboardExporter.h"
#include "EventDashboard/ui/DashboardModel.h"
#include "EventDashboard/ui/EventDashboardLineChart.h"
#include "EventDashboard/ui/SearchWaitDialog.h"

#include "Drumvel/DeviceRegistry.h"
#include "Mirsk/DataStatisticsComm.h"
#include "ScopedTimeZone.h"
#include "RegisteredSimulator.h"
#include "SimulatorProcess.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>
#include <QLocale>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using EventDashboard::CDashboardModel;
using EventDashboard::PeriodChoice;
using EventDashboard::PeriodName;
using EventDashboard::RequestKind;
using EventDashboard::TimeBucket;

namespace {

// Serves both as this process's zone and as the simulator's TZ, so the days and hours are cut at
// the same instants on both sides.
const char kBerlin[] = "Europe/Berlin";

// Local Berlin times; the two of the repeated hour of 25 Oct 2026 by their offset.
const std::vector<std::string> kEvents = {
    "2026-03-29T01:30:00+01:00", // the hour before the skipped one
    "2026-03-29T03:30:00+02:00", // the hour after it
    "2026-03-29T03:40:00+02:00",
    "2026-10-25T02:30:00+02:00", // the repeated hour, first time
    "2026-10-25T02:30:00+01:00", // and second time
    "2026-10-25T02:40:00+01:00",
    "2026-12-01T00:00:00+01:00", // the period's first second, in a week begun on 30 Nov
    "2026-12-31T12:00:00+01:00", // ISO week 53 of 2026
    "2027-01-03T23:59:59+01:00", // its last second
    "2027-01-04T00:00:00+01:00", // 2027-W01
    "2028-02-29T23:59:59+01:00", // a leap day's last second
    "2028-03-01T00:00:00+01:00",
    "2028-01-31T10:00:00+01:00",
};

// One search and what its model must show. The expectations are point indexes counted from 0 at
// the period's first bucket.
struct PointCase
{
    const char* name;
    PeriodChoice choice;
    // Taken as the current time in place of the real clock. It lies after a custom period, which
    // is then over, and inside a named one, whose last bucket is then still running.
    QDateTime now;
    TimeBucket bucket;
    size_t points;
    std::vector<std::pair<int, int64_t>> counts; // point, events; every other point 0
    std::vector<std::pair<int, QString>> axis;   // point, what the axis writes
    // Points that must be marked partial and carry a note; a point not listed here must have
    // neither.
    std::vector<int> partial;
};

// The simulator process and its events are shared by the whole suite, while each test gets a view
// and a search manager of its own. The tests only read the events, so their order does not matter.
class BucketPoints : public ::testing::Test
{
public:
    // The order counts: the zone first, then a complete CSV, then the simulator that imports it,
    // and last the registry entry that needs the running simulator.
    static void SetUpTestSuite()
    {
        // A QDateTime made without a zone is local time, so the dates built by local() mean Berlin
        // only from here on.
        s_tz = new ScopedTz(kBerlin);
        s_dir = new QTemporaryDir();
        const std::string csv = s_dir->filePath("events.csv").toStdString();
        std::ofstream out(csv);
        out << "time,taskID,taskName,eventType\n";
        // Deals the 13 events to three tasks in turn: task-0 gets five, task-1 and task-2 four
        // each. The event type is the same for all, which is why the models have a single row of
        // counts.
        int n = 0;
        for (const std::string& t : kEvents)
            out << t << ",task-" << n++ % 3 << ",Gate,linedetection\n";
        // Closed before the simulator starts, since rows still in the stream's buffer would be
        // missing from its import.
        out.close();
        SimulatorOptions options;
        // The counts are compared exactly, so the CSV has to be the one source of events.
        options.generate.clear();
        options.importCsv = csv;
        options.env["TZ"] = kBerlin;
        s_sim = new SimulatorProcess(options);
        s_registry = new Drumvel::CDeviceRegistry(s_dir->filePath("devices.json").toStdString());
        // Without a simulator there is nothing to register. The pointers set so far stay valid for
        // TearDownTestSuite, and SetUp then fails each test with the start error.
        if (!s_sim->isRunning())
            return;
        s_guid = registerSimulator(*s_registry, *s_sim);
        Mirsk::CDataStatisticsComm::setRegistry(s_registry);
    }
    // Undone in reverse order: the directory goes after the simulator and the registry that were
    // given files in it, and the zone goes last.
    static void TearDownTestSuite()
    {
        // Taken back before the registry is deleted, so that no pointer to a deleted object stays
        // behind.
        Mirsk::CDataStatisticsComm::setRegistry(nullptr);
        delete s_registry;
        delete s_sim;
        delete s_dir;
        delete s_tz;
    }

protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests themselves need
        // not ask for the simulator. TearDown still runs, and resetting an empty m_view does no
        // harm.
        ASSERT_TRUE(s_sim->isRunning()) << s_sim->startError();
        m_view = std::make_unique<QWidget>();
        m_mgr = EventDashboard::CEventSearchMgr::createInstance(m_view.get());
        // modelOf() takes the results right after search() returns, so the wait for the answers
        // has to happen inside the search.
        m_mgr->setWaiter(EventDashboard::searchWaitDialog());
    }
    void TearDown() override { m_view.reset(); }

    // The period searched as the dashboard searches it, on a device that counts hours.
    CDashboardModel modelOf(const PeriodChoice& choice, const QDateTime& now, TimeBucket bucket)
    {
        // The path of every test here: the choice becomes a plan, the plan a search on the
        // simulator, and its results the model that the test looks at.
        EventDashboard::PeriodPlanInput input;
        input.choice = choice;
        // The same now goes into the plan and into the model below. With two clocks the plan could
        // end a period at one moment and the model judge its last bucket by another.
        input.now = now;
        input.locale = QLocale(QStringLiteral("en_GB"));
        input.device.known = true;
        // The week and month cases are longer than this, for example 1 Dec to 10 Jan with 41 days,
        // so they also cover periods above the device's limit for one range.
        input.device.maxTimeRangeDays = 31;
        // Weeks and months are not among the device's spans, though the cases ask for points of
        // both.
        input.device.timeSpanTypes = {"day", "hour"};
        input.kinds = {RequestKind::CountByTime, RequestKind::CountByEventType,
                       RequestKind::CountByTask};
        input.bucket = bucket;
        const EventDashboard::PeriodPlan plan = EventDashboard::planPeriod(input);
        // If the plan chose another bucket, the point numbers expected by the caller would mean
        // nothing. EXPECT is used because gtest's ASSERT macros need a function that returns void.
        EXPECT_EQ(plan.bucket, bucket);
        m_mgr->search(s_guid, EventDashboard::searchPlanOf(plan));
        const EventDashboard::SearchResults results = m_mgr->takeResults();
        EXPECT_TRUE(results.succeeded()) << (results.failure() ? results.failure()->reason : "");
        EventDashboard::SetupParameters settings;
        settings.ID = s_guid;
        // The type written to every CSV row, so the model has one key and its point grid one row.
        settings.EventTypes = "linedetection,";
        return CDashboardModel::build(results, settings, now.date(), now);
    }

    // Plain pointers rather than static objects, so that TearDownTestSuite decides when and in
    // which order they are destroyed.
    static inline ScopedTz* s_tz = nullptr;
    static inline QTemporaryDir* s_dir = nullptr;
    static inline SimulatorProcess* s_sim = nullptr;
    static inline Drumvel::CDeviceRegistry* s_registry = nullptr;
    // Set once the simulator is registered; it names the device both in the search and in the
    // model's settings.
    static inline std::string s_guid;

    std::unique_ptr<QWidget> m_view;
    EventDashboard::CEventSearchMgr* m_mgr = nullptr;
};

// Needs the zone set by SetUpTestSuite, so it must not be used to initialise a global.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Sizes are checked with ASSERT before any point is read, then every point is compared, including
// those that must be empty.
TEST_F(BucketPoints, EachBucketIsOnePointWithTheEventsItHolds)
{
    // The expected words such as "29 Mar" are those of this locale. The default holds for the
    // whole process, so each test that compares texts sets it again.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The indexes follow from the calendar. On 29 March the hours run 00, 01, 03, so 03:30 and
    // 03:40 fall in point 2 and 23:00 is point 22. On 25 October they run 00, 01, 02, 02, 03, so
    // the second 02:00 is point 3 and 23:00 is point 24. 1 Dec 2026 is a Tuesday: its week began
    // on 30 Nov and is cut, while 10 Jan 2027 is a Sunday and ends its week whole.
    const std::vector<PointCase> cases = {
        {"the day the clocks go forward has 23 hours",
         PeriodChoice::custom(QDate(2026, 3, 29), QDate(2026, 3, 29)), local(2026, 4, 1, 12),
         TimeBucket::Hour, 23, {{1, 1}, {2, 2}},
         {{0, QStringLiteral("29 Mar")}, {1, QStringLiteral("01:00")}, {2, QStringLiteral("03:00")},
          {22, QStringLiteral("23:00")}},
         {}},
        {"the day they go back has 25, the repeated hour twice",
         PeriodChoice::custom(QDate(2026, 10, 25), QDate(2026, 10, 25)), local(2026, 10, 28, 12),
         TimeBucket::Hour, 25, {{2, 1}, {3, 2}},
         {{2, QStringLiteral("02:00")}, {3, QStringLiteral("02:00")}, {4, QStringLiteral("03:00")},
          {24, QStringLiteral("23:00")}},
         {}},
        {"ISO week 53, the first week cut by the period's start",
         PeriodChoice::custom(QDate(2026, 12, 1), QDate(2027, 1, 10)), local(2027, 2, 1, 12),
         TimeBucket::Week, 6, {{0, 1}, {4, 2}, {5, 1}},
         {{0, QStringLiteral("2026-W49")}, {1, QStringLiteral("W50")}, {4, QStringLiteral("W53")},
          {5, QStringLiteral("2027-W01")}},
         {0}},
        {"a leap February, January cut by the period's start",
         PeriodChoice::custom(QDate(2028, 1, 15), QDate(2028, 3, 31)), local(2028, 4, 2, 12),
         TimeBucket::Month, 3, {{0, 1}, {1, 1}, {2, 1}},
         {{0, QStringLiteral("Jan 2028")}, {1, QStringLiteral("Feb 2028")},
          {2, QStringLiteral("Mar 2028")}},
         {0}},
        {"today by hour, its last hour so far",
         PeriodChoice::named(PeriodName::Today), local(2026, 12, 1, 14, 30), TimeBucket::Hour, 15,
         {{0, 1}}, {{0, QStringLiteral("1 Dec")}, {14, QStringLiteral("14:00")}}, {14}},
        {"the last 12 months by month, this month so far",
         PeriodChoice::named(PeriodName::Last12Months), local(2027, 1, 20, 9), TimeBucket::Month,
         12, {{1, 3}, {8, 3}, {10, 2}, {11, 2}},
         {{0, QStringLiteral("Feb 2026")}, {11, QStringLiteral("Jan 2027")}}, {11}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CDashboardModel model = modelOf(c.choice, c.now, c.bucket);
        ASSERT_EQ(model.pointBucket(), c.bucket);
        // Guards the loop below: with fewer points than expected, reading the names or the grid by
        // index would run past their ends.
        ASSERT_EQ(model.pointCount(), static_cast<int>(c.points));
        ASSERT_EQ(model.pointGrid().size(), 1u);
        ASSERT_EQ(model.pointGrid()[0].size(), c.points);
        const QStringList names = model.pointNames();
        const QStringList axis = model.pointAxisLabels();
        ASSERT_EQ(names.size(), static_cast<int>(c.points));
        ASSERT_EQ(axis.size(), static_cast<int>(c.points));
        // Equal names would fall together in the set. The axis words may repeat, as 02:00 does on
        // 25 October, so only the full names have to differ.
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << "every point has a name of its own";
        int64_t sum = 0;
        for (int p = 0; p < model.pointCount(); ++p) {
            // Stays 0 for a point the case does not list, so an event put in a wrong bucket fails
            // there too. For the last 12 months, point 0 is Feb 2026, which makes March point 1
            // with 3 events and October point 8 with 3.
            int64_t expected = 0;
            for (const auto& [point, count] : c.counts)
                if (point == p)
                    expected = count;
            EXPECT_EQ(model.pointTotal(p), expected) << names.at(p).toStdString();
            sum += model.pointTotal(p);
            const bool partial =
                std::find(c.partial.begin(), c.partial.end(), p) != c.partial.end();
            EXPECT_EQ(model.isPartialPoint(p), partial) << names.at(p).toStdString();
            // Mark and note must come together: a whole bucket has an empty note, a partial one
            // never does.
            EXPECT_EQ(model.pointNote(p).isEmpty(), !partial) << names.at(p).toStdString();
        }
        // The checks above do not look at total(); this one finds an event that it counts but no
        // point holds.
        EXPECT_EQ(sum, model.total()) << "the points hold every event of the period";
        for (const auto& [point, text] : c.axis)
            EXPECT_EQ(axis.at(point), text) << point;
    }
}

// The repeated hour is named twice with its offset; the notes say how a partial bucket is cut.
TEST_F(BucketPoints, NamesAndNotesSayWhichHourAndWhichPart)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const CDashboardModel autumn =
        modelOf(PeriodChoice::custom(QDate(2026, 10, 25), QDate(2026, 10, 25)),
                local(2026, 10, 28, 12), TimeBucket::Hour);
    ASSERT_EQ(autumn.pointCount(), 25);
    // The first 02:00 is still summer time and the second is not. 03:00 comes once that day, so
    // its name needs no offset.
    EXPECT_EQ(autumn.pointNames().at(2), QStringLiteral("Sun 25 Oct 02:00 (UTC+02:00)"));
    EXPECT_EQ(autumn.pointNames().at(3), QStringLiteral("Sun 25 Oct 02:00 (UTC+01:00)"));
    EXPECT_EQ(autumn.pointNames().at(4), QStringLiteral("Sun 25 Oct 03:00"));

    // Ends on Wednesday 6 Jan, so here the last week is cut as well as the first, and there are
    // still six points.
    const CDashboardModel weeks =
        modelOf(PeriodChoice::custom(QDate(2026, 12, 1), QDate(2027, 1, 6)),
                local(2027, 2, 1, 12), TimeBucket::Week);
    ASSERT_EQ(weeks.pointCount(), 6);
    EXPECT_EQ(weeks.pointNames().at(4), QStringLiteral("2026-W53 (28 Dec – 3 Jan)"));
    EXPECT_EQ(weeks.pointNote(0), QStringLiteral("partial, from 1 Dec 00:00"));
    EXPECT_TRUE(weeks.isPartialPoint(5)) << "the last week is cut by the period's last day";
    EXPECT_EQ(weeks.pointNote(5), QStringLiteral("partial, to 6 Jan"));

    const CDashboardModel today = modelOf(PeriodChoice::named(PeriodName::Today),
                                          local(2026, 12, 1, 14, 30), TimeBucket::Hour);
    // This hour is cut by the current time and not by the chosen period, so its note speaks of so
    // far instead of a last day.
    EXPECT_EQ(today.pointNote(14), QStringLiteral("partial, so far (until 14:30)"));
}

// The line chart draws the points with the model's partial marks; the PDF gets a page of them.
TEST_F(BucketPoints, ExportsDrawAndListTheBuckets)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const CDashboardModel model =
        modelOf(PeriodChoice::custom(QDate(2026, 12, 1), QDate(2027, 1, 10)),
                local(2027, 2, 1, 12), TimeBucket::Week);
    ASSERT_EQ(model.pointCount(), 6);

    const QString csv = EventDashboard::CDashboardExporter::toCsv(model, QStringLiteral("Gate"));
    // The line breaks on both sides make sure the title is a record of its own, and the first
    // column is called Start because the points are not days.
    EXPECT_TRUE(csv.contains(QStringLiteral("\r\nEvents by week\r\nStart,"))) << csv.toStdString();
    // With one event type the type's count and the total are equal. The record ends at the total,
    // though this week is a cut one.
    EXPECT_TRUE(csv.contains(QStringLiteral(",Total\r\n2026-W49,1,1\r\n"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("\r\n2026-W53,2,2\r\n2027-W01,1,1\r\n")));

    const QString pdtotext = QStringLiteral(EVENTDASH_PDFTOTEXT);
    // Stands after the CSV checks so that they run even where the tool is absent.
    if (pdtotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = s_dir->filePath("weeks.pdf");
    QString error;
    ASSERT_TRUE(EventDashboard::CDashboardExporter::write(model, QStringLiteral("Gate"), pdf, error))
        << error.toStdString();
    QProcess text;
    // The dash sends the text to standard output, and -layout keeps the cells of a table row on
    // one line.
    text.start(pdtotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    // Reduces each run of white space to one space, so a row can be compared without knowing how
    // wide its columns are.
    const QString page = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    EXPECT_TRUE(page.contains(QStringLiteral("Events by week"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("2026-W53 (28 Dec – 3 Jan) 2"))) << page.toStdString();
    // The name gives the whole ISO week from 30 Nov, and only the note tells that the counting
    // starts on 1 Dec.
    EXPECT_TRUE(page.contains(QStringLiteral("2026-W49 (30 Nov – 6 Dec) 1 partial, from 1 Dec 00:00")))
        << page.toStdString();
}


// The line chart's table lists the same points: a row per bucket with its name, counts, total and
// note, titled "Start" for buckets that are not days, and sorted by its first column in time.
TEST_F(BucketPoints, TheChartsTableListsThePointsInTime)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    struct TableCase
    {
        const char* name;
        PeriodChoice choice;
        QDateTime now;
        TimeBucket bucket;
        const char* firstTitle;
    };
    // One case has two hours that differ only by offset, the other has weeks that cross a year.
    const TableCase cases[] = {
        {"hours of the day the clocks go back",
         PeriodChoice::custom(QDate(2026, 10, 25), QDate(2026, 10, 25)), local(2026, 10, 28, 12),
         TimeBucket::Hour, "Start"},
        {"weeks, the first cut", PeriodChoice::custom(QDate(2026, 12, 1), QDate(2027, 1, 10)),
         local(2027, 2, 1, 12), TimeBucket::Week, "Start"},
    };
    QWidget panel;
    auto* box = new QVBoxLayout(&panel);
    auto* chart = new QWidget(&panel);
    box->addWidget(chart);
    QWidget buttons;
    auto* row = new QHBoxLayout(&buttons);
    // Declared after panel and buttons, so it is destroyed before them. In the other order a
    // parent deleting its children could reach this object on the stack.
    EventDashboard::CChartTableToggle toggle(EventDashboard::CChartTableToggle::Kind::ByDay, chart,
                                             row, QStringLiteral("points"), &panel);
    // The same toggle takes both models, so the second pass also shows that 25 hour rows give way
    // to 6 week rows.
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CDashboardModel model = modelOf(c.choice, c.now, c.bucket);
        toggle.setModel(model);
        const QAbstractItemModel* table = toggle.table()->model();
        ASSERT_EQ(table->rowCount(), model.pointCount());
        ASSERT_EQ(table->columnCount(), 4); // start, the one type, total, note
        EXPECT_EQ(table->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8(c.firstTitle));
        EXPECT_EQ(table->headerData(1, Qt::Horizontal).toString(), model.keyNames().value(0));
        const QStringList names = model.pointNames();
        for (int p = 0; p < model.pointCount(); ++p) {
            EXPECT_EQ(table->index(p, 0).data().toString(), names.at(p));
            EXPECT_EQ(table->index(p, 1).data().toString(), QString::number(model.pointGrid()[0][p]));
            EXPECT_EQ(table->index(p, 2).data().toString(), QString::number(model.pointTotal(p)));
            EXPECT_EQ(table->index(p, 3).data().toString(), model.pointNote(p));
        }
        // The checks below read the table's model and not the view, so the sort has to reorder the
        // model's own rows.
        toggle.table()->sortByColumn(0, Qt::DescendingOrder);
        EXPECT_EQ(table->index(0, 0).data().toString(), names.last()) << "the latest first";
        EXPECT_EQ(table->index(model.pointCount() - 1, 0).data().toString(), names.first());
        // Drops the sort again. If it stayed, the next model's rows could come latest first and no
        // longer match the points by index.
        toggle.table()->sortByColumn(-1, Qt::AscendingOrder);
    }
}

} // namespace
