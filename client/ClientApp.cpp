// eventdash-client's start-up: options, data folder and log, device commands, language, window,
// screenshot.
#include "ClientApp.h"

#include "AutoSetup.h"
#include "ClientOptions.h"
#include "ClientSettingsDialog.h"
#include "ClientWindow.h"
#include "CloseRequestFilter.h"
#include "DeviceCommands.h"
#include "PasswordPrompt.h"
#include "PluginLoader.h"
#include "ReportCommand.h"
#include "SingleInstance.h"

#include "Drumvel/DemoDevice.h"
#include "Drumvel/DeviceRegistry.h"
#include "Mirsk/DataStatisticsComm.h"
#include "EventDashConfig.h"
#include "Kestova/UserDataPath.h"
#include "Vorlek/Log.h"
#include "Vorlek/Singleton.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QFileInfo>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace EventDashClient {

namespace {

// lupdate files the texts of free functions under their namespace; they are looked up there.
QString tr(const char* text)
{
    return QCoreApplication::translate("EventDashClient", text);
}

std::string local(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

// Qt's messages in a command-line run: into the log, never onto the terminal (a fatal one still
// ends the process).
void logQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const std::string text = "Qt: " + message.toStdString();
    switch (type) {
    case QtDebugMsg:
        VLOG_DEBUG("%s", text.c_str());
        break;
    case QtInfoMsg:
        VLOG_INFO("%s", text.c_str());
        break;
    case QtFatalMsg:
        VLOG_ERROR("%s", text.c_str());
        std::fprintf(stderr, "eventdash-client: %s\n", text.c_str());
        std::abort();
    default:
        VLOG_WARN("%s", text.c_str());
        break;
    }
}

// Everything the window found missing, for the person who ran a screenshot from a script.
void printMessages(const ClientWindow& window, QTextStream& err)
{
    for (const ClientMessage& message : window.messages())
        err << "eventdash-client: "
            << (message.severity == ClientMessage::Severity::Problem ? "problem: " : "warning: ")
            << message.text << Qt::endl;
}

void addRegistryMessages(ClientWindow& window, Drumvel::CDeviceRegistry& registry)
{
    std::string error;
    if (!registry.reload(&error)) {
        VLOG_ERROR("device registry unreadable: %s", error.c_str());
        window.addMessage(
            ClientMessage::Severity::Warning,
            tr("The list of devices cannot be read: %1").arg(QString::fromStdString(error)));
        return;
    }
    // Without a device the dashboard itself offers the first steps.
    const auto devices = registry.list();
    for (const Drumvel::DeviceEntry& device : devices) {
        if (!device.passwordEnv.empty() && qEnvironmentVariableIsEmpty(device.passwordEnv.c_str()))
            window.addMessage(
                ClientMessage::Severity::Warning,
                tr("The password of device \"%1\" should be in the environment variable "
                   "%2, which is not set; you will be asked for it.")
                    .arg(QString::fromStdString(device.name),
                         QString::fromStdString(device.passwordEnv)));
    }
}

// SIGTERM and SIGINT become a normal quit through the event loop: the handler only writes a byte
// that a socket notifier on the GUI thread reads.
int g_signalFds[2] = {-1, -1};

void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &byte, 1);
}

void installQuitSignals(ClientWindow& window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0) {
        VLOG_WARN("no quit on SIGTERM/SIGINT through the event loop: socketpair failed");
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalFds[1], &byte, 1);
        notifier->setEnabled(false);
        VLOG_INFO("quit signal received, closing");
        window.close();
    });
    struct sigaction action
    {
    };
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// Nothing may keep the client waiting for a device once it quits: every request and probe still
// running ends at once, and the workers are done before the modules' code is let go.
void endDeviceTraffic()
{
    Mirsk::CDataStatisticsComm::abortAll();
    Drumvel::CDeviceRegistry::abortProbes();
    QThreadPool::globalInstance()->waitForDone(2000);
}

// The last entry of the log, however the client ends.
struct StoppedEntry
{
    ~StoppedEntry() { VLOG_INFO("client stopped"); }
};

} // namespace

QString languageFilePath(const QString& lang)
{
    // The installed file wins over the copy in the resources: a language can be corrected or added
    // without a rebuild.
    const QString installed = QDir::cleanPath(
        QCoreApplication::applicationDirPath() +
        QStringLiteral("/" EVENTDASH_DATA_DIR_FROM_BIN "/translations/eventdash_%1.qm").arg(lang));
    if (QFileInfo(installed).isFile())
        return installed;
    return QStringLiteral(":/i18n/eventdash_%1.qm").arg(lang);
}

QString chooseLanguage(const QString& requested, const QLocale& locale)
{
    if (!requested.isEmpty())
        return requested;
    for (QString name : locale.uiLanguages()) {
        name.replace(QLatin1Char('-'), QLatin1Char('_'));
        for (const QString& candidate : {name, name.section(QLatin1Char('_'), 0, 0)}) {
            if (QFile::exists(languageFilePath(candidate)))
                return candidate;
        }
    }
    return QStringLiteral("en");
}

bool installLanguage(const QString& lang, QTranslator& translator, QString* warning)
{
    const QString path = languageFilePath(lang);
    if (QFile::exists(path) && translator.load(path)) {
        QCoreApplication::installTranslator(&translator);
        return true;
    }
    // Without a language file every text would show as its key ("NextRefreshAt") and texts with
    // figures would lose them: English stands in.
    const QString english = languageFilePath(QStringLiteral("en"));
    const bool inEnglish = lang != QLatin1String("en") && translator.load(english);
    VLOG_WARN("language file %s not found; %s", local(path).c_str(),
              inEnglish ? "texts are shown in English" : "texts stay untranslated");
    if (warning)
        *warning = (inEnglish ? tr("The texts for the language \"%1\" are missing; the texts "
                                   "are shown in English.")
                              : tr("The texts for the language \"%1\" are missing; some texts may "
                                   "show as internal names."))
                       .arg(lang);
    if (inEnglish)
        QCoreApplication::installTranslator(&translator);
    return false;
}

int runClient(int argc, char** argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    ClientOptions options;
    QString error;
    if (!parseClientOptions(args, options, error)) {
        err << "eventdash-client: " << error << Qt::endl;
        return ExitUsage;
    }
    if (options.help) {
        out << clientUsage();
        return ExitOk;
    }
    if (options.version) {
        out << clientVersionText() << Qt::endl;
        return ExitOk;
    }

    auto& dataPath = Vorlek::CSingleton<Kestova::CUserDataPath>::Instance();
    if (!options.dataDir.isEmpty())
        dataPath.setDataRoot(local(options.dataDir));
    // A command-line run prints one line for a failure and nothing else: its log lines and Qt's
    // own warnings (a platform plug-in, QStandardPaths) go to the log file only.
    const bool commandLine =
        options.addDevice || options.listDevices || !options.removeDevice.isEmpty() ||
        !options.reportFile.isEmpty();
    if (commandLine) {
        Vorlek::details::CLog::setConsole(false);
        qInstallMessageHandler(logQtMessage);
    }
    const std::string logRoot = dataPath.logRoot();
    const bool logFileOk = Vorlek::details::CLog::configureFile(logRoot + "client.log");

    if (options.addDevice || options.listDevices || !options.removeDevice.isEmpty()) {
        QCoreApplication app(argc, argv);
        auto& registry = Drumvel::CDeviceRegistry::Instance();
        if (options.addDevice)
            return addDevice(registry, options, out, err);
        if (options.listDevices)
            return listDevices(registry, options.checkDevices, out, err);
        return removeDevice(registry, options.removeDevice,
                            options.pluginDir.isEmpty() ? PluginLoader::defaultFolder()
                                                        : options.pluginDir,
                            out, err);
    }

    const StoppedEntry stopped;
    // A report needs no screen: it is what a scheduled job runs.
    if (!options.reportFile.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("eventdash-client"));
    QApplication::setApplicationDisplayName(tr("Event Dashboard"));
    // The desktop file's name: a Wayland desktop finds the client's name and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.eventdash.EventDashboard"));

    // Before any module loads: modules translate their texts while they build their widgets.
    // A language asked for by name also gives its number format ("4,269" or "4.269"); otherwise
    // the numbers follow the system's locale.
    // --lang first, then the language chosen in the client's settings, then the system's.
    const QString windowSettings =
        QString::fromLocal8Bit(dataPath.configRoot().c_str()) + QStringLiteral("client-window.ini");
    const QString lang = options.lang.isEmpty() ? storedLanguage(windowSettings) : options.lang;
    if (!lang.isEmpty())
        QLocale::setDefault(QLocale(lang));
    QTranslator translator;
    QString languageWarning;
    installLanguage(chooseLanguage(lang, QLocale::system()), translator, &languageWarning);

    const QString pluginDir =
        options.pluginDir.isEmpty() ? PluginLoader::defaultFolder() : options.pluginDir;
    if (!options.reportFile.isEmpty()) {
        installTerminalPasswordPrompt(Drumvel::CDeviceRegistry::Instance());
        return runReportCommand(options, pluginDir, out, err);
    }
    // One window per data folder: two would write the same settings and registry. A second
    // start brings the first window to the front; a scripted run says why it cannot run.
    const bool scripted = options.autoSetup || !options.screenshotFile.isEmpty();
    const QString configFolder = QString::fromLocal8Bit(dataPath.configRoot().c_str());
    QDir().mkpath(configFolder);
    SingleInstance instance(configFolder);
    const SingleInstance::Claim claim = instance.claim();
    if (claim == SingleInstance::Claim::OtherRunning) {
        if (!scripted && instance.askOwnerToRaise()) {
            out << tr("Event Dashboard is already running for \"%1\"; its window was brought to "
                      "the front.")
                       .arg(QDir::toNativeSeparators(configFolder))
                << Qt::endl;
            return ExitOk;
        }
        err << "eventdash-client: "
            << tr("another eventdash-client (process %1) uses the data folder \"%2\".")
                   .arg(instance.ownerPid())
                   .arg(QDir::toNativeSeparators(configFolder))
            << Qt::endl;
        return ExitFailed;
    }
    if (claim == SingleInstance::Claim::Failed)
        VLOG_WARN("no lock file in %s: a second client is not held off",
                  local(configFolder).c_str());

    // The window state is kept with the settings.
    ClientWindow window(pluginDir, QString::fromLocal8Bit(dataPath.configRoot().c_str()) +
                                       QStringLiteral("client-window.ini"));
    if (!languageWarning.isEmpty())
        window.addMessage(ClientMessage::Severity::Warning, languageWarning);
    if (!logFileOk)
        window.addMessage(ClientMessage::Severity::Warning,
                          tr("The log file in \"%1\" cannot be written.")
                              .arg(QString::fromLocal8Bit(logRoot.c_str())));

    auto& registry = Drumvel::CDeviceRegistry::Instance();
    installPasswordPrompt(registry);
    // A demo device tried before comes back with the client, before the modules search on load.
    if (Drumvel::CDemoDevice::isAvailable())
        Drumvel::CDemoDevice::Instance().resume();
    addRegistryMessages(window, registry);

    // Closing the window quits at once, also from inside a module's waiting dialog (quitting
    // leaves every running event loop).
    QObject::connect(&window, &ClientWindow::windowClosed, &app, &QCoreApplication::quit);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &endDeviceTraffic);
    installQuitSignals(window);
    // The ✕ and the window manager's close quit also while a module's waiting dialog is open.
    CloseRequestFilter closeFilter(&window,
                                   window.findChild<QWidget*>(QStringLiteral("m_pBtnClose")));
    app.installNativeEventFilter(&closeFilter);

    window.loadModules();
    window.setAutoSetupHook(makeAutoSetupHook());
    window.restoreWindowState();
    window.show();

    // Only now, with the modules loaded and the window shown: the event loop that answers a second
    // start follows at once. Listening before the modules load let a second start connect and
    // then wait out its time-out while a loaded machine was still loading them, and so be told
    // that another client uses the folder instead of finding this window brought to the front.
    if (claim == SingleInstance::Claim::Owner)
        instance.listen([&window] {
            if (window.isMinimized())
                window.showNormal();
            window.show();
            window.raise();
            window.activateWindow();
        });

    int exitCode = 0;
    auto takeScreenshot = [&](bool setupOk) {
        QString screenshotError;
        const bool saved = window.saveScreenshot(options.screenshotFile, &screenshotError);
        if (!saved)
            window.addMessage(ClientMessage::Severity::Problem, screenshotError);
        printMessages(window, err);
        if (saved)
            out << options.screenshotFile << Qt::endl;
        exitCode = (saved && setupOk && !window.hasProblems()) ? ExitOk : ExitFailed;
        QCoreApplication::exit(exitCode);
    };
    if (scripted) {
        // Let the window lay out and paint once, and the module's search on load end (drawn or
        // failed), before anything is pressed or drawn: the picture shows the settled dashboard.
        QTimer::singleShot(500, &window, [&] {
            whenModuleSettled(window, [&](bool settled) {
                if (!settled)
                    window.addMessage(ClientMessage::Severity::Warning,
                                      tr("The dashboard's first search did not end in time."));
                if (!options.autoSetup) {
                    // Give the module's last repaint a moment after its search ended.
                    QTimer::singleShot(300, &window, [&takeScreenshot] { takeScreenshot(true); });
                    return;
                }
                window.runAutoSetup([&](bool ok, const QString&) {
                    whenModuleSettled(window, [&, ok](bool) {
                        if (!options.screenshotFile.isEmpty())
                            QTimer::singleShot(300, &window,
                                               [&takeScreenshot, ok] { takeScreenshot(ok); });
                        else if (!ok)
                            printMessages(window, err);
                    });
                });
            });
        });
    }
    const int rc = app.exec();
    endDeviceTraffic();
    return options.screenshotFile.isEmpty() ? rc : exitCode;
}

} // namespace EventDashClient
