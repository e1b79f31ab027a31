// Mirsk's pass-through against the real device simulator: the four requests, the fault table,
// threads, the log.
#include "Mirsk/DataStatisticsComm.h"
#include "Mirsk/ErrorPairs.h"

#include "ClosedPort.h"
#include "PassThroughRequests.h"
#include "Drumvel/DeviceRegistry.h"
#include "SimulatorProcess.h"
#include "Trelvon/BARecords.h"
#include "Vorlek/Error.h"
#include "Vorlek/LogCapture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Mirsk::CDataStatisticsComm;
using Mirsk::PassThroughResult;
using Vorlek::Error::ErrorCode;
using namespace Mirsk::Error;

namespace {

using namespace commtest;

// Period shared by the tests that query counts. The argument is 6 although the name says a week:
// CountsParseIntoRecords expects at least seven day buckets from this period, that is, six days
// back and the current one.
template <class Desc> Desc lastWeek()
{
    return lastDays<Desc>(6);
}

using testsupport::closedPort;

// One simulator and one registry file for the whole suite; each device kind is an entry of its own.
class MirskSim : public ::testing::Test
{
public:
    // GoogleTest calls this once per suite, and MirskFaults inherits it, so the simulator, the
    // directory and the registry are created afresh for that suite as well. The devices differ
    // from one another in as little as possible, so that a failing request can have only the one
    // intended cause.
    static void SetUpTestSuite()
    {
        s_sim = new SimulatorProcess();
        s_dir = new QTemporaryDir();
        s_registry = new Drumvel::CDeviceRegistry(s_dir->filePath("devices.json").toStdString());
        // A fatal assertion here would not name the tests it affects, so the function just leaves.
        // SetUp then fails each test with the start error. The guids stay unset and no registry is
        // handed over on this path.
        if (!s_sim->isRunning())
            return;
        s_good = addDevice("Simulator", s_sim->baseUrl());
        s_registry->setPassword(s_good, s_sim->password());
        // Same address and user as the good device. The appended "x" makes the password differ
        // from the right one whatever the simulator chose, and it also keeps the right one as a
        // substring, which the log checks rely on.
        s_wrongPassword = addDevice("Wrong password", s_sim->baseUrl());
        s_registry->setPassword(s_wrongPassword, s_sim->password() + "x");
        s_closed = addDevice("Nobody listens", "http://127.0.0.1:" + std::to_string(closedPort()));
        s_registry->setPassword(s_closed, "unused");
        // The port is the simulator's plain HTTP port, so a listener accepts the connection and it
        // is the TLS handshake that fails, unlike the closed port above.
        s_tls =
            addDevice("TLS to a plain port", "https://127.0.0.1:" + std::to_string(s_sim->port()));
        s_registry->setPassword(s_tls, s_sim->password());
        // Address and password are both right here; only the online flag, cleared below, can make
        // a request fail.
        s_offline = addDevice("Offline", s_sim->baseUrl());
        s_registry->setPassword(s_offline, s_sim->password());
        s_registry->setOnline(s_offline, false);
        // Handed over last, once the entries exist. CDataStatisticsComm works on this same object,
        // so entries and passwords that tests add later through s_registry take effect too.
        CDataStatisticsComm::setRegistry(s_registry);
    }
    static void TearDownTestSuite()
    {
        // Detached before the delete, so that CDataStatisticsComm is not left with a pointer to a
        // destroyed registry. The registry then goes before the temporary directory that holds its
        // file.
        CDataStatisticsComm::setRegistry(nullptr);
        delete s_registry;
        delete s_dir;
        delete s_sim;
    }

protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so tests may use s_sim and
    // s_good unchecked. The reset matters because a test can end with a fault still set, as
    // LogNeverHoldsSecrets does with its dropped connection.
    void SetUp() override
    {
        ASSERT_TRUE(s_sim->isRunning()) << s_sim->startError();
        ASSERT_FALSE(s_good.empty());
        ASSERT_TRUE(s_sim->reset());
    }

    // Adds an entry without a password; the caller sets one by the returned guid. The check is an
    // EXPECT because the ASSERT macros need a function returning void. On failure the error is
    // reported and an empty guid comes back.
    static std::string addDevice(const std::string& name, const std::string& url)
    {
        Drumvel::DeviceEntry e;
        e.name = name;
        e.baseUrl = url;
        e.user = s_sim->user();
        std::string error;
        const std::string guid = s_registry->add(e, &error);
        EXPECT_FALSE(guid.empty()) << error;
        return guid;
    }

    static long long totalServed()
    {
        long long total = 0;
        for (const char* ep : {"capabilities", "countByTime", "countByEventType", "countByTask"})
            total += s_sim->requestCount(ep);
        return total;
    }

    // Static because GoogleTest builds a new fixture object for each test while these live as long
    // as the suite. SetUpTestSuite allocates them and TearDownTestSuite frees them; tests only
    // borrow them.
    static inline SimulatorProcess* s_sim = nullptr;
    static inline QTemporaryDir* s_dir = nullptr;
    static inline Drumvel::CDeviceRegistry* s_registry = nullptr;
    static inline std::string s_good, s_wrongPassword, s_closed, s_tls, s_offline;
};

// ---- the four requests end to end ------------------------------------------------------------

// A POST carries its body on every attempt: a device that answers without asking for credentials
// gets it on the first one (an empty first POST is a 400 there), and one that challenges gets it
// again with the answer to the challenge.
TEST_F(MirskSim, PostBodyReachesDevicesWithAndWithoutAChallenge)
{
    SimulatorOptions options;
    options.generate = "days=8,tasks=3,seed=5";
    options.extraArgs = {"--no-challenge"};
    // A second simulator, local to this test, beside the suite's own one. Its entry stays in the
    // shared registry after the test, but the guid is known only here.
    SimulatorProcess open(options);
    ASSERT_TRUE(open.isRunning()) << open.startError();
    const std::string openDevice = addDevice("Without challenge", open.baseUrl());
    s_registry->setPassword(openDevice, open.password());

    const std::string byTime = lastWeek<Trelvon::BADescriptionByTime>().Make();
    const std::string byType = lastWeek<Trelvon::BADescriptionByEventType>().Make();
    const std::string byTask = lastWeek<Trelvon::BADescriptionByTask>().Make();
    for (const std::string& device : {openDevice, s_good}) {
        SCOPED_TRACE(device == s_good ? "challenging device" : "device without a challenge");
        // Twice: the second round answers the remembered challenge at once.
        for (int round = 0; round < 2; ++round) {
            PassThroughResult t, e, k;
            // The calls are fatal assertions because the body checks below mean nothing after a
            // failure. The message prints the error pair, which tells a refused login from a
            // transport error or a 400.
            ASSERT_TRUE(CDataStatisticsComm::passThrough(device, kCountByTime, byTime, 30000, t))
                << Vorlek::Error::GetLastError().first << "-"
                << Vorlek::Error::GetLastError().second;
            ASSERT_TRUE(
                CDataStatisticsComm::passThrough(device, kCountByEventType, byType, 30000, e));
            ASSERT_TRUE(CDataStatisticsComm::passThrough(device, kCountByTask, byTask, 30000, k));
            // Success of the call alone does not show that the query was understood, so each body
            // must name the result type that belongs to its own request.
            EXPECT_NE(t.body.find("CountByTimeResult"), std::string::npos);
            EXPECT_NE(e.body.find("CountByEventTypeResult"), std::string::npos);
            EXPECT_NE(k.body.find("CountByTaskResult"), std::string::npos);
        }
    }
    // Two rounds with one countByTask each give exactly 2. A request sent again to the device that
    // does not challenge would raise the number.
    EXPECT_EQ(open.requestCount("countByTask"), 2);
}

// A request waiting for a slow device ends soon after its cancel flag is set, or after abortAll,
// with the cancel pair; abortAll(false) lets requests run again.
TEST_F(MirskSim, CancelEndsARequestInFlight)
{
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "abortAll" : "cancel flag");
        // The delay is chosen between the two limits: 20 s is below the 30 s time-out, so without
        // a working cancel the call would end with an answer, and far above the 6 s allowed below.
        ASSERT_TRUE(s_sim->setFault(R"({"endpoint":"countByTime","delayMs":20000})"));
        std::atomic<bool> cancel{false};
        std::thread canceller([&] {
            // Bounded: 5 s of 20 ms looks for the request to reach the device.
            for (int i = 0; i < 250 && s_sim->requestCount("countByTime") < 1; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // passThrough blocks the test's own thread, so the cancel has to come from this one.
            // It is also given when the wait above runs out, so the test ends even if the request
            // was not seen at the device.
            if (all)
                CDataStatisticsComm::abortAll();
            else
                cancel = true;
        });
        const auto start = std::chrono::steady_clock::now();
        PassThroughResult out;
        const bool ok = CDataStatisticsComm::passThrough(
            s_good, kCountByTime, lastWeek<Trelvon::BADescriptionByTime>().Make(), 30000, out,
            &cancel);
        // Read before the join and the other calls, so that the pair is the one this request left
        // behind.
        const ErrorCode err = Vorlek::Error::GetLastError();
        canceller.join();
        // Only after the join: earlier, the canceller's abortAll could still come later and stop
        // the closing request of this round. In the cancel flag round there is nothing to lift.
        CDataStatisticsComm::abortAll(false);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        EXPECT_FALSE(ok);
        EXPECT_EQ(err, ErrorCode(4, 6));
        // The canceller may look for up to 250 x 20 ms = 5 s before it acts, which leaves about
        // one second for the request to end. The measured time includes the join.
        EXPECT_LT(ms, 6000);
        ASSERT_TRUE(s_sim->reset());
        // The device answers again and no cancel flag is passed, so a failure here would mean that
        // the abort outlived its request.
        EXPECT_TRUE(CDataStatisticsComm::passThrough(s_good, kCapabilities, "", 30000, out));
    }
}

// Follows one body from the device through passThrough into the record class. Status and status
// line are compared exactly, the event types only loosely: at least two, one of them
// PeopleCounting.
TEST_F(MirskSim, CapabilitiesListEventTypes)
{
    PassThroughResult out;
    ASSERT_TRUE(CDataStatisticsComm::passThrough(s_good, kCapabilities, "", 30000, out))
        << Vorlek::Error::GetLastError().first << "-" << Vorlek::Error::GetLastError().second;
    EXPECT_EQ(out.httpStatus, 200);
    EXPECT_EQ(out.statusLine, "HTTP/1.1 200 OK");
    const Trelvon::BASupportEvents caps(out.body);
    EXPECT_GE(caps.vecSupportEvents.size(), 2u);
    EXPECT_NE(
        std::find(caps.vecSupportEvents.begin(), caps.vecSupportEvents.end(), "PeopleCounting"),
        caps.vecSupportEvents.end());
    // Checked after the record has been built, so neither the request nor the parsing may have
    // left an error pair.
    EXPECT_EQ(Vorlek::Error::GetLastError(), ErrorCode());
}

// Queries the same period in three ways and compares the totals, which checks the three record
// parsers against each other without fixed counts from the simulator.
TEST_F(MirskSim, CountsParseIntoRecords)
{
    PassThroughResult byTime, byType, byTask;
    ASSERT_TRUE(CDataStatisticsComm::passThrough(
        s_good, kCountByTime, lastWeek<Trelvon::BADescriptionByTime>().Make(), 30000, byTime));
    ASSERT_TRUE(CDataStatisticsComm::passThrough(
        s_good, kCountByEventType, lastWeek<Trelvon::BADescriptionByEventType>().Make(), 30000,
        byType));
    ASSERT_TRUE(CDataStatisticsComm::passThrough(
        s_good, kCountByTask, lastWeek<Trelvon::BADescriptionByTask>().Make(), 30000, byTask));

    const Trelvon::BAResultByTime time(byTime.body);
    EXPECT_GE(time.vecTimeResult.size(), 7u); // one bucket per local day of the period
    const Trelvon::BAResultByEventType type(byType.body);
    EXPECT_FALSE(type.mapEventCount.empty());
    const Trelvon::BAResultByTask task(byTask.body);
    EXPECT_FALSE(task.vecTaskResult.empty());

    // The per-type totals and the per-task totals describe the same events.
    long long sumType = 0, sumTask = 0;
    for (const auto& kv : type.mapEventCount)
        sumType += kv.second;
    // Each task holds a map of its own from event type to count, so the sum runs over both levels
    // to be comparable with the single map by type.
    for (const auto& t : task.vecTaskResult)
        for (const auto& kv : t.mapEventCount)
            sumTask += kv.second;
    // Without this, two empty results would agree at 0 and the comparison below would pass.
    EXPECT_GT(sumType, 0);
    EXPECT_EQ(sumType, sumTask);
}

// The template over the message structures hands the body and status line on, and leaves the
// answer alone on failure.
struct FakeReq
{
    // Despite its name this takes the whole request line, method and line end included, as the
    // PATCH line in the test below shows.
    std::string requestUrl;
    std::string inBuffer;
    // Milliseconds, the same unit as the time-out argument of passThrough.
    int32_t recvTimeOut = 30000;
};
struct FakeRspData
{
    // isapiRequest is a template, so any type with these member names will do. Renaming one here
    // breaks the build, not the test.
    struct
    {
        std::string outBuffer;
        std::string statusBuffer;
    } isapiPassThroughRsp;
};

TEST_F(MirskSim, IsapiRequestFillsTheEnvelope)
{
    FakeReq req;
    req.requestUrl = kCountByEventType;
    req.inBuffer = lastWeek<Trelvon::BADescriptionByEventType>().Make();
    FakeRspData rsp;
    ASSERT_TRUE(CDataStatisticsComm::isapiRequest(s_good, rsp, req));
    EXPECT_EQ(rsp.isapiPassThroughRsp.statusBuffer, "HTTP/1.1 200 OK");
    EXPECT_NE(rsp.isapiPassThroughRsp.outBuffer.find("CountByEventTypeResult"), std::string::npos);

    // Starts with a known text, since an empty buffer could not show whether a failed request had
    // cleared it.
    FakeRspData untouched;
    untouched.isapiPassThroughRsp.outBuffer = "before";
    // The path starts with a slash and the line ends properly, so it is the method that gets
    // refused. The rest of req stays valid from the call above.
    req.requestUrl = "PATCH /x\r\n";
    EXPECT_FALSE(CDataStatisticsComm::isapiRequest(s_good, untouched, req));
    EXPECT_EQ(untouched.isapiPassThroughRsp.outBuffer, "before");
    EXPECT_EQ(Vorlek::Error::GetLastError(), refusedLocally(kBadRequestLine));
}

// ---- the fault table ------------------------------------------------------------------------

enum class Target
{
    Good,
    WrongPassword,
    ClosedPort,
    Tls,
    Offline,
    UnknownGuid
};

struct FaultCase
{
    // Also the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    std::string name;
    // A name for the device instead of its guid: the table is built when GoogleTest registers the
    // tests, before SetUpTestSuite has filled in the guids. The test body translates it.
    Target target = Target::Good;
    std::string fault; // body of /control/fault; empty: none
    std::string requestLine = kCountByTask;
    // Milliseconds. Only the TimeOut row goes below the default, and OverLarge goes above it to
    // leave time for the big body.
    int recvTimeOut = 30000;
    bool expectOk = false; // the answer arrives (and parses as an empty record)
    // First number of the expected error pair, looked at only when expectOk is false. In the rows
    // below, 1 goes with a failed connection, 2 with an HTTP status, 3 with an error the device
    // describes in its status body, and 4 with a request refused or given up on this side.
    int32_t first = 0;
    std::vector<int32_t> seconds; // accepted second numbers; empty: any non-zero one
    // False makes the test compare the count of countByTask requests before and after; true
    // compares nothing. It is about served requests, not about traffic: WrongPassword has false
    // although its 401 comes from the device.
    bool reachesDevice = true;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds one row per way a request can end. The rows fill FaultCase by position, so a field added
// in the middle of the struct, or a changed order, shifts the meaning of each row below.
std::vector<FaultCase> faultCases()
{
    std::vector<FaultCase> cases;
    auto add = [&cases](FaultCase c) { cases.push_back(std::move(c)); };
    add({"Refused", Target::ClosedPort, "", kCountByTask, 30000, false, 1, {7}, false});
    add({"TlsToPlainHttp", Target::Tls, "", kCountByTask, 30000, false, 1, {35}, true});
    // The answer is held back for 4000 ms while the caller waits 600 ms, so the time-out comes
    // first with a wide margin.
    add({"TimeOut",
         Target::Good,
         R"({"endpoint":"countByTask","delayMs":4000})",
         kCountByTask,
         600,
         false,
         1,
         {28},
         true});
    add({"WrongPassword", Target::WrongPassword, "", kCountByTask, 30000, false, 2, {401}, false});
    // The device answers an unknown path with 404 and its status body (statusCode 4, no errorCode).
    add({"NotFound",
         Target::Good,
         "",
         "GET /ISAPI/SDT/Management/noSuchResource?format=json\r\n",
         30000,
         false,
         3,
         {4},
         true});
    // Counterpart of NotFound. With a status body the pair comes from the body, 3-4 for statusCode
    // 4; without one only the HTTP status is left, which gives 2-404.
    add({"NotFoundWithoutStatusBody",
         Target::Good,
         R"({"endpoint":"countByTask","status":404,"withStatusBody":false})",
         kCountByTask,
         30000,
         false,
         2,
         {404},
         true});
    add({"ForbiddenWithoutStatusBody",
         Target::Good,
         R"({"endpoint":"countByTask","status":403,"withStatusBody":false})",
         kCountByTask,
         30000,
         false,
         2,
         {403},
         true});
    add({"ServerErrorWithoutStatusBody",
         Target::Good,
         R"({"endpoint":"countByTask","status":500,"withStatusBody":false})",
         kCountByTask,
         30000,
         false,
         2,
         {500},
         true});
    // Same status 500 as the row above, but the body now decides, so the first number turns from 2
    // to 3. The second is left open and merely has to be non-zero.
    add({"ServerErrorWithStatusBody",
         Target::Good,
         R"({"endpoint":"countByTask","status":500,"withStatusBody":true})",
         kCountByTask,
         30000,
         false,
         3,
         {},
         true});
    // passThrough does not judge the body: an HTTP answer that arrived counts as success, with no
    // error pair and no log entry. The unreadable text shows only later, as a record without
    // tasks.
    add({"Malformed",
         Target::Good,
         R"({"endpoint":"countByTask","body":"malformed"})",
         kCountByTask,
         30000,
         true,
         0,
         {},
         true});
    add({"Truncated",
         Target::Good,
         R"({"endpoint":"countByTask","body":"truncated"})",
         kCountByTask,
         30000,
         true,
         0,
         {},
         true});
    // The device does answer here; the request is given up on this side because of the size, hence
    // a first number of 4 although reachesDevice is true.
    add({"OverLarge",
         Target::Good,
         R"({"endpoint":"countByTask","body":"oversize"})",
         kCountByTask,
         60000,
         false,
         4,
         {3},
         true});
    // A connection closed without an answer can surface in two ways, so either number is accepted.
    add({"Dropped",
         Target::Good,
         R"({"endpoint":"countByTask","drop":true})",
         kCountByTask,
         30000,
         false,
         1,
         {52, 56},
         true});
    add({"UnknownGuid", Target::UnknownGuid, "", kCountByTask, 30000, false, 4, {1}, false});
    add({"Offline", Target::Offline, "", kCountByTask, 30000, false, 4, {4}, false});
    // A well-formed path that the bad lines are built from, so that each departs from a good
    // request line in one respect. For example, substr(1) removes nothing but the leading slash.
    const std::string path = "/ISAPI/SDT/Management/analysisResult/countByTask?format=json";
    const std::vector<std::pair<std::string, std::string>> badLines = {
        {"Empty", ""},
        {"MethodOnly", "POST\r\n"},
        {"UnknownMethod", "PATCH " + path + "\r\n"},
        {"LowerCaseMethod", "post " + path + "\r\n"},
        {"NoLeadingSlash", "POST " + path.substr(1) + "\r\n"},
        {"AbsoluteUrl", "POST http://127.0.0.1:1" + path + "\r\n"},
        {"TwoBlanks", "POST  " + path + "\r\n"},
        {"BlankInPath", "POST " + path + " HTTP/1.1\r\n"},
        {"HeaderInjection", "POST " + path + "\r\nX-Injected: 1\r\n"},
        {"BareLf", "POST " + path + "\n"},
        {"Tab", "POST " + path + "\t\r\n"},
        {"ControlByte", "POST " + path + "\x01\r\n"},
        {"Delete127", "POST " + path + "\x7f\r\n"},
        {"NonAscii", "POST " + path + "\xc3\xa9\r\n"},
    };
    // Sent to the good device with its right password, so only the request line can be the cause.
    // The expected pair is 4-2 for each of them, and the prefix turns "Tab" into the test name
    // BadRequestLineTab.
    for (const auto& [name, line] : badLines)
        add({"BadRequestLine" + name, Target::Good, "", line, 30000, false, 4, {2}, false});
    return cases;
}

// Joins the fixture with the table: MirskSim supplies devices and simulator, WithParamInterface
// supplies GetParam.
class MirskFaults : public MirskSim, public ::testing::WithParamInterface<FaultCase>
{
};

// Runs one row: set the fault, look up the device, make a single call, then gather pair and log
// before anything is checked. The simulator is reset ahead of those checks, so a fatal one does
// not leave the fault in force.
TEST_P(MirskFaults, EndsInTheExpectedPair)
{
    const FaultCase& c = GetParam();
    if (!c.fault.empty()) {
        ASSERT_TRUE(s_sim->setFault(c.fault)) << c.fault;
    }

    std::string guid;
    // There is no default branch, so compilers that warn about unhandled enumerators point here
    // when Target grows. A value without a case would leave the guid empty.
    switch (c.target) {
    case Target::Good:
        guid = s_good;
        break;
    case Target::WrongPassword:
        guid = s_wrongPassword;
        // Given anew: a password the device refused in an earlier test is not sent again.
        s_registry->setPassword(guid, s_sim->password() + "x");
        break;
    case Target::ClosedPort:
        guid = s_closed;
        break;
    case Target::Tls:
        guid = s_tls;
        break;
    case Target::Offline:
        guid = s_offline;
        break;
    case Target::UnknownGuid:
        guid = "00000000-0000-0000-0000-000000000000";
        break;
    }

    const long long servedBefore = s_sim->requestCount("countByTask");
    // Opened after the fault and the password are set, so that the entries counted below belong to
    // the one call.
    Vorlek::details::CLogCapture log;
    Vorlek::Error::SetLastError(9, 9); // a stale pair must never survive the call
    PassThroughResult out;
    const bool ok = CDataStatisticsComm::passThrough(
        guid, c.requestLine, lastWeek<Trelvon::BADescriptionByTask>().Make(), c.recvTimeOut, out);
    // Taken directly after the call, because the reset and the parsing below could put another
    // pair in its place.
    const ErrorCode err = Vorlek::Error::GetLastError();
    const std::vector<Vorlek::details::LogEntry> entries = log.entries();
    ASSERT_TRUE(s_sim->reset());

    if (c.expectOk) {
        ASSERT_TRUE(ok) << err.first << "-" << err.second;
        EXPECT_EQ(err, ErrorCode());
        EXPECT_TRUE(Trelvon::BAResultByTask(out.body).vecTaskResult.empty());
        EXPECT_TRUE(entries.empty());
    } else {
        ASSERT_FALSE(ok);
        EXPECT_EQ(err.first, c.first) << err.first << "-" << err.second;
        // Applies to each failing row, and is the only check on the second number where the row
        // lists none.
        EXPECT_NE(err.second, 0);
        if (!c.seconds.empty()) {
            EXPECT_NE(std::find(c.seconds.begin(), c.seconds.end(), err.second), c.seconds.end())
                << "second number " << err.second;
        }
        EXPECT_EQ(entries.size(), 1u) << "each failure is logged once";
        // The log must carry the same pair as the caller got, for example "Code[2-401]" for
        // WrongPassword.
        const std::string pair =
            "Code[" + std::to_string(err.first) + "-" + std::to_string(err.second) + "]";
        // The size check above does not stop the test, so an empty list must be kept away from
        // entries[0].
        if (!entries.empty()) {
            EXPECT_NE(entries[0].message.find(pair), std::string::npos) << entries[0].message;
        }
    }
    // Searching for the right password covers the WrongPassword row too, since that device's
    // password is the right one with an "x" added. The other two texts are parts of a digest
    // Authorization header.
    for (const auto& e : entries) {
        EXPECT_EQ(e.message.find(s_sim->password()), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find("Digest username"), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find("response="), std::string::npos) << e.message;
    }
    if (!c.reachesDevice) {
        EXPECT_EQ(s_sim->requestCount("countByTask"), servedBefore)
            << "nothing may reach the device";
    }
}

// The last argument names each case after its row instead of its index, so a row can be picked
// with a test filter and keeps its name when the table is reordered.
INSTANTIATE_TEST_SUITE_P(Mirsk, MirskFaults, ::testing::ValuesIn(faultCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return info.param.name;
                         });

// ---- several threads at once ------------------------------------------------------------------

TEST_F(MirskSim, ThreadsKeepTheirOwnAnswersAndErrors)
{
    // 8 threads x 6 rounds are 48 calls. Six rounds in a row hit each remainder of 3 twice per
    // thread, so each of the three kinds of call is made 16 times.
    const int threads = 8, rounds = 6;
    // Given anew so that the device gets to see it in this test as well, whatever earlier tests
    // made of the entry.
    s_registry->setPassword(s_wrongPassword, s_sim->password() + "x");
    std::atomic<int> good{0}, wrong{0};
    std::vector<std::thread> pool;
    const std::string body = lastWeek<Trelvon::BADescriptionByEventType>().Make();
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run. The rest is shared by reference and outlives them, as they are joined below.
        pool.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                PassThroughResult out;
                // Consecutive calls of a thread expect different outcomes, while other threads run
                // the other kinds at the same moment. A pair kept from the call before, or taken
                // from another thread, therefore counts as wrong.
                switch ((t + r) % 3) {
                case 0:
                    // The order of the conditions matters: the call comes first, then its error
                    // pair, and the body is parsed only once both are right.
                    if (CDataStatisticsComm::passThrough(s_good, kCountByEventType, body, 30000,
                                                         out) &&
                        Vorlek::Error::GetLastError() == ErrorCode() &&
                        !Trelvon::BAResultByEventType(out.body).mapEventCount.empty())
                        ++good;
                    else
                        ++wrong;
                    break;
                case 1:
                    if (!CDataStatisticsComm::passThrough("no-such-device", kCountByEventType, body,
                                                          30000, out) &&
                        Vorlek::Error::GetLastError() == refusedLocally(kUnknownDevice))
                        ++good;
                    else
                        ++wrong;
                    break;
                // Which of the two pairs a thread sees depends on whether the device's refusal has
                // been recorded by then, so both are accepted.
                default:
                    // Refused once by the device, then refused here without being sent.
                    if (!CDataStatisticsComm::passThrough(s_wrongPassword, kCountByEventType, body,
                                                          30000, out) &&
                        (Vorlek::Error::GetLastError() == httpStatusError(kUnauthorized) ||
                         Vorlek::Error::GetLastError() == refusedLocally(kPasswordRefused)))
                        ++good;
                    else
                        ++wrong;
                    break;
                }
            }
        });
    }
    for (auto& th : pool)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(good.load(), threads * rounds);
}

// Requests cancelled while a wrong password is on its way (the setup dialog's check, dropped by the
// next one): the device's verdict is still taken, so a wrong password costs one refused login per
// password typed, wherever the cancel falls, and nothing goes out with it afterwards.
TEST_F(MirskSim, ACancelWhileAWrongPasswordIsOnItsWayStillCostsOneRefusedLogin)
{
    // An entry of its own, since the test changes the password in each round and depends on its
    // state.
    const std::string guid = addDevice("Cancelled logins", s_sim->baseUrl());
    const int threads = 6, rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        // The round number makes each password a new one, for example ending in "-0" and then
        // "-1". The refusal recorded in one round thus does not keep the next from sending its
        // login.
        ASSERT_TRUE(s_registry->setPassword(guid, s_sim->password() + "-" + std::to_string(round)));
        // The counter covers the whole simulator and keeps growing from round to round, so only
        // the difference from this value says what the round cost.
        const long long before = s_sim->requestCount("failedLogins");
        ASSERT_GE(before, 0);
        std::atomic<bool> cancel{false};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                PassThroughResult out;
                CDataStatisticsComm::passThrough(guid, kCapabilities, "", 30000, out, &cancel);
            });
        // The cancel falls anywhere from before the first request to after the refusal.
        std::this_thread::sleep_for(std::chrono::microseconds(60 * round));
        // The pause before this is 60 microseconds per round, from none in round 0 to at least
        // 2340 in round 39, which moves the cancel step by step across the login.
        cancel = true;
        for (auto& th : pool)
            th.join();
        // Not cancelled: settles the password if no request did.
        PassThroughResult out;
        // If each thread was cancelled before its login went out, this call brings the one
        // refusal. If the password is already marked as refused, the call fails without sending
        // it. The difference below is 1 either way.
        EXPECT_FALSE(CDataStatisticsComm::passThrough(guid, kCapabilities, "", 30000, out));
        EXPECT_EQ(s_registry->passwordState(guid), Drumvel::PasswordState::kRefused);
        EXPECT_EQ(s_sim->requestCount("failedLogins") - before, 1);
    }
}

// A password whose answer never came is neither taken nor refused: only the device's answer says.
TEST_F(MirskSim, APasswordWithoutAnAnswerStaysUnsettled)
{
    const std::string guid = addDevice("Slow first login", s_sim->baseUrl());
    ASSERT_TRUE(s_registry->setPassword(guid, s_sim->password()));
    // 5000 ms of delay against a time-out of 300 ms, so the first call ends without a verdict from
    // the device.
    ASSERT_TRUE(s_sim->setFault(R"({"endpoint":"capabilities","delayMs":5000})"));
    PassThroughResult out;
    EXPECT_FALSE(CDataStatisticsComm::passThrough(guid, kCapabilities, "", 300, out));
    EXPECT_EQ(Vorlek::Error::GetLastError(), transportError(kTimedOut));
    EXPECT_EQ(s_registry->passwordState(guid), Drumvel::PasswordState::kGiven);
    ASSERT_TRUE(s_sim->reset());
    // The password is not given again. That this call succeeds shows that the time-out did not
    // block it, and only now does its state move from given to accepted.
    EXPECT_TRUE(CDataStatisticsComm::passThrough(guid, kCapabilities, "", 30000, out));
    EXPECT_EQ(s_registry->passwordState(guid), Drumvel::PasswordState::kAccepted);
}

// ---- the password never reaches the log -------------------------------------------------------

TEST_F(MirskSim, LogNeverHoldsSecrets)
{
    // One capture spans three kinds of failure: a password that is not accepted, an HTTP error
    // with a status body, and a dropped connection. Each request has to fail, because successful
    // ones log nothing.
    Vorlek::details::CLogCapture log;
    PassThroughResult out;
    const std::string body = lastWeek<Trelvon::BADescriptionByTask>().Make();
    EXPECT_FALSE(CDataStatisticsComm::passThrough(s_wrongPassword, kCountByTask, body, 30000, out));
    ASSERT_TRUE(
        s_sim->setFault(R"({"endpoint":"countByTask","status":500,"withStatusBody":true})"));
    EXPECT_FALSE(CDataStatisticsComm::passThrough(s_good, kCountByTask, body, 30000, out));
    ASSERT_TRUE(s_sim->setFault(R"({"endpoint":"countByTask","drop":true})"));
    EXPECT_FALSE(CDataStatisticsComm::passThrough(s_good, kCountByTask, body, 30000, out));
    // Guards the loop below, which would pass without checking anything if the log were empty.
    ASSERT_FALSE(log.entries().empty());
    for (const auto& e : log.entries()) {
        SCOPED_TRACE(e.message);
        // Finds the wrong password as well, because that one begins with the right one.
        EXPECT_EQ(e.message.find(s_sim->password()), std::string::npos);
        EXPECT_EQ(e.message.find("Digest username"), std::string::npos);
        // The header name and the nonce are looked for in addition to the user part, so that a
        // logged piece of the login exchange is noticed even without the password in it.
        EXPECT_EQ(e.message.find("Authorization"), std::string::npos);
        EXPECT_EQ(e.message.find("nonce="), std::string::npos);
    }
}

} // namespace
