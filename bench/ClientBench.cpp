// Timing programs of figures 5, 6, 7, 9 and 10 and of closing during a search: the dashboard, the
// plug-in and the simulator as the client runs them. Usage: eventdash-bench-client
// stall|save|memory|load|startup|close [--data DIR]; prints one JSON line per figure.
#include "BenchData.h"
#include "BenchStore.h"
#include "HungListener.h"
#include "SimulatorProcess.h"

#include "Drumvel/DeviceRegistry.h"
#include "EventDashboard/logical/EventDashboardMgr.h"
#include "EventDashboard/ui/EventDashboardDlg.h"
#include "PluginLoader.h"
#include "Trelvon/BARecords.h"
#include "resources/EventDashResources.h"

#include <curl/curl.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

bool started(const SimulatorProcess& sim)
{
    if (!sim.isRunning())
        std::fprintf(stderr, "bench: simulator: %s\n", sim.startError().c_str());
    return sim.isRunning();
}

// ---- Figure 5: longest stall of the GUI event loop while the device takes 2 s -------------------

int runStall()
{
    SimulatorProcess sim(monthOfEvents());
    if (!started(sim))
        return 1;
    const std::string guid = registerDevice(sim);
    auto view = shownView();
    const SetupParameters p = lastDaysRecord(guid, firstTypes(15), 31);
    search(*view, p); // warm: first connection, first drawing
    const double delayMs = 2000.0;
    if (!sim.setFault("{\"endpoint\":\"countByTime\",\"delayMs\":2000}"))
        return 1;

    std::vector<double> stalls;
    for (int rep = 0; rep < 5; ++rep) {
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
            search(*view, p);
            // Let the probe see the end of the drawing, then stop.
            QTimer::singleShot(100, &loop, [&] {
                running = false;
                loop.quit();
            });
        });
        loop.exec();
        probe.stop();
        // The probe's own period is not a stall.
        stalls.push_back(std::max(0.0, worst - 5.0));
    }
    printResult(5, median(stalls), delayMs, "ms");
    return 0;
}

// ---- Figure 6: Save -> dashboard drawn vs the three raw requests with libcurl -------------------

size_t collect(char* data, size_t size, size_t n, void* user)
{
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

bool rawRequest(const SimulatorProcess& sim, const std::string& endpoint, const std::string& body)
{
    CURL* h = curl_easy_init();
    if (!h)
        return false;
    const std::string url = sim.baseUrl() + kBase + endpoint + "?format=json";
    const std::string password = sim.password();
    std::string answer;
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_DIGEST));
    curl_easy_setopt(h, CURLOPT_USERNAME, sim.user().c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 30000L);
    const CURLcode rc = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    return rc == CURLE_OK && status == 200 && !answer.empty();
}

int runSave()
{
    SimulatorProcess sim(monthOfEvents());
    if (!started(sim))
        return 1;
    const std::string guid = registerDevice(sim);
    auto view = shownView();
    const SetupParameters p = lastDaysRecord(guid, firstTypes(15), 31);
    Trelvon::BADescriptionByTime byTime;
    Trelvon::BADescriptionByEventType byType;
    Trelvon::BADescriptionByTask byTask;
    byTime.startTime = byType.startTime = byTask.startTime = p.StartTime;
    byTime.endTime = byType.endTime = byTask.endTime = p.EndTime;

    auto raw = [&] {
        return rawRequest(sim, "countByTime", byTime.Make()) &&
               rawRequest(sim, "countByEventType", byType.Make()) &&
               rawRequest(sim, "countByTask", byTask.Make());
    };
    search(*view, p); // warm both paths: page cache of the store, first drawing
    if (!raw())
        return 1;

    std::vector<double> drawn, rawTimes;
    for (int rep = 0; rep < 5; ++rep) {
        double t0 = nowMs();
        search(*view, p);
        drawn.push_back(nowMs() - t0);
        t0 = nowMs();
        if (!raw())
            return 1;
        rawTimes.push_back(nowMs() - t0);
    }
    printResult(6, median(drawn), median(rawTimes), "ms");
    return 0;
}

// clang-format off
// ---- Figure 7: extra resident memory after drawing a 100 000-task result ------------------------
// clang-format on

int runMemory()
{
    StoreSpec spec;
    spec.tasks = 100000;
    spec.types = firstTypes(10);
    spec.perTaskType = true;
    spec.start = fixedDayStart(0);
    spec.end = fixedDayStart(7) - 1;
    const std::string path = g_dataDir + "/events-100k-tasks.db";
    std::string error;
    if (!ensureStore(path, spec, &error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
    }
    SimulatorOptions options;
    options.generate.clear();
    options.dbPath = path;
    options.eventTypes = listString(firstTypes(15));
    options.eventTypes.pop_back();
    SimulatorProcess sim(options);
    if (!started(sim))
        return 1;
    const std::string guid = registerDevice(sim);
    auto view = shownView();
    const auto types = firstTypes(15);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(spec.start);
    const QDateTime end = QDateTime::fromSecsSinceEpoch(spec.end);
    // Warm-up with a period without events: libcurl, the charts and the dialog are all set up.
    search(*view, searchRecord(guid, types, true, start.addDays(-20), start.addDays(-14)));
    QApplication::processEvents();

    const long long before = residentBytes();
    search(*view, searchRecord(guid, types, true, start, end));
    QApplication::processEvents();
    view->repaint();
    const long long after = residentBytes();

    // The bodies the client received, fetched again only now so that they do not count above.
    const SetupParameters p = searchRecord(guid, types, true, start, end);
    Trelvon::BADescriptionByTime byTime;
    Trelvon::BADescriptionByEventType byType;
    Trelvon::BADescriptionByTask byTask;
    byTime.startTime = byType.startTime = byTask.startTime = p.StartTime;
    byTime.endTime = byType.endTime = byTask.endTime = p.EndTime;
    long long bodies = 0;
    const std::pair<const char*, std::string> requests[] = {{"countByTime", byTime.Make()},
                                                            {"countByEventType", byType.Make()},
                                                            {"countByTask", byTask.Make()}};
    for (const auto& [endpoint, body] : requests) {
        const SimHttpResult r =
            sim.request("POST", std::string(kBase) + endpoint + "?format=json", body, 60000);
        if (r.status != 200) {
            std::fprintf(stderr, "bench: %s answered %ld\n", endpoint, r.status);
            return 1;
        }
        bodies += static_cast<long long>(r.body.size());
    }
    printResult(7, static_cast<double>(after - before) / 1048576.0,
                static_cast<double>(bodies) / 1048576.0, "MiB");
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
    SimulatorProcess sim;
    if (!started(sim))
        return 1;
    setenv(kPasswordEnv, sim.password().c_str(), 1);
    HungListener hung;
    // Nothing listens there: bound by us, then released.
    std::string offline;
    {
        HungListener gone;
        offline = gone.baseUrl();
    }
    startUpMs(sim.baseUrl()); // warm: the plug-in's first widgets, fonts, style sheets
    std::vector<double> fast, away, hangs;
    for (int rep = 0; rep < 5; ++rep) {
        fast.push_back(startUpMs(sim.baseUrl()));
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
    SimulatorProcess sim;
    if (!started(sim))
        return 1;
    const std::string guid = registerDevice(sim);
    closeMs(sim, guid, 0); // warm
    std::vector<double> slow, fast;
    for (int rep = 0; rep < 5; ++rep) {
        fast.push_back(closeMs(sim, guid, 0));
        slow.push_back(closeMs(sim, guid, 20000));
    }
    printResult(11, median(slow), median(fast), "ms");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: eventdash-bench-client stall|save|memory|load|startup|close "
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
    // The plug-in's objects live in a library that stays loaded; leave without tearing Qt down
    // first.
    std::fflush(stdout);
    std::_Exit(rc);
}
