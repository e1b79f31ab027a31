// Device checks and their words: the capability request through Mirsk, read as a state with its
// reason and fixes.
#include "Pelgast/DeviceStatus.h"

#include "Mirsk/DataStatisticsComm.h"
#include "Mirsk/ErrorPairs.h"
#include "Pelgast/ErrorInfoMgr.h"
#include "Vorlek/Log.h"
#include "Vorlek/Singleton.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace Pelgast {

namespace {

// The one request that both checkDevice and testConnection send. Its body goes separately, as an
// empty string, and the answer's content is not read here: a device counts as usable when the
// request succeeds.
const char kCapabilityRequest[] =
    "GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json\r\n";

// DeviceStatus is a plain struct without QObject's tr(), so its members use this function. The
// context string is the key under which translations are looked up, so changing it would detach
// the existing ones.
QString tr(const char* text)
{
    return QCoreApplication::translate("Pelgast::DeviceStatus", text);
}

QString pairText(const Vorlek::Error::ErrorCode& error)
{
    return Vorlek::CSingleton<CErrorInfoMgr>::Instance().GetErrorInfoByCode(error.first,
                                                                            error.second);
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

bool isHttps(const std::string& url)
{
    return QString::fromStdString(url).trimmed().startsWith(QLatin1String("https://"),
                                                            Qt::CaseInsensitive);
}

// On failure the cause is fetched from the last error and the last certificate rather than passed
// in, so this has to run right after the request, before another one replaces them. On success the
// error pair stays {0, 0} and the certificate empty. The https flag is only a placeholder here;
// both callers set it afterwards from the device's URL.
DeviceStatus statusOfAnswer(bool answered)
{
    DeviceStatus status;
    if (answered) {
        status.state = kDeviceUsable;
        return status;
    }
    return statusOfFailure(Vorlek::Error::GetLastError(), Mirsk::lastCertificate(), false);
}

} // namespace

// The error pair alone does not decide the state: failureKindOf also learns whether the
// certificate has any problem bit set. The switch has no default, so a new FailureKind needs its
// own case here; without one the state would stay kDeviceChecking and the lists would show a
// finished check as still running.
DeviceStatus statusOfFailure(const Vorlek::Error::ErrorCode& error,
                             const Mirsk::CertificateInfo& certificate, bool httpsDevice)
{
    using namespace Mirsk::Error;
    DeviceStatus status;
    status.error = error;
    status.certificate = certificate;
    status.httpsDevice = httpsDevice;
    switch (failureKindOf(error, certificate.problems != 0)) {
    case FailureKind::NoPassword:
        status.state = kDeviceNoPassword;
        break;
    case FailureKind::WrongPassword:
        status.state = kDeviceWrongPassword;
        break;
    case FailureKind::CertificateChanged:
        status.state = kDeviceCertificateChanged;
        break;
    case FailureKind::CertificateUntrusted:
        status.state = kDeviceCertificateUntrusted;
        break;
    case FailureKind::Unreachable:
        status.state = kDeviceUnreachable;
        break;
    case FailureKind::NotSupported:
        status.state = kDeviceNoAbility;
        break;
    case FailureKind::BadAnswer:
        status.state = kDeviceBadAnswer;
        break;
    }
    return status;
}

// A state without a case yields an empty string, so a new DeviceState needs a line here as well as
// in reason(), advice() and fixes().
QString DeviceStatus::stateText() const
{
    switch (state) {
    case kDeviceChecking:
        return tr("checking…");
    case kDeviceUsable:
        return tr("reachable");
    case kDeviceUnreachable:
        return tr("cannot be reached");
    case kDeviceWrongPassword:
        return tr("wrong password");
    case kDeviceNoAbility:
        return tr("no analysis ability");
    case kDeviceNoPassword:
        return tr("password needed");
    case kDeviceCertificateUntrusted:
        return tr("certificate not trusted");
    case kDeviceCertificateChanged:
        return tr("certificate changed");
    case kDeviceBadAnswer:
        return tr("unexpected answer");
    }
    return QString();
}

QString DeviceStatus::reason() const
{
    // Built before the switch because both certificate states append it. It is empty when no
    // certificate was seen, and the trimmed() calls below then remove the space left at the end.
    // The three-argument arg() replaces all places in one pass, so a "%2" inside a certificate's
    // subject is not taken for a placeholder.
    const QString certificateText =
        certificate.seen()
            ? tr("Certificate: %1, issued by %2; SHA-256 fingerprint %3.")
                  .arg(fromStd(certificate.subject), fromStd(certificate.issuer),
                       fromStd(Mirsk::displayFingerprint(certificate.sha256)))
            : QString();
    switch (state) {
    case kDeviceChecking:
        return tr("The device is being checked.");
    case kDeviceUsable:
        return tr("The device answers and offers analysis results.");
    case kDeviceUnreachable:
        return pairText(error);
    case kDeviceWrongPassword:
        return tr("The device refused the user name or password. It is not sent again until "
                  "you enter another password.");
    case kDeviceNoPassword:
        return tr("The device asks for a password, and none has been entered yet.");
    case kDeviceNoAbility:
        return tr("The device answered, but offers no analysis results: %1").arg(pairText(error));
    case kDeviceBadAnswer:
        // Only HTTP statuses 300 to 399 count as a redirect: 302 names the redirect and its
        // number, while 404, or a pair of another kind, falls through to the general text with the
        // registered words for the pair.
        if (error.first == Mirsk::Error::kHttpStatus && error.second >= 300 && error.second < 400)
            return tr("The address answers with a redirect (HTTP %1) instead of the device's "
                      "answer.")
                .arg(error.second);
        return tr("The device's answer is not the one of an analysis device: %1")
            .arg(pairText(error));
    case kDeviceCertificateChanged:
        return (tr("The device shows another certificate than the one you trusted for it.") +
                QLatin1Char(' ') + certificateText)
            .trimmed();
    case kDeviceCertificateUntrusted: {
        QStringList why;
        // The problems are a bit set and several can hold at once. A self-signed certificate for
        // another name gives "it is self-signed; it is issued for another name than ..." with the
        // host put in.
        const unsigned p = certificate.problems;
        if (p & Mirsk::kCertSelfSigned)
            why << tr("it is self-signed");
        if (p & Mirsk::kCertUnknownIssuer)
            why << tr("its issuer is not a trusted authority");
        if (p & Mirsk::kCertWrongName)
            why << tr("it is issued for another name than %1").arg(fromStd(certificate.host));
        if (p & Mirsk::kCertExpired)
            why << tr("it expired on %1").arg(fromStd(certificate.notAfter));
        if (p & Mirsk::kCertNotYetValid)
            why << tr("it is valid only from %1").arg(fromStd(certificate.notBefore));
        if (p & Mirsk::kCertOther)
            why << fromStd(certificate.detail);
        // The list can be empty, when none of the bits tested above is set. The sentence then ends
        // without a colon and reasons.
        const QString head =
            why.isEmpty() ? tr("The device's certificate is not trusted.")
                          : tr("The device's certificate is not trusted: %1.")
                                .arg(why.join(QStringLiteral("; ")));
        return (head + QLatin1Char(' ') + certificateText).trimmed();
    }
    }
    return QString();
}

// Empty for the states that need no action. Callers test for that before they append the advice
// with a space.
QString DeviceStatus::advice() const
{
    switch (state) {
    case kDeviceChecking:
    case kDeviceUsable:
        return QString();
    case kDeviceUnreachable:
        return tr("Check that the device is switched on and that its address and port are right, "
                  "then try again.");
    case kDeviceWrongPassword:
    case kDeviceNoPassword:
        return tr("Enter the password of the device's user.");
    case kDeviceNoAbility:
    case kDeviceBadAnswer:
        return tr("Check that the address is the one of an analysis device (http or https, "
                  "port).");
    case kDeviceCertificateUntrusted:
        // A CA file is suggested only when the issuer is the trouble. For a certificate whose sole
        // problem is, say, a wrong name or an expired date, the advice turns to the address
        // instead.
        if (certificate.problems & (Mirsk::kCertSelfSigned | Mirsk::kCertUnknownIssuer))
            return tr("If the fingerprint is the one of your device's certificate, trust this "
                      "certificate; or choose the CA file of the authority that issued it.");
        return tr("If the fingerprint is the one of your device's certificate, trust this "
                  "certificate; otherwise correct the device's address.");
    case kDeviceCertificateChanged:
        return tr("Trust the new certificate only if you know that the device's certificate was "
                  "replaced; otherwise another machine may be answering in its place.");
    }
    return QString();
}

// The first entry is the way out to prefer. The devices dialog uses the list to choose which of
// its ready-made buttons to show, so a fix left out here is not offered there.
std::vector<DeviceFix> DeviceStatus::fixes() const
{
    switch (state) {
    case kDeviceChecking:
    case kDeviceUsable:
        return {};
    case kDeviceUnreachable:
        return {kFixRetry, kFixEditDevice};
    case kDeviceWrongPassword:
    case kDeviceNoPassword:
        return {kFixEnterPassword, kFixEditDevice};
    case kDeviceNoAbility:
    case kDeviceBadAnswer:
        return {kFixEditDevice, kFixRetry};
    case kDeviceCertificateUntrusted:
        // Pinning needs a certificate to show and a fingerprint to store, so without one only the
        // CA file and the edit dialog remain.
        if (certificate.seen())
            return {kFixTrustCertificate, kFixUseCaFile, kFixEditDevice};
        return {kFixUseCaFile, kFixEditDevice};
    case kDeviceCertificateChanged:
        return {kFixTrustCertificate, kFixEditDevice};
    }
    return {};
}

// Works in three steps, each ending the check when it fails: look up the entry, probe whether the
// device can be reached, then send the capability request by guid. It blocks throughout; the
// cancel flag is handed to both the probe and the request.
DeviceStatus checkDevice(const std::string& guid, int timeOutMs, const std::atomic<bool>* cancel)
{
    Drumvel::CDeviceRegistry& registry = Mirsk::CDataStatisticsComm::deviceRegistry();
    // Held by value, so the URL is still at hand after the blocking calls, even if the registry
    // changes meanwhile.
    const std::optional<Drumvel::DeviceEntry> entry = registry.find(guid);
    if (!entry)
        return statusOfFailure(Mirsk::Error::refusedLocally(Mirsk::Error::kUnknownDevice), {},
                               false);
    // The probe gets at most 3000 ms: a timeout of 10000 is cut to 3000, one of 1000 stays 1000. A
    // failed probe is reported as "could not connect" and the request is not sent.
    if (!registry.probe(guid, std::min(timeOutMs, 3000), cancel)) {
        DeviceStatus status = statusOfFailure(
            Mirsk::Error::transportError(Mirsk::Error::kCouldNotConnect), {}, isHttps(entry->baseUrl));
        return status;
    }
    Mirsk::PassThroughResult out;
    DeviceStatus status = statusOfAnswer(Mirsk::CDataStatisticsComm::passThrough(
        guid, kCapabilityRequest, std::string(), timeOutMs, out, cancel));
    // statusOfAnswer passes false for this flag, so it is set here for success and failure alike.
    status.httpsDevice = isHttps(entry->baseUrl);
    if (status.state != kDeviceUsable)
        VLOG_INFO("device %s: %s, Code[%d-%d]", guid.c_str(),
                  status.stateText().toUtf8().constData(), status.error.first,
                  status.error.second);
    return status;
}

// Unlike checkDevice this neither looks up the registry nor probes first: the entry and the
// password go straight into the request, so unsaved fields can be tried. An unreachable device
// shows up as the failure of that request.
DeviceStatus testConnection(const Drumvel::DeviceEntry& entry, const std::string& password,
                            int timeOutMs, const std::atomic<bool>* cancel)
{
    Mirsk::PassThroughResult out;
    DeviceStatus status = statusOfAnswer(Mirsk::CDataStatisticsComm::passThroughTo(
        entry, password, kCapabilityRequest, std::string(), timeOutMs, out, cancel));
    status.httpsDevice = isHttps(entry.baseUrl);
    return status;
}

// ---- CDeviceTester ----------------------------------------------------------------------------

CDeviceTester::CDeviceTester(QObject* parent) : QObject(parent)
{
    // Queued connections look up argument types by their registered name, so finished() can carry
    // a DeviceStatus through them. Registering again with each new tester does no harm.
    qRegisterMetaType<Pelgast::DeviceStatus>("Pelgast::DeviceStatus");
}

// Raises the flag but does not wait for the worker, which holds its own reference to the flag. The
// watcher is a child of this object and goes with it, so no answer arrives afterwards.
CDeviceTester::~CDeviceTester()
{
    cancel();
}

// Asks the worker to stop without waiting for it. Raising the serial is what drops the answer: a
// check that finishes anyway finds a number other than its own. Calling this while nothing runs is
// harmless.
void CDeviceTester::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
    m_cancel.reset();
    ++m_serial;
    m_running = false;
}

// Both start() overloads end here. The serial rises twice per run, once in cancel() and once
// below: the first run gets 2, a second one 4, so the first run's late answer compares 2 with 4
// and is dropped.
template <class Fn>
void CDeviceTester::run(Fn check)
{
    cancel();
    auto flag = std::make_shared<std::atomic<bool>>(false);
    m_cancel = flag;
    const int serial = ++m_serial;
    m_running = true;
    auto* watcher = new QFutureWatcher<DeviceStatus>(this);
    // Connected before setFuture(), since a quick check could otherwise finish before anyone
    // listens. The watcher is deleted later because this runs inside its own signal, and it goes
    // whether or not its answer counts.
    connect(watcher, &QFutureWatcher<DeviceStatus>::finished, this, [this, watcher, serial] {
        watcher->deleteLater();
        if (serial != m_serial)
            return; // superseded or cancelled
        // Cleared before the signal, so receivers see isRunning() as false and may start the next
        // check from their slot. CDeviceEditDialog relies on this to enable its test button again.
        m_running = false;
        m_cancel.reset();
        emit finished(watcher->result());
    });
    // The worker gets copies of the check and of the shared flag and does not touch this object,
    // so the flag outlives both cancel() and the tester itself.
    watcher->setFuture(QtConcurrent::run([check, flag] { return check(flag.get()); }));
}

void CDeviceTester::start(const std::string& guid, int timeOutMs)
{
    // Captured by value: the caller's string may be gone by the time the worker runs.
    run([guid, timeOutMs](const std::atomic<bool>* flag) {
        return checkDevice(guid, timeOutMs, flag);
    });
}

void CDeviceTester::start(const Drumvel::DeviceEntry& entry, const std::string& password,
                          int timeOutMs)
{
    run([entry, password, timeOutMs](const std::atomic<bool>* flag) {
        return testConnection(entry, password, timeOutMs, flag);
    });
}

// ---- CDeviceEvents ----------------------------------------------------------------------------

CDeviceEvents& CDeviceEvents::instance()
{
    // A function-local static, so the object is made once. It is not deleted, which is why the
    // listener is taken off when the application is about to quit and not left to the destructor.
    static CDeviceEvents* events = [] {
        auto* made = new CDeviceEvents(Drumvel::CDeviceRegistry::Instance());
        // Lives as long as the application; quits with it.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, made,
                             [made] { made->m_registry.removeChangeListener(made->m_listener); });
        return made;
    }();
    return *events;
}

CDeviceEvents::CDeviceEvents(Drumvel::CDeviceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry)
{
    // A guarded pointer instead of this: a call already queued can arrive after the object was
    // deleted, and then finds null.
    const QPointer<CDeviceEvents> self(this);
    m_listener = m_registry.addChangeListener([self](const Drumvel::RegistryChange& change) {
        // Queued: the change may come from a worker, and the receivers are widgets.
        const QString guid = QString::fromStdString(change.guid);
        // Every kind of change other than kDevices is passed on as a password change of the device
        // with this guid.
        const bool devices = change.kind == Drumvel::RegistryChange::kDevices;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        // Posted to the application object and not to self, so the calling thread does not use an
        // object that the GUI thread may be deleting. Self is tested only once the call runs on
        // the GUI thread.
        QMetaObject::invokeMethod(
            app,
            [self, guid, devices] {
                if (!self)
                    return;
                if (devices)
                    emit self->devicesChanged();
                else
                    emit self->passwordStateChanged(guid);
            },
            Qt::QueuedConnection);
    });
}

CDeviceEvents::~CDeviceEvents()
{
    m_registry.removeChangeListener(m_listener);
}

} // namespace Pelgast
