// eventdash-devicesim: a simulated analysis device on a loopback port, for the demo and the tests.
#include "CsvImport.h"
#include "EventStore.h"
#include "Generator.h"
#include "Requests.h"
#include "Server.h"

#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

const char* const kUsage =
    "usage: eventdash-devicesim --listen 127.0.0.1:PORT --db FILE [--generate days=31,tasks=40,seed=1]\n"
    "                           [--import events.csv] [--user NAME] [--event-types a,b,c]\n"
    "                           [--tls-cert FILE --tls-key FILE]   (HTTPS with this PEM certificate and key)\n"
    "                           [--no-challenge]   (answer requests without asking for digest credentials)\n"
    "The password comes from the environment variable EVENTDASH_SIM_PASSWORD. PORT 0 picks a free port.\n";

int usage(const std::string& problem)
{
    std::fprintf(stderr, "eventdash-devicesim: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

// Splits "host:port" or "[v6]:port" and accepts only loopback hosts.
bool parseListen(const std::string& text, std::string& host, int& port, std::string& urlHost,
                 std::string* error)
{
    std::string h, p;
    if (!text.empty() && text[0] == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            *error = "invalid --listen \"" + text + "\" (expected HOST:PORT)";
            return false;
        }
        h = text.substr(1, close - 1);
        p = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string::npos) {
            *error = "invalid --listen \"" + text + "\" (expected HOST:PORT)";
            return false;
        }
        h = text.substr(0, colon);
        p = text.substr(colon + 1);
    }
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos ||
        std::atoi(p.c_str()) > 65535) {
        *error = "invalid port in --listen \"" + text + "\"";
        return false;
    }
    port = std::atoi(p.c_str());
    if (h == "localhost")
        h = "127.0.0.1";
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) {
        if ((ntohl(v4.s_addr) >> 24) != 127) {
            *error = "refusing to listen on " + h +
                     ": only loopback addresses (127.0.0.0/8, ::1) are allowed";
            return false;
        }
        urlHost = h;
    } else if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) {
        if (!IN6_IS_ADDR_LOOPBACK(&v6)) {
            *error = "refusing to listen on " + h +
                     ": only loopback addresses (127.0.0.0/8, ::1) are allowed";
            return false;
        }
        urlHost = "[" + h + "]";
    } else {
        *error = "refusing to listen on \"" + h +
                 "\": give a numeric loopback address such as 127.0.0.1";
        return false;
    }
    host = h;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string listen = "127.0.0.1:8080", db, generate, importPath, user = "admin", eventTypes;
    std::string tlsCert, tlsKey;
    bool doGenerate = false;
    bool noChallenge = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--listen")
            ok = value(listen);
        else if (arg == "--db")
            ok = value(db);
        else if (arg == "--generate") {
            ok = value(generate);
            doGenerate = true;
        } else if (arg == "--import")
            ok = value(importPath);
        else if (arg == "--user")
            ok = value(user);
        else if (arg == "--event-types")
            ok = value(eventTypes);
        else if (arg == "--tls-cert")
            ok = value(tlsCert);
        else if (arg == "--tls-key")
            ok = value(tlsKey);
        else if (arg == "--no-challenge")
            noChallenge = true;
        else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else
            return usage("unknown argument \"" + arg + "\"");
        if (!ok)
            return usage("missing value after " + arg);
    }

    const char* password = std::getenv("EVENTDASH_SIM_PASSWORD");
    if (!password || !*password) {
        std::fprintf(
            stderr,
            "eventdash-devicesim: EVENTDASH_SIM_PASSWORD is not set; refusing to start without a "
            "password (there is no built-in one)\n");
        return 2;
    }
    std::string error;
    std::string host, urlHost;
    int port = 0;
    if (!parseListen(listen, host, port, urlHost, &error)) {
        std::fprintf(stderr, "eventdash-devicesim: %s\n", error.c_str());
        return 2;
    }
    if (db.empty())
        return usage("--db FILE is required");
    if (tlsCert.empty() != tlsKey.empty())
        return usage("--tls-cert and --tls-key go together");
    if (user.empty() || user.find_first_of("\":\\") != std::string::npos ||
        user.find_first_of("\r\n") != std::string::npos)
        return usage("invalid --user");
    std::vector<std::string> types = devicesim::defaultEventTypes();
    if (!eventTypes.empty() && !devicesim::parseEventTypeList(eventTypes, types, &error))
        return usage(error);
    devicesim::GenerateOptions genOptions;
    if (doGenerate && !devicesim::parseGenerateSpec(generate, genOptions, &error))
        return usage(error);

    // Signals go to one thread that stops the server; every other thread keeps them blocked.
    signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    devicesim::EventStore store;
    if (!store.open(db, &error)) {
        std::fprintf(stderr, "eventdash-devicesim: %s: %s\n", db.c_str(), error.c_str());
        return 1;
    }
    if (doGenerate) {
        const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        const auto events = devicesim::generateHistory(genOptions, types, now);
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

    devicesim::ServerOptions options;
    options.host = host;
    options.port = port;
    options.user = user;
    options.password = password;
    options.eventTypes = types;
    options.tlsCertFile = tlsCert;
    options.tlsKeyFile = tlsKey;
    options.noChallenge = noChallenge;
    const bool tls = !tlsCert.empty();
    devicesim::DeviceServer server(std::move(options), store);
    if (!server.isValid()) {
        std::fprintf(stderr, "eventdash-devicesim: cannot load the TLS certificate %s or key %s\n",
                     tlsCert.c_str(), tlsKey.c_str());
        return 1;
    }
    const int bound = server.bind();
    if (bound <= 0) {
        std::fprintf(stderr, "eventdash-devicesim: cannot listen on %s: %s\n", listen.c_str(),
                     std::strerror(errno));
        return 1;
    }

    std::thread signalThread([&server, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });

    std::printf("listening on %s://%s:%d\n", tls ? "https" : "http", urlHost.c_str(), bound);
    std::fflush(stdout);
    const bool ok = server.run();
    // run() also ends when listening fails; wake the signal thread so that it can be joined.
    server.stop();
    pthread_kill(signalThread.native_handle(), SIGTERM);
    signalThread.join();
    std::fprintf(stderr, "eventdash-devicesim: stopped\n");
    return ok ? 0 : 1;
}
