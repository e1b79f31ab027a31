// eventdash-devicesim: a simulated analysis device on a loopback port, for the demo and the tests.
#include "CsvImport.h"
#include "EventStore.h"
#include "Generator.h"
#include "Options.h"
#include "Requests.h"
#include "Server.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    devicesim::SimOptions args;
    std::string error;
    if (!devicesim::parseSimOptions(argc, argv, args, &error)) {
        std::fprintf(stderr, "eventdash-devicesim: %s\n", error.c_str());
        return 2;
    }
    if (args.help) {
        std::fputs(devicesim::simUsage().c_str(), stdout);
        return 0;
    }
    if (args.version) {
        std::printf("%s\n", devicesim::simVersionText().c_str());
        return 0;
    }
    const char* password = std::getenv("EVENTDASH_SIM_PASSWORD");
    if (!password || !*password) {
        std::fprintf(
            stderr,
            "eventdash-devicesim: EVENTDASH_SIM_PASSWORD is not set; refusing to start without a "
            "password (there is no built-in one)\n");
        return 2;
    }
    devicesim::SimSettings settings;
    if (!devicesim::checkSimOptions(args, settings, &error)) {
        std::fprintf(stderr, "eventdash-devicesim: %s\n", error.c_str());
        return 2;
    }
    const std::string& db = args.db;
    const std::string& importPath = args.importPath;
    const bool doGenerate = args.doGenerate;
    const devicesim::GenerateOptions& genOptions = settings.generate;

    // Signals go to one thread that stops the server; every other thread keeps them blocked.
    signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Set once the server has stopped: a preparation ended by the stop is no failure to report.
    // Declared before the store, whose destructor ends the preparation and so calls back.
    std::atomic<bool> served{false};
    devicesim::EventStore store;
    // A store that lacks its indexes or counts (another program wrote it) is prepared while the
    // simulator already listens: a big one takes seconds, and the device is not silent meanwhile.
    if (!store.open(db, &error, devicesim::EventStore::Prepare::Later)) {
        std::fprintf(stderr, "eventdash-devicesim: %s: %s\n", db.c_str(), error.c_str());
        return 1;
    }
    if (doGenerate) {
        const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        const auto events = devicesim::generateHistory(genOptions, settings.eventTypes, now);
        if (!store.clear(&error) || !store.insert(events, &error)) {
            std::fprintf(stderr, "eventdash-devicesim: %s: %s\n", db.c_str(), error.c_str());
            return 1;
        }
        std::fprintf(stderr,
                     "eventdash-devicesim: generated %zu events (%d days, %d tasks, seed %llu)\n",
                     events.size(), genOptions.days, genOptions.tasks,
                     static_cast<unsigned long long>(genOptions.seed));
    }
    if (!importPath.empty()) {
        devicesim::ImportSummary summary;
        const bool ok = devicesim::importCsvFile(importPath, store, std::cerr, summary, &error);
        std::cerr.flush();
        if (!ok) {
            std::fprintf(stderr, "eventdash-devicesim: import failed: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr,
                     "eventdash-devicesim: imported %zu events from %s, %zu bad lines skipped\n",
                     summary.imported, importPath.c_str(), summary.badLines);
    }
    const int64_t total = store.eventCount();
    if (total == 0)
        std::fprintf(stderr, "eventdash-devicesim: the event store %s is empty\n", db.c_str());

    if (store.needsPreparing()) {
        std::fprintf(
            stderr, "eventdash-devicesim: preparing %s (indexes and counts); answers wait for it\n",
            db.c_str());
        // As long as a client would wait for an answer; after that it is told to ask again.
        store.prepareInBackground(std::chrono::seconds(20), [db, &served](bool ok,
                                                                          const std::string& why,
                                                                          double seconds) {
            if (ok)
                std::fprintf(stderr, "eventdash-devicesim: prepared %s in %.1f s\n", db.c_str(),
                             seconds);
            else if (served)
                std::fprintf(stderr,
                             "eventdash-devicesim: preparing %s ended with the simulator; it is "
                             "prepared again at the next start\n",
                             db.c_str());
            else
                std::fprintf(stderr,
                             "eventdash-devicesim: preparing %s failed (%s); the next answer tries "
                             "again\n",
                             db.c_str(), why.c_str());
        });
    }

    devicesim::ServerOptions options;
    options.host = settings.host;
    options.port = settings.port;
    options.user = args.user;
    options.password = password;
    options.eventTypes = settings.eventTypes;
    options.tlsCertFile = args.tlsCert;
    options.tlsKeyFile = args.tlsKey;
    options.noChallenge = args.noChallenge;
    const bool tls = !args.tlsCert.empty();
    devicesim::DeviceServer server(std::move(options), store);
    if (!server.isValid()) {
        std::fprintf(stderr, "eventdash-devicesim: cannot load the TLS certificate %s or key %s\n",
                     args.tlsCert.c_str(), args.tlsKey.c_str());
        return 1;
    }
    const int bound = server.bind();
    if (bound <= 0) {
        std::fprintf(stderr, "eventdash-devicesim: cannot listen on %s: %s\n", args.listen.c_str(),
                     std::strerror(errno));
        return 1;
    }

    std::thread signalThread([&server, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });

    std::printf("listening on %s://%s:%d\n", tls ? "https" : "http", settings.urlHost.c_str(),
                bound);
    std::fflush(stdout);
    const bool ok = server.run();
    served = true;
    // run() also ends when listening fails; wake the signal thread so that it can be joined.
    server.stop();
    pthread_kill(signalThread.native_handle(), SIGTERM);
    signalThread.join();
    std::fprintf(stderr, "eventdash-devicesim: stopped\n");
    return ok ? 0 : 1;
}
