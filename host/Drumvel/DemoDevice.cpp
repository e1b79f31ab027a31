// Starts, registers and stops the simulated demo device.
#include "Drumvel/DemoDevice.h"

#include "Drumvel/DeviceRegistry.h"
#include "Kestova/UserDataPath.h"
#include "Vorlek/Log.h"
#include "Vorlek/Singleton.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>

#include <csignal>
#include <sys/prctl.h>

namespace Drumvel {

namespace {

// 24 characters from the system's random source: the demo's password lives only in this process
// and in the simulator's environment.
std::string randomPassword()
{
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string password;
    for (int i = 0; i < 24; ++i)
        password +=
            kAlphabet[QRandomGenerator::system()->bounded(static_cast<int>(sizeof kAlphabet - 1))];
    return password;
}

const char kListening[] = "listening on ";

// The simulator ends with the client however the client ends (a crash, a lost display): the
// kernel sends it SIGTERM when its parent goes.
class CChildProcess : public QProcess
{
protected:
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGTERM); }
};

} // namespace

QString CDemoDevice::simulatorPath()
{
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/eventdash-devicesim");
}

bool CDemoDevice::isAvailable()
{
    const QFileInfo program(simulatorPath());
    return program.isFile() && program.isExecutable();
}

CDemoDevice& CDemoDevice::Instance()
{
    static CDemoDevice* instance = [] {
        const std::string dataRoot =
            Vorlek::CSingleton<Kestova::CUserDataPath>::Instance().dataRoot();
        auto* device = new CDemoDevice(CDeviceRegistry::Instance(), simulatorPath(),
                                       QString::fromLocal8Bit(dataRoot.c_str()) +
                                           QStringLiteral("demo-device.db"),
                                       QCoreApplication::instance());
        // The simulator must never outlive the client.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, device,
                         &CDemoDevice::stop);
        return device;
    }();
    return *instance;
}

CDemoDevice::CDemoDevice(CDeviceRegistry& registry, QString simulator, QString dbPath,
                         QObject* parent)
    : QObject(parent), m_registry(registry), m_qstrSimulator(std::move(simulator)),
      m_qstrDbPath(std::move(dbPath))
{
    m_timerStart.setSingleShot(true);
    connect(&m_timerStart, &QTimer::timeout, this, [this] {
        fail(tr("The demo device did not start within %1 s.").arg(m_iStartTimeoutMs / 1000));
    });
}

CDemoDevice::~CDemoDevice()
{
    stop();
}

QString CDemoDevice::deviceName()
{
    return tr("Demo device");
}

bool CDemoDevice::isRunning() const
{
    return m_pProcess && m_pProcess->state() != QProcess::NotRunning;
}

void CDemoDevice::start(Done done)
{
    if (!m_strGuid.empty() && isRunning()) {
        done(true, m_strGuid, QString());
        return;
    }
    m_vecWaiting.push_back(std::move(done));
    if (m_pProcess)
        return; // starting: answered when it listens or fails

    m_strPassword = randomPassword();
    m_output.clear();
    m_qstrUrl.clear();
    m_pProcess = std::make_unique<CChildProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("EVENTDASH_SIM_PASSWORD"), QString::fromStdString(m_strPassword));
    m_pProcess->setProcessEnvironment(env);
    m_pProcess->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_pProcess.get(), &QProcess::readyReadStandardOutput, this, &CDemoDevice::onOutput);
    connect(m_pProcess.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            fail(tr("The device simulator \"%1\" cannot be started: %2")
                     .arg(m_qstrSimulator, m_pProcess->errorString()));
    });
    connect(m_pProcess.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus) {
                const QString said = QString::fromLocal8Bit(m_pProcess->readAllStandardError())
                                         .trimmed()
                                         .section(QLatin1Char('\n'), -1);
                if (m_qstrUrl.isEmpty())
                    fail(tr("The demo device stopped at once (exit code %1). %2").arg(code).arg(said));
                else
                    VLOG_WARN("demo device stopped (exit code %d)", code);
            });
    QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                     QStringLiteral("--db"), m_qstrDbPath};
    // A device brought back keeps the history it showed; a new one gets a month of its own.
    if (m_strResumeGuid.empty() || !QFileInfo::exists(m_qstrDbPath)) {
        QFile::remove(m_qstrDbPath);
        args << QStringLiteral("--generate")
             << QStringLiteral("days=31,tasks=40,seed=%1")
                    .arg(QRandomGenerator::global()->bounded(1, 100000));
    }
    m_pProcess->start(m_qstrSimulator, args);
    m_timerStart.start(m_iStartTimeoutMs);
}

bool CDemoDevice::resume(int timeoutMs)
{
    if (m_pProcess || !QFileInfo(m_qstrSimulator).isExecutable())
        return false;
    const QSettings kept(markerPath(), QSettings::IniFormat);
    const std::string guid = kept.value(QStringLiteral("demo/guid")).toString().toStdString();
    if (guid.empty() || !m_registry.find(guid))
        return false;
    m_strResumeGuid = guid;
    bool answered = false;
    bool ok = false;
    start([&](bool started, const std::string&, const QString&) {
        answered = true;
        ok = started;
    });
    // Before the modules search on load: the simulator reads an existing store in well under a
    // second, so the start-up waits for it rather than showing the device as unreachable.
    QElapsedTimer waited;
    waited.start();
    while (!answered && m_pProcess && waited.elapsed() < timeoutMs)
        m_pProcess->waitForReadyRead(50);
    if (!answered)
        fail(tr("The demo device did not start within %1 s.").arg(timeoutMs / 1000));
    m_strResumeGuid.clear();
    return ok;
}

QString CDemoDevice::markerPath() const
{
    return m_qstrDbPath + QStringLiteral(".ini");
}

void CDemoDevice::onOutput()
{
    if (!m_pProcess || !m_qstrUrl.isEmpty())
        return;
    m_output += m_pProcess->readAllStandardOutput();
    const int newline = m_output.indexOf('\n');
    if (newline < 0)
        return;
    const QString line = QString::fromUtf8(m_output.left(newline)).trimmed();
    if (!line.startsWith(QLatin1String(kListening))) {
        fail(tr("The demo device answered in an unknown way: %1").arg(line));
        return;
    }
    m_qstrUrl = line.mid(static_cast<int>(sizeof kListening - 1));
    // A loopback address only, as the simulator promises; anything else is not started by us.
    if (!m_qstrUrl.startsWith(QLatin1String("http://127.0.0.1:"))) {
        fail(tr("The demo device answered in an unknown way: %1").arg(line));
        return;
    }
    m_timerStart.stop();

    std::string error;
    if (!m_strResumeGuid.empty()) {
        // The registered demo device, at its new port.
        std::optional<DeviceEntry> entry = m_registry.find(m_strResumeGuid);
        if (entry) {
            entry->baseUrl = m_qstrUrl.toStdString();
            if (m_registry.update(*entry, &error))
                m_strGuid = entry->guid;
        }
    } else {
        DeviceEntry entry;
        entry.name = deviceName().toStdString();
        entry.baseUrl = m_qstrUrl.toStdString();
        entry.user = "admin";
        m_strGuid = m_registry.add(entry, &error);
    }
    if (m_strGuid.empty()) {
        fail(tr("The demo device cannot be registered: %1").arg(QString::fromStdString(error)));
        return;
    }
    m_registry.setPassword(m_strGuid, m_strPassword);
    // Which device is the demo's, so that the next start brings it back (never its password).
    QSettings kept(markerPath(), QSettings::IniFormat);
    kept.setValue(QStringLiteral("demo/guid"), QString::fromStdString(m_strGuid));
    kept.sync();
    VLOG_INFO("demo device %s listening on %s", m_strGuid.c_str(), m_qstrUrl.toUtf8().constData());
    finishStart(true, QString());
}

void CDemoDevice::fail(const QString& error)
{
    VLOG_WARN("demo device: %s", error.toUtf8().constData());
    endProcess(false);
    m_qstrUrl.clear();
    m_strGuid.clear();
    finishStart(false, error);
}

void CDemoDevice::finishStart(bool ok, const QString& error)
{
    std::vector<Done> waiting;
    waiting.swap(m_vecWaiting);
    for (Done& done : waiting)
        done(ok, m_strGuid, error);
}

void CDemoDevice::stop()
{
    endProcess(true);
}

void CDemoDevice::endProcess(bool now)
{
    m_timerStart.stop();
    if (!m_pProcess)
        return;
    QProcess* process = m_pProcess.release();
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
    // From inside one of the process's own signals it may not be deleted at once.
    if (now)
        delete process;
    else
        process->deleteLater();
}

} // namespace Drumvel
