// The dashboard's search cycle on a clock of the test's own: which searches start, what the figures
// are after each outcome, when the next search comes, and what becomes of settings that arrive
// during a search or during the password question. Nothing here waits on the real clock.
#include "EventDashboard/logical/DashboardController.h"
#include "EventDashboard/logical/StatsPeriod.h"

#include "FakeClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using EventDashboard::CDashboardController;
using FiguresState = CDashboardController::FiguresState;
using Outcome = CDashboardController::SearchOutcome;
using testsupport::FakeClock;

namespace {

constexpr int kMinuteMs = 60 * 1000;
constexpr int kHalfHourMs = 30 * kMinuteMs;
constexpr int kHourMs = 60 * kMinuteMs;

SetupParameters settingsOf(const std::string& types, bool is7Days = true, bool isHalfHour = true,
                           const std::string& device = "dev-1")
{
    SetupParameters s;
    s.ID = device;
    s.EventType = 32767;
    s.EventTypes = types;
    s.Is7days = is7Days;
    s.IsHalfHour = isHalfHour;
    return s;
}

// Records what the controller asks; a test decides when and how each search ends.
class FakeHost : public CDashboardController::Host
{
public:
    bool canSearch() const override { return searchable; }
    void ensurePassword(const std::string& deviceId) override
    {
        asked.push_back(deviceId);
        if (duringPassword) {
            auto call = std::move(duringPassword);
            call();
        }
    }
    void startSearch(const SetupParameters& settings) override
    {
        started.push_back(settings);
        if (duringSearch) {
            auto call = std::move(duringSearch);
            call();
        }
    }
    void showSettings(const SetupParameters& settings) override { shown.push_back(settings); }
    QDateTime showCachedFigures(const SetupParameters& settings) override
    {
        ++cacheLooks;
        return cachedFor && cachedFor->EventTypes == settings.EventTypes &&
                       cachedFor->Is7days == settings.Is7days
                   ? cachedAt
                   : QDateTime();
    }
    void showNoSettings() override { draws.push_back("empty"); }
    void showLoading(const SetupParameters&) override { draws.push_back("loading"); }
    void showSearchEnd(Outcome outcome) override
    {
        draws.push_back(outcome == Outcome::Drawn    ? "drawn"
                        : outcome == Outcome::Failed ? "failed"
                                                     : "cancelled");
    }

    bool searchable = true;
    std::optional<SetupParameters> cachedFor;
    QDateTime cachedAt;
    std::function<void()> duringPassword; // runs inside the (nested) password question, once
    std::function<void()> duringSearch;   // runs inside the (nested) waiting dialog, once
    std::vector<std::string> asked;
    std::vector<SetupParameters> started;
    std::vector<SetupParameters> shown;
    std::vector<std::string> draws;
    int cacheLooks = 0;
};

class ControllerTest : public ::testing::Test
{
protected:
    // Searches `s` and ends that search with `outcome` at once.
    void search(const SetupParameters& s, Outcome outcome = Outcome::Drawn)
    {
        const size_t before = host.started.size();
        controller.searchWith(s);
        ASSERT_EQ(host.started.size(), before + 1) << "no search started";
        controller.searchEnded(outcome, clock.now());
    }
    // Lets the timer fire and ends the search it started with `outcome`.
    void refreshAfter(qint64 ms, Outcome outcome)
    {
        const size_t before = host.started.size();
        clock.advance(ms);
        ASSERT_EQ(host.started.size(), before + 1) << "the timer started no search";
        controller.searchEnded(outcome, clock.now());
    }

    FakeClock clock;
    FakeHost host;
    CDashboardController controller{host, clock};
};

} // namespace

// A search from Save or Refresh restarts the timer from its end, with the interval of the settings
// it searched: what went by on the old count is gone.
TEST_F(ControllerTest, ManualSearchRestartsTheTimerWithTheNewInterval)
{
    struct Case
    {
        const char* name;
        bool firstHalfHour;
        bool secondHalfHour; // the settings of the second search (Refresh keeps the first ones)
        bool byRefresh;
    };
    const Case cases[] = {
        {"save: half an hour to one hour", true, false, false},
        {"save: one hour to half an hour", false, true, false},
        {"save: the same half hour again", true, true, false},
        {"refresh", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        search(settingsOf("loitering,", true, c.firstHalfHour));
        const int first = c.firstHalfHour ? kHalfHourMs : kHourMs;
        ASSERT_TRUE(controller.refreshTimer().isActive());
        EXPECT_EQ(controller.refreshTimer().interval(), first);
        EXPECT_EQ(controller.refreshTimer().remainingTime(), first);
        EXPECT_EQ(controller.nextSearch(), clock.now().addMSecs(first));

        clock.advance(20 * kMinuteMs);
        ASSERT_EQ(controller.refreshTimer().remainingTime(), first - 20 * kMinuteMs);
        const size_t before = host.started.size();
        if (c.byRefresh)
            controller.refreshNow();
        else
            controller.searchWith(settingsOf("loitering,", true, c.secondHalfHour));
        ASSERT_EQ(host.started.size(), before + 1);
        // The search itself takes a while; the count starts at its end.
        clock.advance(7000);
        controller.searchEnded(Outcome::Drawn, clock.now());

        const int second = c.byRefresh ? first : (c.secondHalfHour ? kHalfHourMs : kHourMs);
        EXPECT_TRUE(controller.refreshTimer().isActive());
        EXPECT_EQ(controller.refreshTimer().interval(), second);
        EXPECT_EQ(controller.refreshTimer().remainingTime(), second);
        EXPECT_EQ(controller.nextSearch(), clock.now().addMSecs(second));
        EXPECT_EQ(controller.settings().IsHalfHour, second == kHalfHourMs);
        clock.advance(second - 1);
        EXPECT_EQ(host.started.size(), before + 1) << "searched before the interval was over";
    }
}

// The timer's search asks for the period that ends at its moment, with the settings shown.
TEST_F(ControllerTest, TimerSearchesThePeriodEndingNow)
{
    for (const bool is7Days : {true, false}) {
        SCOPED_TRACE(is7Days ? "7 days" : "31 days");
        search(settingsOf("loitering,parking,", is7Days, true));
        clock.advance(kHalfHourMs);
        ASSERT_FALSE(host.started.empty());
        const SetupParameters& searched = host.started.back();
        std::string start;
        std::string end;
        EventDashboard::CStatsPeriod::endingAt(clock.now(), is7Days).timeTexts(start, end);
        EXPECT_EQ(searched.StartTime, start);
        EXPECT_EQ(searched.EndTime, end);
        EXPECT_EQ(searched.EventTypes, "loitering,parking,");
        EXPECT_EQ(searched.Is7days, is7Days);
        controller.searchEnded(Outcome::Drawn, clock.now());
    }
}

// After failures the next try comes after 1, 2, 5, then every 10 minutes; a good search goes back
// to the refresh interval, and the next failure starts again at 1 minute. A cancel neither counts
// as a failure nor forgets the ones before.
TEST_F(ControllerTest, RetriesComeAfterOneTwoFiveThenTenMinutes)
{
    search(settingsOf("loitering,"), Outcome::Failed);
    EXPECT_EQ(controller.refreshTimer().interval(), kMinuteMs);
    const int laterMs[] = {2 * kMinuteMs, 5 * kMinuteMs, 10 * kMinuteMs, 10 * kMinuteMs};
    int previous = kMinuteMs;
    for (const int ms : laterMs) {
        SCOPED_TRACE(ms);
        refreshAfter(previous, Outcome::Failed);
        EXPECT_EQ(controller.refreshTimer().interval(), ms);
        EXPECT_EQ(controller.nextSearch(), clock.now().addMSecs(ms));
        previous = ms;
    }
    EXPECT_EQ(controller.failures(), 5);

    refreshAfter(previous, Outcome::Drawn);
    EXPECT_EQ(controller.failures(), 0);
    EXPECT_EQ(controller.refreshTimer().interval(), kHalfHourMs);

    refreshAfter(kHalfHourMs, Outcome::Failed);
    EXPECT_EQ(controller.refreshTimer().interval(), kMinuteMs);
    refreshAfter(kMinuteMs, Outcome::Cancelled);
    EXPECT_EQ(controller.refreshTimer().interval(), kHalfHourMs) << "a cancel waits a whole interval";
    EXPECT_EQ(controller.failures(), 1);
    refreshAfter(kHalfHourMs, Outcome::Failed);
    EXPECT_EQ(controller.refreshTimer().interval(), 2 * kMinuteMs);
}

// What the figures are after each outcome, from each state: never a 0 that was not counted, and
// what was shown stays (dimmed) when a search fails or is cancelled.
TEST_F(ControllerTest, FiguresStateAfterEachOutcome)
{
    struct Case
    {
        const char* name;
        FiguresState before;
        Outcome outcome;
        FiguresState after;
    };
    const Case cases[] = {
        {"loading, drawn", FiguresState::Loading, Outcome::Drawn, FiguresState::Current},
        {"loading, failed", FiguresState::Loading, Outcome::Failed, FiguresState::Loading},
        {"loading, cancelled", FiguresState::Loading, Outcome::Cancelled, FiguresState::Loading},
        {"current, drawn", FiguresState::Current, Outcome::Drawn, FiguresState::Current},
        {"current, failed", FiguresState::Current, Outcome::Failed, FiguresState::Stale},
        {"current, cancelled", FiguresState::Current, Outcome::Cancelled, FiguresState::Current},
        {"stale, drawn", FiguresState::Stale, Outcome::Drawn, FiguresState::Current},
        {"stale, failed", FiguresState::Stale, Outcome::Failed, FiguresState::Stale},
        {"stale, cancelled", FiguresState::Stale, Outcome::Cancelled, FiguresState::Stale},
    };
    const SetupParameters s = settingsOf("loitering,");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock caseClock;
        FakeHost caseHost;
        CDashboardController ctl(caseHost, caseClock);
        ctl.setSettings(s);
        QDateTime shownFetched;
        if (c.before == FiguresState::Stale) {
            caseHost.cachedFor = s;
            caseHost.cachedAt = caseClock.now().addDays(-1);
            ASSERT_TRUE(ctl.showCachedFigures());
            shownFetched = caseHost.cachedAt;
        } else if (c.before == FiguresState::Current) {
            ctl.searchWith(s);
            ctl.searchEnded(Outcome::Drawn, caseClock.now());
            shownFetched = caseClock.now();
        }
        caseClock.advance(kMinuteMs);
        ctl.searchWith(s);
        ASSERT_TRUE(ctl.isSearching());
        // The same settings keep their figures on screen while they are searched again.
        EXPECT_EQ(ctl.figuresState(), c.before);
        ctl.searchEnded(c.outcome, caseClock.now());
        EXPECT_FALSE(ctl.isSearching());
        EXPECT_EQ(ctl.figuresState(), c.after);
        EXPECT_EQ(ctl.figuresFetched(),
                  c.outcome == Outcome::Drawn ? caseClock.now() : shownFetched);
        ASSERT_FALSE(caseHost.draws.empty());
        EXPECT_EQ(caseHost.draws.back(), c.outcome == Outcome::Drawn    ? "drawn"
                                         : c.outcome == Outcome::Failed ? "failed"
                                                                        : "cancelled");
    }
}

// Figures of other settings (device, types or period) never stand for these while they are
// searched: the panels wait instead.
TEST_F(ControllerTest, OtherSettingsWaitInsteadOfShowingTheOldFigures)
{
    struct Case
    {
        const char* name;
        SetupParameters next;
        bool waits;
    };
    const Case cases[] = {
        {"same settings, other refresh interval", settingsOf("loitering,", true, false), false},
        {"other types", settingsOf("parking,"), true},
        {"other period", settingsOf("loitering,", false), true},
        {"other device", settingsOf("loitering,", true, true, "dev-2"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock caseClock;
        FakeHost caseHost;
        CDashboardController ctl(caseHost, caseClock);
        ctl.searchWith(settingsOf("loitering,"));
        ctl.searchEnded(Outcome::Drawn, caseClock.now());
        caseHost.draws.clear();
        ctl.searchWith(c.next);
        EXPECT_EQ(ctl.figuresState(), c.waits ? FiguresState::Loading : FiguresState::Current);
        EXPECT_EQ(caseHost.draws, c.waits ? std::vector<std::string>{"loading"}
                                          : std::vector<std::string>{});
        ctl.searchEnded(Outcome::Failed);
        EXPECT_EQ(ctl.figuresState(), c.waits ? FiguresState::Loading : FiguresState::Stale);
    }
}

// Settings saved while a search runs are searched once it has ended, the latest of them only, and
// only once control is back in the event loop (the waiting dialog has closed).
TEST_F(ControllerTest, SettingsSavedDuringASearchAreSearchedOnceItEnds)
{
    const SetupParameters first = settingsOf("loitering,");
    const SetupParameters saved = settingsOf("parking,", false, true);
    const SetupParameters latest = settingsOf("loitering,parking,", false, false);
    host.duringSearch = [&] {
        controller.searchWith(saved);
        controller.searchWith(latest);
    };
    controller.searchWith(first);
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_TRUE(controller.isSearchPending());
    ASSERT_TRUE(controller.pendingSettings());
    EXPECT_EQ(controller.pendingSettings()->EventTypes, latest.EventTypes);
    EXPECT_EQ(controller.settings().EventTypes, first.EventTypes) << "taken before their search";

    controller.searchEnded(Outcome::Drawn, clock.now());
    EXPECT_EQ(host.started.size(), 1u) << "searched from inside the search that ended";
    EXPECT_EQ(controller.figuresSettings().EventTypes, first.EventTypes);

    EXPECT_EQ(clock.runSoon(), 1);
    ASSERT_EQ(host.started.size(), 2u);
    EXPECT_EQ(host.started[1].EventTypes, latest.EventTypes);
    EXPECT_FALSE(host.started[1].Is7days);
    EXPECT_EQ(controller.settings().EventTypes, latest.EventTypes);
    EXPECT_FALSE(controller.settings().IsHalfHour);
    EXPECT_EQ(controller.figuresState(), FiguresState::Loading);
    controller.searchEnded(Outcome::Drawn, clock.now());
    EXPECT_EQ(controller.figuresState(), FiguresState::Current);
    EXPECT_EQ(controller.refreshTimer().interval(), kHourMs);
    EXPECT_FALSE(controller.pendingSettings());
    clock.advance(kHourMs - 1);
    EXPECT_EQ(host.started.size(), 2u);
}

// A refresh that falls due during a search is dropped: the search restarts the timer when it ends,
// and nothing is searched twice.
TEST_F(ControllerTest, RefreshDueDuringASearchIsDropped)
{
    search(settingsOf("loitering,"));
    clock.advance(kHalfHourMs);
    ASSERT_EQ(host.started.size(), 2u);
    ASSERT_TRUE(controller.isSearching());
    // The waiting dialog still runs timers: the next timeout, Refresh and F5 meanwhile.
    clock.advance(kHalfHourMs);
    controller.refreshNow();
    controller.refreshDue();
    EXPECT_EQ(host.started.size(), 2u);
    EXPECT_FALSE(controller.pendingSettings());

    controller.searchEnded(Outcome::Drawn, clock.now());
    EXPECT_EQ(clock.runSoon(), 0);
    EXPECT_EQ(host.started.size(), 2u);
    EXPECT_EQ(controller.refreshTimer().remainingTime(), kHalfHourMs);
}

// The password question runs an event loop of its own: what comes in while it is open waits for
// its answer and is searched instead, asking no second question meanwhile.
TEST_F(ControllerTest, WhatArrivesDuringThePasswordQuestionIsSearchedAfterIt)
{
    struct Case
    {
        const char* name;
        std::function<void(CDashboardController&)> meanwhile;
        std::string searchedTypes;
    };
    const SetupParameters asked = settingsOf("loitering,");
    const std::vector<Case> cases = {
        {"settings saved", [](CDashboardController& c) { c.searchWith(settingsOf("parking,")); },
         "parking,"},
        {"the timer due", [](CDashboardController& c) { c.refreshDue(); }, "loitering,"},
        {"refresh pressed", [](CDashboardController& c) { c.refreshNow(); }, "loitering,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock caseClock;
        FakeHost caseHost;
        CDashboardController ctl(caseHost, caseClock);
        ctl.setSettings(asked);
        caseHost.duringPassword = [&] {
            EXPECT_TRUE(ctl.isAskingPassword());
            c.meanwhile(ctl);
            c.meanwhile(ctl);
        };
        ctl.searchWith(asked);
        EXPECT_EQ(caseHost.asked.size(), 1u) << "a second question while the first was open";
        EXPECT_TRUE(caseHost.started.empty()) << "searched before the pending settings";
        EXPECT_FALSE(ctl.isAskingPassword());
        caseClock.runSoon();
        ASSERT_EQ(caseHost.started.size(), 1u);
        EXPECT_EQ(caseHost.started[0].EventTypes, c.searchedTypes);
        EXPECT_EQ(ctl.settings().EventTypes, c.searchedTypes);
    }
}

// On start-up stored settings show their stored figures at once (or wait for the first answer) and
// are searched once the event loop runs; without settings nothing is searched.
TEST_F(ControllerTest, StartFromStoredSettings)
{
    struct Case
    {
        const char* name;
        SetupParameters stored;
        bool cached;
        bool searches;
        FiguresState shown;
    };
    const Case cases[] = {
        {"stored figures answer them", settingsOf("loitering,"), true, true, FiguresState::Stale},
        {"nothing stored for them", settingsOf("loitering,"), false, true, FiguresState::Loading},
        {"no event types", settingsOf(""), false, false, FiguresState::Empty},
        {"no device", settingsOf("loitering,", true, true, ""), false, false,
         FiguresState::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock caseClock;
        FakeHost caseHost;
        if (c.cached) {
            caseHost.cachedFor = c.stored;
            caseHost.cachedAt = caseClock.now().addSecs(-3600);
        }
        CDashboardController ctl(caseHost, caseClock);
        ctl.setSettings(c.stored);
        ctl.startFromSettings();
        EXPECT_EQ(ctl.figuresState(), c.shown);
        EXPECT_EQ(ctl.isSearchPending(), c.searches);
        EXPECT_TRUE(caseHost.started.empty()) << "searched before the event loop ran";
        caseClock.runSoon();
        EXPECT_EQ(caseHost.started.size(), c.searches ? 1u : 0u);
        if (c.cached) {
            EXPECT_EQ(ctl.figuresFetched(), caseHost.cachedAt);
        }
    }
}

// Settings without event types take the form back to empty and search nothing; without a search
// manager nothing is searched and nothing is left waiting.
TEST_F(ControllerTest, NothingToSearchOrNobodyToAsk)
{
    search(settingsOf("loitering,"));
    controller.searchWith(settingsOf(""));
    EXPECT_EQ(controller.figuresState(), FiguresState::Empty);
    EXPECT_EQ(host.draws.back(), "empty");
    EXPECT_EQ(host.started.size(), 1u);

    controller.setSettings(settingsOf("loitering,"));
    controller.startFromSettings();
    ASSERT_TRUE(controller.isSearchPending());
    host.searchable = false;
    controller.searchWith(settingsOf("loitering,"));
    EXPECT_FALSE(controller.isSearchPending());
    controller.refreshNow();
    EXPECT_EQ(host.started.size(), 1u);
}

// Another device: its stored figures or the wait, then a search at once; refused during a search.
// The device shown going away stops the refresh and empties the form.
TEST_F(ControllerTest, ShowingAnotherDeviceAndLosingTheShownOne)
{
    search(settingsOf("loitering,"));
    const SetupParameters other = settingsOf("parking,", true, false, "dev-2");
    host.cachedFor = other;
    host.cachedAt = clock.now().addSecs(-600);
    controller.showDevice(other);
    ASSERT_EQ(host.started.size(), 2u);
    EXPECT_EQ(host.started[1].ID, "dev-2");
    EXPECT_EQ(controller.figuresState(), FiguresState::Stale);
    EXPECT_EQ(controller.figuresSettings().ID, "dev-2");

    controller.showDevice(settingsOf("loitering,", true, true, "dev-3"));
    EXPECT_EQ(controller.settings().ID, "dev-2") << "switched during a search";
    controller.searchEnded(Outcome::Drawn, clock.now());
    ASSERT_TRUE(controller.refreshTimer().isActive());

    controller.forgetShownDevice(settingsOf("", true, true, "dev-1"));
    EXPECT_FALSE(controller.refreshTimer().isActive());
    EXPECT_EQ(controller.figuresState(), FiguresState::Empty);
    EXPECT_EQ(controller.settings().ID, "dev-1");
    clock.advance(2 * kHourMs);
    EXPECT_EQ(host.started.size(), 2u);
}

// The client may close while the password question or the waiting dialog is open: the controller
// goes with the view, and nothing of it is touched afterwards.
TEST_F(ControllerTest, ClosedDuringANestedLoop)
{
    for (const bool inSearch : {false, true}) {
        SCOPED_TRACE(inSearch ? "during the search" : "during the password question");
        FakeClock caseClock;
        FakeHost caseHost;
        auto ctl = std::make_unique<CDashboardController>(caseHost, caseClock);
        (inSearch ? caseHost.duringSearch : caseHost.duringPassword) = [&] { ctl.reset(); };
        ctl->searchWith(settingsOf("loitering,"));
        EXPECT_EQ(ctl, nullptr);
        EXPECT_EQ(caseClock.runSoon(), 0);
        caseClock.advance(kHourMs);
        EXPECT_EQ(caseHost.started.size(), inSearch ? 1u : 0u);
    }
}
