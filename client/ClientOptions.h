// The command line of eventdash-client, parsed without a QApplication (the device commands need no
// display).
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace EventDashClient {

struct ClientOptions
{
    QString dataDir;   // --data-dir, made absolute; empty: the standard per-user folders
    QString pluginDir; // --plugin-dir, made absolute; empty: the installed plug-in folder
    QString lang;      // --lang; empty: the system locale's language, or English

    bool addDevice = false; // --add-device NAME URL USER [--password-env VAR] [--ca-file FILE]
    QString deviceName;
    QString deviceUrl;
    QString deviceUser;
    QString passwordEnv;
    QString caFile; // --ca-file FILE, made absolute

    bool listDevices = false;
    bool checkDevices = false; // --check with --list-devices
    QString removeDevice;      // --remove-device NAME|GUID
    bool autoSetup = false;
    QString screenshotFile; // --screenshot FILE, made absolute

    QString reportFile;      // --report FILE, made absolute: write a report and exit
    QString reportDevice;    // --device NAME|GUID
    int reportDays = 0;      // --days 7|31; 0: the stored period
    QStringList reportTypes; // --types a,b,c
    QString reportPeriod;    // --period NAME ("last-90-days"); the module knows the names
    QDate reportFrom;        // --from and --to YYYY-MM-DD, local days, both included
    QDate reportTo;
    QString reportBucket;    // --by hour|day|week|month; empty: chosen for the period
    bool reportAllDevices = false; // --all-devices: the site overview of every registered device
    bool help = false;
    bool version = false;
};

// Exit codes of eventdash-client.
enum ClientExitCode
{
    ExitOk = 0,
    ExitFailed = 1,        // a device command, the screenshot or a step before it failed
    ExitUsage = 2,         // the command line is wrong (or a report's device or types, or a
                           // device name already registered)
    ExitUnreachable = 3,   // --report: the device cannot be reached
    ExitWrongPassword = 4, // --report: the device refused the user name or password
    ExitSomeDevicesFailed = 5, // --report --all-devices: written, but a device did not answer
};

// Parses the arguments after the program name; options take their value as `--opt value` or
// `--opt=value`. Qt's own options (-platform, -style, ...) are left for QApplication and skipped
// here. False with a one-line `error` on a bad command line.
bool parseClientOptions(const QStringList& args, ClientOptions& options, QString& error);

// The --help text: synopsis, every option, the environment variables and the exit codes.
QString clientUsage();

// "eventdash-client VERSION".
QString clientVersionText();

} // namespace EventDashClient
