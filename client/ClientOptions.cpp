// Parsing of eventdash-client's command line.
#include "ClientOptions.h"

#include <QDir>
#include <QRegularExpression>

namespace EventDashClient {

namespace {

// Qt's own options that take a value; QApplication consumes them, we only step over them.
bool isQtOptionWithValue(const QString& arg)
{
    static const QStringList withValue = {
        "-platform", "-platformpluginpath", "-platformtheme", "-plugin",     "-qmljsdebugger",
        "-style",    "-stylesheet",         "-display",       "-geometry",   "-title",
        "-session",  "-qwindowgeometry",    "-qwindowtitle",  "-qwindowicon"};
    return withValue.contains(arg);
}

bool isQtFlag(const QString& arg)
{
    static const QStringList flags = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
    return flags.contains(arg);
}

} // namespace

bool parseClientOptions(const QStringList& args, ClientOptions& options, QString& error)
{
    auto takeValue = [&](int& i, const QString& name, QString& out) {
        if (i + 1 >= args.size() || args.at(i + 1).startsWith(QLatin1String("--"))) {
            error = QStringLiteral("%1 needs a value").arg(name);
            return false;
        }
        out = args.at(++i);
        return true;
    };

    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--data-dir")) {
            if (!takeValue(i, arg, options.dataDir))
                return false;
            options.dataDir = QDir::cleanPath(QDir::current().absoluteFilePath(options.dataDir));
        } else if (arg == QLatin1String("--plugin-dir")) {
            if (!takeValue(i, arg, options.pluginDir))
                return false;
            options.pluginDir =
                QDir::cleanPath(QDir::current().absoluteFilePath(options.pluginDir));
        } else if (arg == QLatin1String("--lang")) {
            if (!takeValue(i, arg, options.lang))
                return false;
            // The code becomes part of a resource path: letters and one region part only.
            static const QRegularExpression code(QStringLiteral("^[A-Za-z]{2,3}(_[A-Za-z]{2})?$"));
            if (!code.match(options.lang).hasMatch()) {
                error = QStringLiteral("--lang expects a language code such as en or zh_CN");
                return false;
            }
        } else if (arg == QLatin1String("--add-device")) {
            if (i + 3 >= args.size()) {
                error = QStringLiteral("--add-device needs NAME URL USER");
                return false;
            }
            options.addDevice = true;
            options.deviceName = args.at(++i);
            options.deviceUrl = args.at(++i);
            options.deviceUser = args.at(++i);
        } else if (arg == QLatin1String("--password-env")) {
            if (!takeValue(i, arg, options.passwordEnv))
                return false;
        } else if (arg == QLatin1String("--list-devices")) {
            options.listDevices = true;
        } else if (arg == QLatin1String("--auto-setup")) {
            options.autoSetup = true;
        } else if (arg == QLatin1String("--screenshot")) {
            if (!takeValue(i, arg, options.screenshotFile))
                return false;
            options.screenshotFile =
                QDir::cleanPath(QDir::current().absoluteFilePath(options.screenshotFile));
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else if (isQtOptionWithValue(arg)) {
            ++i;
        } else if (isQtFlag(arg)) {
            continue;
        } else {
            error = QStringLiteral("unknown argument: %1").arg(arg);
            return false;
        }
    }

    if (!options.passwordEnv.isEmpty() && !options.addDevice) {
        error = QStringLiteral("--password-env belongs to --add-device");
        return false;
    }
    if (options.addDevice && options.listDevices) {
        error = QStringLiteral("--add-device and --list-devices are separate commands");
        return false;
    }
    return true;
}

QString clientUsage()
{
    return QStringLiteral(
        "Usage: eventdash-client [--data-dir DIR] [--plugin-dir DIR] [--lang en]\n"
        "                        [--auto-setup] [--screenshot FILE]\n"
        "       eventdash-client [--data-dir DIR] --add-device NAME URL USER [--password-env VAR]\n"
        "       eventdash-client [--data-dir DIR] --list-devices\n"
        "\n"
        "  --data-dir DIR      folder for the device registry, settings and logs\n"
        "  --plugin-dir DIR    folder of the AI modules (default: <program>/../lib/eventdash/plugins)\n"
        "  --lang CODE         language of the texts: en, de (default: the system's, else en)\n"
        "  --add-device        registers a device and prints its GUID; the password is never stored:\n"
        "                      name the environment variable that holds it with --password-env,\n"
        "                      or leave it out to be asked at first use\n"
        "  --list-devices      prints the registered devices (never a password)\n"
        "  --auto-setup        runs the first module's setup with the first device, then waits for it\n"
        "  --screenshot FILE   writes a PNG of the window once shown, then exits\n");
}

} // namespace EventDashClient
