// --add-device, --list-devices and --remove-device: input checks, registry calls, printed output.
#include "DeviceCommands.h"

#include "ClientOptions.h"
#include "DeviceData.h"
#include "Drumvel/DeviceRegistry.h"
#include "Mirsk/Trust.h"
#include "Pelgast/DeviceStatus.h"

#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>

#include <thread>
#include <vector>

namespace EventDashClient {

namespace {

// Carries out the commands that add, list and remove devices in the registry. Each command gets
// the registry from its caller, writes its result to `out` and its explanations to `err`, and
// returns the process exit code. Adding passes the options through checkNewDevice first, so the
// registry sees only input that passed. Listing and removing reload the registry before they read
// it and stop when that fails. Removing deletes the modules' data through forgetDeviceData before
// it deletes the registry entry.
bool hasControlCharacters(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// The checks run in order and the first failure is the one reported, so a user with two mistakes
// sees them one at a time.
QString checkNewDevice(const ClientOptions& options)
{
    if (options.deviceName.trimmed().isEmpty())
        return QStringLiteral("the device needs a name");
    // Tab and newline count as control characters, and listDevices separates columns and rows with
    // them: a tab in a name would shift the later columns of its row. The name is tested
    // untrimmed, so one that ends in a newline is refused although addDevice would trim it.
    if (hasControlCharacters(options.deviceName) || hasControlCharacters(options.deviceUser))
        return QStringLiteral("the name and the user may not contain control characters");
    if (options.deviceUser.isEmpty())
        return QStringLiteral("the device needs a user name");

    // addDevice stores the text as typed, not this QUrl. StrictMode therefore matters: the default
    // tolerant mode would repair some mistakes while parsing, and a text with those mistakes would
    // pass.
    const QUrl url(options.deviceUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QStringLiteral("the URL must start with http:// or https://");
    if (url.host().isEmpty())
        return QStringLiteral("the URL has no host");
    // A password in the URL would end up in the registry file in clear.
    if (!url.userInfo().isEmpty())
        return QStringLiteral("the URL may not contain a user name or password; "
                              "give the user separately and the password through --password-env");
    // A bare "?" or "#" at the end counts too, even with nothing after it.
    if (url.hasQuery() || url.hasFragment())
        return QStringLiteral("the URL must be the device's base address, without ? or #");

    // Static, so the pattern is built once. CAM_PW1 matches, 1CAM fails on its first character and
    // CAM-PW on the hyphen. No name at all is allowed, which is why the test below skips an empty
    // one.
    static const QRegularExpression envName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!options.passwordEnv.isEmpty() && !envName.match(options.passwordEnv).hasMatch())
        return QStringLiteral("--password-env needs the name of an environment variable");
    // The CA file is optional. checkCaFile returns its reason as text, and an empty text means the
    // file was accepted.
    if (!options.caFile.isEmpty())
        if (const std::string problem = Mirsk::checkCaFile(options.caFile.toStdString());
            !problem.empty())
            return QString::fromStdString(problem);
    return QString();
}

// Does nothing to the registry until checkNewDevice has accepted the options. The notes about the
// password come after a successful add and do not change the exit code 0.
int addDevice(Drumvel::CDeviceRegistry& registry, const ClientOptions& options, QTextStream& out,
              QTextStream& err)
{
    const QString problem = checkNewDevice(options);
    if (!problem.isEmpty()) {
        err << "eventdash-client: device not added: " << problem << Qt::endl;
        return 1;
    }
    Drumvel::DeviceEntry entry;
    entry.name = options.deviceName.trimmed().toStdString();
    QString url = options.deviceUrl;
    // Removes every trailing slash: a URL ending in "/api//" is stored ending in "/api". The loop
    // cannot eat into the "//" after the scheme, because checkNewDevice has made sure that a host
    // follows it.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    entry.baseUrl = url.toStdString();
    entry.user = options.deviceUser.toStdString();
    entry.passwordEnv = options.passwordEnv.toStdString();
    entry.caFile = options.caFile.toStdString();

    std::string error;
    Drumvel::RegistryFailure failure = Drumvel::RegistryFailure::kNone;
    // An empty GUID is the sign of failure; `failure` then only selects the exit code, so that a
    // caller can tell a name already taken from other refusals.
    const std::string guid = registry.add(entry, &error, &failure);
    if (guid.empty()) {
        err << "eventdash-client: device not added: " << fromStd(error) << Qt::endl;
        return failure == Drumvel::RegistryFailure::kDuplicateName ? ExitUsage : ExitFailed;
    }
    out << fromStd(guid) << Qt::endl;
    // True for a variable that is unset and also for one set to an empty value. The device is
    // registered either way, as the variable is needed only at connection time.
    if (!options.passwordEnv.isEmpty() &&
        qEnvironmentVariableIsEmpty(qPrintable(options.passwordEnv)))
        err << "eventdash-client: note: " << options.passwordEnv
            << " is not set now; set it before the client connects to the device" << Qt::endl;
    else if (options.passwordEnv.isEmpty())
        err << "eventdash-client: note: the client will ask for the password when it first connects"
            << Qt::endl;
    return 0;
}

int listDevices(Drumvel::CDeviceRegistry& registry, bool check, QTextStream& out,
                QTextStream& err)
{
    std::string error;
    if (!registry.reload(&error)) {
        err << "eventdash-client: the device list cannot be read: " << fromStd(error) << Qt::endl;
        return ExitFailed;
    }
    const std::vector<Drumvel::DeviceEntry> devices = registry.list();
    // All at once: a few silent devices cost one time-out, not one each.
    std::vector<Pelgast::DeviceStatus> states(devices.size());
    // `states` already has its full size, so no thread can make it reallocate, and each thread
    // writes only its own element. That is why no lock is needed, and why all threads must be
    // joined before the table below reads the results.
    if (check) {
        std::vector<std::thread> askers;
        for (size_t i = 0; i < devices.size(); ++i)
            askers.emplace_back(
                [&states, &devices, i] { states[i] = Pelgast::checkDevice(devices[i].guid, 5000); });
        for (std::thread& t : askers)
            t.join();
    }
    out << "NAME\tGUID\tURL\tUSER\tPASSWORD" << (check ? "\tSTATE\tREASON" : "") << '\n';
    for (size_t i = 0; i < devices.size(); ++i) {
        const Drumvel::DeviceEntry& device = devices[i];
        // The variable wins over the keyring flag: a device with passwordEnv CAM_PW and `keyring`
        // set is listed as env:CAM_PW.
        const QString source = !device.passwordEnv.empty()
                                   ? QStringLiteral("env:") + fromStd(device.passwordEnv)
                               : device.keyring ? QStringLiteral("keyring")
                                                : QStringLiteral("prompt");
        out << fromStd(device.name) << '\t' << fromStd(device.guid) << '\t'
            << fromStd(device.baseUrl) << '\t' << fromStd(device.user) << '\t' << source;
        if (check) {
            const Pelgast::DeviceStatus& status = states[i];
            // A usable device gets an empty REASON, but its tab is still written, so each row
            // keeps seven columns. Tabs and newlines inside a reason become spaces to keep one
            // device on one line.
            QString reason = status.state == Pelgast::kDeviceUsable ? QString() : status.reason();
            reason.replace(QLatin1Char('\t'), QLatin1Char(' '));
            reason.replace(QLatin1Char('\n'), QLatin1Char(' '));
            out << '\t' << status.stateText() << '\t' << reason;
        }
        out << '\n';
    }
    out.flush();
    return ExitOk;
}

int removeDevice(Drumvel::CDeviceRegistry& registry, const QString& nameOrGuid,
                 const QString& pluginFolder, QTextStream& out, QTextStream& err)
{
    std::string error;
    if (!registry.reload(&error)) {
        err << "eventdash-client: the device list cannot be read: " << fromStd(error) << Qt::endl;
        return ExitFailed;
    }
    // An exact GUID match is tried first and ends the search, so a device whose name happens to
    // equal another one's GUID cannot make the request ambiguous.
    const std::string wanted = nameOrGuid.toStdString();
    std::vector<Drumvel::DeviceEntry> matches;
    for (const Drumvel::DeviceEntry& device : registry.list())
        if (device.guid == wanted)
            matches = {device};
    // Names are compared without case and outer spaces, so "cam 1 " finds "Cam 1". All matches are
    // collected, because more than one must be refused below rather than settled by list order.
    if (matches.empty())
        for (const Drumvel::DeviceEntry& device : registry.list())
            if (QString::fromStdString(device.name).trimmed().compare(nameOrGuid.trimmed(),
                                                                     Qt::CaseInsensitive) == 0)
                matches.push_back(device);
    if (matches.empty()) {
        err << "eventdash-client: no registered device is called \"" << nameOrGuid
            << "\" (see --list-devices)" << Qt::endl;
        return ExitUsage;
    }
    if (matches.size() > 1) {
        err << "eventdash-client: " << matches.size() << " devices are called \"" << nameOrGuid
            << "\"; name one by its GUID (see --list-devices)" << Qt::endl;
        return ExitUsage;
    }
    // Refers to a copy held in `matches`, not to the registry's own entry, so its name and GUID
    // can still be printed after registry.remove().
    const Drumvel::DeviceEntry& device = matches.front();
    // The modules' data first: when that fails the device stays, and the command can be run
    // again.
    QString moduleError;
    if (!forgetDeviceData(pluginFolder, device.guid, &moduleError)) {
        err << "eventdash-client: device \"" << fromStd(device.name)
            << "\" not removed: " << moduleError << Qt::endl;
        return ExitFailed;
    }
    // The modules' data is already gone here. A failure concerns the registry's part alone, and
    // running the command again passes through the modules once more.
    if (!registry.remove(device.guid, &error)) {
        err << "eventdash-client: device \"" << fromStd(device.name)
            << "\" not removed: " << fromStd(error) << Qt::endl;
        return ExitFailed;
    }
    out << fromStd(device.guid) << Qt::endl;
    return ExitOk;
}

} // namespace EventDashClient
