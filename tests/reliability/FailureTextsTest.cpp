// One failure, one text: the banner, the notice, the log and the report name each cause of a
// failed search with the same words.
#include "ReliabilitySupport.h"

#include "Drumvel/DeviceRegistry.h"
#include "Mirsk/ErrorPairs.h"
#include "Pelgast/ErrorInfoMgr.h"
#include "Vorlek/Error.h"
#include "Vorlek/Singleton.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using namespace rel;
using namespace Mirsk::Error;

namespace {

struct FailureCase
{
    const char* name;
    std::string fault; // the simulator's /control/fault body; "" for none
    bool closedPort;   // the device whose port nobody listens on
    // The words of this pair are expected (a reset may also reach libcurl as the end of the
    // connection with bytes missing, 1-18, which has the same words).
    Vorlek::Error::ErrorCode pair;
    // The probe's "offline" lives in this process only: a report in a process of its own would
    // try the device and find it refused instead.
    bool report = true;
};

std::string fault(const char* endpoint, const char* fields)
{
    return std::string("{\"endpoint\":\"") + endpoint + "\"," + fields + "}";
}

// The client's --report for `guid` in this process's data folder: its stderr.
QString reportError(const std::string& guid, const QString& file)
{
    QProcess client;
    client.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    client.start(QStringLiteral(EVENTDASH_CLIENT_EXE),
                 {"--data-dir", QString::fromStdString(dataRoot()), "--lang", "en", "--report",
                  file, "--device", QString::fromStdString(guid), "--days", "7"});
    if (!client.waitForStarted(30000) || !client.waitForFinished(120000)) {
        client.kill();
        client.waitForFinished(5000);
        return QStringLiteral("(the report did not end)");
    }
    // The last line: Qt may warn about the environment before.
    return QString::fromUtf8(client.readAllStandardError()).trimmed().split(QLatin1Char('\n')).last();
}

class FailureTexts : public DashboardTest
{
};

} // namespace

TEST_F(FailureTexts, EveryCauseHasTheSameWordsInBannerNoticeLogAndReport)
{
    const FailureCase cases[] = {
        {"refused", "", true, transportError(Mirsk::Error::kCouldNotConnect)},
        {"offline after a probe", "", true, refusedLocally(kDeviceOffline), false},
        {"401", "", false, httpStatusError(kUnauthorized)},
        {"404 without a status body",
         fault("countByTime", "\"status\":404,\"withStatusBody\":false"), false,
         httpStatusError(kNotFound)},
        {"500 with a status body",
         fault("countByEventType", "\"status\":500,\"withStatusBody\":true"), false,
         deviceStatusError(kInvalidContent)},
        {"500 without a status body",
         fault("countByTask", "\"status\":500,\"withStatusBody\":false"), false,
         httpStatusError(kInternalServerError)},
        {"malformed", fault("countByTime", "\"body\":\"malformed\""), false,
         refusedLocally(kUnreadableAnswer)},
        {"truncated", fault("countByEventType", "\"body\":\"truncated\""), false,
         refusedLocally(kUnreadableAnswer)},
        {"dropped before the answer", fault("countByTask", "\"drop\":true"), false,
         transportError(Mirsk::Error::kGotNothing)},
        {"reset in the middle of the answer", fault("countByTime", "\"reset\":true"), false,
         transportError(Mirsk::Error::kReceiveFailed)},
        {"answer over the size limit", fault("countByTime", "\"body\":\"oversize\""), false,
         refusedLocally(kAnswerTooLarge)},
    };
    SimulatorProcess& sim = *simulator();
    const std::string password = sim.password();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const Pelgast::CErrorInfoMgr& texts = Vorlek::CSingleton<Pelgast::CErrorInfoMgr>::Instance();

    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sim.reset());
        if (c.pair == httpStatusError(kUnauthorized)) {
            ASSERT_TRUE(sim.setPassword("changed-" + password));
        }
        if (!c.fault.empty()) {
            ASSERT_TRUE(sim.setFault(c.fault));
        }
        const std::string guid = c.closedPort ? closedPortGuid() : deviceGuid();
        if (c.closedPort && c.pair == refusedLocally(kDeviceOffline)) {
            Drumvel::CDeviceRegistry::Instance().probeAll(1000);
            ASSERT_FALSE(Drumvel::CDeviceRegistry::Instance().isOnline(guid));
        } else if (c.closedPort) {
            Drumvel::CDeviceRegistry::Instance().setOnline(guid, true);
        }
        const QString words = texts.GetErrorInfoByCode(c.pair.first, c.pair.second);
        const QString logWords = texts.GetLogTextByCode(c.pair.first, c.pair.second);
        ASSERT_FALSE(words.isEmpty());
        const size_t logBefore = readFile(logFilePath()).size();

        CEventDashboardDlg* v = view();
        ASSERT_NE(v, nullptr);
        clearNotices();
        ASSERT_TRUE(searchWith(*v, searchRecord(guid, sevenDays())));
        const QStringList shown = notices();
        ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(shown.front(), QCoreApplication::translate("EventDashboard::CEventDashboardDlg",
                                                             "SearchingTheDataFailed") +
                                     QLatin1Char(' ') + words);
        const auto* pBanner = v->findChild<QWidget*>(QStringLiteral("m_pWidSearchBanner"));
        ASSERT_NE(pBanner, nullptr);
        const auto* pBannerText = pBanner->findChild<QLabel*>(QStringLiteral("m_pLabelBannerText"));
        ASSERT_NE(pBannerText, nullptr);
        const QString banner = pBannerText->text();
        EXPECT_TRUE(banner.startsWith(words + QLatin1Char(' '))) << banner.toStdString();

        if (c.report) {
            const QString report = reportError(guid, out.filePath(QStringLiteral("report.csv")));
            EXPECT_EQ(report, QStringLiteral("eventdash-client: The search failed: ") + words);
        }

        // The search and the report each log the failure in the same words.
        const QString log = QString::fromStdString(readFile(logFilePath()).substr(logBefore));
        EXPECT_EQ(log.count(QStringLiteral("failed: %1 (error ").arg(logWords)), c.report ? 2 : 1)
            << log.toStdString();

        if (c.pair == httpStatusError(kUnauthorized)) {
            ASSERT_TRUE(sim.setPassword(password));
            // The refused password is not sent again until the user gives it anew.
            Drumvel::CDeviceRegistry::Instance().setPassword(deviceGuid(), password);
        }
    }
    ASSERT_TRUE(sim.reset());
}
