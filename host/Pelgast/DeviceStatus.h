// What a device check found out, in words a user can act on: the state, why, and the fixes to
// offer.
#pragma once

#include "Drumvel/DeviceRegistry.h"
#include "Mirsk/Trust.h"
#include "Vorlek/Error.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Pelgast {

// What the last check found out about a device.
enum DeviceState : int
{
    kDeviceChecking = 0,             // not known yet
    kDeviceUsable = 1,               // reachable and, where asked, with the abilities
    kDeviceUnreachable = 2,          // no connection, no answer in time, or offline
    kDeviceWrongPassword = 3,        // the device refused the credentials
    kDeviceNoAbility = 4,            // the device answered without the abilities
    kDeviceNoPassword = 5,           // the device asks for a password and none is known
    kDeviceCertificateUntrusted = 6, // its certificate is not trusted (see the certificate)
    kDeviceCertificateChanged = 7,   // another certificate than the one trusted for it
    kDeviceBadAnswer = 8,            // an answer that is not the device's (redirect, unreadable)
};

// The ways out of a state, as buttons: in the order they should be offered.
enum DeviceFix : int
{
    kFixEnterPassword = 0,
    kFixTrustCertificate = 1, // pin status.certificate.sha256 for the device
    kFixUseCaFile = 2,
    kFixEditDevice = 3,
    kFixRetry = 4,
};

struct DeviceStatus
{
    DeviceState state = kDeviceChecking;
    Vorlek::Error::ErrorCode error{0, 0};  // the pair of the failed request (zero when none)
    Mirsk::CertificateInfo certificate;    // for the certificate states
    bool httpsDevice = false;

    // Short, for a list: "reachable", "wrong password", "certificate not trusted", ...
    QString stateText() const;
    // One or two sentences: what is wrong (for a certificate: each reason, its subject and
    // SHA-256 fingerprint).
    QString reason() const;
    // What to do about it.
    QString advice() const;
    std::vector<DeviceFix> fixes() const;
};

// The state of a failed request's pair (and certificate), as the device list shows it.
DeviceStatus statusOfFailure(const Vorlek::Error::ErrorCode& error,
                             const Mirsk::CertificateInfo& certificate, bool httpsDevice);

// Asks a registered device for its analysis result capabilities (a reachability probe first),
// through the registry: its password rules hold (a refused password is not sent again). Blocks
// for up to about timeOutMs; any thread but the GUI thread (use CDeviceTester there).
DeviceStatus checkDevice(const std::string& guid, int timeOutMs = 3000,
                         const std::atomic<bool>* cancel = nullptr);
// The same for fields not saved yet: the entry as given (URL, user, caFile, pinnedSha256) and
// `password` ("" = none). Keeps nothing.
DeviceStatus testConnection(const Drumvel::DeviceEntry& entry, const std::string& password,
                            int timeOutMs = 3000, const std::atomic<bool>* cancel = nullptr);

// checkDevice / testConnection on a worker for a dialog: finished() comes on the GUI thread.
// One check at a time: start() while one runs supersedes it (its answer is dropped). Deleting
// the object cancels a running check and drops its answer.
class CDeviceTester : public QObject
{
    Q_OBJECT
public:
    explicit CDeviceTester(QObject* parent = nullptr);
    ~CDeviceTester() override;
    void start(const std::string& guid, int timeOutMs = 3000);
    void start(const Drumvel::DeviceEntry& entry, const std::string& password,
               int timeOutMs = 3000);
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    void finished(const Pelgast::DeviceStatus& status);

private:
    template <class Fn>
    void run(Fn check);

    std::shared_ptr<std::atomic<bool>> m_cancel;
    int m_serial = 0;
    bool m_running = false;
};

// The registry's changes for widgets, delivered on the GUI thread (queued from workers).
class CDeviceEvents : public QObject
{
    Q_OBJECT
public:
    // Listens to Drumvel::CDeviceRegistry::Instance(); made on first use, on the GUI thread.
    static CDeviceEvents& instance();
    // Over another registry (tests); stops listening when deleted.
    explicit CDeviceEvents(Drumvel::CDeviceRegistry& registry, QObject* parent = nullptr);
    ~CDeviceEvents() override;

signals:
    void devicesChanged();                           // added, edited, removed, trust changed
    void passwordStateChanged(const QString& guid); // given, accepted, refused, forgotten

private:
    Drumvel::CDeviceRegistry& m_registry;
    int m_listener = 0;
};

} // namespace Pelgast

Q_DECLARE_METATYPE(Pelgast::DeviceStatus)
