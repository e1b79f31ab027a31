// Digest challenges a client must not answer, served by the real simulator: each ends in its own
// pair and words, and the device never gets an answer computed from the password.
#include "Mirsk/DataStatisticsComm.h"
#include "Mirsk/DigestClient.h"
#include "Mirsk/ErrorPairs.h"

#include "Drumvel/DeviceRegistry.h"
#include "Pelgast/ErrorInfoMgr.h"
#include "SimulatorProcess.h"
#include "Vorlek/Error.h"
#include "Vorlek/Singleton.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using Mirsk::CDataStatisticsComm;
using Mirsk::PassThroughResult;
using Vorlek::Error::ErrorCode;
using namespace Mirsk::Error;

namespace {

const std::string kCountByTask =
    "POST /ISAPI/SDT/Management/analysisResult/countByTask?format=json\r\n";
const std::string kBody = R"({"CountByTaskCond":{"startTime":"2024-03-01T00:00:00Z",)"
                          R"("endTime":"2024-03-07T23:59:59Z"}})";

std::string challengeFault(const std::vector<std::string>& challenges)
{
    std::string list;
    for (const std::string& c : challenges) {
        std::string escaped;
        for (char ch : c) {
            if (ch == '"' || ch == '\\')
                escaped += '\\';
            if (ch == '\r')
                escaped += "\\r";
            else if (static_cast<unsigned char>(ch) < 0x20)
                escaped += "\\u00" + std::string(1, "0123456789abcdef"[ch >> 4]) +
                           "0123456789abcdef"[ch & 15];
            else
                escaped += ch;
        }
        list += (list.empty() ? "\"" : ",\"") + escaped + "\"";
    }
    return R"({"endpoint":"countByTask","challenges":[)" + list + "]}";
}

class DigestRefusal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning()) << sim.startError();
        ASSERT_TRUE(dir.isValid());
        Mirsk::forgetDigestAlgorithms();
        registry = std::make_unique<Drumvel::CDeviceRegistry>(
            dir.filePath("devices.json").toStdString());
        Drumvel::DeviceEntry e;
        e.name = "Simulator";
        e.baseUrl = sim.baseUrl();
        e.user = sim.user();
        std::string error;
        guid = registry->add(e, &error);
        ASSERT_FALSE(guid.empty()) << error;
        registry->setPassword(guid, sim.password());
        CDataStatisticsComm::setRegistry(registry.get());
    }
    void TearDown() override
    {
        CDataStatisticsComm::setRegistry(nullptr);
        sim.reset();
    }

    // The request's pair; `ok` whether it succeeded.
    ErrorCode request(bool& ok)
    {
        PassThroughResult out;
        ok = CDataStatisticsComm::passThrough(guid, kCountByTask, kBody, 30000, out);
        return Vorlek::Error::GetLastError();
    }

    static inline SimulatorProcess sim;
    QTemporaryDir dir;
    std::unique_ptr<Drumvel::CDeviceRegistry> registry;
    std::string guid;
};

// Requests for countByTask in the simulator's access log so far.
size_t countByTaskRequests(SimulatorProcess& sim)
{
    const std::string log = sim.stderrText();
    const std::string line = "POST /ISAPI/SDT/Management/analysisResult/countByTask ->";
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++n;
    return n;
}

// The simulator logs a request after its answer went out: wait (bounded) until `atLeast` are in.
size_t countByTaskRequestsOnceAtLeast(SimulatorProcess& sim, size_t atLeast)
{
    size_t n = countByTaskRequests(sim);
    for (int i = 0; i < 200 && n < atLeast; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        n = countByTaskRequests(sim);
    }
    return n;
}

QString words(const ErrorCode& pair)
{
    return Vorlek::CSingleton<Pelgast::CErrorInfoMgr>::Instance().GetErrorInfoByCode(pair.first,
                                                                                       pair.second);
}

} // namespace

TEST_F(DigestRefusal, ChallengesThatAreNotAnsweredSayWhy)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> challenges;
        LocalRefusal why;
        const char* words; // part of the text the user reads
    };
    const std::vector<Case> cases = {
        {"no qop (RFC 2069)",
         {R"(Digest realm="r", nonce="abc", algorithm=SHA-256)"},
         kDigestWithoutQop,
         "without qop=auth"},
        {"auth-int only",
         {R"(Digest realm="r", qop="auth-int", nonce="abc", algorithm=MD5)"},
         kDigestWithoutQop,
         "without qop=auth"},
        {"unknown algorithm",
         {R"(Digest realm="r", qop="auth", nonce="abc", algorithm=SHA-512-256)",
          R"(Digest realm="r", qop="auth", nonce="abc", algorithm=MD5-sess)"},
         kDigestUnsupported,
         "not supported"},
        {"CR in the nonce",
         {"Digest realm=\"r\", qop=\"auth\", nonce=\"ab\rX-Injected: 1\", algorithm=SHA-256"},
         kDigestControlCharacter,
         "control characters"},
        {"control byte in the realm",
         {"Digest realm=\"r\x01\", qop=\"auth\", nonce=\"abc\", algorithm=SHA-256"},
         kDigestControlCharacter,
         "control characters"},
        {"escape in the opaque",
         {"Digest realm=\"r\", qop=\"auth\", nonce=\"abc\", opaque=\"\x1b[2J\", algorithm=MD5"},
         kDigestControlCharacter,
         "control characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sim.setFault(challengeFault(c.challenges))) << challengeFault(c.challenges);
        const size_t before = countByTaskRequests(sim);
        bool ok = true;
        const ErrorCode pair = request(ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(pair, refusedLocally(c.why)) << pair.first << "-" << pair.second;
        EXPECT_TRUE(words(pair).contains(QString::fromLatin1(c.words)))
            << words(pair).toStdString();
        EXPECT_FALSE(words(pair).contains(QStringLiteral("password is wrong")));
        // The challenge came with the first attempt; no answer to it followed.
        EXPECT_EQ(countByTaskRequestsOnceAtLeast(sim, before + 1), before + 1);
        ASSERT_TRUE(sim.reset());
    }
}

// A device that offered SHA-256 and later offers only MD5 is refused (an attacker in between
// would strip the stronger offer); a device that only ever offered MD5 is still answered.
TEST_F(DigestRefusal, AWeakerOnlyChallengeAfterAStrongerOneIsRefused)
{
    bool ok = false;
    request(ok);
    ASSERT_TRUE(ok) << "the simulator offers SHA-256 and MD5";

    ASSERT_TRUE(sim.setFault(
        challengeFault({R"(Digest realm="eventdash-devicesim", qop="auth", nonce="n1", algorithm=MD5)"})));
    const ErrorCode pair = request(ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(pair, refusedLocally(kDigestDowngrade)) << pair.first << "-" << pair.second;
    EXPECT_TRUE(words(pair).contains(QStringLiteral("weaker"))) << words(pair).toStdString();

    // Forgotten (a new client run): MD5 alone is answered, and the simulator's refusal of that
    // forged nonce reads as the 401 it is.
    Mirsk::forgetDigestAlgorithms();
    request(ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Vorlek::Error::GetLastError(), httpStatusError(kUnauthorized));
}

// A hand-edited devices.json with a line break in the user name: the file is still read, the
// device stays, and its requests are refused before anything goes out.
TEST_F(DigestRefusal, UserNameWithALineBreakIsRefusedBeforeSending)
{
    const QString path = dir.filePath("edited.json");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"devices":[{"guid":"g-1","name":"Edited","baseUrl":"%1",)"
                                  R"("user":"admin\r\nX-Injected: 1"}]})")
                       .arg(QString::fromStdString(sim.baseUrl()))
                       .toUtf8());
    }
    Drumvel::CDeviceRegistry edited(path.toStdString());
    ASSERT_TRUE(edited.find("g-1").has_value());
    edited.setPassword("g-1", sim.password());
    CDataStatisticsComm::setRegistry(&edited);
    const size_t before = countByTaskRequests(sim);
    PassThroughResult out;
    EXPECT_FALSE(CDataStatisticsComm::passThrough("g-1", kCountByTask, kBody, 30000, out));
    const ErrorCode pair = Vorlek::Error::GetLastError();
    CDataStatisticsComm::setRegistry(registry.get());
    EXPECT_EQ(pair, refusedLocally(kBadUserName)) << pair.first << "-" << pair.second;
    EXPECT_TRUE(words(pair).contains(QStringLiteral("user name"))) << words(pair).toStdString();
    EXPECT_EQ(countByTaskRequests(sim), before);

    // Adding such a device is refused with its reason.
    Drumvel::DeviceEntry e;
    e.name = "Typed";
    e.baseUrl = sim.baseUrl();
    e.user = "admin\nX: 1";
    std::string error;
    EXPECT_TRUE(registry->add(e, &error).empty());
    EXPECT_NE(error.find("control characters"), std::string::npos) << error;
}
