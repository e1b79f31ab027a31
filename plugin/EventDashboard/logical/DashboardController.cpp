#include "EventDashboard/logical/DashboardController.h"

#include "EventDashboard/logical/SearchPlan.h"

#include <QPointer>

#include <algorithm>

namespace EventDashboard {

namespace {

bool sameSettings(const SetupParameters& a, const SetupParameters& b)
{
    return a.ID == b.ID && a.EventTypes == b.EventTypes && a.Is7days == b.Is7days;
}

} // namespace

CDashboardController::CDashboardController(Host& host, CClock& clock, QObject* parent)
    : QObject(parent), m_host(host), m_clock(clock), m_pTimer(clock.makeTimer())
{
    connect(m_pTimer.get(), &CTimer::timeout, this, &CDashboardController::refreshDue);
}

CDashboardController::~CDashboardController() = default;

int CDashboardController::refreshIntervalMs(bool isHalfHour)
{
    return isHalfHour ? kHalfHourMs : kOneHourMs;
}

int CDashboardController::retryDelayMs(int failures, int intervalMs)
{
    // Sooner than a refresh: a device back after a restart is shown again within minutes.
    static const int kDelaysMs[] = {60000, 120000, 300000, 600000};
    const int index = std::min(std::max(failures, 1), 4) - 1;
    return std::min(kDelaysMs[index], intervalMs);
}

void CDashboardController::setSettings(const SetupParameters& settings)
{
    m_settings = settings;
}

void CDashboardController::startFromSettings()
{
    // Never a 0 that was not counted: the stored figures, or none until the search has answered.
    if (m_settings.ID.empty() || m_settings.EventTypes.empty())
        return;
    if (!showCachedFigures())
        showLoading();
    setSearchPending(true);
    m_clock.callSoon(this, [this] { refreshDue(); });
}

void CDashboardController::searchWith(const SetupParameters& settings)
{
    // The waiting dialog's event loop still delivers timers and signals.
    if (m_bSearching) {
        m_optPending = settings;
        return;
    }

    if (settings.EventTypes.empty()) {
        m_eFigures = FiguresState::Empty;
        m_host.showNoSettings();
        return;
    }

    // Without a search manager there is nobody to ask; the view keeps what it shows.
    if (!m_host.canSearch()) {
        setSearchPending(false);
        return;
    }

    // A search due while the password question is open waits for its answer instead of asking
    // again; settings that came in meanwhile are the ones searched.
    if (m_bAskingPassword) {
        m_optPending = settings;
        return;
    }
    {
        const QPointer<CDashboardController> self(this);
        m_bAskingPassword = true;
        m_host.ensurePassword(settings.ID);
        if (!self)
            return;
        m_bAskingPassword = false;
        if (m_optPending) {
            searchPendingSoon();
            return;
        }
    }

    // The period searched is the record's own; the settings shown take its choices.
    m_settings.ID = settings.ID;
    m_settings.EventType = settings.EventType;
    m_settings.Is7days = settings.Is7days;
    m_settings.IsHalfHour = settings.IsHalfHour;
    m_settings.EventTypes = settings.EventTypes;
    m_host.showSettings(m_settings);
    // Figures for other settings must not stand as if they answered these; without figures the
    // empty panels name the period now asked for.
    if (m_eFigures == FiguresState::Empty || m_eFigures == FiguresState::Loading ||
        !sameSettings(m_figuresSettings, settings))
        showLoading();
    setSearchPending(true);

    m_bSearching = true;
    m_host.startSearch(settings);
}

void CDashboardController::refreshDue()
{
    if (!m_host.canSearch() || m_bSearching)
        return;
    CSearchPlan::shownPeriod(m_settings, m_clock.now())
        .timeTexts(m_settings.StartTime, m_settings.EndTime);
    searchWith(m_settings);
}

void CDashboardController::refreshNow()
{
    if (m_settings.EventTypes.empty() || m_bSearching)
        return;
    refreshDue();
}

void CDashboardController::showDevice(const SetupParameters& settings)
{
    if (m_bSearching)
        return;
    m_settings = settings;
    m_host.showSettings(m_settings);
    if (!showCachedFigures())
        showLoading();
    refreshDue();
}

void CDashboardController::forgetShownDevice(const SetupParameters& next)
{
    m_pTimer->stop();
    searchWith(next);
    m_settings = next;
}

bool CDashboardController::showCachedFigures()
{
    const QDateTime fetched = m_host.showCachedFigures(m_settings);
    if (!fetched.isValid())
        return false;
    m_eFigures = FiguresState::Stale;
    m_figuresSettings = m_settings;
    m_dtFiguresFetched = fetched;
    return true;
}

void CDashboardController::showLoading()
{
    m_eFigures = FiguresState::Loading;
    m_dtFiguresFetched = QDateTime();
    m_host.showLoading(m_settings);
}

void CDashboardController::searchEnded(SearchOutcome outcome, const QDateTime& fetched)
{
    if (!m_bSearching)
        return;
    m_bSearching = false;
    const int intervalMs = refreshIntervalMs(m_settings.IsHalfHour);
    switch (outcome) {
    case SearchOutcome::Cancelled:
        // The figures of the search before stay: they are still the latest the device gave.
        restartTimer(intervalMs);
        break;
    case SearchOutcome::Failed:
        ++m_iFailures;
        restartTimer(retryDelayMs(m_iFailures, intervalMs));
        // What was shown stays, dimmed and marked with its age.
        if (m_eFigures == FiguresState::Current)
            m_eFigures = FiguresState::Stale;
        break;
    case SearchOutcome::Drawn:
        m_iFailures = 0;
        m_eFigures = FiguresState::Current;
        m_figuresSettings = m_settings;
        m_dtFiguresFetched = fetched.isValid() ? fetched : m_clock.now();
        restartTimer(intervalMs);
        break;
    }
    const QPointer<CDashboardController> self(this);
    m_host.showSearchEnd(outcome);
    if (!self)
        return;
    setSearchPending(false);
    emit searchFinished(outcome == SearchOutcome::Drawn);
    if (self && m_optPending)
        searchPendingSoon();
}

void CDashboardController::searchAbandoned()
{
    m_bSearching = false;
}

void CDashboardController::searchPendingSoon()
{
    const SetupParameters next = *m_optPending;
    m_optPending.reset();
    m_clock.callSoon(this, [this, next] { searchWith(next); });
}

void CDashboardController::restartTimer(int ms)
{
    m_pTimer->stop();
    m_pTimer->start(ms);
    m_dtNextSearch = m_clock.now().addMSecs(ms);
    emit nextSearchChanged(m_dtNextSearch);
}

void CDashboardController::setSearchPending(bool pending)
{
    if (m_bSearchPending == pending)
        return;
    m_bSearchPending = pending;
    emit searchPendingChanged(pending);
}

} // namespace EventDashboard
