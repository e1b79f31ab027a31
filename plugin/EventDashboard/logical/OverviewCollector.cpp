// The site overview's rounds: what each device is asked, on which workers, and how its answer
// becomes its row.
#include "EventDashboard/logical/OverviewCollector.h"

#include "EventDashboard/catalogue/EventTypeCatalogue.h"
#include "EventDashboard/logical/DashboardController.h"
#include "EventDashboard/logical/EventDashboardCfgDB.h"
#include "EventDashboard/logical/EventDashboardMgr.h"
#include "EventDashboard/logical/PeriodRequests.h"
#include "EventDashboard/logical/SearchPlan.h"
#include "EventDashboard/logical/SearchResults.h"
#include "EventDashboard/logical/TimeBuckets.h"

#include "Drumvel/DeviceRegistry.h"
#include "Mirsk/ErrorPairs.h"
#include "Mirsk/Trust.h"
#include "Trelvon/BARecords.h"
#include "Vorlek/Log.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QRunnable>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <utility>

namespace EventDashboard {

namespace {

constexpr int kDefaultIntervalMs = CDashboardController::kHalfHourMs;

// How long the application's end gives the workers of aborted requests to leave Mirsk and the
// log before the libraries' own statics go (they see their flags within Mirsk's 50 ms poll).
constexpr int kWorkersAtExitMs = 250;

// The overview's workers. Not Qt's global pool, which the dashboard's own search uses: fifty
// devices that each hold a worker for their time-out must not keep that search waiting. Every
// collector bounds its own requests in flight; the pool only has to hold the sum. Never deleted:
// deleting a pool waits for its tasks, and nothing may wait for a hung device.
QThreadPool& overviewPool()
{
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(64);
        if (QCoreApplication::instance())
            qAddPostRoutine([] { overviewPool().waitForDone(kWorkersAtExitMs); });
        return p;
    }();
    return *pool;
}

class CTask : public QRunnable
{
public:
    explicit CTask(std::function<void()> work) : m_work(std::move(work)) {}
    void run() override { m_work(); }

private:
    std::function<void()> m_work;
};

DeviceRowState stateOfFailure(const Vorlek::Error::ErrorCode& code, bool certificateProblem)
{
    using Mirsk::Error::FailureKind;
    switch (Mirsk::Error::failureKindOf(code, certificateProblem)) {
    case FailureKind::NoPassword:
        return DeviceRowState::NoPassword;
    case FailureKind::WrongPassword:
        return DeviceRowState::WrongPassword;
    case FailureKind::CertificateChanged:
    case FailureKind::CertificateUntrusted:
        return DeviceRowState::Untrusted;
    case FailureKind::Unreachable:
        return DeviceRowState::Unreachable;
    case FailureKind::NotSupported:
    case FailureKind::BadAnswer:
        break;
    }
    return DeviceRowState::Failed;
}

// The selected types' sum of one list of counts, each reported key counted for its row.
std::int64_t selectedSum(const Trelvon::EventCountMap& counts, const std::vector<std::string>& keys)
{
    std::int64_t sum = 0;
    for (const auto& [key, count] : counts)
        if (isSelectedEventType(key, keys))
            sum += count;
    return sum;
}

} // namespace

// Where the workers hand their answers to: the collector while it lives. A worker posts under the
// lock, so the collector, once it has cleared `target`, gets nothing more; what was posted before
// is dropped by Qt with the collector.
struct COverviewCollector::Relay
{
    std::mutex mutex;
    COverviewCollector* target = nullptr;

    // `call(collector)` on the collector's thread, if it still lives then; from any thread.
    template <class Call> void post(Call call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (COverviewCollector* self = target)
            QMetaObject::invokeMethod(self, [self, call = std::move(call)] { call(*self); },
                                      Qt::QueuedConnection);
    }
};

// What the collector keeps of a device besides its row.
struct COverviewCollector::DeviceState
{
    int serial = 0;     // of the last job; a late answer of an older one is dropped
    bool busy = false;  // a job of `serial` is in flight
    std::shared_ptr<std::atomic<bool>> cancel;
    QDateTime asked;    // the "now" of the job in flight
    std::vector<std::string> keys; // the types its figures count, as of the job in flight
    // The previous period's counts per type, kept once that period is over: [start, end).
    QDateTime previousStart;
    QDateTime previousEnd;
    std::optional<Trelvon::EventCountMap> previousCounts;
};

// What the devices of one round share, made once for all of them: the settings rows of every
// device (one statement instead of one per device) and the plan, whose period is the same for
// every device (its local times converted once). Dropped when the round ends, so that a device
// asked between rounds reads what is stored then.
struct COverviewCollector::RoundCache
{
    bool settingsRead = false;
    std::set<std::string> covered;               // the devices the read was for
    std::map<std::string, SetupParameters> rows; // their stored rows, by id
    std::optional<QDateTime> planNow;            // the round's "now", once its plan is made
    CSearchPlan plan;
    CStatsPeriod previous;
    // The day buckets of the last period a row was filled for, in UTC.
    QDateTime daysStart;
    QDateTime daysEnd;
    std::vector<PeriodBucket> days;

    void clear()
    {
        settingsRead = false;
        covered.clear();
        rows.clear();
        planNow.reset();
    }
};

COverviewCollector::COverviewCollector(CClock& clock, QObject* parent)
    : COverviewCollector(clock, OverviewOptions(), parent)
{
}

COverviewCollector::COverviewCollector(CClock& clock, const OverviewOptions& options,
                                       QObject* parent)
    : QObject(parent), m_clock(clock), m_relay(std::make_shared<Relay>()),
      m_pTimer(clock.makeTimer()), m_pRound(std::make_unique<RoundCache>())
{
    m_relay->target = this;
    setOptions(options);
    connect(m_pTimer.get(), &CTimer::timeout, this, &COverviewCollector::onTimer);
    m_overview.period = CStatsPeriod::endingAt(m_clock.now(), m_bIs7Days);
}

COverviewCollector::~COverviewCollector()
{
    {
        std::lock_guard<std::mutex> lock(m_relay->mutex);
        m_relay->target = nullptr;
    }
    if (m_pRegistry)
        m_pRegistry->removeChangeListener(m_iListener);
    // Nothing is waited for: each worker sees its flag within Mirsk's poll and ends on its own.
    for (auto& [id, state] : m_state)
        if (state->cancel)
            state->cancel->store(true);
}

void COverviewCollector::setOptions(const OverviewOptions& options)
{
    m_options = options;
    m_options.maxInFlight = std::max(1, m_options.maxInFlight);
    m_options.timeOutMs = std::max(1, m_options.timeOutMs);
    m_options.refreshMs = std::max(0, m_options.refreshMs);
    readSettings();
    if (!isBusy())
        m_pRound->clear();
    pump();
}

void COverviewCollector::setSettingsStore(CEventDashboardCfgDB* store)
{
    m_pStore = store;
}

void COverviewCollector::followRegistry(Drumvel::CDeviceRegistry& registry)
{
    if (m_pRegistry)
        m_pRegistry->removeChangeListener(m_iListener);
    m_pRegistry = &registry;
    // Called on the thread that made the change (a worker's request settles a password): only the
    // relay is touched there.
    const std::shared_ptr<Relay> relay = m_relay;
    m_iListener = registry.addChangeListener([relay](const Drumvel::RegistryChange& change) {
        const bool devices = change.kind == Drumvel::RegistryChange::kDevices;
        const std::string guid = change.guid;
        relay->post([devices, guid](COverviewCollector& self) { self.registryChanged(devices, guid); });
    });
    registryChanged(true, std::string());
}

void COverviewCollector::registryChanged(bool devicesChanged, const std::string& guid)
{
    if (!m_pRegistry)
        return;
    if (devicesChanged) {
        std::vector<OverviewDevice> devices;
        for (const Drumvel::DeviceEntry& entry : m_pRegistry->list())
            devices.push_back(OverviewDevice{entry.guid, QString::fromStdString(entry.name)});
        setDevicesKeepingRegistry(devices);
        return;
    }
    // A password typed in for a device that could not log in is tried at once; the changes that
    // the collector's own requests make (accepted, refused) are not news.
    const int index = rowOf(guid);
    if (index < 0 || !m_bStarted ||
        m_pRegistry->passwordState(guid) != Drumvel::PasswordState::kGiven)
        return;
    const DeviceRow& row = m_overview.rows[static_cast<size_t>(index)];
    if (row.failureState == DeviceRowState::WrongPassword ||
        row.failureState == DeviceRowState::NoPassword) {
        enqueue(guid);
        pump();
    }
}

void COverviewCollector::setDevices(const std::vector<OverviewDevice>& devices)
{
    if (m_pRegistry) {
        m_pRegistry->removeChangeListener(m_iListener);
        m_pRegistry = nullptr;
    }
    setDevicesKeepingRegistry(devices);
}

void COverviewCollector::setDevicesKeepingRegistry(const std::vector<OverviewDevice>& devices)
{
    const bool wasBusy = isBusy();
    std::vector<DeviceRow> rows;
    rows.reserve(devices.size());
    for (const OverviewDevice& device : devices) {
        if (std::any_of(rows.begin(), rows.end(),
                        [&](const DeviceRow& r) { return r.deviceId == device.id; }))
            continue;
        const int kept = rowOf(device.id);
        DeviceRow row = kept >= 0 ? std::move(m_overview.rows[static_cast<size_t>(kept)]) : DeviceRow();
        row.deviceId = device.id;
        row.name = device.name;
        rows.push_back(std::move(row));
    }
    // A device gone: its job is aborted and forgotten.
    for (auto it = m_state.begin(); it != m_state.end();) {
        const bool stays = std::any_of(rows.begin(), rows.end(),
                                       [&](const DeviceRow& r) { return r.deviceId == it->first; });
        if (!stays) {
            if (it->second->busy) {
                it->second->cancel->store(true);
                --m_inFlight;
            }
            it = m_state.erase(it);
        } else {
            ++it;
        }
    }
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [&](const std::string& id) { return m_state.count(id) == 0; }),
                  m_queue.end());
    m_overview.rows = std::move(rows);
    for (const DeviceRow& row : m_overview.rows)
        if (!m_state.count(row.deviceId))
            m_state.emplace(row.deviceId, std::make_unique<DeviceState>());
    emit rowsReset();
    if (!m_bStarted)
        return;
    // New devices are asked at once; the others keep their turn. A place freed by a device gone
    // goes to the next one due.
    for (const DeviceRow& row : m_overview.rows)
        if (!row.hasFigures() && !row.nextTry.isValid())
            enqueue(row.deviceId);
    if (!wasBusy && isBusy())
        emit roundStarted();
    pump();
    if (wasBusy && !isBusy())
        endRound();
    scheduleNext();
}

void COverviewCollector::setPeriodDays(bool is7Days)
{
    const bool same = !m_optChoice && m_bIs7Days == is7Days;
    m_optChoice.reset();
    m_bIs7Days = is7Days;
    m_overview.choice.reset();
    if (!same)
        clearFigures();
}

void COverviewCollector::setPeriod(const PeriodChoice& choice)
{
    const bool same = m_optChoice && *m_optChoice == choice;
    m_optChoice = choice;
    m_overview.choice = choice;
    if (!same)
        clearFigures();
}

void COverviewCollector::clearFigures()
{
    const bool wasStarted = m_bStarted;
    abortAll();
    // The rows say at once which period they are about to show, before any device answers.
    m_overview.period = periodAt(m_clock.now());
    for (DeviceRow& row : m_overview.rows) {
        const std::string id = row.deviceId;
        const QString name = row.name;
        row = DeviceRow();
        row.deviceId = id;
        row.name = name;
    }
    for (auto& [id, state] : m_state) {
        state->previousCounts.reset();
        state->previousStart = state->previousEnd = QDateTime();
    }
    emit rowsReset();
    if (wasStarted)
        start();
}

int COverviewCollector::rowOf(const std::string& deviceId) const
{
    for (size_t i = 0; i < m_overview.rows.size(); ++i)
        if (m_overview.rows[i].deviceId == deviceId)
            return static_cast<int>(i);
    return -1;
}

QDateTime COverviewCollector::nextDue() const
{
    if (!m_pTimer->isActive())
        return QDateTime();
    return m_clock.now().addMSecs(m_pTimer->remainingTime());
}

void COverviewCollector::start()
{
    m_bStarted = true;
    m_bRoundCancelled = false;
    readSettings();
    const bool wasBusy = isBusy();
    for (const DeviceRow& row : m_overview.rows)
        enqueue(row.deviceId);
    if (!wasBusy)
        emit roundStarted();
    pump();
    if (!isBusy())
        endRound();
    scheduleNext();
}

void COverviewCollector::refreshNow()
{
    start();
}

void COverviewCollector::cancel()
{
    const bool wasBusy = isBusy();
    m_bStarted = false;
    m_bRoundCancelled = true;
    m_pTimer->stop();
    abortAll();
    if (wasBusy)
        emit roundFinished();
}

void COverviewCollector::endRound()
{
    m_pRound->clear();
    emit roundFinished();
}

void COverviewCollector::abortAll()
{
    for (auto& [id, state] : m_state) {
        if (state->busy)
            state->cancel->store(true);
        state->busy = false;
        ++state->serial;
    }
    m_inFlight = 0;
    m_queue.clear();
    m_pRound->clear();
    m_pTimer->stop();
    for (size_t i = 0; i < m_overview.rows.size(); ++i) {
        DeviceRow& row = m_overview.rows[i];
        if (!row.asking && !row.queued)
            continue;
        row.asking = row.queued = false;
        emit rowChanged(static_cast<int>(i));
    }
}

bool COverviewCollector::collectOnce(int maxWaitMs)
{
    start();
    if (!isBusy())
        return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection done =
        connect(this, &COverviewCollector::roundFinished, &loop, &QEventLoop::quit);
    if (maxWaitMs >= 0)
        limit.start(maxWaitMs);
    loop.exec();
    disconnect(done);
    return !isBusy() && !m_bRoundCancelled;
}

bool COverviewCollector::waitForWorkers(int maxWaitMs)
{
    // Qt 5's waitForDone also ends the threads once none has a task left.
    return overviewPool().waitForDone(maxWaitMs);
}

void COverviewCollector::enqueue(const std::string& deviceId)
{
    const auto it = m_state.find(deviceId);
    if (it == m_state.end() || it->second->busy ||
        std::find(m_queue.begin(), m_queue.end(), deviceId) != m_queue.end())
        return;
    m_queue.push_back(deviceId);
    const int index = rowOf(deviceId);
    if (index >= 0) {
        m_overview.rows[static_cast<size_t>(index)].queued = true;
        emit rowChanged(index);
    }
}

void COverviewCollector::pump()
{
    while (m_inFlight < m_options.maxInFlight && !m_queue.empty()) {
        const std::string id = m_queue.front();
        m_queue.erase(m_queue.begin());
        startJob(id);
    }
}

SetupParameters COverviewCollector::settingsOf(const std::string& deviceId)
{
    SetupParameters settings;
    settings.ID = deviceId;
    SetupParameters stored;
    stored.ID = deviceId;
    bool found = false;
    if (m_pRound->settingsRead && m_pRound->covered.count(deviceId)) {
        const auto it = m_pRound->rows.find(deviceId);
        found = it != m_pRound->rows.end();
        if (found)
            stored = it->second;
    } else {
        // A device the round's read was not for (added since): its own row.
        CEventDashboardCfgDB& store = m_pStore ? *m_pStore : CEventDashboardCfgDB::Instance();
        found = store.GetConfigByDeviceGUID(stored);
    }
    if (found) {
        settings.IsHalfHour = stored.IsHalfHour;
        settings.EventTypes = stored.EventTypes;
    }
    // The dashboard of a device without settings counts its default types: so does its row.
    if (getEventTypeList(settings.EventTypes).empty())
        settings.EventTypes = defaultEventTypeList();
    settings.Is7days = m_bIs7Days;
    return settings;
}

void COverviewCollector::readSettings()
{
    RoundCache& round = *m_pRound;
    round.clear();
    // No devices, no store: a collector without rows never opens the process-wide file.
    if (!m_overview.rows.empty()) {
        CEventDashboardCfgDB& store = m_pStore ? *m_pStore : CEventDashboardCfgDB::Instance();
        // A table that cannot be read leaves every device with its defaults, as its own read would.
        store.GetAllConfigs(round.rows);
        round.settingsRead = true;
        for (const DeviceRow& row : m_overview.rows)
            round.covered.insert(row.deviceId);
    }
    if (m_options.refreshMs > 0) {
        m_iIntervalMs = m_options.refreshMs;
        return;
    }
    int shortest = 0;
    for (const DeviceRow& row : m_overview.rows) {
        const auto it = round.rows.find(row.deviceId);
        const int interval = it != round.rows.end()
                                 ? CDashboardController::refreshIntervalMs(it->second.IsHalfHour)
                                 : kDefaultIntervalMs;
        shortest = shortest == 0 ? interval : std::min(shortest, interval);
    }
    m_iIntervalMs = shortest > 0 ? shortest : kDefaultIntervalMs;
}

CSearchPlan COverviewCollector::planAt(const SetupParameters& settings, const QDateTime& now) const
{
    const std::vector<RequestKind> kinds = {RequestKind::CountByTime, RequestKind::CountByEventType};
    if (m_optChoice) {
        PeriodPlanInput input;
        input.choice = *m_optChoice;
        input.now = now;
        input.locale = QLocale();
        input.kinds = kinds;
        input.withTrend = true;
        input.bucket = TimeBucket::Day;
        return searchPlanOf(planPeriod(input));
    }
    PlanInput input;
    input.settings = settings;
    input.now = now;
    input.kinds = kinds;
    input.withTrend = true;
    input.withUsual = false;
    return CSearchPlan::make(input);
}

CStatsPeriod COverviewCollector::periodAt(const QDateTime& now) const
{
    if (m_optChoice)
        return planAt(SetupParameters(), now).period();
    return CStatsPeriod::endingAt(now, m_bIs7Days);
}

// The round's plan, made once at the round's "now": the settings give only the 7 or 31 days,
// the same for every device.
void COverviewCollector::makeRoundPlan(const SetupParameters& settings)
{
    RoundCache& round = *m_pRound;
    const QDateTime now = m_clock.now();
    round.plan = planAt(settings, now);
    round.previous = m_optChoice ? round.plan.previousPeriod() : round.plan.period().previous();
    round.planNow = now;
}

void COverviewCollector::startJob(const std::string& deviceId)
{
    DeviceState& state = *m_state.at(deviceId);
    const SetupParameters settings = settingsOf(deviceId);
    RoundCache& round = *m_pRound;
    if (!round.planNow)
        makeRoundPlan(settings);
    const QDateTime now = *round.planNow;
    CSearchPlan plan = round.plan;
    const CStatsPeriod previous = round.previous;
    m_overview.period = plan.period();

    // A previous period that is over cannot change: its kept counts answer for it.
    if (state.previousCounts && previous.isValid() && state.previousStart == previous.start() &&
        state.previousEnd == previous.end()) {
        std::vector<PlannedRequest> requests;
        for (const PlannedRequest& request : plan.requests())
            if (request.role != RequestRole::Previous)
                requests.push_back(request);
        plan = CSearchPlan::ofPeriod(std::move(requests), plan.period(), plan.previousPeriod(),
                                     plan.bucket());
    }

    state.busy = true;
    state.asked = now;
    state.keys = getEventTypeList(settings.EventTypes);
    state.cancel = std::make_shared<std::atomic<bool>>(false);
    const int serial = ++state.serial;
    ++m_inFlight;

    const int index = rowOf(deviceId);
    if (index >= 0) {
        DeviceRow& row = m_overview.rows[static_cast<size_t>(index)];
        row.queued = false;
        row.asking = true;
        if (!row.hasFigures())
            row.state = DeviceRowState::Waiting;
        emit rowChanged(index);
    }

    const std::shared_ptr<Relay> relay = m_relay;
    const std::shared_ptr<std::atomic<bool>> cancel = state.cancel;
    const int timeOutMs = m_options.timeOutMs;
    overviewPool().start(new CTask([relay, deviceId, plan = std::move(plan), cancel, timeOutMs,
                                    serial] {
        if (cancel->load())
            return;
        auto results = std::make_shared<SearchResults>(
            CEventSearchMgr::runPlan(deviceId, plan, cancel.get(), timeOutMs));
        // The certificate check's finding is the worker's own (per thread, like the error pair).
        const bool certificateProblem =
            !results->succeeded() && Mirsk::lastCertificate().problems != 0;
        if (cancel->load())
            return;
        relay->post([deviceId, serial, results, certificateProblem](COverviewCollector& self) {
            self.finishJob(deviceId, serial, results, certificateProblem);
        });
    }));
}

void COverviewCollector::finishJob(const std::string& deviceId, int serial,
                                   std::shared_ptr<SearchResults> results, bool certificateProblem)
{
    const auto it = m_state.find(deviceId);
    if (it == m_state.end() || it->second->serial != serial || !it->second->busy)
        return; // aborted meanwhile
    DeviceState& state = *it->second;
    state.busy = false;
    state.cancel.reset();
    --m_inFlight;
    const int index = rowOf(deviceId);
    if (index >= 0) {
        DeviceRow& row = m_overview.rows[static_cast<size_t>(index)];
        applyResults(row, state, *results, certificateProblem);
        emit rowChanged(index);
    }
    results.reset();
    pump();
    if (!isBusy())
        endRound();
    scheduleNext();
}

void COverviewCollector::applyResults(DeviceRow& row, DeviceState& state,
                                      const SearchResults& results, bool certificateProblem)
{
    row.asking = false;
    const QDateTime now = m_clock.now();
    const SearchFailure* failure = results.failure();
    if (failure && failure->code == Mirsk::Error::refusedLocally(Mirsk::Error::kCancelled)) {
        // Ended from outside (the client quitting): no news of the device, no back-off.
        row.nextTry = now.addMSecs(CDashboardController::retryDelayMs(1, m_iIntervalMs));
        return;
    }
    if (failure) {
        ++row.failures;
        row.failure = *failure;
        row.failureState = stateOfFailure(failure->code, certificateProblem);
        row.state = row.hasFigures() ? DeviceRowState::Stale : row.failureState;
        row.nextTry = now.addMSecs(CDashboardController::retryDelayMs(row.failures, m_iIntervalMs));
        return;
    }

    const std::vector<std::string>& keys = state.keys;
    const auto* byType = results.find<Trelvon::BAResultByEventType>(RequestKind::CountByEventType);
    const auto* byTime = results.find<Trelvon::BAResultByTime>(RequestKind::CountByTime);
    row.total = byType ? selectedSum(byType->mapEventCount, keys) : 0;

    // The most frequent type, its two result forms counted as one; the first in the table wins a
    // tie, so that the same counts always name the same type.
    row.topType.clear();
    if (byType) {
        std::map<std::string, std::int64_t> perRow;
        for (const auto& [key, count] : byType->mapEventCount)
            if (isSelectedEventType(key, keys))
                perRow[resultKeyOfRow(key)] += count;
        std::int64_t best = 0;
        for (const std::string& key : keys) {
            const auto found = perRow.find(key);
            if (found != perRow.end() && found->second > best) {
                best = found->second;
                row.topType = key;
            }
        }
    }

    // By local day, oldest first: the day buckets the answer has for the period's days.
    const CStatsPeriod& period = results.period();
    row.perDay.clear();
    if (period.isValid()) {
        // Every row of a round has the same period: its days are made once.
        RoundCache& round = *m_pRound;
        if (round.daysStart != period.start() || round.daysEnd != period.end() ||
            round.days.empty()) {
            round.days = bucketList(TimeRange{period.start(), period.end()}, TimeBucket::Day);
            // In UTC, an answer's times (with their offsets) are placed on them without a
            // local-time conversion per comparison.
            for (PeriodBucket& day : round.days) {
                day.start = day.start.toUTC();
                day.end = day.end.toUTC();
            }
            round.daysStart = period.start();
            round.daysEnd = period.end();
        }
        const std::vector<PeriodBucket>& days = round.days;
        if (byTime) {
            const Trelvon::BAResultByTime placed = placeOnBuckets(*byTime, days, TimeBucket::Day);
            for (const Trelvon::BAResultEventType& day : placed.vecTimeResult)
                row.perDay.push_back(selectedSum(day.mapEventCount, keys));
        }
        row.perDay.resize(days.size(), 0);
    }
    row.today = row.perDay.empty() ? 0 : row.perDay.back();

    // The trend's counts: answered now, or kept from a round that asked the same stretch.
    const CStatsPeriod previous =
        results.plan().previousPeriod().isValid() ? results.plan().previousPeriod() : period.previous();
    const auto* before =
        results.find<Trelvon::BAResultByEventType>(RequestKind::CountByEventType, RequestRole::Previous);
    if (before) {
        row.previous = selectedSum(before->mapEventCount, keys);
        // Kept only once that stretch is over by the time it was asked: then it cannot change.
        if (previous.isValid() && previous.end() <= state.asked) {
            state.previousStart = previous.start();
            state.previousEnd = previous.end();
            state.previousCounts = before->mapEventCount;
        }
    } else if (!results.plan().find(RequestKind::CountByEventType, RequestRole::Previous) &&
               state.previousCounts) {
        row.previous = selectedSum(*state.previousCounts, keys);
    } else {
        row.previous.reset();
    }

    row.fetched = state.asked;
    row.failures = 0;
    row.failure = SearchFailure{};
    row.failureState = DeviceRowState::Current;
    row.state = DeviceRowState::Current;
    row.nextTry = state.asked.addMSecs(m_iIntervalMs);
}

void COverviewCollector::onTimer()
{
    if (!m_bStarted)
        return;
    const QDateTime now = m_clock.now();
    const bool wasBusy = isBusy();
    bool anyDue = false;
    for (const DeviceRow& row : m_overview.rows)
        if (!row.nextTry.isValid() || row.nextTry <= now) {
            anyDue = true;
            break;
        }
    if (anyDue)
        readSettings();
    for (const DeviceRow& row : m_overview.rows)
        if (!row.nextTry.isValid() || row.nextTry <= now)
            enqueue(row.deviceId);
    if (!wasBusy && isBusy())
        emit roundStarted();
    pump();
    scheduleNext();
}

void COverviewCollector::scheduleNext()
{
    if (!m_bStarted) {
        m_pTimer->stop();
        return;
    }
    // The soonest time first, then one distance to it: this runs after every answer, and each
    // distance of a local time converts it (glibc's tzset under Qt's lock, which the workers take
    // too), while comparing two local times does not.
    const QDateTime* soonest = nullptr;
    for (const DeviceRow& row : m_overview.rows) {
        const auto it = m_state.find(row.deviceId);
        if (it == m_state.end() || it->second->busy || row.queued || !row.nextTry.isValid())
            continue;
        if (!soonest || row.nextTry < *soonest)
            soonest = &row.nextTry;
    }
    if (!soonest) {
        m_pTimer->stop();
        return;
    }
    const qint64 ms = std::max<qint64>(0, m_clock.now().msecsTo(*soonest));
    m_pTimer->start(static_cast<int>(std::min<qint64>(ms, m_iIntervalMs)));
}

} // namespace EventDashboard
