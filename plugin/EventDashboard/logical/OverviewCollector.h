// The site overview's figures without a widget: every registered device asked side by side for
// what its row shows (the counts by day and by type of the period, and the previous period's by
// type for the trend), a bounded number at a time, each within its own time-out, on workers of
// the overview's own. Each row comes back to the GUI thread on its own, so a slow or hung device
// holds up nobody else's row; a device that fails keeps its last good figures and is asked again
// after a back-off of its own.
#pragma once

#include "EventDashboard/logical/Clock.h"
#include "EventDashboard/logical/NamedPeriod.h"
#include "EventDashboard/logical/SiteOverview.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Drumvel {
class CDeviceRegistry;
}

namespace EventDashboard {

class CEventDashboardCfgDB;
class CSearchPlan;
class SearchResults;

// One device of the overview: its registry GUID and the name its row shows.
struct OverviewDevice
{
    std::string id;
    QString name;
};

struct OverviewOptions
{
    // Devices asked at the same time (at least 1).
    int maxInFlight = 8;
    // How long one device's requests of a round may take in all before it counts as not
    // answering (Unreachable), in ms: each request gets what is left of it (within one request,
    // Mirsk gives each digest attempt that much again).
    int timeOutMs = 30000;
    // The interval of the rounds, in ms; 0: the shortest refresh interval of the devices'
    // settings (half an hour or an hour; half an hour for a device without settings).
    int refreshMs = 0;
};

class COverviewCollector : public QObject
{
    Q_OBJECT

public:
    explicit COverviewCollector(CClock& clock, QObject* parent = nullptr);
    COverviewCollector(CClock& clock, const OverviewOptions& options, QObject* parent = nullptr);
    // Returns at once: every request in flight is aborted (its worker ends on its own and its
    // answer finds no receiver).
    ~COverviewCollector() override;

    void setOptions(const OverviewOptions& options);
    const OverviewOptions& options() const { return m_options; }

    // Where each device's settings are read (the types it counts, its refresh interval); null:
    // CEventDashboardCfgDB::Instance(). Read on the GUI thread when a round starts.
    void setSettingsStore(CEventDashboardCfgDB* store);

    // The devices, in their rows' order: the registry's devices, followed as they are added,
    // renamed or removed (a new password for a device is tried at once) ...
    void followRegistry(Drumvel::CDeviceRegistry& registry);
    // ... or a list of its own (stops following a registry). A device kept from before keeps its
    // row, its figures and its back-off.
    void setDevices(const std::vector<OverviewDevice>& devices);

    // The period of the rows: the last 7 (or 31) local days up to now, as the settings count them
    // (the default: 7) ...
    void setPeriodDays(bool is7Days);
    // ... or a named period (or a custom range of days). A new period drops every row's figures.
    void setPeriod(const PeriodChoice& choice);
    // The picked period, when one was set with setPeriod.
    const std::optional<PeriodChoice>& periodChoice() const { return m_optChoice; }

    // Asks every device now, then keeps the rows fresh on the refresh timer.
    void start();
    // Asks at once every device that is not being asked (a back-off is cut short).
    void refreshNow();
    // Aborts every request in flight and stops the timer; the rows keep their figures. start()
    // goes on again.
    void cancel();
    // start() and returns once every device of the round has answered or failed (running the
    // event loop meanwhile), or after `maxWaitMs` on the wall clock (-1: no limit) or cancel();
    // true when the round ended. For a caller without an event loop of its own (the report).
    bool collectOnce(int maxWaitMs = -1);
    // Waits up to `maxWaitMs` until no worker of any overview runs, then ends the pool's idle
    // threads, so that what the libraries keep per thread (the random generator of the digest's
    // client nonce) is freed while they are still there; false when some worker still ran. For a
    // process that is about to end after its round (the report).
    static bool waitForWorkers(int maxWaitMs);

    // Some device is being asked or waits for its turn.
    bool isBusy() const { return m_inFlight > 0 || !m_queue.empty(); }
    bool isStarted() const { return m_bStarted; }
    const SiteOverview& overview() const { return m_overview; }
    int rowCount() const { return static_cast<int>(m_overview.rows.size()); }
    const DeviceRow& row(int index) const { return m_overview.rows.at(static_cast<size_t>(index)); }
    // The row of a device, or -1.
    int rowOf(const std::string& deviceId) const;
    // The interval the rounds run on now, and when the timer is due next (invalid: not running).
    int refreshIntervalMs() const { return m_iIntervalMs; }
    QDateTime nextDue() const;

signals:
    // Rows were added, removed or reordered: every row index may have changed.
    void rowsReset();
    // One row changed: its state, its figures, asking or queued.
    void rowChanged(int row);
    // A round (every device due at one moment) began; and no device is being asked any more.
    void roundStarted();
    void roundFinished();

private:
    struct Relay;
    struct DeviceState;
    struct RoundCache;

    void onTimer();
    void enqueue(const std::string& deviceId);
    void pump();
    void startJob(const std::string& deviceId);
    void finishJob(const std::string& deviceId, int serial, std::shared_ptr<SearchResults> results,
                   bool certificateProblem);
    void applyResults(DeviceRow& row, DeviceState& state, const SearchResults& results,
                      bool certificateProblem);
    void setDevicesKeepingRegistry(const std::vector<OverviewDevice>& devices);
    void scheduleNext();
    void readSettings();
    void makeRoundPlan(const SetupParameters& settings);
    void endRound();
    void abortAll();
    void clearFigures();
    // What a device is asked for the period at `now` (the picked one, else its settings' 7/31 days).
    CSearchPlan planAt(const SetupParameters& settings, const QDateTime& now) const;
    // The period the rows cover at `now`, before any device is asked.
    CStatsPeriod periodAt(const QDateTime& now) const;
    void registryChanged(bool devicesChanged, const std::string& guid);
    SetupParameters settingsOf(const std::string& deviceId);

    CClock& m_clock;
    OverviewOptions m_options;
    CEventDashboardCfgDB* m_pStore = nullptr;
    Drumvel::CDeviceRegistry* m_pRegistry = nullptr;
    int m_iListener = 0;
    std::shared_ptr<Relay> m_relay;
    std::unique_ptr<CTimer> m_pTimer;
    std::optional<PeriodChoice> m_optChoice;
    bool m_bIs7Days = true;
    bool m_bStarted = false;
    bool m_bRoundCancelled = false;
    int m_iIntervalMs = 30 * 60 * 1000;
    int m_inFlight = 0;
    std::vector<std::string> m_queue; // devices due, oldest first
    SiteOverview m_overview;
    std::map<std::string, std::unique_ptr<DeviceState>> m_state; // by device id
    const std::unique_ptr<RoundCache> m_pRound; // what every device of a round shares
};

} // namespace EventDashboard
