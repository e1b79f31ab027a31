// eventdash-client's command line: a table of argument lists through the parser, and --help.
#include "ClientOptions.h"

#include "EventDashConfig.h"

#include <QDate>
#include <QDir>

#include <gtest/gtest.h>

using EventDashClient::ClientOptions;
using EventDashClient::parseClientOptions;

namespace {

// Feeds argument lists, without a program name, to the client's command line parser and checks
// either the options it fills in or the message it refuses with. Both tables give every row a
// fresh ClientOptions and error text, so no row sees what another left behind. A third test reads
// the usage and version texts as plain strings. abs() builds the expected form of a relative path,
// joined to the current directory and cleaned: run in /work, "d" becomes "/work/d".
QString abs(const QString& path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

} // namespace

TEST(ClientOptions, ReadsValidCommandLines)
{
    // A row is a command line that must parse, with a check that looks at the fields the row is
    // about; the other fields are not compared.
    struct Case
    {
        const char* name;
        QStringList args;
        std::function<void(const ClientOptions&)> check;
    };
    const Case cases[] = {
        {"nothing: the window with the defaults",
         {},
         [](const ClientOptions& o) {
             // With no arguments the folders and the language stay empty, which leaves the choice
             // of defaults to the code that uses the options.
             EXPECT_TRUE(o.dataDir.isEmpty());
             EXPECT_TRUE(o.pluginDir.isEmpty());
             EXPECT_TRUE(o.lang.isEmpty());
             EXPECT_FALSE(o.addDevice || o.listDevices || o.autoSetup || o.help || o.version);
         }},
        {"--opt value",
         {"--data-dir", "d", "--plugin-dir", "/p/q/../r", "--lang", "zh_CN"},
         [](const ClientOptions& o) {
             EXPECT_EQ(o.dataDir, abs("d"));
             // The path is cleaned as well as made absolute: "/p/q/../r" loses the step up and
             // becomes "/p/r".
             EXPECT_EQ(o.pluginDir, "/p/r");
             EXPECT_EQ(o.lang, "zh_CN");
         }},
        {"--opt=value",
         {"--data-dir=/tmp/x", "--lang=de", "--screenshot=shot.png", "--auto-setup"},
         [](const ClientOptions& o) {
             EXPECT_EQ(o.dataDir, "/tmp/x");
             EXPECT_EQ(o.lang, "de");
             EXPECT_EQ(o.screenshotFile, abs("shot.png"));
             EXPECT_TRUE(o.autoSetup);
         }},
        {"a value with '=' inside",
         {"--data-dir=/tmp/a=b"},
         [](const ClientOptions& o) { EXPECT_EQ(o.dataDir, "/tmp/a=b"); }},
        {"--add-device with its three values and options around them",
         {"--add-device", "Lobby", "http://127.0.0.1:8080", "operator", "--password-env=PW"},
         [](const ClientOptions& o) {
             // The option itself is a switch; its name, URL and user are read from the plain
             // arguments, in that order.
             EXPECT_TRUE(o.addDevice);
             EXPECT_EQ(o.deviceName, "Lobby");
             EXPECT_EQ(o.deviceUrl, "http://127.0.0.1:8080");
             EXPECT_EQ(o.deviceUser, "operator");
             // The option carries the name of an environment variable, not the password, so the
             // parser hands on "PW" as it stands.
             EXPECT_EQ(o.passwordEnv, "PW");
         }},
        {"--ca-file is made absolute",
         {"--add-device", "Lobby", "https://127.0.0.1", "u", "--ca-file", "certs/ca.pem"},
         [](const ClientOptions& o) { EXPECT_EQ(o.caFile, abs("certs/ca.pem")); }},
        {"--list-devices --check",
         {"--list-devices", "--check"},
         [](const ClientOptions& o) { EXPECT_TRUE(o.listDevices && o.checkDevices); }},
        {"--remove-device by name",
         {"--remove-device", "Lobby camera"},
         [](const ClientOptions& o) { EXPECT_EQ(o.removeDevice, "Lobby camera"); }},
        {"an empty device name is left for the device command to refuse",
         {"--add-device", "", "http://127.0.0.1", "u"},
         [](const ClientOptions& o) {
             // The command stays set although the name is empty, so later code can tell an empty
             // name from no --add-device at all.
             EXPECT_TRUE(o.addDevice);
             EXPECT_TRUE(o.deviceName.isEmpty());
         }},
        {"Qt's options are stepped over",
         {"-platform", "offscreen", "--list-devices", "-reverse", "-style", "fusion"},
         [](const ClientOptions& o) { EXPECT_TRUE(o.listDevices); }},
        {"--report with a named period by week",
         {"--report", "r.csv", "--period", "last-90-days", "--by", "week"},
         [](const ClientOptions& o) {
             EXPECT_EQ(o.reportPeriod, "last-90-days");
             EXPECT_EQ(o.reportBucket, "week");
             // Zero days means that no --days was given; here the named period decides the range.
             EXPECT_EQ(o.reportDays, 0);
         }},
        {"--report with a range of days",
         {"--report", "r.csv", "--from", "2024-02-01", "--to=2024-02-29"},
         [](const ClientOptions& o) {
             // 2024 is a leap year, so 29 February is a real day. The same day in 2023 is among
             // the refused lines of the next test.
             EXPECT_EQ(o.reportFrom, QDate(2024, 2, 1));
             EXPECT_EQ(o.reportTo, QDate(2024, 2, 29));
             EXPECT_TRUE(o.reportPeriod.isEmpty());
         }},
        {"--report of every device over 31 days",
         {"--report", "site.csv", "--all-devices", "--days", "31"},
         [](const ClientOptions& o) {
             // A report on every device leaves the device name empty, so the flag is what sets it
             // apart from a report where no device was named.
             EXPECT_TRUE(o.reportAllDevices);
             EXPECT_EQ(o.reportDays, 31);
             EXPECT_TRUE(o.reportDevice.isEmpty());
         }},
        {"--report of one device is not of every device",
         {"--report", "r.csv", "--device", "Lobby"},
         [](const ClientOptions& o) { EXPECT_FALSE(o.reportAllDevices); }},
        {"-h", {"-h"}, [](const ClientOptions& o) { EXPECT_TRUE(o.help); }},
        {"--help", {"--help"}, [](const ClientOptions& o) { EXPECT_TRUE(o.help); }},
        {"--version", {"--version"}, [](const ClientOptions& o) { EXPECT_TRUE(o.version); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientOptions options;
        QString error;
        // ASSERT ends the whole test at the first row that does not parse, as its options would
        // mean nothing to the check; the rows after it are then not run.
        ASSERT_TRUE(parseClientOptions(c.args, options, error)) << error.toStdString();
        // Success must leave the error text empty, not merely return true.
        EXPECT_TRUE(error.isEmpty());
        c.check(options);
    }
}

TEST(ClientOptions, RefusesBadCommandLinesWithOneLine)
{
    struct Case
    {
        QStringList args;
        // A piece of text that the message must contain, so that a line is refused for the
        // expected reason and not for some other one. Null leaves just the general rules in the
        // loop below.
        const char* reason;
    };
    // The rows cover unknown options, missing or surplus values, options without the command they
    // belong to, and commands that exclude each other. "--data-dir --list-devices" shows that an
    // option is not swallowed as the value of the one before it. "2023-02-29" has the right form
    // but names no real day, while "01.01.2024" fails on its form, so the two expect different
    // messages.
    const Case cases[] = {
        {{"--no-such-option"}, "no-such-option"},
        {{"-x"}, "'x'"},
        {{"--data-dir"}, "data-dir"},
        {{"--data-dir", "--list-devices"}, "data-dir"},
        {{"--screenshot="}, nullptr},
        {{"--lang", "../../etc/x"}, "language code"},
        {{"--lang=en/x"}, "language code"},
        {{"--add-device", "only-a-name"}, "NAME URL USER"},
        {{"--add-device", "A", "http://127.0.0.1", "u", "extra"}, "NAME URL USER"},
        {{"stray"}, "stray"},
        {{"--password-env", "X"}, "--add-device"},
        {{"--add-device", "A", "http://127.0.0.1", "u", "--list-devices"}, "separate"},
        {{"--list-devices=yes"}, "list-devices"},
        {{"--check"}, "--list-devices"},
        {{"--ca-file", "ca.pem"}, "--add-device"},
        {{"--remove-device", "A", "--list-devices"}, "separate"},
        {{"--remove-device"}, "remove-device"},
        {{"--report", "r.csv", "--remove-device", "A"}, "command of its own"},
        {{"--period", "today"}, "--report"},
        {{"--by", "day"}, "--report"},
        {{"--report", "r.csv", "--period", "today", "--days", "7"}, "separate"},
        {{"--report", "r.csv", "--to", "2024-01-01"}, "go together"},
        {{"--report", "r.csv", "--from", "2023-02-29", "--to", "2024-01-01"}, "'2023-02-29'"},
        {{"--report", "r.csv", "--from", "01.01.2024", "--to", "2024-01-01"}, "YYYY-MM-DD"},
        {{"--report", "r.csv", "--from", "2024-01-02", "--to", "2024-01-01"}, "after"},
        {{"--report", "r.csv", "--by", "Week"}, "hour, day, week or month"},
        {{"--all-devices"}, "--report"},
        {{"--all-devices", "--days", "7"}, "--report"},
        {{"--report", "r.csv", "--all-devices", "--device", "A"}, "every device"},
        {{"--report", "r.csv", "--all-devices", "--types", "parking"}, "every device"},
        {{"--report", "r.csv", "--all-devices", "--by", "day"}, "every device"},
    };
    for (const Case& c : cases) {
        // The rows have no names, so the command line itself marks a failure.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        ClientOptions options;
        QString error;
        // EXPECT lets the remaining rows run after a failure, unlike the ASSERT in the test above.
        EXPECT_FALSE(parseClientOptions(c.args, options, error));
        EXPECT_FALSE(error.isEmpty());
        // A refusal has to fit on one line and still point to --help, whatever the reason is.
        EXPECT_FALSE(error.contains('\n')) << error.toStdString();
        EXPECT_TRUE(error.contains("--help")) << error.toStdString();
        if (c.reason) {
            EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        }
    }
}

TEST(ClientOptions, HelpListsEveryOptionTheEnvironmentAndTheExitCodes)
{
    const QString help = EventDashClient::clientUsage();
    // Each text must stand in the help exactly as written, spaces included: the entry for exit
    // code 5 is sought with its indent. The last item is a macro, so the plugin folder shown has
    // to follow the build's setting.
    for (const char* text :
         {"--data-dir DIR", "--plugin-dir DIR", "--lang CODE", "--add-device NAME URL USER",
          "--password-env VAR", "--ca-file FILE", "--list-devices", "--check",
          "--remove-device NAME|GUID", "--all-devices", "  5  --report --all-devices", "keyring", "SHA-256", "--auto-setup", "--screenshot FILE", "-h, --help",
          "--version", "EVENTDASH_DATA_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
          "Exit status:", "--option=VALUE", EVENTDASH_PLUGIN_DIR_FROM_BIN})
        EXPECT_TRUE(help.contains(text)) << text;
    // The limit of 100 holds for every line of the help, so a longer description has to be
    // wrapped.
    for (const QString& line : help.split('\n'))
        EXPECT_LE(line.size(), 100) << line.toStdString();
    // Each synopsis on one line of its own, as man page generators read them.
    const QString synopsis = help.section(QStringLiteral("\n\n"), 0, 0);
    // The synopsis is what stands before the first blank line. A form that wraps onto a second
    // line fails here, because its continuation starts with neither prefix.
    for (const QString& line : synopsis.split('\n'))
        EXPECT_TRUE(line.startsWith("Usage: eventdash-client ") ||
                    line.startsWith("  or:  eventdash-client "))
            << line.toStdString();
    // The two literals are joined by the compiler, so the version macro has to be a string
    // literal.
    EXPECT_EQ(EventDashClient::clientVersionText(), "eventdash-client " EVENTDASH_VERSION);
}
