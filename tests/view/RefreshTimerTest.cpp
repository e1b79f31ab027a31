// A manual search (what Save emits, or Refresh) restarts the refresh timer from its moment, with
// the interval of the settings it searched with. The searches are real; the time between them goes
// by on the view's own clock.
#include "ViewTestSupport.h"

#include "FakeClock.h"
#include "SimulatorDevice.h"
#include "SimulatorProcess.h"

#include <QDateTime>
#include <QSignalSpy>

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
        view = std::make_unique<CEventDashboardDlg>(nullptr, clock);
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
    testsupport::FakeClock clock{QDateTime::currentDateTime()};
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
        const EventDashboard::CTimer& timer = view->refreshTimer();
        ASSERT_TRUE(timer.isActive());
        const int first = c.firstHalfHour ? 1800000 : 3600000;
        EXPECT_EQ(timer.interval(), first);
        // Twenty minutes go by on the running timer.
        constexpr int kGoneByMs = 20 * 60000;
        clock.advance(kGoneByMs);
        ASSERT_EQ(timer.remainingTime(), first - kGoneByMs);

        ASSERT_TRUE(searched([&] {
            if (c.byRefresh)
                view->refreshNow();
            else
                searchWith(*view, saved(c.secondHalfHour));
        }));
        const int second = c.byRefresh ? first : (c.secondHalfHour ? 1800000 : 3600000);
        EXPECT_TRUE(timer.isActive());
        EXPECT_EQ(timer.interval(), second);
        // Counted from this search: a whole interval, not what was left of the old count.
        EXPECT_EQ(timer.remainingTime(), second) << "the timer went on from the old start";
        EXPECT_EQ(view->controller().nextSearch(), clock.now().addMSecs(second));
        EXPECT_EQ(view->setupParameters().IsHalfHour, second == 1800000);
    }
}
