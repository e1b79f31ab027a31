// The command line of eventdash-client, parsed without a QApplication (the device commands need no
// display).
#pragma once

#include <QString>
#include <QStringList>

namespace EventDashClient {

struct ClientOptions
{
    QString dataDir;   // --data-dir; empty: the data folder's default
    QString pluginDir; // --plugin-dir, made absolute; empty: <exe dir>/../lib/eventdash/plugins
    QString lang;      // --lang; empty: the system locale's language, or English

    bool addDevice = false; // --add-device NAME URL USER [--password-env VAR]
    QString deviceName;
    QString deviceUrl;
    QString deviceUser;
    QString passwordEnv;

    bool listDevices = false;
    bool autoSetup = false;
    QString screenshotFile; // --screenshot FILE, made absolute
    bool help = false;
};

// Parses the arguments after the program name. Qt's own options (-platform, -style, ...) are
// left for QApplication and skipped here. False with a readable `error` on a bad command line.
bool parseClientOptions(const QStringList& args, ClientOptions& options, QString& error);

QString clientUsage();

} // namespace EventDashClient
