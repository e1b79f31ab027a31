// Device states, their words and their fixes against the real simulator: passwords (none given,
// refused, one refused login per password over many checks) and certificates (self-signed, issued
// for another name, expired, unknown issuer, pinned, pin changed), made at test time.
#include "Drumvel/DeviceManagerDelegate.h"
#include "Drumvel/DeviceRegistry.h"
#include "Mirsk/DataStatisticsComm.h"
#include "Mirsk/ErrorPairs.h"
#include "Pelgast/DeviceManagerModel.h"
#include "Pelgast/DeviceStatus.h"
#include "SimulatorProcess.h"
#include "TestCertificates.h"
#include "Vorlek/Error.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace Pelgast;
using namespace Mirsk::Error;

using Vorlek::Error::ErrorCode;

namespace {

// Failure pairs as a set (the pair type has no order of its own).
using Pair = std::pair<int32_t, int32_t>;
Pair pairOf(const ErrorCode& e)
{
    return {e.first, e.second};
}

// What a search's workers send, as far as the login goes: a request of their own, each with its
// digest answer.
const char kWorkerRequest[] = "GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json";

VideoDeviceNodeParam analysisParam()
{
    VideoDeviceNodeParam p;
    p.showSiteGroups = true;
    p.abilities = {kAbilityAnalysisResult};
    p.hideEmptyGroups = true;
    return p;
}

SimulatorOptions smallSimulator()
{
    SimulatorOptions options;
    options.generate = "days=2,tasks=2,seed=3";
    return options;
}

// The simulator serving HTTPS with the certificate `name`.
std::unique_ptr<SimulatorProcess> tlsSimulator(const TestCertificates& certs, const char* name)
{
    SimulatorOptions options = smallSimulator();
    options.extraArgs = {"--tls-cert", certs.certificatePath(name), "--tls-key",
                         certs.keyPath(name)};
    return std::make_unique<SimulatorProcess>(options);
}

class DeviceStates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        registry = std::make_unique<Drumvel::CDeviceRegistry>(
            QDir(dir.path()).filePath("devices.json").toStdString());
        Mirsk::CDataStatisticsComm::setRegistry(registry.get());
    }
    void TearDown() override { Mirsk::CDataStatisticsComm::setRegistry(nullptr); }

    std::string add(const std::string& name, const std::string& url,
                    const std::string& caFile = "", const std::string& pin = "",
                    const std::string& passwordEnv = "")
    {
        Drumvel::DeviceEntry e;
        e.name = name;
        e.baseUrl = url;
        e.user = "admin";
        e.caFile = caFile;
        e.pinnedSha256 = pin;
        e.passwordEnv = passwordEnv;
        std::string error;
        const std::string guid = registry->add(e, &error);
        EXPECT_FALSE(guid.empty()) << error;
        return guid;
    }

    QTemporaryDir dir;
    std::unique_ptr<Drumvel::CDeviceRegistry> registry;
};

bool waitForCheck(BAAbilityFilterDeviceManagerModel& model)
{
    if (!model.isChecking())
        return true;
    QSignalSpy spy(&model, &BAAbilityFilterDeviceManagerModel::devicesChecked);
    return spy.wait(20000);
}

// Every way the client asks a device, many times over: the device list's re-check (a model
// refresh, as the settings dialog's timer does), a search's count requests on several workers at
// once, and the Devices dialog's test. Returns the pairs of the failures.
std::set<Pair> askInEveryWay(BAAbilityFilterDeviceManagerModel& model, const std::string& guid,
                                  int rounds)
{
    std::set<Pair> failures;
    std::mutex mutex;
    for (int r = 0; r < rounds; ++r) {
        model.refresh();
        std::vector<std::thread> searches;
        for (int t = 0; t < 3; ++t)
            searches.emplace_back([&] {
                Mirsk::PassThroughResult out;
                if (!Mirsk::CDataStatisticsComm::passThrough(guid, kWorkerRequest, "", 5000, out)) {
                    std::lock_guard<std::mutex> lock(mutex);
                    failures.insert(pairOf(Vorlek::Error::GetLastError()));
                }
            });
        const Pelgast::DeviceStatus tested = checkDevice(guid, 5000);
        for (std::thread& t : searches)
            t.join();
        if (tested.state != kDeviceUsable)
            failures.insert(pairOf(tested.error));
        EXPECT_TRUE(waitForCheck(model));
    }
    return failures;
}

} // namespace

// Before a password is given nothing with credentials reaches the device; after that each
// wrong password costs exactly one refused login however often the client asks; the right one
// then works at once.
TEST_F(DeviceStates, OneRefusedLoginPerPasswordAndNoneBeforeOne)
{
    SimulatorProcess sim(smallSimulator());
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    const std::string guid = add("Lobby", sim.baseUrl());
    auto manager = std::make_shared<Drumvel::CDeviceManagerDelegate>(*registry, false);
    BAAbilityFilterDeviceManagerModel model(analysisParam(), manager);
    model.setFilterOnline(true);
    model.filterByAbility();
    ASSERT_TRUE(waitForCheck(model));
    const long long start = sim.requestCount("failedLogins");
    ASSERT_GE(start, 0);

    struct Phase
    {
        const char* name;
        std::string password; // "" = none given
        long long newFailedLogins;
        std::set<Pair> failures;
        DeviceState state;
        Drumvel::PasswordState passwordState;
    };
    const Phase phases[] = {
        {"no password yet", "", 0, {pairOf(refusedLocally(kNoPassword))}, kDeviceNoPassword,
         Drumvel::PasswordState::kNone},
        {"a wrong password", "wrong-1", 1,
         {pairOf(httpStatusError(kUnauthorized)), pairOf(refusedLocally(kPasswordRefused))},
         kDeviceWrongPassword, Drumvel::PasswordState::kRefused},
        {"another wrong one", "wrong-2", 1,
         {pairOf(httpStatusError(kUnauthorized)), pairOf(refusedLocally(kPasswordRefused))},
         kDeviceWrongPassword, Drumvel::PasswordState::kRefused},
        {"the right one", sim.password(), 0, {}, kDeviceUsable, Drumvel::PasswordState::kAccepted},
    };
    long long expected = start;
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.name);
        if (!p.password.empty())
            ASSERT_TRUE(registry->setPassword(guid, p.password));
        const std::set<Pair> failures = askInEveryWay(model, guid, 12);
        expected += p.newFailedLogins;
        EXPECT_EQ(sim.requestCount("failedLogins"), expected);
        for (const Pair& f : failures)
            EXPECT_TRUE(p.failures.count(f) == 1) << f.first << "-" << f.second;
        EXPECT_EQ(model.deviceState(guid), p.state);
        EXPECT_EQ(registry->passwordState(guid), p.passwordState);
        const Pelgast::DeviceStatus status = model.deviceStatus(guid);
        if (p.state != kDeviceUsable) {
            EXPECT_EQ(status.fixes().front(), kFixEnterPassword);
            EXPECT_FALSE(model.indexOfGuid(QString::fromStdString(guid))
                             .data(kStatusTextRole)
                             .toString()
                             .isEmpty());
        }
    }
}

// The environment's password, once refused, is not read and sent again; one typed in then goes
// through. An empty variable counts as no password.
TEST_F(DeviceStates, RefusedEnvironmentPasswordIsNotSentAgain)
{
    SimulatorProcess sim(smallSimulator());
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    const char* variable = "EVENTDASH_DEVICE_STATES_PW";
    ::setenv(variable, "", 1);
    const std::string guid = add("Yard", sim.baseUrl(), "", "", variable);
    auto manager = std::make_shared<Drumvel::CDeviceManagerDelegate>(*registry, false);
    BAAbilityFilterDeviceManagerModel model(analysisParam(), manager);
    model.filterByAbility();
    ASSERT_TRUE(waitForCheck(model));
    const long long start = sim.requestCount("failedLogins");

    EXPECT_EQ(askInEveryWay(model, guid, 3), std::set<Pair>{pairOf(refusedLocally(kNoPassword))});
    EXPECT_EQ(sim.requestCount("failedLogins"), start) << "an empty password was sent";

    ::setenv(variable, "not-the-password", 1);
    askInEveryWay(model, guid, 8);
    EXPECT_EQ(sim.requestCount("failedLogins"), start + 1);
    EXPECT_EQ(registry->passwordState(guid), Drumvel::PasswordState::kRefused);

    ASSERT_TRUE(registry->setPassword(guid, sim.password()));
    EXPECT_TRUE(askInEveryWay(model, guid, 2).empty());
    EXPECT_EQ(sim.requestCount("failedLogins"), start + 1);
    ::unsetenv(variable);
}

// The states that are not about passwords or certificates, with their reason and fixes.
TEST_F(DeviceStates, AnswersBecomeStatesWithTheirFixes)
{
    SimulatorProcess sim(smallSimulator());
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    int closedPort = 0;
    {
        SimulatorProcess gone(smallSimulator());
        ASSERT_TRUE(gone.isRunning()) << gone.startError();
        closedPort = gone.port();
    }
    struct Case
    {
        const char* name;
        const char* fault; // "" for none
        bool closed;
        DeviceState state;
        std::vector<DeviceFix> fixes;
        const char* reasonHas;
    };
    const Case cases[] = {
        {"answers", "", false, kDeviceUsable, {}, "offers analysis results"},
        {"nobody listens", "", true, kDeviceUnreachable, {kFixRetry, kFixEditDevice},
         "cannot be reached"},
        {"not an analysis device", R"({"endpoint":"capabilities","status":404})", false,
         kDeviceNoAbility, {kFixEditDevice, kFixRetry}, "offers no analysis results"},
        {"redirect", R"({"endpoint":"capabilities","status":302,"withStatusBody":false})", false,
         kDeviceBadAnswer,
         {kFixEditDevice, kFixRetry}, "redirect (HTTP 302)"},
    };
    const std::string guid = add("Lab", sim.baseUrl());
    const std::string closedGuid = add("Unplugged", "http://127.0.0.1:" + std::to_string(closedPort));
    for (const std::string& g : {guid, closedGuid})
        registry->setPassword(g, sim.password());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sim.reset());
        if (*c.fault)
            ASSERT_TRUE(sim.setFault(c.fault));
        const Pelgast::DeviceStatus status = checkDevice(c.closed ? closedGuid : guid, 3000);
        EXPECT_EQ(status.state, c.state) << status.error.first << "-" << status.error.second;
        EXPECT_EQ(status.fixes(), c.fixes);
        EXPECT_TRUE(status.reason().contains(QLatin1String(c.reasonHas)))
            << status.reason().toStdString();
        EXPECT_EQ(status.advice().isEmpty(), c.state == kDeviceUsable);
    }
    ASSERT_TRUE(sim.reset());
}

// One simulator per certificate; each case trusts it in its own way (or not) and expects the
// state, the reasons and, for the untrusted ones, the certificate that was seen.
TEST_F(DeviceStates, CertificatesAreTrustedOnlyAsTheUserChose)
{
    QTemporaryDir certDir;
    ASSERT_TRUE(certDir.isValid());
    TestCertificates certs(certDir.path().toStdString());
    ASSERT_TRUE(certs.makeAuthority("ca", "Test Authority")) << certs.error();
    ASSERT_TRUE(certs.makeServer("good", "127.0.0.1", "IP:127.0.0.1", "ca")) << certs.error();
    ASSERT_TRUE(certs.makeServer("self", "127.0.0.1", "IP:127.0.0.1", "")) << certs.error();
    ASSERT_TRUE(certs.makeServer("other", "other.example", "DNS:other.example", "ca"))
        << certs.error();
    ASSERT_TRUE(certs.makeServer("expired", "127.0.0.1", "IP:127.0.0.1", "ca", -10 * 86400,
                                 -86400))
        << certs.error();
    ASSERT_TRUE(certs.makeServer("later", "127.0.0.1", "IP:127.0.0.1", "ca", 86400, 10 * 86400))
        << certs.error();

    std::map<std::string, std::unique_ptr<SimulatorProcess>> sims;
    for (const char* name : {"good", "self", "other", "expired", "later"}) {
        sims[name] = tlsSimulator(certs, name);
        ASSERT_TRUE(sims[name]->isRunning()) << sims[name]->startError();
    }

    struct Case
    {
        const char* name;
        const char* server;
        const char* caFile; // a certificate's name, "" for none
        const char* pin;    // the same
        DeviceState state;
        unsigned problems;
        ErrorCode error;
        const char* reasonHas;
    };
    const Case cases[] = {
        {"trusted through its CA file", "good", "ca", "", kDeviceUsable, 0, {}, ""},
        {"issuer unknown without the CA file", "good", "", "", kDeviceCertificateUntrusted,
         Mirsk::kCertUnknownIssuer, transportError(Mirsk::Error::kCertificateUntrusted),
         "issuer is not a trusted authority"},
        {"self-signed", "self", "", "", kDeviceCertificateUntrusted, Mirsk::kCertSelfSigned,
         transportError(Mirsk::Error::kCertificateUntrusted), "self-signed"},
        {"self-signed, given as CA file", "self", "self", "", kDeviceUsable, 0, {}, ""},
        {"issued for another name", "other", "ca", "", kDeviceCertificateUntrusted,
         Mirsk::kCertWrongName, transportError(Mirsk::Error::kCertificateUntrusted),
         "issued for another name than 127.0.0.1"},
        {"expired", "expired", "ca", "", kDeviceCertificateUntrusted, Mirsk::kCertExpired,
         transportError(Mirsk::Error::kCertificateUntrusted), "expired on"},
        {"not valid yet", "later", "ca", "", kDeviceCertificateUntrusted, Mirsk::kCertNotYetValid,
         transportError(Mirsk::Error::kCertificateUntrusted), "valid only from"},
        {"self-signed and pinned", "self", "", "self", kDeviceUsable, 0, {}, ""},
        {"another name, pinned", "other", "", "other", kDeviceUsable, 0, {}, ""},
        {"pinned, but the device shows another", "self", "", "good", kDeviceCertificateChanged,
         Mirsk::kCertPinChanged, refusedLocally(kCertificateChanged),
         "another certificate than the one you trusted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorProcess& sim = *sims[c.server];
        const std::string caFile = *c.caFile ? certs.certificatePath(c.caFile) : "";
        const std::string pin = *c.pin ? certs.sha256(c.pin) : "";
        const std::string guid = add(c.name, sim.baseUrl(), caFile, pin);
        registry->setPassword(guid, sim.password());
        // The registered device and the same fields not saved yet give the same outcome.
        const Pelgast::DeviceStatus checked = checkDevice(guid, 5000);
        Drumvel::DeviceEntry unsaved = *registry->find(guid);
        const Pelgast::DeviceStatus tested = testConnection(unsaved, sim.password(), 5000);
        for (const Pelgast::DeviceStatus* status : {&checked, &tested}) {
            EXPECT_EQ(status->state, c.state)
                << status->error.first << "-" << status->error.second << " "
                << status->reason().toStdString();
            EXPECT_EQ(status->error, c.error);
            EXPECT_EQ(status->certificate.problems, c.problems);
            if (c.state == kDeviceUsable)
                continue;
            EXPECT_EQ(status->certificate.sha256, certs.sha256(c.server));
            EXPECT_NE(status->certificate.subject.find("O=Event Dashboard tests"),
                      std::string::npos)
                << status->certificate.subject;
            const QString reason = status->reason();
            EXPECT_TRUE(reason.contains(QLatin1String(c.reasonHas))) << reason.toStdString();
            EXPECT_TRUE(reason.contains(QString::fromStdString(
                Mirsk::displayFingerprint(certs.sha256(c.server)))))
                << reason.toStdString();
            EXPECT_EQ(status->fixes().front(), kFixTrustCertificate);
        }
    }
}

// The fixes the dialog offers: trusting the certificate shown (a pin), a CA file, trusting a
// replaced certificate; each makes the device usable at once.
TEST_F(DeviceStates, EachCertificateFixMakesTheDeviceUsable)
{
    QTemporaryDir certDir;
    ASSERT_TRUE(certDir.isValid());
    TestCertificates certs(certDir.path().toStdString());
    ASSERT_TRUE(certs.makeAuthority("ca", "Test Authority")) << certs.error();
    ASSERT_TRUE(certs.makeServer("good", "127.0.0.1", "IP:127.0.0.1", "ca")) << certs.error();
    ASSERT_TRUE(certs.makeServer("self", "127.0.0.1", "IP:127.0.0.1", "")) << certs.error();
    auto self = tlsSimulator(certs, "self");
    auto good = tlsSimulator(certs, "good");
    ASSERT_TRUE(self->isRunning() && good->isRunning());

    // Trust this certificate: the fingerprint the check saw becomes the pin.
    const std::string pinned = add("Pinned", self->baseUrl());
    registry->setPassword(pinned, self->password());
    Pelgast::DeviceStatus status = checkDevice(pinned, 5000);
    ASSERT_EQ(status.state, kDeviceCertificateUntrusted);
    ASSERT_TRUE(registry->pinCertificate(pinned, status.certificate.sha256));
    EXPECT_EQ(registry->find(pinned)->pinnedSha256, certs.sha256("self"));
    EXPECT_EQ(checkDevice(pinned, 5000).state, kDeviceUsable);

    // Use a CA file.
    const std::string withCa = add("Private CA", good->baseUrl());
    registry->setPassword(withCa, good->password());
    ASSERT_EQ(checkDevice(withCa, 5000).state, kDeviceCertificateUntrusted);
    EXPECT_TRUE(Mirsk::checkCaFile(certs.keyPath("ca")).find("no certificate") != std::string::npos);
    EXPECT_EQ(Mirsk::checkCaFile(certs.certificatePath("ca")), "");
    ASSERT_TRUE(registry->setCaFile(withCa, certs.certificatePath("ca")));
    EXPECT_EQ(checkDevice(withCa, 5000).state, kDeviceUsable);

    // The pinned device now shows another certificate (the same address, another server): refused,
    // and usable again once the new one is trusted.
    Drumvel::DeviceEntry moved = *registry->find(pinned);
    moved.baseUrl = good->baseUrl();
    moved.pinnedSha256 = certs.sha256("self"); // kept on purpose: the test wants a changed pin
    ASSERT_TRUE(registry->update(moved));
    // Another port is another address: the unchanged pin was dropped with it.
    EXPECT_EQ(registry->find(pinned)->pinnedSha256, "");
    ASSERT_TRUE(registry->pinCertificate(pinned, certs.sha256("self")));
    registry->setPassword(pinned, good->password());
    status = checkDevice(pinned, 5000);
    ASSERT_EQ(status.state, kDeviceCertificateChanged);
    EXPECT_EQ(status.fixes(), (std::vector<DeviceFix>{kFixTrustCertificate, kFixEditDevice}));
    ASSERT_TRUE(registry->pinCertificate(pinned, status.certificate.sha256));
    EXPECT_EQ(checkDevice(pinned, 5000).state, kDeviceUsable);
}
