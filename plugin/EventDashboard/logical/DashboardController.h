// The dashboard's search cycle without a widget: what the figures on screen are, when the next
// search comes, and what happens to settings that arrive while a search runs or while the
// password question is open. The view carries the searches out and draws what it is told.
#pragma once

#include "EventDashboard/logical/Clock.h"
#include "EventDashboard/logical/SetupParameters.h"

#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>
#include <string>

namespace EventDashboard {

class CDashboardController : public QObject
{
    Q_OBJECT

public:
    // What the figures on screen are: none (the empty form, no settings), none yet (waiting for the
    // first result), the last search's, or older ones (from the cache, or kept after a failed
    // search), shown dimmed.
    enum class FiguresState
    {
        Empty,
        Loading,
        Current,
        Stale
    };

    enum class SearchOutcome
    {
        Drawn,     // the figures of the search are shown
        Failed,    // a request failed; what was shown stays
        Cancelled, // the user ended the wait; what was shown stays
    };

    // What the controller asks of the view. Each call may run an event loop of its own (the
    // password question, the waiting dialog), during which the controller's inputs keep coming.
    class Host
    {
    public:
        virtual ~Host() = default;
        // Whether anybody can search now (the search manager is there).
        virtual bool canSearch() const = 0;
        // Asks for the device's password when none is known yet.
        virtual void ensurePassword(const std::string& deviceId) = 0;
        // Starts the search for `settings`; its end comes back through searchEnded() (from inside
        // this call, or later) or searchAbandoned().
        virtual void startSearch(const SetupParameters& settings) = 0;
        // The settings shown are now `settings` (another device, or other choices).
        virtual void showSettings(const SetupParameters& settings) = 0;
        // Draws the stored figures that answer `settings` exactly, dimmed; returns when they were
        // fetched, or an invalid moment (and draws nothing) when there are none.
        virtual QDateTime showCachedFigures(const SetupParameters& settings) = 0;
        // The empty form: no settings to search.
        virtual void showNoSettings() = 0;
        // No figures yet: the panels wait for the period of `settings`.
        virtual void showLoading(const SetupParameters& settings) = 0;
        // A search ended; the figures state, the failure count and the next search are the new
        // ones already.
        virtual void showSearchEnd(SearchOutcome outcome) = 0;
    };

    static constexpr int kHalfHourMs = 30 * 60 * 1000;
    static constexpr int kOneHourMs = 60 * 60 * 1000;

    CDashboardController(Host& host, CClock& clock, QObject* parent = nullptr);
    ~CDashboardController() override;

    // The refresh interval of the settings: half an hour or an hour.
    static int refreshIntervalMs(bool isHalfHour);
    // After `failures` failed searches in a row the next try comes after 1, 2, 5, then every 10
    // minutes, never later than the refresh interval.
    static int retryDelayMs(int failures, int intervalMs);

    // Inputs ------------------------------------------------------------------------------------

    // Takes `settings` as the ones shown, without searching.
    void setSettings(const SetupParameters& settings);
    // Shows the settings' stored figures (or waits for them) and searches them once the event loop
    // runs: a dashboard after a restart fills itself.
    void startFromSettings();
    // Searches `settings` (Save, or the timer's period). During a search or the password question
    // they are searched once it has ended, the latest ones only; without event types the form goes
    // back to empty.
    void searchWith(const SetupParameters& settings);
    // The timer's path: the settings shown over the period that ends now. Dropped while a search
    // runs, which restarts the timer when it ends.
    void refreshDue();
    // Refresh, F5, Retry now: at once, unless a search runs or there are no settings.
    void refreshNow();
    // Another device's stored settings: its stored figures (or the wait for them), then a search.
    void showDevice(const SetupParameters& settings);
    // The device shown is gone: no more refresh, the form goes empty, `next` is shown instead.
    void forgetShownDevice(const SetupParameters& next);
    // The stored figures of the settings shown, while none are shown (a cache file that was held
    // came free); true when some were drawn.
    bool showCachedFigures();
    // The view's end of a search started with Host::startSearch. `fetched`: when the figures drawn
    // were asked for (Drawn only).
    void searchEnded(SearchOutcome outcome, const QDateTime& fetched = QDateTime());
    // A search that can tell no outcome (the search manager went away meanwhile).
    void searchAbandoned();

    // State ---------------------------------------------------------------------------------------

    QDateTime now() const { return m_clock.now(); }
    const SetupParameters& settings() const { return m_settings; }
    FiguresState figuresState() const { return m_eFigures; }
    // The settings that the figures shown answer, and when they were fetched.
    const SetupParameters& figuresSettings() const { return m_figuresSettings; }
    const QDateTime& figuresFetched() const { return m_dtFiguresFetched; }
    // From Host::startSearch until its end.
    bool isSearching() const { return m_bSearching; }
    // A search is due or running that the dashboard waits on to show settled figures.
    bool isSearchPending() const { return m_bSearchPending; }
    bool isAskingPassword() const { return m_bAskingPassword; }
    const std::optional<SetupParameters>& pendingSettings() const { return m_optPending; }
    int failures() const { return m_iFailures; }
    const CTimer& refreshTimer() const { return *m_pTimer; }
    // When the timer is due next (invalid before the first search ended).
    const QDateTime& nextSearch() const { return m_dtNextSearch; }

signals:
    void searchPendingChanged(bool pending);
    void nextSearchChanged(const QDateTime& when);
    // After Host::showSearchEnd: drawn (true) or not (false).
    void searchFinished(bool ok);

private:
    void showLoading();
    void restartTimer(int ms);
    void setSearchPending(bool pending);
    // Searches what came in meanwhile, once control is back in the event loop.
    void searchPendingSoon();

    Host& m_host;
    CClock& m_clock;
    std::unique_ptr<CTimer> m_pTimer;
    SetupParameters m_settings;
    FiguresState m_eFigures = FiguresState::Empty;
    SetupParameters m_figuresSettings;
    QDateTime m_dtFiguresFetched;
    QDateTime m_dtNextSearch;
    std::optional<SetupParameters> m_optPending; // the latest settings that came in meanwhile
    int m_iFailures = 0;                         // failed searches in a row
    bool m_bSearching = false;
    bool m_bSearchPending = false;
    bool m_bAskingPassword = false; // the question is open (a nested event loop)
};

} // namespace EventDashboard
