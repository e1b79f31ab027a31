// eventdash-devicesim's command line on getopt_long, the checks of its values and its --help.
#include "Options.h"

#include "EventDashConfig.h"
#include "Requests.h"

#include <arpa/inet.h>
#include <getopt.h>

#include <cstdlib>

namespace devicesim {

namespace {

// Values from 256 up lie outside the character range, so they cannot collide with 'h' or with the
// ':' and '?' that getopt_long returns for errors.
enum OptionId
{
    OptListen = 256,
    OptDb,
    OptGenerate,
    OptImport,
    OptUser,
    OptEventTypes,
    OptTlsCert,
    OptTlsKey,
    OptNoChallenge,
    OptVersion,
};

// The null flag pointers make getopt_long return the last column as the id. The row of zeros ends
// the table and must stay last. A new option needs a row here, an id above and a case in
// parseSimOptions, or it is reported as unknown. Unambiguous prefixes such as --gen are accepted
// too.
const option kLongOptions[] = {
    {"listen", required_argument, nullptr, OptListen},
    {"db", required_argument, nullptr, OptDb},
    {"generate", required_argument, nullptr, OptGenerate},
    {"import", required_argument, nullptr, OptImport},
    {"user", required_argument, nullptr, OptUser},
    {"event-types", required_argument, nullptr, OptEventTypes},
    {"tls-cert", required_argument, nullptr, OptTlsCert},
    {"tls-key", required_argument, nullptr, OptTlsKey},
    {"no-challenge", no_argument, nullptr, OptNoChallenge},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OptVersion},
    {nullptr, 0, nullptr, 0},
};

} // namespace

// Only sorts the arguments into fields; their values are judged later by checkSimOptions. A
// repeated option keeps its last value, and on failure the options read before the bad one remain
// set.
bool parseSimOptions(int argc, char* const* argv, SimOptions& options, std::string* error)
{
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason + " (see eventdash-devicesim --help)";
        return false;
    };
    // getopt_long keeps its state in globals: start afresh, report nothing itself, and stop at the
    // first free argument instead of reordering argv.
    optind = 0;
    opterr = 0;
    for (;;) {
        // Remembers which argument this call looks at, since getopt_long may step past it before
        // reporting an error. With the arguments --db f --bad, the index is 3 before the failing
        // call and 4 after it, and 3 names --bad. The 0 set above stands for a start at 1.
        const int previous = optind == 0 ? 1 : optind;
        // The "+" stops at the first free argument, and the ":" after it makes a missing value
        // return ':' instead of '?', which gives it a message of its own.
        const int id = getopt_long(argc, argv, "+:h", kLongOptions, nullptr);
        if (id == -1)
            break;
        // optarg is null for options that take no value, and a string must not be built from null.
        const std::string value = optarg ? optarg : "";
        switch (id) {
        case OptListen:
            options.listen = value;
            break;
        case OptDb:
            options.db = value;
            break;
        case OptGenerate:
            options.generate = value;
            // Kept apart from the text because an empty KEYS is valid: --generate= asks for a
            // history with all defaults.
            options.doGenerate = true;
            break;
        case OptImport:
            options.importPath = value;
            break;
        case OptUser:
            options.user = value;
            break;
        case OptEventTypes:
            options.eventTypes = value;
            break;
        case OptTlsCert:
            options.tlsCert = value;
            break;
        case OptTlsKey:
            options.tlsKey = value;
            break;
        case OptNoChallenge:
            options.noChallenge = true;
            break;
        case 'h':
            options.help = true;
            break;
        case OptVersion:
            options.version = true;
            break;
        // The index has already moved past the option that lacks its value, so the entry before it
        // is the one to name.
        case ':':
            return fail(std::string("missing value after ") + argv[optind - 1]);
        // Also reached for an ambiguous prefix and for a value given to an option that takes none,
        // such as --help=1.
        default:
            return fail(std::string("unknown argument \"") +
                        (previous < argc ? argv[previous] : "?") + "\"");
        }
    }
    // Parsing ended at a free argument or after "--"; anything left over is an error, while a bare
    // "--" at the end is accepted.
    if (optind < argc)
        return fail(std::string("unexpected argument \"") + argv[optind] + "\"");
    return true;
}

// Splits the address and admits loopback only. For "[::1]:8080" the host is "::1", to bind to, and
// the URL host is "[::1]". The error pointer must not be null here, unlike in the other parsers.
// The port may already be set when the host is refused; the two host results are written only once
// the address is accepted.
bool parseListen(const std::string& text, std::string& host, int& port, std::string& urlHost,
                 std::string* error)
{
    std::string h, p;
    if (!text.empty() && text[0] == '[') {
        const auto close = text.find(']');
        // The length test comes before the look at the character after the bracket, so "[::1]"
        // alone fails without reading past its end.
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            *error = "invalid --listen \"" + text + "\" (expected HOST:PORT)";
            return false;
        }
        h = text.substr(1, close - 1);
        p = text.substr(close + 2);
    } else {
        // The last colon separates the port, so "::1:8080" without brackets still splits into
        // "::1" and "8080". A bare "::1" splits into ":" and "1" and is refused below as no
        // numeric address.
        const auto colon = text.rfind(':');
        if (colon == std::string::npos) {
            *error = "invalid --listen \"" + text + "\" (expected HOST:PORT)";
            return false;
        }
        h = text.substr(0, colon);
        p = text.substr(colon + 1);
    }
    // Five digits at most keep atoi within an int before the range test; 0 is a valid port.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos ||
        std::atoi(p.c_str()) > 65535) {
        *error = "invalid port in --listen \"" + text + "\"";
        return false;
    }
    port = std::atoi(p.c_str());
    // Replaced by text instead of being resolved, so the result does not depend on the system's
    // name lookup. Any other name fails both numeric parses below.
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
        // A URL needs brackets around an IPv6 address, or its colons would run into the port.
        urlHost = "[" + h + "]";
    } else {
        *error = "refusing to listen on \"" + h +
                 "\": give a numeric loopback address such as 127.0.0.1";
        return false;
    }
    host = h;
    return true;
}

// Turns the raw texts into settings and stops at the first problem, with the settings filled up to
// that point. It takes no account of the help and version flags: without --db it fails even when
// they are set, so a caller has to act on them first.
bool checkSimOptions(const SimOptions& options, SimSettings& settings, std::string* error)
{
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The parsers write their reason here, so they get a valid pointer even when the caller passed
    // none.
    std::string reason;
    if (!parseListen(options.listen, settings.host, settings.port, settings.urlHost, &reason))
        return fail(reason);
    if (options.db.empty())
        return fail("--db FILE is required");
    // The two tests differ exactly when one file is given without the other.
    if (options.tlsCert.empty() != options.tlsKey.empty())
        return fail("--tls-cert and --tls-key go together");
    // The name is sent inside a quoted header value, where a quote, backslash or line break would
    // break the syntax, and digest hashing joins user, realm and password with colons.
    if (options.user.empty() || options.user.find_first_of("\":\\\r\n") != std::string::npos)
        return fail("invalid --user (empty, or with a quote, colon, backslash or line break)");
    // The default list stands unless a list is given; an empty --event-types counts as not given.
    settings.eventTypes = defaultEventTypes();
    if (!options.eventTypes.empty() &&
        !parseEventTypeList(options.eventTypes, settings.eventTypes, &reason))
        return fail(reason);
    // Without --generate its settings are left untouched, so whether to generate must be read from
    // the flag in the options.
    if (options.doGenerate && !parseGenerateSpec(options.generate, settings.generate, &reason))
        return fail(reason);
    return true;
}

// One raw string literal, printed as it stands: a closing parenthesis directly followed by a
// double quote would end it early. The limits and defaults in it are plain text, so a change to
// the ranges in parseGenerateSpec or to the options table has to be repeated here.
std::string simUsage()
{
    return R"(Usage: eventdash-devicesim --db FILE [OPTION]...
  or:  eventdash-devicesim --help | --version

A simulated AI analysis device: answers the analysis statistics requests from an SQLite event
store, with digest authentication, on a loopback address only. Options take their value as
--option VALUE or --option=VALUE.

Options:
  --listen HOST:PORT    address to listen on (default 127.0.0.1:8080); only loopback hosts
                        (127.0.0.0/8, ::1 as [::1]:PORT, localhost); PORT 0 picks a free port.
                        The first line on standard output is "listening on http://HOST:PORT".
  --db FILE             the SQLite event store, created when missing (required). A store that
                        another program wrote (the events table alone) is prepared (an index and
                        the counts) while the simulator already listens; answers wait for that
                        up to 20 s each, then get 503 with Retry-After
  --generate KEYS       replaces the store's events with a generated history. KEYS is a comma
                        list of key=value, any subset in any order: days=N, the local days up
                        to today (1..400, default 31); tasks=N, the analysis tasks (1..1000,
                        default 40); seed=N, the generator's seed (default 1): the same seed
                        gives the same events. Example: --generate days=7,tasks=3,seed=42
  --import FILE         adds the events of a CSV file, one per line with the columns
                        time,taskID,taskName,eventType (time as 2024-03-05T13:20:41Z or with an
                        offset such as +08:00; quoted fields may hold commas; the first line may
                        be that header). Bad lines are reported with their line number and
                        skipped.
  --user NAME           the digest user name (default admin)
  --event-types LIST    the event types the device offers, comma separated (default: the first
                        20 catalogue types and PeopleCounting)
  --tls-cert FILE       serve HTTPS with this PEM certificate (needs --tls-key)
  --tls-key FILE        the PEM private key of --tls-cert
  --no-challenge        answers a request that comes without credentials instead of asking for
                        them (a device that does not challenge); credentials sent are still checked,
                        and the /control/ requests always need them
  -h, --help            prints this help and exits
  --version             prints the version and exits

Environment:
  EVENTDASH_SIM_PASSWORD  the digest password (required; there is no built-in one)

Requests (digest authentication; under /ISAPI/SDT/Management/analysisResult/):
  capabilities          GET: the event types the device offers
  countByTime           POST: events per local day of a period, or per local hour with
                        "timeSpanType":"hour" (23 or 25 on the days the clocks change)
  countByEventType      POST: events per event type
  countByTask           POST: events per analysis task and event type

Fault control (for tests; the same authentication):
  /control/fault        POST with a JSON body that sets the fault of one endpoint ("endpoint":
                        capabilities, countByTime, countByEventType, countByTask or "*"), each
                        field optional: "delayMs" 0..600000, "status" 0 or 200..599,
                        "withStatusBody" true|false, "errorCode" N, "drop" true|false,
                        "reset" true|false (half an answer, then a connection reset), "body"
                        "normal"|"malformed"|"truncated"|"oversize"|"custom", "customBody" TEXT,
                        "challenges" [TEXT, ...] (answer every request 401 with these
                        WWW-Authenticate values)
  /control/reset        POST: clears every fault and the peak below; the body must be {}
  /control/password     POST {"password": TEXT}: the new digest password
  /control/stats        GET: the number of answered requests per endpoint,
                        "failedLogins" (requests with wrong credentials), "connections"
                        (accepted since the start), "tlsResumed" (of those, TLS ones
                        that resumed a session), "inService" (device requests being
                        answered now) and "peakInService" (the most at once), as JSON

Limits: a request head (request line and headers) of at most 100 lines and 16 KiB (else 431
and the connection is closed); 10 s from a request's first byte to its last (else 408 and
closed); 5 s idle between kept-alive requests; at most 256 open connections, the one that has
waited longest without a request in service closed first when another arrives.

SIGTERM or SIGINT stops the simulator.

Exit status:
  0  stopped by a signal
  1  the store, the import, the TLS files or the listening socket failed
  2  the command line is wrong or EVENTDASH_SIM_PASSWORD is not set
)";
}

std::string simVersionText()
{
    // The two literals are joined at compile time, so the macro must expand to a quoted string.
    return "eventdash-devicesim " EVENTDASH_VERSION;
}

} // namespace devicesim
