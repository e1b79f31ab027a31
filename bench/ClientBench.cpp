// Timing programs of figures 5, 5b, 6, 7, 8, 8b, 9, 10, 12, 12b, 13 and 14 and of closing during
// a search: the dashboard, the overview, the plug-in and the simulator as the client runs them.
// Usage: eventdash-bench-client
// stall|stall100k|save|memory|http|open|load|startup|close|reuse|overview|year [--data DIR];
// prints one JSON line per figure.
#include "BenchData.h"
#include "BenchStore.h"
#include "HungListener.h"
#include "SimulatorProcess.h"
#include "TestCertificates.h"

#include "Drumvel/DeviceRegistry.h"
#include "EventDashboard/logical/EventDashboardMgr.h"
#include "EventDashboard/logical/OverviewCollector.h"
#include "EventDashboard/logical/PeriodRequests.h"
#include "EventDashboard/logical/RequestKinds.h"
#include "EventDashboard/logical/ResultCache.h"
#include "EventDashboard/ui/EventDashboardDlg.h"
#include "EventDashboard/ui/PeriodPicker.h"
#include "Mirsk/DataStatisticsComm.h"
#include "PluginLoader.h"
#include "Trelvon/BARecords.h"
#include "resources/EventDashResources.h"

#include <curl/curl.h>
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace bench;
using EventDashboard::CEventDashboardDlg;

const char* const kPasswordEnv = "EVENTDASH_BENCH_SIM_PASSWORD";
const char* const kBase = "/ISAPI/SDT/Management/analysisResult/";

std::string g_dataDir = ".";

void printResult(int figure, double value, double baseline, const char* unit)
{
    std::printf("{\"figure\":%d,\"value\":%.6f,\"baseline\":%.6f,\"unit\":\"%s\"}\n", figure, value,
                baseline, unit);
    std::fflush(stdout);
}

// The simulator as the client's one device.
std::string registerDevice(SimulatorProcess& sim)
{
    setenv(kPasswordEnv, sim.password().c_str(), 1);
    Drumvel::DeviceEntry entry;
    entry.name = "Bench simulator";
    entry.baseUrl = sim.baseUrl();
    entry.user = sim.user();
    entry.passwordEnv = kPasswordEnv;
    std::string error;
    const std::string guid = Drumvel::CDeviceRegistry::Instance().add(entry, &error);
    if (guid.empty())
        std::fprintf(stderr, "bench: cannot register the simulator: %s\n", error.c_str());
    return guid;
}

SetupParameters searchRecord(const std::string& guid, const std::vector<std::string>& types,
                             bool is7Days, const QDateTime& start, const QDateTime& end)
{
    SetupParameters p;
    p.ID = guid;
    p.EventTypes = listString(types);
    p.Is7days = is7Days;
    p.IsHalfHour = true;
    EventDashboard::CEventSearchMgr::makeTimeRange(p.StartTime, p.EndTime, start, end);
    return p;
}

SetupParameters lastDaysRecord(const std::string& guid, const std::vector<std::string>& types,
                               int days)
{
    return searchRecord(guid, types, days == 7,
                        QDateTime(QDate::currentDate().addDays(-(days - 1)), QTime(0, 0)),
                        QDateTime::currentDateTime());
}

// What the setup dialog's Save does: the record reaches the view's slot, which returns once drawn.
bool search(CEventDashboardDlg& view, const SetupParameters& p)
{
    return QMetaObject::invokeMethod(&view, "onSearchData", Qt::DirectConnection,
                                     Q_ARG(SetupParameters, p));
}

std::unique_ptr<CEventDashboardDlg> shownView()
{
    auto view = std::make_unique<CEventDashboardDlg>();
    view->resize(1920, 1077);
    view->show();
    QApplication::processEvents();
    return view;
}

// The device of figures 5 and 6: 31 days of every event type over 1 000 tasks.
SimulatorOptions monthOfEvents()
{
    SimulatorOptions options;
    options.eventTypes = listString(allEventTypes());
    options.eventTypes.pop_back(); // the list string's trailing comma
    options.generate = "days=31,tasks=1000,seed=1";
    return options;
}

// The simulator started and listening; null, with why on stderr, when it did not start.
std::unique_ptr<SimulatorProcess> startedSimulator(SimulatorOptions options = SimulatorOptions())
{
    auto sim = std::make_unique<SimulatorProcess>(std::move(options));
    if (sim->isRunning())
        return sim;
    std::fprintf(stderr, "bench: simulator: %s\n", sim->startError().c_str());
    return nullptr;
}

size_t collect(char* data, size_t size, size_t n, void* user)
{
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// The requests of one device with libcurl alone, on one handle: after the first exchange the
// connection is kept alive and the digest challenge known, so this is what the device itself
// needs for the answers (plus the loopback).
class CurlSession
{
public:
    explicit CurlSession(const SimulatorProcess& sim)
        : m_base(sim.baseUrl()), m_user(sim.user()), m_password(sim.password())
    {
        m_handle = curl_easy_init();
        m_headers = curl_slist_append(nullptr, "Expect:");
        m_headers = curl_slist_append(m_headers, "Content-Type: application/json");
    }
    ~CurlSession()
    {
        curl_slist_free_all(m_headers);
        if (m_handle)
            curl_easy_cleanup(m_handle);
    }
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    // POST (or GET with an empty body) of `endpoint`; the answer's body, empty on failure.
    std::string request(const std::string& endpoint, const std::string& body)
    {
        if (!m_handle)
            return std::string();
        const std::string url = m_base + kBase + endpoint + "?format=json";
        std::string answer;
        CURL* h = m_handle;
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_DIGEST));
        curl_easy_setopt(h, CURLOPT_USERNAME, m_user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, m_password.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, m_headers);
        curl_easy_setopt(h, CURLOPT_TCP_NODELAY, 1L);
        if (body.empty()) {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        }
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 600000L);
        const CURLcode rc = curl_easy_perform(h);
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        if (rc != CURLE_OK || status != 200) {
            std::fprintf(stderr, "bench: %s: %s, status %ld\n", endpoint.c_str(),
                         curl_easy_strerror(rc), status);
            return std::string();
        }
        return answer;
    }

private:
    std::string m_base, m_user, m_password;
    CURL* m_handle = nullptr;
    curl_slist* m_headers = nullptr;
};

// The three count requests of a search record, as the client sends them.
struct CountBodies
{
    std::string byTime, byType, byTask;
};
CountBodies countBodies(const SetupParameters& p)
{
    Trelvon::BADescriptionByTime byTime;
    Trelvon::BADescriptionByEventType byType;
    Trelvon::BADescriptionByTask byTask;
    byTime.startTime = byType.startTime = byTask.startTime = p.StartTime;
    byTime.endTime = byType.endTime = byTask.endTime = p.EndTime;
    return {byTime.Make(), byType.Make(), byTask.Make()};
}

// Counts the paint events of every widget, to know when what a search posted has been painted.
class PaintCounter : public QObject
{
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    long long paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the posted events until a pass paints nothing more (at most 50 passes); returns the time
// at the end of the last pass that painted.
double untilPainted(PaintCounter& counter)
{
    double lastPaint = nowMs();
    for (int pass = 0; pass < 50; ++pass) {
        const long long before = counter.paints;
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        if (counter.paints == before)
            break;
        lastPaint = nowMs();
    }
    return lastPaint;
}

// ---- Figures 5 and 5b: longest stall of the GUI event loop over one search and its drawing ------

// The longest gap between ticks of a 5 ms timer (minus its period) from 100 ms before the search
// until 100 ms after it returned, over `reps` searches.
std::vector<double> stalls(CEventDashboardDlg& view, const SetupParameters& p, int reps)
{
    std::vector<double> out;
    for (int rep = 0; rep < reps; ++rep) {
        double last = nowMs(), worst = 0.0;
        bool running = true;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const double now = nowMs();
            if (running)
                worst = std::max(worst, now - last);
            last = now;
        });
        probe.start(5);
        QEventLoop loop;
        QTimer::singleShot(100, &loop, [&] {
            search(view, p);
            // Let the probe see the end of the drawing, then stop.
            QTimer::singleShot(100, &loop, [&] {
                running = false;
                loop.quit();
            });
        });
        loop.exec();
        probe.stop();
        // The probe's own period is not a stall.
        out.push_back(std::max(0.0, worst - 5.0));
    }
    return out;
}

// Figure 5: 31 days, 15 types, 1 000 tasks; the device takes 2 s for countByTime.
int runStall()
{
    const auto sim = startedSimulator(monthOfEvents());
    if (!sim)
        return 1;
    const std::string guid = registerDevice(*sim);
    auto view = shownView();
    const SetupParameters p = lastDaysRecord(guid, firstTypes(15), 31);
    search(*view, p); // warm: first connection, first drawing
    const double delayMs = 2000.0;
    if (!sim->setFault("{\"endpoint\":\"countByTime\",\"delayMs\":2000}"))
        return 1;
    printResult(5, median(stalls(*view, p, 5)), delayMs, "ms");
    return 0;
}

// The store of figures 5b and 7: 100 000 tasks, each with one event of each of 10 types in 7 days.
bool hundredThousandTasks(StoreSpec& spec, std::string& path)
{
    spec.tasks = 100000;
    spec.types = firstTypes(10);
    spec.perTaskType = true;
    spec.start = fixedDayStart(0);
    spec.end = fixedDayStart(7) - 1;
    path = g_dataDir + "/events-100k-tasks.db";
    std::string error;
    if (!ensureStore(path, spec, &error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return false;
    }
    return true;
}

SimulatorOptions storeDevice(const std::string& path)
{
    SimulatorOptions options;
    options.generate.clear();
    options.dbPath = path;
    options.eventTypes = listString(firstTypes(15));
    options.eventTypes.pop_back();
    options.startTimeoutMs = 600000;
    return options;
}

// Figure 5b: the same stall with 100 000 tasks in the answer, against the time the product's
// reader takes for the three answers (read in this process after the searches, median of 3).
int runStall100k()
{
    StoreSpec spec;
    std::string path;
    if (!hundredThousandTasks(spec, path))
        return 1;
    const auto sim = startedSimulator(storeDevice(path));
    if (!sim)
        return 1;
    const std::string guid = registerDevice(*sim);
    auto view = shownView();
    const SetupParameters p =
        searchRecord(guid, firstTypes(15), true, QDateTime::fromSecsSinceEpoch(spec.start),
                     QDateTime::fromSecsSinceEpoch(spec.end));
    search(*view, p); // warm
    const std::vector<double> stalled = stalls(*view, p, 3);

    CurlSession session(*sim);
    const CountBodies bodies = countBodies(p);
    const std::string byTime = session.request("countByTime", bodies.byTime);
    const std::string byType = session.request("countByEventType", bodies.byType);
    const std::string byTask = session.request("countByTask", bodies.byTask);
    if (byTask.empty())
        return 1;
    std::vector<double> parses;
    for (int rep = 0; rep < 3; ++rep) {
        const double t0 = nowMs();
        {
            Trelvon::BAResultByTime a(byTime);
            Trelvon::BAResultByEventType b(byType);
            Trelvon::BAResultByTask c(byTask);
            if (c.vecTaskResult.size() != 100000)
                std::fprintf(stderr, "bench: %zu tasks read\n", c.vecTaskResult.size());
        }
        parses.push_back(nowMs() - t0);
    }
    printResult(51, median(stalled), median(parses), "ms");
    return 0;
}

// ---- Figure 6: Save -> the dashboard painted vs the device's own time for the three answers
// ------

int runSave()
{
    const auto sim = startedSimulator(monthOfEvents());
    if (!sim)
        return 1;
    const std::string guid = registerDevice(*sim);
    auto view = shownView();
    const SetupParameters p = lastDaysRecord(guid, firstTypes(15), 31);
    const CountBodies bodies = countBodies(p);
    CurlSession session(*sim);
    auto device = [&] {
        return !session.request("countByTime", bodies.byTime).empty() &&
               !session.request("countByEventType", bodies.byType).empty() &&
               !session.request("countByTask", bodies.byTask).empty();
    };
    PaintCounter painted;
    search(*view, p); // warm both paths: page cache of the store, first drawing, the connection
    untilPainted(painted);
    if (!device())
        return 1;

    std::vector<double> drawn, deviceTimes;
    for (int rep = 0; rep < 5; ++rep) {
        double t0 = nowMs();
        search(*view, p);
        drawn.push_back(untilPainted(painted) - t0);
        t0 = nowMs();
        if (!device())
            return 1;
        deviceTimes.push_back(nowMs() - t0);
    }
    // The script adds the paint floor to the baseline.
    printResult(6, median(drawn), median(deviceTimes), "ms");
    return 0;
}

// clang-format off
// ---- Figure 7: peak resident memory during a 100 000-task search ---------------------------------
// clang-format on

int runMemory()
{
    StoreSpec spec;
    std::string path;
    if (!hundredThousandTasks(spec, path))
        return 1;
    const auto sim = startedSimulator(storeDevice(path));
    if (!sim)
        return 1;
    const std::string guid = registerDevice(*sim);
    auto view = shownView();
    const auto types = firstTypes(15);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(spec.start);
    const QDateTime end = QDateTime::fromSecsSinceEpoch(spec.end);
    // Warm-up with a period without events: libcurl, the charts and the dialog are all set up.
    search(*view, searchRecord(guid, types, true, start.addDays(-20), start.addDays(-14)));
    QApplication::processEvents();

    // The peak of the resident set while the search runs and draws (the kernel's high-water mark,
    // started again here), above the resident set before it.
    const long long before = residentBytes();
    if (!resetPeakResident())
        std::fprintf(stderr, "bench: the peak resident set cannot be started again\n");
    search(*view, searchRecord(guid, types, true, start, end));
    QApplication::processEvents();
    view->repaint();
    const long long peak = statusBytes("VmHWM:");
    std::fprintf(stderr, "bench: resident %.1f MiB before, %.1f MiB after, peak %.1f MiB (VmHWM)\n",
                 static_cast<double>(before) / 1048576.0,
                 static_cast<double>(residentBytes()) / 1048576.0,
                 static_cast<double>(peak) / 1048576.0);

    // The bodies the client received, fetched again only now so that they do not count above.
    const CountBodies bodies = countBodies(searchRecord(guid, types, true, start, end));
    long long answerBytes = 0;
    const std::pair<const char*, const std::string*> requests[] = {
        {"countByTime", &bodies.byTime},
        {"countByEventType", &bodies.byType},
        {"countByTask", &bodies.byTask}};
    for (const auto& [endpoint, body] : requests) {
        const SimHttpResult r =
            sim->request("POST", std::string(kBase) + endpoint + "?format=json", *body, 60000);
        if (r.status != 200) {
            std::fprintf(stderr, "bench: %s answered %ld\n", endpoint, r.status);
            return 1;
        }
        answerBytes += static_cast<long long>(r.body.size());
    }
    printResult(7, static_cast<double>(peak - before) / 1048576.0,
                static_cast<double>(answerBytes) / 1048576.0, "MiB");
    return 0;
}

// ---- Figure 8: the simulator's four answers over HTTP, 5 000 000 events -------------------------

const char* const kBigStore = "events-5m.db";

StoreSpec fiveMillion()
{
    StoreSpec spec;
    spec.events = 5000000;
    spec.tasks = 1000;
    spec.types = allEventTypes();
    spec.start = fixedDayStart(0);
    spec.end = fixedDayStart(31) - 1;
    return spec;
}

// SELECT count(*) over the events of `path`, median of 3, in this process.
double countScanMs(const std::string& path)
{
    std::vector<double> times;
    for (int rep = 0; rep < 3; ++rep) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        const double t0 = nowMs();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM events", -1, &st, nullptr);
        sqlite3_step(st);
        sqlite3_finalize(st);
        times.push_back(nowMs() - t0);
        sqlite3_close(db);
    }
    return median(times);
}

SetupParameters wholeStore(const StoreSpec& spec)
{
    SetupParameters p;
    EventDashboard::CEventSearchMgr::makeTimeRange(p.StartTime, p.EndTime,
                                                   QDateTime::fromSecsSinceEpoch(spec.start),
                                                   QDateTime::fromSecsSinceEpoch(spec.end));
    return p;
}

// The capability answer and the three counts over the store's 31 days, one kept-alive connection,
// median of 5 rounds after one warm-up round.
int runHttp()
{
    const StoreSpec spec = fiveMillion();
    const std::string path = g_dataDir + "/" + kBigStore;
    std::string error;
    if (!ensureStore(path, spec, &error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
    }
    SimulatorOptions options = storeDevice(path);
    options.eventTypes = listString(allEventTypes());
    options.eventTypes.pop_back();
    const auto sim = startedSimulator(options);
    if (!sim)
        return 1;
    const CountBodies bodies = countBodies(wholeStore(spec));
    CurlSession session(*sim);
    auto four = [&] {
        return !session.request("capabilities", std::string()).empty() &&
               !session.request("countByTime", bodies.byTime).empty() &&
               !session.request("countByEventType", bodies.byType).empty() &&
               !session.request("countByTask", bodies.byTask).empty();
    };
    if (!four())
        return 1;
    std::vector<double> times;
    for (int rep = 0; rep < 5; ++rep) {
        const double t0 = nowMs();
        if (!four())
            return 1;
        times.push_back(nowMs() - t0);
    }
    printResult(8, median(times), countScanMs(path), "ms");
    return 0;
}

// ---- Figures 12 and 12b: a search's four requests through Mirsk, kept-alive vs new connections ----

// The four requests of a search as the plug-in makes them; `fresh`: each on a new connection (the
// device's kept ones closed first, outside the time), as every request went before connections
// were kept. The sum of the four requests' times, in ms; negative when one failed.
double mirskSearchMs(const std::string& guid, const CountBodies& bodies, bool fresh)
{
    const std::pair<std::string, const std::string*> requests[] = {
        {"GET " + std::string(kBase) + "capabilities?format=json\r\n", nullptr},
        {"POST " + std::string(kBase) + "countByTime?format=json\r\n", &bodies.byTime},
        {"POST " + std::string(kBase) + "countByEventType?format=json\r\n", &bodies.byType},
        {"POST " + std::string(kBase) + "countByTask?format=json\r\n", &bodies.byTask},
    };
    double total = 0;
    for (const auto& r : requests) {
        if (fresh)
            Mirsk::CDataStatisticsComm::closeConnections();
        Mirsk::PassThroughResult out;
        const double t0 = nowMs();
        if (!Mirsk::CDataStatisticsComm::passThrough(guid, r.first, r.second ? *r.second : "",
                                                     30000, out))
            return -1;
        total += nowMs() - t0;
    }
    return total;
}

// A week of 40 tasks, over http (figure 12) and https with a CA of its own (12b); 21 rounds of each
// way, alternating, after one warm-up that settles the password and the challenge.
int runReuse()
{
    QTemporaryDir certDir;
    TestCertificates certs(certDir.path().toStdString());
    if (!certs.makeAuthority("ca", "Bench CA") ||
        !certs.makeServer("device", "127.0.0.1", "IP:127.0.0.1", "ca")) {
        std::fprintf(stderr, "bench: certificates: %s\n", certs.error().c_str());
        return 1;
    }
    for (const bool tls : {false, true}) {
        SimulatorOptions options;
        options.generate = "days=8,tasks=40,seed=2";
        if (tls)
            options.extraArgs = {"--tls-cert", certs.certificatePath("device"), "--tls-key",
                                 certs.keyPath("device")};
        const auto sim = startedSimulator(options);
        if (!sim)
            return 1;
        Drumvel::DeviceEntry entry;
        entry.name = tls ? "Bench https simulator" : "Bench http simulator";
        entry.baseUrl = sim->baseUrl();
        entry.user = sim->user();
        entry.caFile = tls ? certs.certificatePath("ca") : std::string();
        std::string error;
        const std::string guid = Drumvel::CDeviceRegistry::Instance().add(entry, &error);
        if (guid.empty() || !Drumvel::CDeviceRegistry::Instance().setPassword(guid, sim->password())) {
            std::fprintf(stderr, "bench: cannot register the simulator: %s\n", error.c_str());
            return 1;
        }
        const CountBodies bodies = countBodies(lastDaysRecord(guid, {"PeopleCounting"}, 7));
        if (mirskSearchMs(guid, bodies, false) < 0)
            return 1;
        std::vector<double> kept, fresh;
        for (int rep = 0; rep < 21; ++rep) {
            const double k = mirskSearchMs(guid, bodies, false);
            const double f = mirskSearchMs(guid, bodies, true);
            if (k < 0 || f < 0)
                return 1;
            kept.push_back(k);
            fresh.push_back(f);
        }
        printResult(tls ? 121 : 12, median(kept), median(fresh), "ms");
    }
    return 0;
}

// ---- Figure 8b: the simulator's first open of a store another program wrote --------------------

// The events of the 5 000 000-event store alone, as a program that knows only the events table
// writes them (no count tables, no indexes); made once and kept.
bool foreignStore(const std::string& from, const std::string& to, std::string* error)
{
    std::error_code ec;
    if (std::filesystem::exists(to, ec))
        return true;
    const std::string tmp = to + ".tmp";
    std::filesystem::remove(tmp, ec);
    sqlite3* db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
        *error = "cannot create " + tmp;
        sqlite3_close(db);
        return false;
    }
    const std::string sql =
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; ATTACH DATABASE '" + from +
        "' AS src; CREATE TABLE events(time INTEGER NOT NULL, task_id TEXT NOT NULL,"
        " task_name TEXT NOT NULL, event_type TEXT NOT NULL); INSERT INTO events"
        " SELECT time, task_id, task_name, event_type FROM src.events ORDER BY rowid; DETACH src;";
    char* msg = nullptr;
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK;
    if (!ok)
        *error = msg ? msg : "copy failed";
    sqlite3_free(msg);
    sqlite3_close(db);
    if (ok)
        std::filesystem::rename(tmp, to, ec);
    return ok && !ec;
}

// From starting the simulator on a fresh copy of that store until it listens (81), and until its
// first count answer (82); median of 3.
int runOpen()
{
    const std::string big = g_dataDir + "/" + kBigStore;
    const std::string foreign = g_dataDir + "/events-5m-foreign.db";
    std::string error;
    if (!ensureStore(big, fiveMillion(), &error) || !foreignStore(big, foreign, &error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
    }
    QTemporaryDir dir;
    const std::string copy = dir.path().toStdString() + "/events.db";
    const CountBodies bodies = countBodies(wholeStore(fiveMillion()));
    std::vector<double> listening, answered;
    for (int rep = 0; rep < 3; ++rep) {
        std::error_code ec;
        std::filesystem::remove(copy, ec);
        std::filesystem::copy_file(foreign, copy, ec);
        if (ec) {
            std::fprintf(stderr, "bench: copy: %s\n", ec.message().c_str());
            return 1;
        }
        const double t0 = nowMs();
        const auto sim = startedSimulator(storeDevice(copy));
        if (!sim)
            return 1;
        listening.push_back(nowMs() - t0);
        CurlSession session(*sim);
        // An answer waits for the preparation within a bound, then the device says to ask again.
        std::string answer;
        for (int attempt = 0; answer.empty() && attempt < 20; ++attempt)
            answer = session.request("countByEventType", bodies.byType);
        if (answer.empty())
            return 1;
        answered.push_back(nowMs() - t0);
    }
    const double scan = countScanMs(foreign);
    printResult(81, median(listening), scan, "ms");
    printResult(82, median(answered), scan, "ms");
    return 0;
}

// clang-format off
// ---- Figure 9: plug-in load + first widget vs an empty window -----------------------------------
// clang-format on

int runLoad()
{
    double t0 = nowMs();
    auto empty = std::make_unique<QWidget>();
    empty->resize(1920, 1077);
    empty->show();
    QApplication::processEvents();
    const double emptyMs = nowMs() - t0;

    QWidget host;
    host.resize(1920, 1077);
    t0 = nowMs();
    EventDashClient::PluginLoader loader(QStringLiteral(EVENTDASH_PLUGIN_DIR));
    const int loaded = loader.loadAll(&host);
    const double loadMs = nowMs() - t0;
    if (loaded < 1 || loader.modules().front().widget == nullptr) {
        std::fprintf(stderr, "bench: the plug-in did not load: %s\n",
                     loader.problems().join(QStringLiteral("; ")).toLocal8Bit().constData());
        return 1;
    }
    printResult(9, loadMs, emptyMs, "ms");
    // The widgets go with their parent before the interfaces.
    return 0;
}

// clang-format off
// ---- Figure 10: start-up to the window shown, with an offline (and a hung) device vs a fast one --
// clang-format on

// The dashboard as the client builds it at start-up (view, setup dialog, device list), shown and
// painted once, with `url` as the one registered device.
double startUpMs(const std::string& url)
{
    Drumvel::DeviceEntry entry;
    entry.name = "Bench start-up device";
    entry.baseUrl = url;
    entry.user = "admin";
    entry.passwordEnv = kPasswordEnv;
    std::string error;
    const std::string guid = Drumvel::CDeviceRegistry::Instance().add(entry, &error);
    if (guid.empty()) {
        std::fprintf(stderr, "bench: cannot register %s: %s\n", url.c_str(), error.c_str());
        return -1.0;
    }
    const double t0 = nowMs();
    double shownMs = 0.0;
    {
        auto view = shownView();
        shownMs = nowMs() - t0;
    }
    // What the device list started meanwhile ends with the view; the next start finds it idle.
    QThreadPool::globalInstance()->waitForDone(30000);
    Drumvel::CDeviceRegistry::Instance().remove(guid);
    return shownMs;
}

int runStartUp()
{
    const auto sim = startedSimulator();
    if (!sim)
        return 1;
    setenv(kPasswordEnv, sim->password().c_str(), 1);
    HungListener hung;
    // Nothing listens there: bound by us, then released.
    std::string offline;
    {
        HungListener gone;
        offline = gone.baseUrl();
    }
    startUpMs(sim->baseUrl()); // warm: the plug-in's first widgets, fonts, style sheets
    std::vector<double> fast, away, hangs;
    for (int rep = 0; rep < 5; ++rep) {
        fast.push_back(startUpMs(sim->baseUrl()));
        away.push_back(startUpMs(offline));
        hangs.push_back(startUpMs(hung.baseUrl()));
    }
    printResult(10, median(away), median(fast), "ms");
    printResult(101, median(hangs), median(fast), "ms");
    return 0;
}

// clang-format off
// ---- Closing during a search: a device that takes 20 s vs the same close with a fast device -----
// clang-format on

// Deletes the shown view while its search waits `delayMs` for the device's first answer (0: after
// the search of a fast device); the time until the search has unwound and no worker is left, as the
// client's quit needs.
double closeMs(SimulatorProcess& sim, const std::string& guid, int delayMs)
{
    if (!sim.setFault("{\"endpoint\":\"countByTime\",\"delayMs\":" + std::to_string(delayMs) + "}"))
        return -1.0;
    auto view = shownView();
    const SetupParameters p = lastDaysRecord(guid, firstTypes(15), 7);
    const long long before = sim.requestCount("countByTime");
    double t0 = 0.0;
    if (delayMs > 0) {
        // Closed once the slow request has reached the device (bounded: 10 s of 20 ms looks).
        QTimer poll;
        int looks = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (sim.requestCount("countByTime") > before || ++looks > 500) {
                poll.stop();
                t0 = nowMs();
                view.reset();
            }
        });
        poll.start(20);
        search(*view, p);
    } else {
        search(*view, p);
        t0 = nowMs();
        view.reset();
    }
    QThreadPool::globalInstance()->waitForDone(30000);
    const double ms = nowMs() - t0;
    sim.reset();
    return ms;
}

int runClose()
{
    const auto sim = startedSimulator();
    if (!sim)
        return 1;
    const std::string guid = registerDevice(*sim);
    closeMs(*sim, guid, 0); // warm
    std::vector<double> slow, fast;
    for (int rep = 0; rep < 5; ++rep) {
        fast.push_back(closeMs(*sim, guid, 0));
        slow.push_back(closeMs(*sim, guid, 20000));
    }
    printResult(11, median(slow), median(fast), "ms");
    return 0;
}

// ---- Figure 13: the site overview of 50 devices, a whole round of the collector -----------------

// The longest gap between ticks of a 5 ms timer (minus its period) while `work` runs in the event
// loop; `work` gets the function that ends the measurement.
double longestStall(const std::function<void(const std::function<void()>&)>& work)
{
    double last = nowMs(), worst = 0.0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double now = nowMs();
        worst = std::max(worst, now - last);
        last = now;
    });
    QEventLoop loop;
    probe.start(5);
    QTimer::singleShot(0, &loop, [&] { work([&] { loop.quit(); }); });
    loop.exec();
    probe.stop();
    return std::max(0.0, worst - 5.0);
}

// How long the last refreshNow() itself kept the GUI thread: the requests of the round started
// (as many as may be in flight), for bench.log.
double g_lastStartMs = 0.0;

// One round of every device: from refreshNow() to roundFinished, in ms; the longest GUI stall
// over it in `stall`.
double roundMs(EventDashboard::COverviewCollector& collector, double& stall)
{
    double ms = 0.0;
    stall = longestStall([&](const std::function<void()>& done) {
        const double t0 = nowMs();
        auto finished = std::make_shared<QMetaObject::Connection>();
        *finished = QObject::connect(&collector, &EventDashboard::COverviewCollector::roundFinished,
                                     [&, finished, done, t0] {
                                         ms = nowMs() - t0;
                                         QObject::disconnect(*finished);
                                         // The probe sees the GUI thread after the last row too.
                                         QTimer::singleShot(50, done);
                                     });
        const double s0 = nowMs();
        collector.refreshNow();
        g_lastStartMs = nowMs() - s0;
    });
    return ms;
}

int runOverview()
{
    constexpr int kDevices = 50;
    using EventDashboard::COverviewCollector;
    using EventDashboard::OverviewDevice;
    // Small stores, each its own: 8 days of 5 tasks, so that the previous period has events too.
    std::vector<std::unique_ptr<SimulatorProcess>> sims;
    std::vector<OverviewDevice> devices;
    for (int i = 0; i < kDevices; ++i) {
        SimulatorOptions options;
        options.generate = "days=8,tasks=5,seed=" + std::to_string(i + 1);
        auto sim = startedSimulator(options);
        if (!sim)
            return 1;
        const std::string env = std::string(kPasswordEnv) + "_" + std::to_string(i);
        setenv(env.c_str(), sim->password().c_str(), 1);
        Drumvel::DeviceEntry entry;
        entry.name = "Bench device " + std::to_string(i + 1);
        entry.baseUrl = sim->baseUrl();
        entry.user = sim->user();
        entry.passwordEnv = env;
        std::string error;
        const std::string guid = Drumvel::CDeviceRegistry::Instance().add(entry, &error);
        if (guid.empty()) {
            std::fprintf(stderr, "bench: cannot register a simulator: %s\n", error.c_str());
            return 1;
        }
        devices.push_back({guid, QString::fromStdString(entry.name)});
        sims.push_back(std::move(sim));
    }
    auto& clock = EventDashboard::CClock::system();
    double stall = 0.0;

    // One device alone first: what the first device costs, shared parts included (the workers,
    // libcurl, the catalogue).
    const long long rss0 = residentBytes();
    {
        COverviewCollector one(clock);
        one.setDevices({devices.front()});
        one.collectOnce();
        roundMs(one, stall);
        one.cancel();
    }
    const long long oneDevice = residentBytes() - rss0;

    EventDashboard::OverviewOptions options; // the defaults: 8 in flight
    COverviewCollector collector(clock, options);
    const long long rss1 = residentBytes();
    collector.setDevices(devices);
    // Warm: every device's first connection and digest challenge, and the previous period's
    // counts, which the collector keeps once that period is over.
    collector.collectOnce();
    for (int i = 0; i < collector.rowCount(); ++i)
        if (collector.row(i).state != EventDashboard::DeviceRowState::Current) {
            std::fprintf(stderr, "bench: %s did not answer\n",
                         collector.row(i).name.toUtf8().constData());
            return 1;
        }

    // The baseline: each device asked alone (one in flight), timed from its request's start to
    // its row's update; the slowest device's median over the rounds.
    std::map<int, std::vector<double>> alone;
    std::map<int, double> started;
    const QMetaObject::Connection timing =
        QObject::connect(&collector, &COverviewCollector::rowChanged, [&](int row) {
            const bool asking = collector.row(row).asking;
            if (asking && !started.count(row))
                started[row] = nowMs();
            else if (!asking && started.count(row)) {
                alone[row].push_back(nowMs() - started[row]);
                started.erase(row);
            }
        });
    options.maxInFlight = 1;
    collector.setOptions(options);
    std::vector<double> serial;
    for (int rep = 0; rep < 3; ++rep)
        serial.push_back(roundMs(collector, stall));
    QObject::disconnect(timing);
    double slowest = 0.0, sum = 0.0;
    for (auto& [row, times] : alone) {
        slowest = std::max(slowest, median(times));
        sum += median(times);
    }
    std::fprintf(stderr, "bench: one at a time: round %.1f ms, a device %.1f ms on average\n",
                 median(serial), alone.empty() ? 0.0 : sum / double(alone.size()));

    std::vector<double> rounds, stalls, roundsAll;
    options.maxInFlight = 8;
    collector.setOptions(options);
    for (int rep = 0; rep < 5; ++rep) {
        rounds.push_back(roundMs(collector, stall));
        stalls.push_back(stall);
    }
    options.maxInFlight = kDevices;
    collector.setOptions(options);
    std::vector<double> startsAll, stallsAll;
    for (int rep = 0; rep < 5; ++rep) {
        roundsAll.push_back(roundMs(collector, stall));
        startsAll.push_back(g_lastStartMs);
        stallsAll.push_back(stall);
    }
    std::fprintf(stderr,
                 "bench: all in flight: starting the round's %d requests took %.1f ms of the GUI "
                 "thread, longest stall %.1f ms\n",
                 kDevices, median(startsAll), median(stallsAll));
    const long long perDevice = (residentBytes() - rss1) / kDevices;
    collector.cancel();
    std::fprintf(stderr,
                 "bench: overview of %d devices: round %.1f ms (8 in flight), %.1f ms (all), "
                 "slowest device alone %.1f ms, stall %.1f ms, %.1f KiB per device, first "
                 "device %.1f KiB\n",
                 kDevices, median(rounds), median(roundsAll), slowest, median(stalls),
                 static_cast<double>(perDevice) / 1024.0, static_cast<double>(oneDevice) / 1024.0);
    printResult(13, median(rounds), slowest, "ms");
    printResult(131, median(roundsAll), slowest, "ms");
    printResult(132, median(stalls), 1000.0 / 60.0, "ms");
    printResult(133, static_cast<double>(perDevice) / 1024.0,
                static_cast<double>(oneDevice) / 1024.0, "KiB");
    return 0;
}

// ---- Figure 14: the last 12 months picked, to the view painted, against the device's own time --

// What the picker does when the user picks `name` from its list.
void pickPeriod(CEventDashboardDlg& view, EventDashboard::PeriodName name)
{
    QComboBox* box = view.periodPicker()->periodBox();
    const int index = box->findData(static_cast<int>(name));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

long long countRequests(SimulatorProcess& sim)
{
    return sim.requestCount("countByTime") + sim.requestCount("countByEventType") +
           sim.requestCount("countByTask");
}

const char* endpointOf(EventDashboard::RequestKind kind)
{
    switch (kind) {
    case EventDashboard::RequestKind::CountByTime:
        return "countByTime";
    case EventDashboard::RequestKind::CountByEventType:
        return "countByEventType";
    case EventDashboard::RequestKind::CountByTask:
        return "countByTask";
    }
    return "";
}

int runYear()
{
    using EventDashboard::PeriodName;
    SimulatorOptions options = monthOfEvents();
    options.generate = "days=400,tasks=10,seed=1"; // the 12 months and their previous stretch
    const auto sim = startedSimulator(options);
    if (!sim)
        return 1;
    const std::string guid = registerDevice(*sim);
    auto view = shownView();
    PaintCounter painted;
    search(*view, lastDaysRecord(guid, firstTypes(15), 31)); // the device shown
    untilPainted(painted);
    // Warm: the first pick learns what the device counts in and how long a window it accepts,
    // so the timed picks ask in the windows the device said.
    pickPeriod(*view, PeriodName::Last12Months);
    untilPainted(painted);
    for (int i = 0; i < 500 && !view->capabilitiesOf(guid).known; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
    }
    if (!view->capabilitiesOf(guid).known) {
        std::fprintf(stderr, "bench: the device's capabilities were not learnt\n");
        return 1;
    }

    // The same requests as the view's search makes: its plan for that period and device.
    EventDashboard::PeriodPlanInput input;
    input.choice = EventDashboard::PeriodChoice::named(PeriodName::Last12Months);
    input.now = QDateTime::currentDateTime();
    input.locale = QLocale();
    input.device = view->capabilitiesOf(guid);
    const EventDashboard::PeriodPlan plan = EventDashboard::planPeriod(input);
    std::vector<std::pair<std::string, std::string>> requests;
    int windows = 0;
    std::map<int, int> perRole;
    for (const EventDashboard::PlannedRequest& r : plan.requests) {
        requests.emplace_back(endpointOf(r.kind), EventDashboard::requestKind(r.kind).makeBody(r));
        if (r.role == EventDashboard::RequestRole::Shown)
            windows = std::max(windows, r.windowCount);
        ++perRole[static_cast<int>(r.role)];
    }
    for (const auto& [role, n] : perRole)
        std::fprintf(stderr, "bench: %d requests for the %s figures\n", n,
                     EventDashboard::roleNameOf(static_cast<EventDashboard::RequestRole>(role)));
    CurlSession session(*sim);
    auto device = [&] {
        for (const auto& [endpoint, body] : requests)
            if (session.request(endpoint, body).empty())
                return false;
        return true;
    };
    if (!device()) // warm: the connection and the digest challenge
        return 1;

    // Another period between the timed picks, so that each is a pick of its own; and the
    // windows that are over, which the view keeps once asked, forgotten (outside the time), so
    // that each timed pick asks every window as the first pick of the period does.
    auto away = [&](bool forget) {
        pickPeriod(*view, PeriodName::Last7Days);
        untilPainted(painted);
        if (forget)
            EventDashboard::CResultCache::Instance().remove(guid);
    };
    std::vector<double> drawn, deviceTimes, stalled, again;
    long long asked = 0, askedAgain = 0;
    for (int rep = 0; rep < 5; ++rep) {
        away(true);
        const long long before = countRequests(*sim);
        double t0 = nowMs();
        pickPeriod(*view, PeriodName::Last12Months);
        drawn.push_back(untilPainted(painted) - t0);
        asked = countRequests(*sim) - before;
        t0 = nowMs();
        if (!device())
            return 1;
        deviceTimes.push_back(nowMs() - t0);
    }
    if (asked != static_cast<long long>(requests.size()))
        std::fprintf(stderr, "bench: the view asked %lld counts, the baseline %zu\n", asked,
                     requests.size());
    for (int rep = 0; rep < 5; ++rep) {
        away(true);
        stalled.push_back(longestStall([&](const std::function<void()>& done) {
            pickPeriod(*view, PeriodName::Last12Months);
            untilPainted(painted);
            QTimer::singleShot(50, done);
        }));
    }
    // 14': the same pick again with the windows that are over kept from the pick before; only
    // the open ones are asked.
    for (int rep = 0; rep < 5; ++rep) {
        away(false);
        const long long before = countRequests(*sim);
        const double t0 = nowMs();
        pickPeriod(*view, PeriodName::Last12Months);
        again.push_back(untilPainted(painted) - t0);
        askedAgain = countRequests(*sim) - before;
    }
    std::fprintf(stderr,
                 "bench: last 12 months: %d windows, %zu requests (the view asked %lld; %lld with "
                 "the windows kept), drawn %.1f ms (%.1f ms kept), device %.1f ms, stall %.1f ms\n",
                 windows, requests.size(), asked, askedAgain, median(drawn), median(again),
                 median(deviceTimes), median(stalled));
    // The script adds the paint floor to the baseline.
    printResult(14, median(drawn), median(deviceTimes), "ms");
    printResult(141, median(stalled), 1000.0 / 60.0, "ms");
    printResult(142, median(again), median(deviceTimes), "ms");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: eventdash-bench-client "
                             "stall|stall100k|save|memory|http|open|load|startup|close|reuse|"
                             "overview|year "
                             "[--data DIR]\n");
        return 2;
    }
    const std::string mode = argv[1];
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--data") == 0)
            g_dataDir = argv[i + 1];
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dataDir;
    qputenv("EVENTDASH_DATA_DIR", dataDir.path().toLocal8Bit());
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    EventDashResources::ensureRegistered();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int rc = 2;
    if (mode == "stall")
        rc = runStall();
    else if (mode == "stall100k")
        rc = runStall100k();
    else if (mode == "http")
        rc = runHttp();
    else if (mode == "open")
        rc = runOpen();
    else if (mode == "save")
        rc = runSave();
    else if (mode == "memory")
        rc = runMemory();
    else if (mode == "load")
        rc = runLoad();
    else if (mode == "startup")
        rc = runStartUp();
    else if (mode == "close")
        rc = runClose();
    else if (mode == "reuse")
        rc = runReuse();
    else if (mode == "overview")
        rc = runOverview();
    else if (mode == "year")
        rc = runYear();
    // The plug-in's objects live in a library that stays loaded; leave without tearing Qt down
    // first.
    std::fflush(stdout);
    std::_Exit(rc);
}
