// --add-device and --list-devices: input checks, registry calls, printed output.
#include "DeviceCommands.h"

#include "ClientOptions.h"
#include "Drumvel/DeviceRegistry.h"

#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>

namespace EventDashClient {

namespace {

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

QString checkNewDevice(const ClientOptions& options)
{
    if (options.deviceName.trimmed().isEmpty())
        return QStringLiteral("the device needs a name");
    if (hasControlCharacters(options.deviceName) || hasControlCharacters(options.deviceUser))
        return QStringLiteral("the name and the user may not contain control characters");
    if (options.deviceUser.isEmpty())
        return QStringLiteral("the device needs a user name");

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
    if (url.hasQuery() || url.hasFragment())
        return QStringLiteral("the URL must be the device's base address, without ? or #");

    static const QRegularExpression envName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!options.passwordEnv.isEmpty() && !envName.match(options.passwordEnv).hasMatch())
        return QStringLiteral("--password-env needs the name of an environment variable");
    return QString();
}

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
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    entry.baseUrl = url.toStdString();
    entry.user = options.deviceUser.toStdString();
    entry.passwordEnv = options.passwordEnv.toStdString();

    std::string error;
    const std::string guid = registry.add(entry, &error);
    if (guid.empty()) {
        err << "eventdash-client: device not added: " << fromStd(error) << Qt::endl;
        return 1;
    }
    out << fromStd(guid) << Qt::endl;
    if (!options.passwordEnv.isEmpty() &&
        qEnvironmentVariableIsEmpty(qPrintable(options.passwordEnv)))
        err << "eventdash-client: note: " << options.passwordEnv
            << " is not set now; set it before the client connects to the device" << Qt::endl;
    else if (options.passwordEnv.isEmpty())
        err << "eventdash-client: note: the client will ask for the password when it first connects"
            << Qt::endl;
    return 0;
}

int listDevices(Drumvel::CDeviceRegistry& registry, QTextStream& out, QTextStream& err)
{
    std::string error;
    if (!registry.reload(&error)) {
        err << "eventdash-client: the device list cannot be read: " << fromStd(error) << Qt::endl;
        return 1;
    }
    out << "GUID\tNAME\tURL\tUSER\tPASSWORD\n";
    for (const Drumvel::DeviceEntry& device : registry.list()) {
        const QString source = device.passwordEnv.empty()
                                   ? QStringLiteral("prompt")
                                   : QStringLiteral("env:") + fromStd(device.passwordEnv);
        out << fromStd(device.guid) << '\t' << fromStd(device.name) << '\t'
            << fromStd(device.baseUrl) << '\t' << fromStd(device.user) << '\t' << source << '\n';
    }
    out.flush();
    return 0;
}

} // namespace EventDashClient
