// A manual search (what Save emits, or Refresh) restarts the refresh timer from its moment, with
// the interval of the settings it searched with.
#include "ViewTestSupport.h"

#include "SimulatorDevice.h"
#include "SimulatorProcess.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace viewtest;

namespace {

constexpr const char* kRefreshPasswordEnv = "EVENTDASH_REFRESH_TEST_DEVICE_PASSWORD";

std::string utcTextOf(const QDateTime& t)
{
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString();
}

class RefreshTimer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        SimulatorOptions options;
        options.generate = "days=8,tasks=4,seed=3";
        s_sim = new SimulatorProcess(options);
        if (!s_sim->isRunning())
            return;
        s_guid = registerSimulator(*s_sim, "Refresh simulator", kRefreshPasswordEnv);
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
        view = std::make_unique<CEventDashboardDlg>();
    }

    // What Save emits: the last 7 days up to now.
    static SetupParameters saved(bool isHalfHour)
    {
        SetupParameters param = record({"linedetection", "loitering", "parking"}, true, isHalfHour);
        param.ID = s_guid;
        param.StartTime = utcTextOf(QDateTime(QDate::currentDate().addDays(-6), QTime(0, 0)));
        param.EndTime = utcTextOf(QDateTime::currentDateTime());
        return param;
    }

    // Runs one search and waits (bounded) until it has ended.
    bool searched(const std::function<void()>& start)
    {
        QSignalSpy ended(view.get(), &CEventDashboardDlg::searchEnded);
        start();
        return (ended.count() == 1 || ended.wait(30000)) && ended.takeFirst().at(0).toBool();
    }

    static inline SimulatorProcess* s_sim = nullptr;
    static inline std::string s_guid;
    std::unique_ptr<CEventDashboardDlg> view;
};

struct RestartCase
{
    const char* name;
    bool firstHalfHour;
    bool secondHalfHour; // the settings of the second search (Refresh keeps the first ones)
    bool byRefresh;
};

} // namespace

TEST_F(RefreshTimer, ManualSearchRestartsTheTimerWithTheNewInterval)
{
    const RestartCase cases[] = {
        {"save: half an hour to one hour", true, false, false},
        {"save: one hour to half an hour", false, true, false},
        {"save: the same half hour again", true, true, false},
        {"refresh", false, false, true},
    };
    for (const RestartCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(searched([&] { searchWith(*view, saved(c.firstHalfHour)); }));
        const QTimer& timer = view->refreshTimer();
        ASSERT_TRUE(timer.isActive());
        const int first = c.firstHalfHour ? 1800000 : 3600000;
        EXPECT_EQ(timer.interval(), first);
        // Some time goes by on the running timer (seen on the timer itself). A timer this long
        // is due on a whole second, so its remaining time is off by up to half a second.
        constexpr int kGoneByMs = 2500;
        const int started = timer.remainingTime();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return timer.remainingTime() < started - kGoneByMs; }, 15000));

        QElapsedTimer sinceSecond;
        sinceSecond.start();
        ASSERT_TRUE(searched([&] {
            if (c.byRefresh)
                view->refreshNow();
            else
                searchWith(*view, saved(c.secondHalfHour));
        }));
        const int second = c.byRefresh ? first : (c.secondHalfHour ? 1800000 : 3600000);
        EXPECT_TRUE(timer.isActive());
        EXPECT_EQ(timer.interval(), second);
        // Counted from this search: close to a whole interval, and more than was left before.
        EXPECT_GT(timer.remainingTime(), second - 30000);
        // Restarted during the second search, however long it took: at most half a second less
        // than counted from its start. Gone on from the old start: at least two seconds less.
        if (second == first) {
            EXPECT_GT(timer.remainingTime(), second - sinceSecond.elapsed() - kGoneByMs / 2)
                << "the timer went on from the old start";
        }
        EXPECT_EQ(view->setupParameters().IsHalfHour, second == 1800000);
    }
}
