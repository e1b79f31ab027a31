// eventdash-devicesim's command line: tables of argument lists through the parser and the checks.
#include "Options.h"

#include "EventDashConfig.h"
#include "Requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace devicesim;

namespace {

// getopt_long wants a mutable argv with the program name first.
bool parse(std::vector<std::string> args, SimOptions& options, std::string* error)
{
    // The program name goes in before any pointer is taken, because inserting moves the strings.
    // `args` is a by-value copy, so its characters stay writable and alive until the parser
    // returns.
    args.insert(args.begin(), "eventdash-devicesim");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // The terminating null that argv needs is not counted: the count passed on comes from `args`,
    // so {"--db", "e.db"} gives 3 arguments and 4 pointers.
    argv.push_back(nullptr);
    return parseSimOptions(static_cast<int>(args.size()), argv.data(), options, error);
}

} // namespace

// Tests parsing alone; no value is checked for sense here, so "days=7" comes out as plain text.
TEST(SimOptions, ReadsValidCommandLines)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        // A function per row, so that each row looks only at the fields its own arguments set.
        std::function<void(const SimOptions&)> check;
    };
    const std::vector<Case> cases = {
        {"defaults",
         {},
         [](const SimOptions& o) {
             EXPECT_EQ(o.listen, "127.0.0.1:8080");
             EXPECT_EQ(o.user, "admin");
             // One expectation for three flags: it fails as soon as one of them is set without its
             // option.
             EXPECT_FALSE(o.doGenerate || o.help || o.version);
         }},
        {"--opt value",
         {"--listen", "127.0.0.1:0", "--db", "e.db", "--generate", "days=7", "--user", "op"},
         [](const SimOptions& o) {
             EXPECT_EQ(o.listen, "127.0.0.1:0");
             EXPECT_EQ(o.db, "e.db");
             EXPECT_TRUE(o.doGenerate);
             EXPECT_EQ(o.generate, "days=7");
             EXPECT_EQ(o.user, "op");
         }},
        {"--opt=value, '=' inside the value",
         {"--db=e.db", "--generate=days=3,seed=9", "--import=a.csv", "--event-types=a,b"},
         [](const SimOptions& o) {
             EXPECT_EQ(o.db, "e.db");
             // Only the first '=' separates option and value: "--generate=days=3,seed=9" must
             // leave "days=3,seed=9" whole.
             EXPECT_EQ(o.generate, "days=3,seed=9");
             EXPECT_EQ(o.importPath, "a.csv");
             EXPECT_EQ(o.eventTypes, "a,b");
         }},
        {"TLS pair",
         {"--tls-cert", "c.pem", "--tls-key=k.pem"},
         [](const SimOptions& o) {
             EXPECT_EQ(o.tlsCert, "c.pem");
             EXPECT_EQ(o.tlsKey, "k.pem");
         }},
        {"-h", {"-h"}, [](const SimOptions& o) { EXPECT_TRUE(o.help); }},
        {"--help", {"--help"}, [](const SimOptions& o) { EXPECT_TRUE(o.help); }},
        {"--version", {"--version"}, [](const SimOptions& o) { EXPECT_TRUE(o.version); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each row, so a value set by an earlier row cannot pass for one this row
        // parsed.
        SimOptions options;
        std::string error;
        // A row that fails to parse ends the whole test, as its check would read half-filled
        // options.
        ASSERT_TRUE(parse(c.args, options, &error)) << error;
        c.check(options);
    }
}

// Covers errors the parser finds by itself: unknown options, a value given to a flag, a missing
// value and a stray word. Values that are well formed but not allowed pass here and are refused by
// checkSimOptions.
TEST(SimOptions, RefusesBadCommandLinesWithOneLine)
{
    struct Case
    {
        std::vector<std::string> args;
        // Searched for as a part of the message, so the wording around it may change without
        // breaking the row.
        const char* reason;
    };
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "unknown argument \"--frobnicate\""},
        {{"--db", "e.db", "-x"}, "unknown argument \"-x\""},
        {{"--help=yes"}, "unknown argument \"--help=yes\""},
        {{"--db"}, "missing value after --db"},
        {{"--listen", "127.0.0.1:0", "--generate"}, "missing value after --generate"},
        {{"--db", "e.db", "stray"}, "unexpected argument \"stray\""},
    };
    // Twice: the parser's state from one call must not leak into the next.
    for (int round = 0; round < 2; ++round) {
        // The second round starts right after a refused command line, when scan state left over
        // from getopt_long's globals would show.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.reason);
            SimOptions options;
            std::string error;
            EXPECT_FALSE(parse(c.args, options, &error));
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            // The message must also point to the help; in the "--help=yes" row the quoted argument
            // already satisfies this.
            EXPECT_NE(error.find("--help"), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
}

// Covers the second stage: each row has to parse, the bad ones too, and only checkSimOptions may
// refuse it.
TEST(SimOptions, ChecksTheValues)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        const char* reason; // nullptr: accepted
    };
    // Some rows sit just past a limit: 65536 is one more than a 16-bit port can hold. Where the
    // reason repeats the input, as in "days=401", the message has to quote the offending text.
    const std::vector<Case> cases = {
        {"plain", {"--db", "e.db", "--listen", "127.0.0.1:0"}, nullptr},
        {"ipv6 loopback", {"--db", "e.db", "--listen", "[::1]:0"}, nullptr},
        {"generate keys", {"--db", "e.db", "--generate", "tasks=3,days=2,seed=5"}, nullptr},
        {"no db", {"--listen", "127.0.0.1:0"}, "--db FILE is required"},
        {"any address", {"--db", "e.db", "--listen", "0.0.0.0:1"}, "loopback"},
        {"bad port", {"--db", "e.db", "--listen", "127.0.0.1:65536"}, "port"},
        {"cert without key", {"--db", "e.db", "--tls-cert", "c.pem"}, "go together"},
        {"user with colon", {"--db", "e.db", "--user", "a:b"}, "invalid --user"},
        {"empty user", {"--db", "e.db", "--user="}, "invalid --user"},
        {"unknown generate key", {"--db", "e.db", "--generate", "weeks=2"}, "weeks=2"},
        {"days out of range", {"--db", "e.db", "--generate", "days=401"}, "days=401"},
        {"bad event type",
         {"--db", "e.db", "--event-types", "a,b c"},
         "invalid event type \"b c\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimOptions options;
        std::string error;
        ASSERT_TRUE(parse(c.args, options, &error)) << error;
        SimSettings settings;
        const bool ok = checkSimOptions(options, settings, &error);
        // Accepted rows stop here, since searching the message for a null reason would be
        // undefined behaviour.
        if (!c.reason) {
            EXPECT_TRUE(ok) << error;
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }

    // The table only tells accepted from refused; this one command line shows what the check
    // writes into the settings.
    SimOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--db", "e.db", "--listen", "[::1]:8443", "--generate", "tasks=3,seed=5"},
                      options, &error));
    SimSettings settings;
    ASSERT_TRUE(checkSimOptions(options, settings, &error)) << error;
    EXPECT_EQ(settings.host, "::1");
    // An IPv6 host is kept in two forms: without brackets as the address, with them for use in a
    // URL, where its colons would otherwise run into the port's.
    EXPECT_EQ(settings.urlHost, "[::1]");
    EXPECT_EQ(settings.port, 8443);
    // Not given in "tasks=3,seed=5", so the default must survive when other keys are set.
    EXPECT_EQ(settings.generate.days, 31);
    EXPECT_EQ(settings.generate.tasks, 3);
    EXPECT_EQ(settings.generate.seed, 5u);
    EXPECT_EQ(settings.eventTypes, defaultEventTypes());
}

TEST(SimOptions, HelpDocumentsKeysColumnsControlRequestsAndDefaults)
{
    const std::string help = simUsage();
    for (const char* text : {"--listen HOST:PORT",
                             "--db FILE",
                             "--generate KEYS",
                             "days=N",
                             "tasks=N",
                             "seed=N",
                             "default 31",
                             "default 40",
                             "--import FILE",
                             "time,taskID,taskName,eventType",
                             "--user NAME",
                             "(default admin)",
                             "--event-types",
                             "--tls-cert",
                             "--tls-key",
                             "--version",
                             "EVENTDASH_SIM_PASSWORD",
                             "/control/fault",
                             "/control/reset",
                             "the body must be {}",
                             "/control/password",
                             "/control/stats",
                             "default 127.0.0.1:8080",
                             "Exit status:"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test.
    EXPECT_EQ(help.rfind("Usage: eventdash-devicesim", 0), 0u);
    // Each synopsis on one line of its own, as man page generators read them.
    const std::string synopsis = help.substr(0, help.find("\n\n"));
    // The text up to the first blank line is compared whole, so one more line or a wrapped one in
    // the synopsis fails here.
    EXPECT_EQ(synopsis, "Usage: eventdash-devicesim --db FILE [OPTION]...\n"
                        "  or:  eventdash-devicesim --help | --version");
    // The two literals are joined at compile time, which works only while EVENTDASH_VERSION is a
    // string literal.
    EXPECT_EQ(simVersionText(), "eventdash-devicesim " EVENTDASH_VERSION);
}
