// End-to-end tests of the dashboard view against the real device simulator; expectations come from
// its SQLite store.
#include "ViewTestSupport.h"

#include "EventDashboard/logical/EventDashboardCfgDB.h"
#include "EventDashboard/logical/PeriodChoiceStore.h"
#include "EventDashboard/logical/ResultCache.h"
#include "EventDashboard/ui/DashboardBanner.h"
#include "EventDashboard/ui/DashboardStatusLine.h"
#include "EventDashboard/ui/PeriodPicker.h"

#include "ClosedPort.h"
#include "FakeClock.h"
#include "HungListener.h"
#include "EventDb.h"
#include "SimulatorDevice.h"
#include "SimulatorProcess.h"

#include "Drumvel/DeviceRegistry.h"
#include "EventDashboard/ui/setup/SetupDlg.h"
#include "Pelgast/ErrorInfoMgr.h"
#include "Pelgast/InformationMgr.h"
#include "TarnelGUIToolkit/UiSingleton.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

using namespace viewtest;

namespace {

constexpr const char* kPasswordEnv = "EVENTDASH_VIEW_TEST_DEVICE_PASSWORD";

// What the simulator generates, "attendedBaggage" (the result form of row 8) included.
const char* const kSimEventTypes =
    "linedetection,fielddetection,loitering,parking,attendedBaggage,getUp";
// The selection, in catalogue order; "sitQuietly" never occurs, "getUp" is generated but not
// selected.
const std::vector<std::string> kSelected = {"linedetection", "fielddetection", "loitering",
                                            "parking", "sitQuietly"};

const std::map<std::string, QString> kDisplayKeys = {{"linedetection", "CrossTheCordonzUkSOYzrSg"},
                                                     {"fielddetection", "IntrusionDetection"},
                                                     {"loitering", "LoiteringDetection"},
                                                     {"parking", "StopTestingMF8GGFLC"},
                                                     {"sitQuietly", "SittingStill"},
                                                     {"attendedBaggage", "ObjectRemovalDetection"},
                                                     {"attendedBaggages", "ObjectRemovalDetection"},
                                                     {"getUp", "AndTesting"}};

// The row a reported key counts for: "attendedBaggage" is Object Removal's second name.
std::string rowKey(const std::string& key)
{
    return key == "attendedBaggage" ? "attendedBaggages" : key;
}

bool counted(const std::string& key)
{
    return std::find(kSelected.begin(), kSelected.end(), rowKey(key)) != kSelected.end();
}

std::string utcText(int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
               .toStdString() +
           "Z";
}

struct Period
{
    int64_t start = 0;
    int64_t end = 0;
};

// The 7-day period that the view would search: local midnight six days ago to now.
Period sevenDays()
{
    Period p;
    p.start = QDateTime(QDate::currentDate().addDays(-6), QTime(0, 0)).toSecsSinceEpoch();
    p.end = QDateTime::currentSecsSinceEpoch();
    return p;
}

struct Expected
{
    QStringList barNames;
    std::vector<double> barValues;
    int64_t total = 0;
    std::vector<std::vector<double>> lines; // one per selected key, one value per date
    std::vector<std::tuple<QString, QString, QString>> taskRows; // name, sum, type; sorted
};

Expected expectedFor(const EventDb& db, const Period& period)
{
    Expected e;
    // Bars: counted types in descending key text, then the selected types the device did not
    // report.
    std::map<std::string, int64_t> byType;
    for (const auto& row :
         db.rows("SELECT event_type, COUNT(*) FROM events WHERE time >= ?1 AND time <= ?2"
                 " GROUP BY event_type",
                 period.start, period.end))
        if (counted(row[0]))
            byType[rowKey(row[0])] += std::stoll(row[1]);
    for (auto it = byType.rbegin(); it != byType.rend(); ++it) {
        e.barNames << kDisplayKeys.at(it->first);
        e.barValues.push_back(static_cast<double>(it->second));
        e.total += it->second;
    }
    if (byType.size() < kSelected.size()) {
        for (const std::string& key : kSelected) {
            if (!byType.count(key)) {
                e.barNames << kDisplayKeys.at(key);
                e.barValues.push_back(0.05);
            }
        }
    }

    // Lines: per local date and row.
    std::map<std::pair<std::string, std::string>, double> byDay;
    for (const auto& row :
         db.rows("SELECT date(time, 'unixepoch', 'localtime') AS d, event_type, COUNT(*)"
                 " FROM events WHERE time >= ?1 AND time <= ?2 GROUP BY d, event_type",
                 period.start, period.end))
        byDay[{row[0], rowKey(row[1])}] += std::stod(row[2]);
    const QStringList dates = lastDays(7);
    for (const std::string& key : kSelected) {
        std::vector<double> values;
        for (const QString& date : dates) {
            const auto it = byDay.find({date.toStdString(), key});
            values.push_back(it == byDay.end() ? 0.0 : it->second);
        }
        e.lines.push_back(values);
    }

    // Tasks: the latest name in the period, the counted types, their sum and the most frequent one.
    std::map<std::string, std::string> names;
    for (const auto& row :
         db.rows("SELECT task_id, task_name FROM events WHERE time >= ?1 AND time <= ?2"
                 " ORDER BY time DESC, rowid DESC",
                 period.start, period.end))
        names.emplace(row[0], row[1]);
    std::map<std::string, std::map<std::string, int64_t>> byTask;
    for (const auto& row :
         db.rows("SELECT task_id, event_type, COUNT(*) FROM events WHERE time >= ?1 AND"
                 " time <= ?2 GROUP BY task_id, event_type",
                 period.start, period.end))
        if (counted(row[1]))
            byTask[row[0]][rowKey(row[1])] += std::stoll(row[2]);
    for (const auto& [id, counts] : byTask) {
        int64_t sum = 0;
        int64_t best = 0;
        std::string bestKey;
        for (const auto& [key, n] : counts) {
            sum += n;
            if (n > best) {
                best = n;
                bestKey = key;
            }
        }
        e.taskRows.emplace_back(QString::fromStdString(names[id]), QString::number(sum),
                                bestKey.empty() ? QString() : kDisplayKeys.at(bestKey));
    }
    std::sort(e.taskRows.begin(), e.taskRows.end());
    return e;
}

std::vector<std::tuple<QString, QString, QString>> tableRows(const CEventDashboardDlg& view)
{
    std::vector<std::tuple<QString, QString, QString>> rows;
    TarnelGUIToolkit::CTableWidget* pTable = table(view);
    for (int r = 0; pTable && r < pTable->RowCount(); ++r)
        rows.emplace_back(pTable->Text(r, 0), pTable->Text(r, 1), pTable->Text(r, 2));
    std::sort(rows.begin(), rows.end());
    return rows;
}

Pelgast::CInformationMgr& notices()
{
    return TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance();
}

class ViewEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        SimulatorOptions options;
        options.eventTypes = kSimEventTypes;
        s_sim = new SimulatorProcess(options);
        if (!s_sim->isRunning())
            return;
        s_guid = registerSimulator(*s_sim, "Simulator", kPasswordEnv);
    }
    static void TearDownTestSuite()
    {
        delete s_sim;
        s_sim = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_sim && s_sim->isRunning()) << (s_sim ? s_sim->startError() : std::string());
        ASSERT_FALSE(s_guid.empty());
        ASSERT_TRUE(s_sim->reset());
        notices().clearAll();
        view = std::make_unique<CEventDashboardDlg>();
        view->resize(1920, 1077);
    }
    void TearDown() override
    {
        view.reset();
        if (s_sim)
            s_sim->reset();
        notices().clearAll();
    }

    SetupParameters searchRecord(const Period& period, bool isHalfHour) const
    {
        SetupParameters param = record(kSelected, true, isHalfHour);
        param.ID = s_guid;
        param.StartTime = utcText(period.start);
        param.EndTime = utcText(period.end);
        return param;
    }

    // Requests of one search per endpoint: the per-type count is also asked for the period
    // before, for the trend, and the count by time for the four weeks before, for the usual range,
    // and by hour, for when in the week events happen (the simulator counts hours).
    static long long perSearch(const std::string& endpoint)
    {
        return endpoint == "countByTask" ? 1 : endpoint == "countByTime" ? 3 : 2;
    }

    std::map<std::string, long long> counts() const
    {
        std::map<std::string, long long> c;
        for (const char* endpoint : {"countByTime", "countByEventType", "countByTask"})
            c[endpoint] = s_sim->requestCount(endpoint);
        return c;
    }

    void expectDrawn(const Expected& e)
    {
        CEventDashboardMultiBarChart* pBar = barChart(*view);
        EXPECT_EQ(pBar->categories(), e.barNames);
        ASSERT_EQ(pBar->chartData().series.size(), 1u);
        EXPECT_EQ(pBar->chartData().series.front().values, e.barValues);
        EXPECT_EQ(labelText(*view, "m_pLabelCountNum"),
                  QStringLiteral("Total") + QString::number(e.total));

        CEventDashboardLineChart* pLine = lineChart(*view);
        EXPECT_EQ(pLine->categories(), lastDays(7));
        const auto& series = pLine->chartData().series;
        ASSERT_EQ(series.size(), e.lines.size());
        for (size_t i = 0; i < series.size(); ++i) {
            SCOPED_TRACE(kSelected[i]);
            EXPECT_EQ(series[i].name, kDisplayKeys.at(kSelected[i]));
            EXPECT_EQ(series[i].values, e.lines[i]);
        }

        EXPECT_EQ(tableRows(*view), e.taskRows);
    }

    static SimulatorProcess* s_sim;
    static std::string s_guid;
    std::unique_ptr<CEventDashboardDlg> view;
};

SimulatorProcess* ViewEndToEnd::s_sim = nullptr;
std::string ViewEndToEnd::s_guid;

} // namespace

TEST_F(ViewEndToEnd, OneSearchDrawsExactlyTheStoredCounts)
{
    EventDb db(s_sim->dbPath());
    ASSERT_TRUE(db.ok());
    const auto before = counts();
    const Period period = sevenDays();

    ASSERT_TRUE(searchWith(*view, searchRecord(period, false)));

    const auto after = counts();
    for (const auto& [endpoint, n] : after)
        EXPECT_EQ(n, before.at(endpoint) + perSearch(endpoint)) << endpoint;
    EXPECT_TRUE(notices().visibleTexts().isEmpty())
        << notices().visibleTexts().join('|').toStdString();

    const Expected e = expectedFor(db, period);
    ASSERT_GT(e.total, 0) << "the simulator generated no events in the period";
    ASSERT_FALSE(e.taskRows.empty());
    expectDrawn(e);

    EXPECT_FALSE(hiddenInView(child<QWidget>(*view, "widget_11")));
    EXPECT_TRUE(view->refreshTimer().isActive());
    EXPECT_EQ(view->refreshTimer().interval(), 3600000);
    EXPECT_EQ(view->setupParameters().ID, s_guid);
    EXPECT_FALSE(view->setupParameters().IsHalfHour);
    EXPECT_EQ(view->eventTypeCount(), static_cast<int>(kSelected.size()));
}

// The header's picker: the setting's 7 days shown, a pick searched at once over its own period
// and kept for the device, the setting's own period forgetting the pick.
TEST_F(ViewEndToEnd, APickedPeriodIsSearchedAtOnceAndKeptForTheDevice)
{
    using EventDashboard::CPeriodChoiceStore;
    using EventDashboard::PeriodChoice;
    using EventDashboard::PeriodName;
    struct Forget
    {
        ~Forget() { CPeriodChoiceStore::Instance().remove(s_guid); }
    } forget;
    ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), false)));
    EventDashboard::CPeriodPicker* picker = view->periodPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->choice(), PeriodChoice::named(PeriodName::Last7Days));
    EXPECT_FALSE(CPeriodChoiceStore::Instance().load(s_guid).has_value());

    const auto pick = [&](PeriodName name) {
        picker->periodBox()->setCurrentIndex(static_cast<int>(name));
        emit picker->periodBox()->activated(static_cast<int>(name));
    };
    const auto before = counts();
    pick(PeriodName::Last31Days);
    const auto after = counts();
    // One window of 31 days per kind and the 31 days before for the trend; no usual range; the
    // last 28 days by hour, since the first search learned that the device counts hours.
    EXPECT_EQ(after.at("countByTime") - before.at("countByTime"), 2);
    EXPECT_EQ(after.at("countByEventType") - before.at("countByEventType"), 2);
    EXPECT_EQ(after.at("countByTask") - before.at("countByTask"), 1);
    EXPECT_EQ(lineChart(*view)->categories(), lastDays(31));
    const auto kept = CPeriodChoiceStore::Instance().load(s_guid);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->choice, PeriodChoice::named(PeriodName::Last31Days));
    // The stored setting is unchanged: still 7 days.
    EXPECT_TRUE(view->setupParameters().Is7days);

    pick(PeriodName::Last7Days);
    EXPECT_FALSE(CPeriodChoiceStore::Instance().load(s_guid).has_value());
    EXPECT_EQ(lineChart(*view)->categories(), lastDays(7));
}

// The view asks the device what it counts in: a short pick is drawn by hour once it said so,
// the picker offers the pair of buckets that fits the period, and the choice is kept with it.
TEST_F(ViewEndToEnd, APicksBucketFollowsTheDeviceAndIsKept)
{
    using EventDashboard::CPeriodChoiceStore;
    using EventDashboard::PeriodChoice;
    using EventDashboard::PeriodName;
    using EventDashboard::TimeBucket;
    struct Forget
    {
        ~Forget() { CPeriodChoiceStore::Instance().remove(s_guid); }
    } forget;
    ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), false)));
    EventDashboard::CPeriodPicker* picker = view->periodPicker();
    ASSERT_NE(picker, nullptr);
    QComboBox* buckets = picker->bucketBox();
    ASSERT_NE(buckets, nullptr);
    const auto pick = [&](PeriodName name) {
        picker->periodBox()->setCurrentIndex(static_cast<int>(name));
        emit picker->periodBox()->activated(static_cast<int>(name));
    };
    const auto choose = [&](int index) {
        buckets->setCurrentIndex(index);
        emit buckets->activated(index);
    };
    const auto items = [&] {
        QStringList texts;
        for (int i = 0; i < buckets->count(); ++i)
            texts << buckets->itemText(i);
        return texts;
    };
    // The hours of today so far: the capabilities' answer may come before or after the pick.
    const auto hoursSoFar = [] { return QTime::currentTime().hour() + 1; };
    pick(PeriodName::Today);
    for (int i = 0; i < 500 && lineChart(*view)->categories().size() < hoursSoFar(); ++i)
        QTest::qWait(10);
    ASSERT_GE(lineChart(*view)->categories().size(), hoursSoFar() - 1);
    EXPECT_LE(lineChart(*view)->categories().size(), hoursSoFar());
    const int hours = lineChart(*view)->categories().size();
    EXPECT_TRUE(lineChart(*view)->chartData().isPartial(hours - 1)) << "this hour so far";
    EXPECT_FALSE(lineChart(*view)->chartData().isPartial(0));
    EXPECT_EQ(lineChart(*view)->pointBucket(), TimeBucket::Hour);
    EXPECT_FALSE(buckets->isHidden());
    EXPECT_EQ(items(), (QStringList{"By hour (automatic)", "By hour", "By day"}));

    struct Case
    {
        const char* name;
        PeriodName period; // picked first, then the bucket
        int index;         // in the bucket box
        std::optional<TimeBucket> kept;
        TimeBucket drawn;
        QStringList offered;
    };
    const std::vector<Case> cases = {
        {"today by day", PeriodName::Today, 2, TimeBucket::Day, TimeBucket::Day,
         {"By hour (automatic)", "By hour", "By day"}},
        {"31 days by week", PeriodName::Last31Days, 2, TimeBucket::Week, TimeBucket::Week,
         {"By day (automatic)", "By day", "By week"}},
        {"12 months by week", PeriodName::Last12Months, 1, TimeBucket::Week, TimeBucket::Week,
         {"By month (automatic)", "By week", "By month"}},
        {"12 months automatic again", PeriodName::Last12Months, 0, std::nullopt,
         TimeBucket::Month, {"By month (automatic)", "By week", "By month"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (picker->choice() != PeriodChoice::named(c.period))
            pick(c.period);
        EXPECT_EQ(items(), c.offered);
        choose(c.index);
        EXPECT_EQ(lineChart(*view)->pointBucket(), c.drawn);
        const auto kept = CPeriodChoiceStore::Instance().load(s_guid);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->choice, PeriodChoice::named(c.period));
        EXPECT_EQ(kept->bucket, c.kept);
    }
    EXPECT_EQ(lineChart(*view)->categories().size(), 12) << "twelve months";

    // Shown again (a restart, another device and back): the pick comes back with its bucket.
    choose(1);
    ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), false)));
    EXPECT_EQ(picker->choice(), PeriodChoice::named(PeriodName::Last12Months));
    EXPECT_EQ(picker->bucket(), TimeBucket::Week);
    EXPECT_EQ(buckets->currentText(), QStringLiteral("By week"));

    // The setting's own 31 days by week is a pick of its own; by day again it is forgotten.
    pick(PeriodName::Last7Days);
    EXPECT_TRUE(buckets->isHidden()) << "seven days are only counted by day";
    EXPECT_FALSE(CPeriodChoiceStore::Instance().load(s_guid).has_value());
}

// Zoom: a drag across two days of the line chart asks the device what it counts in, then their
// hours (nothing else is asked, the other panels stay whole), a stretch without a finer bucket is only re-drawn, and
// Escape, the chip and a double-click go back to the whole period.
TEST_F(ViewEndToEnd, ADragZoomsTheLineChartAndEscapeGoesBack)
{
    using EventDashboard::TimeBucket;
    // Shown, so that the chart has its real width and Escape reaches the view.
    view->show();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), false)));
    QApplication::processEvents();
    EXPECT_FALSE(view->capabilitiesOf(s_guid).known) << "the setting's days do not ask them";
    CEventDashboardLineChart* chart = lineChart(*view);
    ASSERT_EQ(chart->categories(), lastDays(7));
    QPushButton* chip = view->zoomChip();
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->isHidden());
    const QStringList bars = barChart(*view)->categories();
    const QString total = labelText(*view, "m_pLabelCountNum");

    const auto at = [&](int c) {
        return QPoint(chart->valuePosition(0, c).x(), chart->plotRect().center().y());
    };
    const auto drag = [&](int from, int to) {
        for (const auto& [type, c] :
             {std::pair<QEvent::Type, int>{QEvent::MouseButtonPress, from},
              {QEvent::MouseMove, to},
              {QEvent::MouseButtonRelease, to}}) {
            QMouseEvent e(type, at(c), chart->mapToGlobal(at(c)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(chart, &e);
        }
    };
    const auto requests = [&](const std::map<std::string, long long>& before) {
        std::vector<long long> sent;
        for (const auto& [endpoint, n] : counts())
            sent.push_back(n - before.at(endpoint));
        return sent; // countByEventType, countByTask, countByTime
    };
    const int hoursToday = QTime::currentTime().hour() + 1;
    const QDate yesterday = QDate::currentDate().addDays(-1);

    struct Step
    {
        const char* name;
        std::function<void()> act;
        std::vector<long long> sent;
        bool zoomed;
        TimeBucket bucket;
        int points; // 0: hours of yesterday and today so far
    };
    const std::vector<Step> steps = {
        {"two days are read again by hour", [&] { drag(5, 6); }, {0, 0, 1}, true,
         TimeBucket::Hour, 0},
        {"three of those hours are only re-drawn",
         [&] {
             const int f = chart->firstVisibleCategory();
             drag(f + 2, f + 4);
         },
         {0, 0, 0}, true,
         TimeBucket::Hour, 3},
        {"Escape goes back to the whole period",
         [&] {
             // The search's waiting dialog was the active window meanwhile.
             QApplication::setActiveWindow(view.get());
             chart->setFocus();
             QTest::keyClick(chart, Qt::Key_Escape);
         },
         {0, 0, 0}, false, TimeBucket::Day, 7},
        {"four days have no finer bucket: re-drawn", [&] { drag(1, 4); }, {0, 0, 0}, true,
         TimeBucket::Day, 4},
        {"the chip goes back", [&] { chip->click(); }, {0, 0, 0}, false, TimeBucket::Day, 7},
        {"Shift+Right and Enter zoom from the keyboard",
         [&] {
             chart->setFocus();
             chart->setCurrent(5, 0);
             QTest::keyClick(chart, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(chart, Qt::Key_Return);
         },
         {0, 0, 1}, true, TimeBucket::Hour, 0},
        {"a double-click goes back",
         [&] {
             QMouseEvent twice(QEvent::MouseButtonDblClick, at(3), chart->mapToGlobal(at(3)),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(chart, &twice);
         },
         {0, 0, 0}, false, TimeBucket::Day, 7},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const auto before = counts();
        step.act();
        // The first zoom asks what the device counts in, then reads the stretch by hour.
        for (int i = 0; i < 500 && chart->pointBucket() != step.bucket; ++i)
            QTest::qWait(10);
        EXPECT_EQ(requests(before), step.sent);
        EXPECT_EQ(view->isZoomed(), step.zoomed);
        EXPECT_EQ(chip->isHidden(), !step.zoomed);
        EXPECT_EQ(chart->pointBucket(), step.bucket);
        if (step.points > 0) {
            EXPECT_EQ(chart->categories().size(), step.points);
        } else {
            EXPECT_GE(chart->categories().size(), 24 + hoursToday - 1);
            EXPECT_LE(chart->categories().size(), 24 + hoursToday);
            EXPECT_EQ(view->zoomRange().start, QDateTime(yesterday, QTime(0, 0)));
            EXPECT_TRUE(chip->text().startsWith(QStringLiteral("Zoomed: ")))
                << chip->text().toStdString();
        }
        // The other panels keep the whole period.
        EXPECT_EQ(barChart(*view)->categories(), bars);
        EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), total);
    }
    EXPECT_EQ(chart->categories(), lastDays(7));
}

TEST_F(ViewEndToEnd, RefreshSearchesAgainOverTheLastDays)
{
    ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), true)));
    const auto before = counts();

    ASSERT_TRUE(fireRefresh(*view));

    const auto after = counts();
    for (const auto& [endpoint, n] : after)
        EXPECT_EQ(n, before.at(endpoint) + perSearch(endpoint)) << endpoint;
    // The refresh made its own period: from local midnight six days ago.
    const std::string sixDaysAgo =
        QDate::currentDate().addDays(-6).toString(QStringLiteral("yyyy-MM-dd")).toStdString() +
        "T00:00:00";
    EXPECT_EQ(view->setupParameters().StartTime.rfind(sixDaysAgo, 0), 0u)
        << view->setupParameters().StartTime;
    EXPECT_TRUE(view->refreshTimer().isActive());
    EXPECT_EQ(view->refreshTimer().interval(), 1800000);
    EXPECT_TRUE(notices().visibleTexts().isEmpty());
    EXPECT_FALSE(lineChart(*view)->chartData().series.empty());
}

TEST_F(ViewEndToEnd, RecordWithoutEventTypesKeepsThePreviousSearch)
{
    ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), false)));
    const auto before = counts();
    const SetupParameters kept = view->setupParameters();

    SetupParameters empty = searchRecord(sevenDays(), true);
    empty.EventTypes.clear();
    ASSERT_TRUE(searchWith(*view, empty));

    EXPECT_EQ(counts(), before);
    EXPECT_EQ(view->setupParameters().EventTypes, kept.EventTypes);
    EXPECT_FALSE(view->setupParameters().IsHalfHour);
    EXPECT_TRUE(view->refreshTimer().isActive());
    EXPECT_EQ(view->refreshTimer().interval(), 3600000);
    EXPECT_EQ(barChart(*view)->categories().size(), 15); // back to the empty form
    EXPECT_EQ(table(*view)->RowCount(), 0);
}

TEST_F(ViewEndToEnd, DeviceFailureShowsTheNoticeAndKeepsWhatWasShown)
{
    struct Case
    {
        const char* endpoint;
        long long expectTaskRequests; // the requests after a failed one are not sent
        bool searchedBefore;          // a good search drew figures before the failure
    };
    const std::vector<Case> cases = {
        {"countByTime", 0, false}, {"countByEventType", 0, false}, {"countByTask", 1, false},
        {"countByTime", 0, true},  {"countByEventType", 0, true},  {"countByTask", 1, true},
    };
    const QString expectedText = QStringLiteral("SearchingTheDataFailed ") +
                                 Pelgast::CErrorInfoMgr().GetErrorInfoByCode(2, 500);
    ASSERT_FALSE(Pelgast::CErrorInfoMgr().GetErrorInfoByCode(2, 500).isEmpty());

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.endpoint) + (c.searchedBefore ? " after a good search" : ""));
        view.reset(); // the new view must not take over the manager of the old one
        view = std::make_unique<CEventDashboardDlg>();
        view->resize(1920, 1077);
        ASSERT_TRUE(s_sim->reset());
        QString totalBefore;
        int rowsBefore = 0;
        if (c.searchedBefore) {
            ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), true)));
            totalBefore = labelText(*view, "m_pLabelCountNum");
            rowsBefore = table(*view)->RowCount();
            ASSERT_GT(rowsBefore, 0);
        }
        notices().clearAll();
        ASSERT_TRUE(s_sim->setFault(std::string("{\"endpoint\":\"") + c.endpoint +
                                    "\",\"status\":500,\"withStatusBody\":false}"));
        const long long tasksBefore = s_sim->requestCount("countByTask");

        ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), true)));

        EXPECT_EQ(notices().visibleTexts(), QStringList{expectedText});
        EXPECT_EQ(s_sim->requestCount("countByTask") - tasksBefore, c.expectTaskRequests);
        // Never a total beside emptied charts: what was drawn stays, dimmed; nothing reads 0.
        if (c.searchedBefore) {
            EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Stale);
            EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), totalBefore);
            EXPECT_EQ(table(*view)->RowCount(), rowsBefore);
            EXPECT_FALSE(lineChart(*view)->chartData().series.empty());
            EXPECT_FALSE(hiddenInView(child<QWidget>(*view, "m_pWidStaleVeil")));
        } else {
            EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), view->totalText(std::nullopt));
            EXPECT_TRUE(lineChart(*view)->chartData().series.empty());
            EXPECT_EQ(table(*view)->RowCount(), 0);
            EXPECT_FALSE(hiddenInView(child<QWidget>(*view, "m_pLabelBarNotice")));
        }
        const EventDashboard::CDashboardBanner* pBanner = view->searchBanner();
        ASSERT_FALSE(hiddenInView(pBanner));
        EXPECT_TRUE(pBanner->text().startsWith(
            EventDashboard::CDashboardBanner::causeText(Vorlek::Error::ErrorCode(2, 500))))
            << pBanner->text().toStdString();
        EXPECT_EQ(pBanner->text().contains(QStringLiteral("ShowingFiguresAsOf")), c.searchedBefore)
            << pBanner->text().toStdString();
        EXPECT_FALSE(hiddenInView(child<QWidget>(*pBanner, "m_pBtnRetryNow")));
        EXPECT_TRUE(hiddenInView(child<QWidget>(*pBanner, "m_pBtnEnterPassword")));
        // The next try comes sooner than the refresh interval.
        EXPECT_TRUE(view->refreshTimer().isActive());
        EXPECT_EQ(view->refreshTimer().interval(), 60000);
    }
}

TEST_F(ViewEndToEnd, RefreshDuringARunningSearchIsDropped)
{
    ASSERT_TRUE(s_sim->setFault("{\"endpoint\":\"countByTime\",\"delayMs\":2500}"));
    const auto before = counts();
    bool sawSearching = false;
    bool fired = false;
    // Delivered by the waiting dialog's event loop while the first request waits for the device.
    QTimer::singleShot(400, view.get(), [&] {
        sawSearching = view->isSearching();
        fired = fireRefresh(*view);
    });

    ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), true)));

    EXPECT_TRUE(fired);
    EXPECT_TRUE(sawSearching);
    const auto after = counts();
    for (const auto& [endpoint, n] : after)
        EXPECT_EQ(n, before.at(endpoint) + perSearch(endpoint)) << endpoint;
    EXPECT_TRUE(view->refreshTimer().isActive());
    EXPECT_TRUE(notices().visibleTexts().isEmpty());
    EXPECT_FALSE(view->isSearching());

    // The next refresh, after the search, runs again.
    ASSERT_TRUE(s_sim->reset());
    ASSERT_TRUE(fireRefresh(*view));
    EXPECT_EQ(s_sim->requestCount("countByTime"), before.at("countByTime") + 2 * perSearch("countByTime"));
}

// ---- States: search on load, cached figures, retry, refresh, zero events, password --------------

namespace {

// Settings stored for the simulator device, as the setup dialog writes them; removed, with the
// cached results, when the test ends so other tests start without stored settings.
class StoredSettings
{
public:
    explicit StoredSettings(const SetupParameters& param)
    {
        EventDashboard::CEventDashboardCfgDB& store =
            EventDashboard::CEventDashboardCfgDB::Instance();
        m_ok = store.SaveConfigToDB(param) || store.ModifyByDeviceGUID(param);
    }
    ~StoredSettings()
    {
        EventDashboard::CEventDashboardCfgDB::Instance().ExecuteSQL(
            "DELETE FROM EventDashboardCfg");
        // The cache is written on its own thread: what the test's searches gave is there first.
        EventDashboard::CResultCache::Instance().waitForWrites();
        sqlite3* db = nullptr;
        if (sqlite3_open(EventDashboard::CResultCache::Instance().path().c_str(), &db) == SQLITE_OK)
            sqlite3_exec(db, "DELETE FROM ResultCache; DELETE FROM ResultWindow", nullptr, nullptr,
                         nullptr);
        sqlite3_close(db);
    }
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

bool waitSettled(const CEventDashboardDlg& view)
{
    return QTest::qWaitFor([&view] { return !view.isSearchPending(); }, 60000);
}

} // namespace

TEST_F(ViewEndToEnd, StartUpWithStoredSettingsFillsWithoutAClick)
{
    view.reset();
    StoredSettings stored(searchRecord(sevenDays(), false));
    ASSERT_TRUE(stored.ok());
    const auto before = counts();

    view = std::make_unique<CEventDashboardDlg>();
    view->resize(1920, 1077);
    // Before the first answer: no figure at all, never a 0.
    EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Loading);
    EXPECT_TRUE(view->isSearchPending());
    EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), view->totalText(std::nullopt));
    EXPECT_EQ(labelText(*view, "m_pLabelBarNotice"), QStringLiteral("LoadingFigures"));
    EXPECT_FALSE(hiddenInView(child<QWidget>(*view, "m_pLabelTableNotice")));

    ASSERT_TRUE(waitSettled(*view));
    for (const auto& [endpoint, n] : counts())
        EXPECT_EQ(n, before.at(endpoint) + perSearch(endpoint)) << endpoint;
    EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Current);
    EXPECT_GT(view->dashboardModel().total(), 0);
    EXPECT_EQ(labelText(*view, "m_pLabelCountNum"),
              view->totalText(view->dashboardModel().total()));
    EXPECT_TRUE(hiddenInView(child<QWidget>(*view, "m_pLabelBarNotice")));
    EXPECT_TRUE(hiddenInView(view->searchBanner()));
    EXPECT_TRUE(view->statusLine()->fetchedText().startsWith(QStringLiteral("UpdatedAt")));
    EXPECT_TRUE(view->statusLine()->nextRefreshText().startsWith(QStringLiteral("NextRefreshAt")));
    EXPECT_EQ(view->refreshTimer().interval(), 3600000);
    EXPECT_TRUE(hiddenInView(child<QWidget>(*view, "m_pWidStaleVeil")));
}

TEST_F(ViewEndToEnd, StartUpWithACachedResultAndTheDeviceOfflineShowsItAsOf)
{
    view.reset();
    const SetupParameters settings = searchRecord(sevenDays(), true);
    StoredSettings stored(settings);
    ASSERT_TRUE(stored.ok());
    int64_t cachedTotal = 0;
    EventDashboard::CountTrend cachedTrend;
    {
        CEventDashboardDlg first;
        ASSERT_TRUE(waitSettled(first));
        ASSERT_EQ(first.figuresState(), CEventDashboardDlg::FiguresState::Current);
        cachedTotal = first.dashboardModel().total();
        ASSERT_GT(cachedTotal, 0);
        EXPECT_TRUE(first.dashboardModel().hasUsualRanges());
        cachedTrend = first.dashboardModel().totalTrend();
        ASSERT_NE(cachedTrend.kind, EventDashboard::CountTrend::Kind::Unavailable);
    }
    ASSERT_TRUE(s_sim->setFault("{\"endpoint\":\"*\",\"drop\":true}"));

    view = std::make_unique<CEventDashboardDlg>();
    view->resize(1920, 1077);
    // At once, before any answer: the cached figures, dimmed and marked with their age.
    EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Stale);
    EXPECT_EQ(view->dashboardModel().total(), cachedTotal);
    EXPECT_TRUE(view->dashboardModel().hasUsualRanges())
        << "the four weeks before are kept with the figures";
    EXPECT_EQ(view->dashboardModel().totalTrend(), cachedTrend)
        << "the previous period is kept with the figures";
    EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), view->totalText(cachedTotal));
    EXPECT_TRUE(view->statusLine()->fetchedText().startsWith(QStringLiteral("FiguresAsOf")));
    EXPECT_FALSE(hiddenInView(child<QWidget>(*view, "m_pWidStaleVeil")));
    EXPECT_GT(table(*view)->RowCount(), 0);

    ASSERT_TRUE(waitSettled(*view));
    EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Stale);
    EXPECT_EQ(view->dashboardModel().total(), cachedTotal);
    ASSERT_FALSE(hiddenInView(view->searchBanner()));
    EXPECT_TRUE(view->searchBanner()->text().contains(QStringLiteral("AdviceUnreachable")))
        << view->searchBanner()->text().toStdString();
    EXPECT_TRUE(view->searchBanner()->text().contains(QStringLiteral("ShowingFiguresAsOf")));

    // A cached result for other types is not shown as if it answered these.
    view.reset();
    SetupParameters otherTypes = settings;
    otherTypes.EventTypes = listOf({"linedetection"});
    ASSERT_TRUE(EventDashboard::CEventDashboardCfgDB::Instance().ModifyByDeviceGUID(otherTypes));
    view = std::make_unique<CEventDashboardDlg>();
    EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Loading);
    EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), view->totalText(std::nullopt));
    ASSERT_TRUE(waitSettled(*view));
}

// A picked period's figures are kept like the setting's: a restart shows them at once, dimmed,
// over the picked period's buckets, and its search asks only the windows that are not over, also
// when the selected types changed (they are not part of what a window asks). The view's clock
// is fixed, so that what the restarts ask does not hang on the second they run in.
TEST_F(ViewEndToEnd, ARestartWithAPickedPeriodShowsItsLastFiguresAndAsksOnlyTheOpenWindows)
{
    using EventDashboard::CPeriodChoiceStore;
    using EventDashboard::PeriodChoice;
    using EventDashboard::PeriodName;
    view.reset();
    struct Forget
    {
        ~Forget() { CPeriodChoiceStore::Instance().remove(s_guid); }
    } forget;
    // Now, and a minute on for the restarts, on the same day (the windows start at midnights);
    // each view goes before its clock.
    QDateTime start = QDateTime::currentDateTime();
    if (start.time() > QTime(23, 50))
        start = start.addSecs(-15 * 60);
    testsupport::FakeClock firstClock{start};
    testsupport::FakeClock laterClock{start.addSecs(60)};
    struct ResetView
    {
        std::unique_ptr<CEventDashboardDlg>& view;
        ~ResetView() { view.reset(); }
    } resetView{view};
    const SetupParameters settings = searchRecord(sevenDays(), true);
    StoredSettings stored(settings);
    ASSERT_TRUE(stored.ok());
    const PeriodChoice ninety = PeriodChoice::named(PeriodName::Last90Days);
    ASSERT_TRUE(CPeriodChoiceStore::Instance().save(s_guid, {ninety, std::nullopt}));
    const auto asked = [this](const std::map<std::string, long long>& before) {
        std::vector<long long> n;
        for (const auto& [endpoint, count] : counts())
            n.push_back(count - before.at(endpoint));
        return n; // countByEventType, countByTask, countByTime
    };

    auto before = counts();
    int64_t total = 0;
    QStringList days;
    {
        CEventDashboardDlg first(nullptr, firstClock);
        EXPECT_EQ(first.figuresState(), CEventDashboardDlg::FiguresState::Loading);
        firstClock.runSoon();
        ASSERT_TRUE(waitSettled(first));
        ASSERT_EQ(first.figuresState(), CEventDashboardDlg::FiguresState::Current);
        EXPECT_EQ(first.periodPicker()->choice(), ninety);
        // Three windows per kind, and the 90 days before in three more for the trend; the last
        // 28 days by hour, for when in the week events happen.
        EXPECT_EQ(asked(before), (std::vector<long long>{6, 3, 4}));
        total = first.dashboardModel().total();
        ASSERT_GT(total, 0);
        days = lineChart(first)->categories();
        ASSERT_FALSE(days.isEmpty());
    }

    struct Start
    {
        const char* name;
        bool offline;
        const char* types; // null: the stored ones
        bool cachedShown;
        long long typeRequests; // the open window's, and the trend's last one when it moved
    };
    // The trend's last window ends at this time of day 90 days ago: a minute later than at the
    // first start, then the same.
    const Start starts[] = {
        {"offline", true, nullptr, true, 0},
        {"online", false, nullptr, true, 2},
        {"online, other types", false, "linedetection,", false, 1},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        ASSERT_TRUE(s_sim->reset());
        if (start.offline) {
            ASSERT_TRUE(s_sim->setFault("{\"endpoint\":\"*\",\"drop\":true}"));
        }
        if (start.types) {
            SetupParameters other = settings;
            other.EventTypes = start.types;
            ASSERT_TRUE(EventDashboard::CEventDashboardCfgDB::Instance().ModifyByDeviceGUID(other));
        }
        before = counts();
        view.reset(); // the search manager lives with the view: one at a time
        view = std::make_unique<CEventDashboardDlg>(nullptr, laterClock);
        view->resize(1920, 1077);
        EXPECT_EQ(view->periodPicker()->choice(), ninety);
        EXPECT_FALSE(hiddenInView(view->periodPicker())) << "stored settings have a period";
        if (start.cachedShown) {
            // At once, before any answer: the pick's figures, dimmed, over its buckets.
            EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Stale);
            EXPECT_EQ(view->dashboardModel().total(), total);
            EXPECT_EQ(lineChart(*view)->categories(), days);
            EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), view->totalText(total));
            EXPECT_TRUE(view->statusLine()->fetchedText().startsWith(QStringLiteral("FiguresAsOf")));
            EXPECT_FALSE(hiddenInView(child<QWidget>(*view, "m_pWidStaleVeil")));
        } else {
            EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Loading)
                << "figures of other types are not shown as these";
        }
        laterClock.runSoon();
        ASSERT_TRUE(waitSettled(*view));
        if (start.offline) {
            EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Stale);
            EXPECT_EQ(view->dashboardModel().total(), total);
            continue;
        }
        EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Current);
        // Only the open window of each kind (and the trend's when it moved): the rest are over
        // and kept. The last 28 days by hour are open too.
        EXPECT_EQ(asked(before), (std::vector<long long>{start.typeRequests, 1, 2}));
        EXPECT_EQ(lineChart(*view)->categories(), days);
        EXPECT_GT(view->dashboardModel().total(), 0);
    }
}

TEST_F(ViewEndToEnd, RetryNowAfterAFailureBringsFreshFigures)
{
    ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), true)));
    ASSERT_TRUE(s_sim->setFault("{\"endpoint\":\"*\",\"drop\":true}"));
    ASSERT_TRUE(fireRefresh(*view));
    ASSERT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Stale);
    auto* pRetry = child<QPushButton>(*view->searchBanner(), "m_pBtnRetryNow");
    ASSERT_NE(pRetry, nullptr);
    ASSERT_TRUE(pRetry->isVisibleTo(view.get()));

    ASSERT_TRUE(s_sim->reset());
    const auto before = counts();
    QSignalSpy ended(view.get(), &CEventDashboardDlg::searchEnded);
    pRetry->click();
    ASSERT_TRUE(ended.count() == 1 || ended.wait(30000));
    EXPECT_TRUE(ended.takeFirst().at(0).toBool());
    for (const auto& [endpoint, n] : counts())
        EXPECT_EQ(n, before.at(endpoint) + perSearch(endpoint)) << endpoint;
    EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Current);
    EXPECT_TRUE(hiddenInView(view->searchBanner()));
    EXPECT_TRUE(hiddenInView(child<QWidget>(*view, "m_pWidStaleVeil")));
    EXPECT_TRUE(view->statusLine()->fetchedText().startsWith(QStringLiteral("UpdatedAt")));
    EXPECT_EQ(view->refreshTimer().interval(), 1800000);
}

// With the device offline the empty charts and the header still follow the period asked for:
// 31 days offline give a 31-day axis, and a Save from 31 to 7 days whose search fails a 7-day one.
TEST_F(ViewEndToEnd, FailedSearchesKeepTheAxisAndHeaderOfTheirPeriod)
{
    ASSERT_TRUE(s_sim->setFault("{\"endpoint\":\"*\",\"drop\":true}"));
    for (const bool is7Days : {false, true}) {
        SCOPED_TRACE(is7Days ? "7 days" : "31 days");
        SetupParameters param = searchRecord(sevenDays(), true);
        param.Is7days = is7Days;
        EventDashboard::CStatsPeriod::endingAt(QDateTime::currentDateTime(), is7Days)
            .timeTexts(param.StartTime, param.EndTime);
        searchWith(*view, param);
        ASSERT_FALSE(view->isSearching());
        EXPECT_NE(view->figuresState(), CEventDashboardDlg::FiguresState::Current);
        EXPECT_EQ(lineChart(*view)->categories(), lastDays(is7Days ? 7 : 31));
        EXPECT_EQ(view->statusLine()->periodText(),
                  is7Days ? QStringLiteral("PeriodLast7Days") : QStringLiteral("PeriodLast31Days"));
        EXPECT_EQ(view->dashboardModel().dayCount(), is7Days ? 7 : 31);
    }
}

TEST_F(ViewEndToEnd, RefreshButtonAndF5SearchAtOnce)
{
    ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), false)));
    view->show();
    QApplication::setActiveWindow(view.get());
    auto* pRefresh = child<QAbstractButton>(*view, "m_pBtnRefresh");
    ASSERT_NE(pRefresh, nullptr);
    EXPECT_FALSE(pRefresh->accessibleName().isEmpty());
    EXPECT_FALSE(pRefresh->toolTip().isEmpty());
    EXPECT_FALSE(pRefresh->icon().isNull());

    struct Case
    {
        const char* name;
        std::function<void()> press;
    };
    const std::vector<Case> cases = {
        {"button", [&] { pRefresh->click(); }},
        {"F5",
         [&] {
             // The waiting dialog of the search before took the activation away.
             QApplication::setActiveWindow(view.get());
             EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
             QTest::keyClick(view.get(), Qt::Key_F5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = counts();
        QSignalSpy ended(view.get(), &CEventDashboardDlg::searchEnded);
        c.press();
        ASSERT_TRUE(ended.count() == 1 || ended.wait(30000));
        for (const auto& [endpoint, n] : counts())
            EXPECT_EQ(n, before.at(endpoint) + perSearch(endpoint)) << endpoint;
        EXPECT_TRUE(view->refreshTimer().isActive());
        EXPECT_EQ(view->refreshTimer().interval(), 3600000);
        EXPECT_GT(view->refreshTimer().remainingTime(), 3600000 - 60000) << "the timer restarted";
    }
}

TEST_F(ViewEndToEnd, ZeroEventsSaysSoOverTheEmptyCharts)
{
    struct Case
    {
        bool is7Days;
        const char* text;
    };
    for (const Case c : {Case{true, "NoEventsLast7Days"}, Case{false, "NoEventsLast31Days"}}) {
        SCOPED_TRACE(c.text);
        // A day long before the simulator's generated history.
        Period empty;
        empty.start = QDateTime(QDate::currentDate().addDays(-200), QTime(0, 0)).toSecsSinceEpoch();
        empty.end = empty.start + 86399;
        SetupParameters param = searchRecord(empty, true);
        param.Is7days = c.is7Days;
        ASSERT_TRUE(searchWith(*view, param));
        EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Current);
        EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), view->totalText(0));
        EXPECT_EQ(labelText(*view, "m_pLabelBarNotice"), QString::fromLatin1(c.text));
        EXPECT_EQ(labelText(*view, "m_pLabelLineNotice"), QString::fromLatin1(c.text));
        EXPECT_FALSE(hiddenInView(child<QWidget>(*view, "m_pLabelLineNotice")));
        EXPECT_TRUE(hiddenInView(view->searchBanner()));
    }
    // Events again: the notice goes.
    ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), true)));
    EXPECT_TRUE(hiddenInView(child<QWidget>(*view, "m_pLabelBarNotice")));
}

TEST_F(ViewEndToEnd, ChangedPasswordCanBeEnteredAgain)
{
    Drumvel::CDeviceRegistry& registry = Drumvel::CDeviceRegistry::Instance();
    const std::string oldPassword = s_sim->password();
    const std::string newPassword = SimulatorProcess::randomPassword();
    int asked = 0;
    registry.setPasswordPrompt([&](const Drumvel::DeviceEntry& entry) {
        ++asked;
        EXPECT_EQ(entry.guid, s_guid);
        return std::optional<std::string>(newPassword);
    });
    // The view's setup dialog checks the device with the known password as the view starts, on
    // a worker, and once the check passes asks the device for its event types, on another. The
    // device changes its password only after both: on a loaded machine either would otherwise
    // meet the new one first, and the search would then find the password refused before (4-13)
    // instead of being refused itself.
    ASSERT_NE(view->setupDlg(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view->setupDlg()->isBusy(); }, 20000))
        << "the setup dialog's device check or its question for the event types did not end";
    ASSERT_TRUE(s_sim->setPassword(newPassword));

    ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), true)));
    ASSERT_FALSE(hiddenInView(view->searchBanner()));
    EXPECT_TRUE(view->searchBanner()->text().startsWith(
        QStringLiteral("The user name or password is wrong. AdviceWrongPassword")))
        << view->searchBanner()->text().toStdString();
    auto* pEnter = child<QPushButton>(*view->searchBanner(), "m_pBtnEnterPassword");
    ASSERT_NE(pEnter, nullptr);
    ASSERT_TRUE(pEnter->isVisibleTo(view.get()));
    EXPECT_EQ(asked, 0) << "nobody is asked before the button";

    QSignalSpy ended(view.get(), &CEventDashboardDlg::searchEnded);
    pEnter->click();
    ASSERT_TRUE(ended.count() == 1 || ended.wait(30000));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ended.takeFirst().at(0).toBool()) << view->searchBanner()->text().toStdString();
    EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Current);
    EXPECT_TRUE(hiddenInView(view->searchBanner()));
    std::ifstream file(registry.filePath());
    const std::string registryText((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
    EXPECT_EQ(registryText.find(newPassword), std::string::npos) << "the password was written";

    registry.setPasswordPrompt(nullptr);
    registry.forgetPassword(s_guid);
    ASSERT_TRUE(s_sim->setPassword(oldPassword));
}

// Cancelling the waiting dialog during any of the three requests: the wait ends at once, the
// requests after it are never sent, and the view keeps the figures of the search before.
TEST_F(ViewEndToEnd, CancelDuringEachRequestKeepsWhatTheViewShowed)
{
    EventDb db(s_sim->dbPath());
    ASSERT_TRUE(db.ok());
    const Period period = sevenDays();
    ASSERT_TRUE(searchWith(*view, searchRecord(period, true)));
    const Expected e = expectedFor(db, period);
    ASSERT_GT(e.total, 0);

    const char* const endpoints[] = {"countByTime", "countByEventType", "countByTask"};
    for (int slow = 0; slow < 3; ++slow) {
        SCOPED_TRACE(endpoints[slow]);
        ASSERT_TRUE(s_sim->reset());
        notices().clearAll();
        ASSERT_TRUE(s_sim->setFault(std::string("{\"endpoint\":\"") + endpoints[slow] +
                                    "\",\"delayMs\":20000}"));
        const auto before = counts();
        QElapsedTimer sinceEscape;
        // Escape once the slow request has reached the device (bounded: 10 s of 50 ms looks).
        QTimer poll;
        int looks = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (++looks > 200 ||
                s_sim->requestCount(endpoints[slow]) > before.at(endpoints[slow])) {
                poll.stop();
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->isVisible() && w->inherits("TarnelGUIToolkit::CChaseDialog")) {
                        sinceEscape.start();
                        QTest::keyClick(w, Qt::Key_Escape);
                    }
                }
            }
        });
        poll.start(50);
        ASSERT_TRUE(searchWith(*view, searchRecord(period, true)));
        ASSERT_TRUE(sinceEscape.isValid()) << "no waiting dialog to cancel";
        EXPECT_LT(sinceEscape.elapsed(), 2000);
        EXPECT_FALSE(view->isSearching());

        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000))
            << "the aborted request kept its worker";
        const auto after = counts();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(after.at(endpoints[i]) - before.at(endpoints[i]), i <= slow ? 1 : 0)
                << endpoints[i];
        EXPECT_EQ(notices().visibleTexts(), QStringList{QStringLiteral("SearchCancelled")});
        expectDrawn(e);
        EXPECT_TRUE(view->refreshTimer().isActive());
    }
}

// ---- The search cycle's corners: saves during a search, cancel, retries, the trend -------------

namespace {

// Presses Escape on the waiting dialog once a request to `endpoint` beyond `before` has reached
// the device (bounded: 10 s of 50 ms looks). `pressed` tells whether it did.
class EscapeOnceArrived
{
public:
    EscapeOnceArrived(SimulatorProcess& sim, const char* endpoint, bool& pressed)
    {
        const long long before = sim.requestCount(endpoint);
        QObject::connect(&m_poll, &QTimer::timeout, [this, &sim, endpoint, before, &pressed] {
            if (++m_looks > 200) {
                m_poll.stop();
                return;
            }
            if (sim.requestCount(endpoint) <= before)
                return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->inherits("TarnelGUIToolkit::CChaseDialog")) {
                    m_poll.stop();
                    pressed = true;
                    QTest::keyClick(w, Qt::Key_Escape);
                    return;
                }
            }
        });
        m_poll.start(50);
    }

private:
    QTimer m_poll;
    int m_looks = 0;
};

// Makes only the last request of a search fail, the per-type count of the period before: the
// by-task request is held at the device, and once it has arrived the per-type endpoint fails.
class FailThePreviousPeriod
{
public:
    explicit FailThePreviousPeriod(SimulatorProcess& sim)
    {
        EXPECT_TRUE(sim.setFault(R"({"endpoint":"countByTask","delayMs":1500})"));
        const long long before = sim.requestCount("countByTask");
        QObject::connect(&m_poll, &QTimer::timeout, [this, &sim, before] {
            if (++m_looks > 500 || sim.requestCount("countByTask") > before) {
                m_poll.stop();
                m_armed = m_looks <= 500 &&
                          sim.setFault(
                              R"({"endpoint":"countByEventType","status":500,"withStatusBody":false})");
            }
        });
        m_poll.start(20);
    }
    bool armed() const { return m_armed; }

private:
    QTimer m_poll;
    int m_looks = 0;
    bool m_armed = false;
};

Period lastDaysPeriod(int days)
{
    Period p;
    p.start = QDateTime(QDate::currentDate().addDays(1 - days), QTime(0, 0)).toSecsSinceEpoch();
    p.end = QDateTime::currentSecsSinceEpoch();
    return p;
}

} // namespace

// Settings saved while a search runs are searched once it has ended, the latest of them only;
// the view then shows what they asked for.
TEST_F(ViewEndToEnd, SettingsSavedDuringASearchAreSearchedOnceItEnds)
{
    ASSERT_TRUE(s_sim->setFault(R"({"endpoint":"countByTime","delayMs":1500})"));
    const auto before = counts();
    SetupParameters first = searchRecord(lastDaysPeriod(31), true);
    first.Is7days = false;
    first.EventTypes = listOf({"linedetection"});
    SetupParameters latest = searchRecord(lastDaysPeriod(31), false);
    latest.Is7days = false;
    latest.EventTypes = listOf({"loitering", "parking"});
    int savedWhileSearching = 0;
    QTimer::singleShot(300, view.get(), [&] {
        savedWhileSearching += view->isSearching();
        searchWith(*view, first);
    });
    QTimer::singleShot(600, view.get(), [&] {
        savedWhileSearching += view->isSearching();
        searchWith(*view, latest);
    });
    QSignalSpy ended(view.get(), &CEventDashboardDlg::searchEnded);

    ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), true)));
    ASSERT_EQ(savedWhileSearching, 2);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(view->dashboardModel().dayCount(), 7) << "the first search's figures";
    ASSERT_TRUE(s_sim->reset()); // the next search need not wait
    ASSERT_TRUE(ended.wait(30000)) << "the saved settings were never searched";
    QCoreApplication::processEvents();

    ASSERT_EQ(ended.count(), 2);
    EXPECT_TRUE(ended.at(1).at(0).toBool());
    const auto after = counts();
    for (const auto& [endpoint, n] : after)
        EXPECT_EQ(n, before.at(endpoint) + 2 * perSearch(endpoint)) << endpoint;
    EXPECT_FALSE(view->setupParameters().Is7days);
    EXPECT_FALSE(view->setupParameters().IsHalfHour);
    EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Current);
    EXPECT_EQ(view->dashboardModel().dayCount(), 31);
    EXPECT_EQ(view->dashboardModel().keys(), (std::vector<std::string>{"loitering", "parking"}));
    EXPECT_EQ(lineChart(*view)->categories(), lastDays(31));
    EXPECT_EQ(view->refreshTimer().interval(), 3600000);
}

// Cancelling the very first search (nothing shown yet), from Save or on start-up, still leaves
// the automatic refresh running and says when it comes.
TEST_F(ViewEndToEnd, CancellingTheFirstSearchLeavesARefreshAndItsTime)
{
    for (const bool onStartUp : {false, true}) {
        SCOPED_TRACE(onStartUp ? "search on start-up" : "search from Save");
        view.reset();
        ASSERT_TRUE(s_sim->reset());
        notices().clearAll();
        const SetupParameters settings = searchRecord(sevenDays(), true);
        std::optional<StoredSettings> stored;
        if (onStartUp) {
            stored.emplace(settings);
            ASSERT_TRUE(stored->ok());
            // No cached figures: the search on load is the first thing the view shows.
            EventDashboard::CResultCache::Instance().waitForWrites();
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(EventDashboard::CResultCache::Instance().path().c_str(), &db),
                      SQLITE_OK);
            sqlite3_exec(db, "DELETE FROM ResultCache", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        ASSERT_TRUE(s_sim->setFault(R"({"endpoint":"countByTime","delayMs":20000})"));
        bool pressed = false;
        EscapeOnceArrived escape(*s_sim, "countByTime", pressed);
        view = std::make_unique<CEventDashboardDlg>();
        view->resize(1920, 1077);
        if (onStartUp)
            ASSERT_TRUE(waitSettled(*view));
        else
            ASSERT_TRUE(searchWith(*view, settings));
        ASSERT_TRUE(pressed) << "no waiting dialog to cancel";
        EXPECT_FALSE(view->isSearching());
        EXPECT_EQ(notices().visibleTexts(), QStringList{QStringLiteral("SearchCancelled")});
        EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Loading);
        EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), view->totalText(std::nullopt));
        // The panels say why they are empty: not a device that failed to answer.
        EXPECT_EQ(labelText(*view, "m_pLabelBarNotice"), QStringLiteral("NoFiguresYetCancelled"));

        EXPECT_TRUE(view->refreshTimer().isActive());
        EXPECT_EQ(view->refreshTimer().interval(), 1800000);
        EXPECT_GT(view->refreshTimer().remainingTime(), 1800000 - 300000);
        EXPECT_TRUE(view->statusLine()->nextRefreshText().startsWith(QStringLiteral("NextRefreshAt")))
            << view->statusLine()->nextRefreshText().toStdString();
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    }
}

// At start-up the cached result of the other period is never shown as this one's, either way.
TEST_F(ViewEndToEnd, StartUpNeverShowsACachedResultOfTheOtherPeriod)
{
    for (const bool cachedIs7Days : {true, false}) {
        SCOPED_TRACE(cachedIs7Days ? "7 days cached, 31 stored" : "31 days cached, 7 stored");
        view.reset();
        ASSERT_TRUE(s_sim->reset());
        SetupParameters cached = searchRecord(lastDaysPeriod(cachedIs7Days ? 7 : 31), true);
        cached.Is7days = cachedIs7Days;
        StoredSettings stored(cached);
        ASSERT_TRUE(stored.ok());
        {
            CEventDashboardDlg first;
            ASSERT_TRUE(waitSettled(first));
            ASSERT_EQ(first.figuresState(), CEventDashboardDlg::FiguresState::Current);
            ASSERT_EQ(first.dashboardModel().dayCount(), cachedIs7Days ? 7 : 31);
        }
        // The same device and types, the other period; the device cannot be asked.
        SetupParameters other = cached;
        other.Is7days = !cachedIs7Days;
        ASSERT_TRUE(EventDashboard::CEventDashboardCfgDB::Instance().ModifyByDeviceGUID(other));
        ASSERT_TRUE(s_sim->setFault(R"({"endpoint":"*","status":500,"withStatusBody":false})"));

        view = std::make_unique<CEventDashboardDlg>();
        view->resize(1920, 1077);
        EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Loading);
        EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), view->totalText(std::nullopt));
        EXPECT_EQ(table(*view)->RowCount(), 0);
        ASSERT_TRUE(waitSettled(*view));
        EXPECT_NE(view->figuresState(), CEventDashboardDlg::FiguresState::Stale);
        EXPECT_NE(view->figuresState(), CEventDashboardDlg::FiguresState::Current);
        EXPECT_FALSE(view->dashboardModel().hasTypeCounts());
        EXPECT_EQ(table(*view)->RowCount(), 0);
        EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), view->totalText(std::nullopt));
        view.reset();
    }
}

// After failures the next try comes after 1, 2, 5, then every 10 minutes; a good search goes back
// to the refresh interval, and the next failure starts again at 1 minute.
TEST_F(ViewEndToEnd, RetriesComeAfterOneTwoFiveThenTenMinutes)
{
    ASSERT_TRUE(s_sim->setFault(R"({"endpoint":"*","status":500,"withStatusBody":false})"));
    const int expectedMs[] = {60000, 120000, 300000, 600000, 600000};
    bool firstSearch = true;
    for (const int ms : expectedMs) {
        SCOPED_TRACE(ms);
        QSignalSpy ended(view.get(), &CEventDashboardDlg::searchEnded);
        if (firstSearch)
            ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), true)));
        else
            ASSERT_TRUE(fireRefresh(*view));
        firstSearch = false;
        ASSERT_EQ(ended.count(), 1);
        EXPECT_FALSE(ended.at(0).at(0).toBool());
        EXPECT_TRUE(view->refreshTimer().isActive());
        EXPECT_EQ(view->refreshTimer().interval(), ms);
        EXPECT_FALSE(view->statusLine()->nextRefreshText().isEmpty());
    }

    ASSERT_TRUE(s_sim->reset());
    ASSERT_TRUE(fireRefresh(*view));
    EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Current);
    EXPECT_EQ(view->refreshTimer().interval(), 1800000);

    ASSERT_TRUE(s_sim->setFault(R"({"endpoint":"*","status":500,"withStatusBody":false})"));
    for (const int ms : {60000, 120000}) {
        SCOPED_TRACE(std::string("after the recovery: ") + std::to_string(ms));
        ASSERT_TRUE(fireRefresh(*view));
        EXPECT_EQ(view->refreshTimer().interval(), ms);
    }
}

// Only the count of the period before fails: the figures are drawn and every trend says it is
// unavailable, beside the total and in the type table; it is no search failure.
TEST_F(ViewEndToEnd, PreviousPeriodFailureSaysTrendUnavailable)
{
    FailThePreviousPeriod fail(*s_sim);
    const auto before = counts();
    QSignalSpy ended(view.get(), &CEventDashboardDlg::searchEnded);
    ASSERT_TRUE(searchWith(*view, searchRecord(sevenDays(), true)));
    ASSERT_TRUE(fail.armed());
    EXPECT_EQ(counts().at("countByEventType"), before.at("countByEventType") + 2);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_TRUE(ended.at(0).at(0).toBool());
    EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Current);
    EXPECT_GT(view->dashboardModel().total(), 0);
    EXPECT_TRUE(hiddenInView(view->searchBanner()));
    EXPECT_TRUE(notices().visibleTexts().isEmpty())
        << notices().visibleTexts().join('|').toStdString();

    QLabel* trend = child<QLabel>(*view, "m_pLabelTrend");
    ASSERT_NE(trend, nullptr);
    EXPECT_FALSE(trend->isHidden());
    EXPECT_EQ(trend->text(), QStringLiteral("trend unavailable"));
    auto* byType = child<QAbstractItemView>(*view, "m_pTableByType");
    ASSERT_NE(byType, nullptr);
    QAbstractItemModel* rows = byType->model();
    ASSERT_GT(rows->rowCount(), 0);
    for (int r = 0; r < rows->rowCount(); ++r) {
        SCOPED_TRACE(rows->index(r, 0).data().toString().toStdString());
        EXPECT_EQ(rows->index(r, 3).data().toString(), QStringLiteral("trend unavailable"));
    }
}

// An event at the very first second of the shown period counts in it, and not also in the period
// before that the trend compares with.
TEST_F(ViewEndToEnd, EventAtTheFirstSecondCountsInTheShownPeriodOnly)
{
    // Long before the generated history, so that this is the only event around.
    Period period;
    period.start = QDateTime(QDate::currentDate().addDays(-300), QTime(0, 0)).toSecsSinceEpoch();
    period.end = period.start + 7 * 86400 - 1;
    struct Writer
    {
        explicit Writer(const std::string& path) { sqlite3_open(path.c_str(), &db); }
        ~Writer() { sqlite3_close(db); }
        bool exec(const std::string& sql)
        {
            sqlite3_busy_timeout(db, 5000);
            return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        sqlite3* db = nullptr;
    } writer(s_sim->dbPath());
    const std::string clean = "DELETE FROM events WHERE time BETWEEN " +
                              std::to_string(period.start - 40 * 86400) + " AND " +
                              std::to_string(period.end + 40 * 86400);
    ASSERT_TRUE(writer.exec(clean));
    ASSERT_TRUE(writer.exec("INSERT INTO events(time, task_id, task_name, event_type) VALUES(" +
                            std::to_string(period.start) + ", 'cam-1', 'Gate', 'loitering')"));

    ASSERT_TRUE(searchWith(*view, searchRecord(period, true)));
    EXPECT_TRUE(writer.exec(clean));

    ASSERT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Current);
    EXPECT_EQ(view->dashboardModel().total(), 1);
    const EventDashboard::CountTrend& trend = view->dashboardModel().totalTrend();
    EXPECT_EQ(trend.previous, 0) << "counted in the period before too";
    EXPECT_EQ(trend.kind, EventDashboard::CountTrend::Kind::New);
}

// Start-up with a device that is offline or hangs costs what it costs with the simulator alone:
// building and showing the view (its setup dialog and device list too) never waits for a device.
TEST_F(ViewEndToEnd, StartUpDoesNotWaitForOfflineOrHungDevices)
{
    auto startUpMs = [] {
        QElapsedTimer clock;
        clock.start();
        auto other = std::make_unique<CEventDashboardDlg>();
        other->resize(1920, 1077);
        other->show();
        QCoreApplication::processEvents();
        const qint64 ms = clock.elapsed();
        other.reset();
        QThreadPool::globalInstance()->waitForDone(10000);
        return ms;
    };
    const qint64 fast = startUpMs();
    HungListener hung;
    ASSERT_NE(hung.port(), 0);
    const std::string offline = testsupport::closedPortUrl();
    std::vector<std::string> added;
    for (const std::string& url : {offline, hung.baseUrl()}) {
        Drumvel::DeviceEntry entry;
        entry.name = "Away " + std::to_string(added.size());
        entry.baseUrl = url;
        entry.user = "admin";
        entry.passwordEnv = kPasswordEnv;
        std::string error;
        added.push_back(Drumvel::CDeviceRegistry::Instance().add(entry, &error));
        ASSERT_FALSE(added.back().empty()) << error;
    }
    const qint64 away = startUpMs();
    for (const std::string& guid : added)
        Drumvel::CDeviceRegistry::Instance().remove(guid);
    // Loose: the probe alone used to take a second, the capability query of a hung device three.
    EXPECT_LT(away, fast + 700) << "fast " << fast << " ms, with devices away " << away << " ms";
}

int main(int argc, char** argv)
{
    return viewtest::runTests(argc, argv);
}
