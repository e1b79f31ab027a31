// Secrets and trust: nothing secret in the files, TLS peers verified, no header injection, private
// files.
#include "ReliabilitySupport.h"

#include "EventDashboard/ui/setup/SetupDlg.h"
#include "Pelgast/DeviceManagerModel.h"

#include "Drumvel/DeviceRegistry.h"
#include "Mirsk/DataStatisticsComm.h"
#include "Mirsk/ErrorPairs.h"
#include "Vorlek/Error.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

using namespace rel;
using namespace Mirsk::Error;

namespace {

std::string joined(const QStringList& texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

unsigned modeOf(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777u) : 0xffffu;
}

class Secrets : public DashboardTest
{
};

} // namespace

TEST_F(Secrets, NoPasswordOrDigestInAnyFileAfterGoodAndRefusedSearches)
{
    SimulatorProcess& sim = *simulator();
    const std::string password = sim.password();
    ASSERT_GE(password.size(), 8u);

    const Period period = sevenDays();
    const long long asked = sim.requestCount("capabilities");
    ASSERT_TRUE(searchWith(*view(), searchRecord(deviceGuid(), period)));
    EXPECT_EQ(shownTotal(*view()), storedCount(period));
    // The setting's search asks the capabilities itself at most once, after its figures (for
    // the hours of the week), and leaves no question of the view's in the background: one
    // refused first, after the password changed below, would make the search stop before sending.
    const long long afterSearch = sim.requestCount("capabilities");
    EXPECT_LE(afterSearch - asked, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(sim.requestCount("capabilities"), afterSearch);

    // The view's setup dialog checks the device as the view starts and then asks it for its
    // event types, each on a worker: one of those meeting the new password first would leave the
    // search a password refused before (4-13) instead of the device's own refusal.
    const EventDashboard::CSetupDlg* setup = view()->setupDlg();
    ASSERT_NE(setup, nullptr);
    const auto models = setup->findChildren<Pelgast::BAAbilityFilterDeviceManagerModel*>();
    ASSERT_FALSE(models.isEmpty());
    ASSERT_TRUE(waitUntil([&] {
        return !setup->isAskingDevice() &&
               std::none_of(models.begin(), models.end(),
                            [](const auto* model) { return model->isChecking(); });
    }))
        << "the setup dialog's device check or its question for the event types did not end";
    ASSERT_TRUE(sim.setPassword("other-" + password));
    clearNotices();
    ASSERT_TRUE(searchWith(*view(), searchRecord(deviceGuid(), period)));
    EXPECT_EQ(notices(), QStringList{failureNotice(kHttpStatus, kUnauthorized)});
    ASSERT_TRUE(sim.setPassword(password));

    const std::vector<std::string> files = filesUnder(dataRoot());
    bool sawLog = false, sawRegistry = false;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string text = readFile(file);
        sawLog = sawLog || file == logFilePath();
        sawRegistry = sawRegistry || file == registryPath();
        EXPECT_EQ(text.find(password), std::string::npos);
        EXPECT_EQ(text.find("Digest username"), std::string::npos);
        EXPECT_EQ(text.find("response="), std::string::npos);
    }
    EXPECT_TRUE(sawLog) << "no log file under " << dataRoot();
    EXPECT_TRUE(sawRegistry);
    // The log did record the failure, so it was written to at all.
    EXPECT_NE(readFile(logFilePath()).find("401"), std::string::npos);
}

TEST_F(Secrets, DataFilesArePrivate)
{
    // A real run: the store, the registry and the log exist by now.
    ASSERT_TRUE(searchWith(*view(), searchRecord(deviceGuid(), sevenDays())));
    const std::string root = dataRoot().substr(0, dataRoot().size() - 1);
    EXPECT_EQ(modeOf(root), 0700u) << root;
    EXPECT_EQ(modeOf(dataRoot() + "components"), 0700u);
    EXPECT_EQ(modeOf(registryPath()), 0600u);
    EXPECT_EQ(modeOf(settingsDbPath()), 0600u);
    EXPECT_EQ(modeOf(logFilePath()), 0600u);
}

// Request lines that would smuggle a header or a second request never reach the device.
TEST_F(Secrets, RequestLineCannotInjectHeaders)
{
    const long long before = simulator()->requestCount("capabilities");
    const char* const lines[] = {
        "GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json\r\nX-Injected: 1\r\n",
        "GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json\nX-Injected: 1\r\n",
        "GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json\rX-Injected: 1\r\n",
        "GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json HTTP/1.1\r\nHost: x\r\n",
        "GET\r\n/ISAPI/SDT/Management/analysisResult/capabilities?format=json\r\n",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        Mirsk::PassThroughResult out;
        Vorlek::Error::ClearLastError();
        EXPECT_FALSE(Mirsk::CDataStatisticsComm::passThrough(deviceGuid(), line, "", 5000, out));
        EXPECT_EQ(Vorlek::Error::GetLastError(), refusedLocally(kBadRequestLine));
    }
    EXPECT_EQ(simulator()->requestCount("capabilities"), before);
    EXPECT_FALSE(errorText(kRefusedLocally, kBadRequestLine).isEmpty());
}

// An HTTPS device with a self-signed certificate: refused unless the registry entry names it as CA.
TEST_F(Secrets, SelfSignedDeviceIsRefusedWithoutItsCaFile)
{
    QTemporaryDir certDir;
    ASSERT_TRUE(certDir.isValid());
    const std::string cert = certDir.filePath("device.pem").toStdString();
    const std::string key = certDir.filePath("device.key").toStdString();
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                   QString::fromStdString(key), "-out", QString::fromStdString(cert)});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAll().toStdString();

    SimulatorOptions options;
    options.eventTypes = kEventTypes;
    options.password = device().password; // the registry entries name the same environment variable
    options.extraArgs = {"--tls-cert", cert, "--tls-key", key};
    SimulatorProcess tlsSim(options);
    ASSERT_TRUE(tlsSim.isRunning()) << tlsSim.startError();
    ASSERT_EQ(tlsSim.baseUrl().rfind("https://127.0.0.1:", 0), 0u) << tlsSim.baseUrl();

    auto& registry = Drumvel::CDeviceRegistry::Instance();
    auto entry = [&](const std::string& name, const std::string& caFile) {
        Drumvel::DeviceEntry e;
        e.name = name;
        e.baseUrl = tlsSim.baseUrl();
        e.user = tlsSim.user();
        e.passwordEnv = kPasswordEnv;
        e.caFile = caFile;
        std::string error;
        const std::string guid = registry.add(e, &error);
        EXPECT_FALSE(guid.empty()) << error;
        registry.setOnline(guid, true);
        return guid;
    };
    const std::string untrusted = entry("TLS without CA file", "");
    const std::string trusted = entry("TLS with its CA file", cert);

    const Period period = sevenDays();
    ASSERT_TRUE(searchWith(*view(), searchRecord(untrusted, period)));
    EXPECT_EQ(notices(), QStringList{failureNotice(kTransport, Mirsk::Error::kCertificateUntrusted)});
    EXPECT_EQ(errorText(kTransport, Mirsk::Error::kCertificateUntrusted),
              QStringLiteral("The device's certificate cannot be trusted."));

    clearNotices();
    ASSERT_TRUE(searchWith(*view(), searchRecord(trusted, period)));
    EXPECT_TRUE(notices().isEmpty()) << joined(notices());
    const int64_t shown = shownTotal(*view());
    EXPECT_GT(shown, 0);
    // Counted over the TLS simulator's own store.
    EXPECT_EQ(shown, storedCount(period, tlsSim.dbPath()));

    registry.remove(untrusted);
    registry.remove(trusted);
}
