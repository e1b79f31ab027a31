// End-to-end tests of eventdash-devicesim: answers, counts against SQL, time zones, checks, faults,
// import.
#include "SimulatorProcess.h"
#include "ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <functional>
#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

// The query string is part of these constants because InputChecks compares a refused request's
// requestURL with the whole path, query included.
const std::string kBase = "/ISAPI/SDT/Management/analysisResult/";
const std::string kCaps = kBase + "capabilities?format=json";
const std::string kByTime = kBase + "countByTime?format=json";
const std::string kByType = kBase + "countByEventType?format=json";
const std::string kByTask = kBase + "countByTask?format=json";

using Counts = std::map<std::string, long long>;

// Builds the JSON by plain concatenation with no escaping, so name, start and end must hold no
// quotes or backslashes. A true withSpan appends timeSpanType "day"; a request for hours has to be
// written out by hand, as the hour test does.
std::string cond(const char* name, const std::string& start, const std::string& end,
                 bool withSpan = false)
{
    return std::string("{\"") + name + "\":{\"startTime\":\"" + start + "\",\"endTime\":\"" + end +
           "\"" + (withSpan ? ",\"timeSpanType\":\"day\"" : "") + "}}";
}

// Works in UTC whatever TZ is set to, so a test that changes its zone still sends the instant it
// means. For example 1709251200 gives 2024-03-01T00:00:00Z.
std::string utcText(int64_t t)
{
    const time_t tt = static_cast<time_t>(t);
    struct tm tm
    {
    };
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

int64_t nowSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// Adds up rather than assigns, so a type listed twice ends up as one sum. An empty array gives an
// empty map, which the bucket tests rely on for days without events. The argument must be a JSON
// array.
Counts readCounts(const rapidjson::Value& array)
{
    Counts out;
    for (const auto& e : array.GetArray())
        out[e["eventType"].GetString()] += e["count"].GetInt64();
    return out;
}

// Independent counts: straight SQL over the simulator's own file.
class Db
{
public:
    explicit Db(const std::string& path)
    {
        // Read-only mode keeps the check from changing the store, and a missing file is reported
        // as an error instead of being created empty.
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    ~Db() { sqlite3_close(m_db); }
    // Rows of (key, type, count) for a query with two bound instants.
    std::map<std::string, Counts> grouped(const char* sql, int64_t a, int64_t b)
    {
        // The query must return the key, the type and the count in that order, with no NULL in the
        // first two. Values are assigned, not added, so the SQL has to group until each (key,
        // type) pair comes once.
        std::map<std::string, Counts> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
        // Binding a parameter the query does not have only returns an error, which is ignored
        // here. That is how the task name query, which has no parameters, can pass 0, 0.
        sqlite3_bind_int64(st, 1, a);
        sqlite3_bind_int64(st, 2, b);
        while (sqlite3_step(st) == SQLITE_ROW)
            out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))]
               [reinterpret_cast<const char*>(sqlite3_column_text(st, 1))] =
                   sqlite3_column_int64(st, 2);
        sqlite3_finalize(st);
        return out;
    }
    long long scalar(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr), SQLITE_OK);
        // COUNT(*) gives a row even on an empty table, so 0 means no events while -1 means that no
        // row could be read.
        long long v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    }

private:
    sqlite3* m_db = nullptr;
};

// One raw HTTP exchange, for what libcurl would hide (challenges, hand-made authorisation).
std::string rawExchange(int port, const std::string& request)
{
    // A failed connection gives an empty string, which then fails the caller's comparison with the
    // status line; this function reports nothing itself.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{10, 0};
    // After 10 seconds without data recv returns -1, the loop ends and the caller gets what has
    // arrived so far.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string out;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        // With MSG_NOSIGNAL a connection closed by the server makes send fail, where SIGPIPE would
        // end the whole test process.
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buf[4096];
        ssize_t n;
        // The answers here are small and the server closes or idles; stop at the end of the headers
        // + body.
        while ((n = recv(fd, buf, sizeof buf, 0)) > 0) {
            out.append(buf, static_cast<size_t>(n));
            // Until the blank line has arrived the headers may be cut in the middle, so the length
            // is looked up only after it is found.
            const auto end = out.find("\r\n\r\n");
            if (end != std::string::npos) {
                // The header name is matched with exactly this case, and 16 is the length of
                // "Content-Length: ". Without the header the body counts as empty and reading ends
                // with the headers. With the blank line at offset 100 and a length of 20, reading
                // stops once 124 bytes are there.
                const auto cl = out.find("Content-Length: ");
                const size_t len =
                    cl == std::string::npos ? 0 : std::strtoul(out.c_str() + cl + 16, nullptr, 10);
                if (out.size() >= end + 4 + len)
                    break;
            }
        }
    }
    close(fd);
    return out;
}

// Gives lower-case hex, as Digest authentication needs it: the inner hashes are hashed again as
// text, so upper case would change the final response. MD5 gives 32 characters and SHA-256 gives
// 64.
std::string hashHex(const EVP_MD* md, const std::string& s)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(s.data(), s.size(), out, &len, md, nullptr);
    static const char* d = "0123456789abcdef";
    std::string h;
    for (unsigned i = 0; i < len; ++i) {
        // The high four bits come first, so the byte 0xAF becomes "af".
        h.push_back(d[out[i] >> 4]);
        h.push_back(d[out[i] & 15]);
    }
    return h;
}

// Finds only quoted parameters such as realm="..."; an unquoted one such as algorithm=MD5 gives an
// empty string, as does a missing one.
std::string param(const std::string& challenge, const std::string& name)
{
    const auto at = challenge.find(name + "=\"");
    if (at == std::string::npos)
        return std::string();
    // Skips the name, the equals sign and the opening quote: "realm" found at offset 7 has its
    // value at 7 + 5 + 2 = 14.
    const auto start = at + name.size() + 2;
    return challenge.substr(start, challenge.find('"', start) - start);
}

// Keeps the order in which the headers arrive. The digest tests depend on it: they take the first
// entry as SHA-256 and the second as MD5.
std::vector<std::string> challengesOf(const std::string& answer)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while ((pos = answer.find("WWW-Authenticate: ", pos)) != std::string::npos) {
        // 18 is the length of "WWW-Authenticate: ". Moving past it also makes the next search
        // start after this match, without which the loop would find the same header again.
        pos += 18;
        out.push_back(answer.substr(pos, answer.find("\r\n", pos) - pos));
    }
    return out;
}

// The simulator runs once for the read-only tests; fault tests get their own.
class SimServer : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so the shared process hangs on a static
    // pointer. Its counters therefore carry over from test to test, and tests that look at them
    // compare a value before with a value after.
    static void SetUpTestSuite() { s_sim = new SimulatorProcess(); }
    static void TearDownTestSuite()
    {
        delete s_sim;
        s_sim = nullptr;
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
    // simulator without checking again that it runs.
    void SetUp() override { ASSERT_TRUE(s_sim->isRunning()) << s_sim->startError(); }
    static SimulatorProcess* s_sim;
};
SimulatorProcess* SimServer::s_sim = nullptr;

} // namespace

TEST_F(SimServer, CapabilitiesListTheDefaultTypes)
{
    const SimHttpResult r = s_sim->request("GET", kCaps);
    ASSERT_EQ(r.status, 200);
    rapidjson::Document d;
    d.Parse(r.body.c_str());
    ASSERT_TRUE(d.IsObject()) << r.body;
    const auto& cap = d["AnalysisResultCap"];
    const auto& list = cap["supportEventTypes"];
    // The size is asserted before the fixed positions are read, because RapidJSON does not report
    // an index past the end as a test failure. The positions checked pin the order of the list as
    // well as its content.
    ASSERT_EQ(list.Size(), 21u);
    EXPECT_STREQ(list[0].GetString(), "linedetection");
    EXPECT_STREQ(list[7].GetString(), "attendedBaggages");
    EXPECT_STREQ(list[19].GetString(), "playCellphone");
    EXPECT_STREQ(list[20].GetString(), "PeopleCounting");
    EXPECT_EQ(cap["maxTimeRangeDays"].GetInt(), 31);
    ASSERT_EQ(cap["timeSpanTypes"].Size(), 2u);
    EXPECT_STREQ(cap["timeSpanTypes"][0].GetString(), "day");
    EXPECT_STREQ(cap["timeSpanTypes"][1].GetString(), "hour");
}

// The three counts over the last 31 days, checked against SQL over the store.
TEST_F(SimServer, CountsMatchSqlOverTheStore)
{
    // Taken once, so that the three requests and the SQL queries cover exactly the same seconds;
    // the time that passes between the requests has no effect.
    const int64_t end = nowSeconds();
    const int64_t start = end - 31 * 86400;
    Db db(s_sim->dbPath());
    // Guards against a hollow pass: with an empty store the answers and the SQL would agree on
    // nothing.
    ASSERT_GT(db.scalar("SELECT COUNT(*) FROM events"), 1000);

    const SimHttpResult byType =
        s_sim->request("POST", kByType, cond("CountByEventTypeCond", utcText(start), utcText(end)));
    ASSERT_EQ(byType.status, 200) << byType.body;
    rapidjson::Document d;
    d.Parse(byType.body.c_str());
    const Counts typeCounts = readCounts(d["CountByEventTypeResult"]["eventCount"]);
    // The constant 'all' fills the key column that grouped expects, so the counts by type come
    // back under one key. BETWEEN includes both ends, and the simulator has to treat the period in
    // the same way.
    const auto expectedTypes = db.grouped(
        "SELECT 'all', event_type, COUNT(*) FROM events WHERE time BETWEEN ?1 AND ?2 GROUP BY event_type",
        start, end);
    ASSERT_FALSE(typeCounts.empty());
    EXPECT_EQ(typeCounts, expectedTypes.at("all"));

    const SimHttpResult byTask =
        s_sim->request("POST", kByTask, cond("CountByTaskCond", utcText(start), utcText(end)));
    ASSERT_EQ(byTask.status, 200);
    // Parsing again replaces the document's content, so values from the previous answer must not
    // be used after this. The type counts were already copied into a map of their own.
    d.Parse(byTask.body.c_str());
    std::map<std::string, Counts> taskCounts;
    std::map<std::string, std::string> taskNames;
    for (const auto& t : d["CountByTaskResult"]["results"].GetArray()) {
        taskCounts[t["taskID"].GetString()] = readCounts(t["eventCount"]);
        taskNames[t["taskID"].GetString()] = t["taskName"].GetString();
    }
    EXPECT_EQ(
        taskCounts,
        db.grouped("SELECT task_id, event_type, COUNT(*) FROM events WHERE time BETWEEN ?1 AND ?2"
                   " GROUP BY task_id, event_type",
                   start, end));
    // The task name stands in the type column here, so begin()->first below is the name. SQLite
    // takes a column that is not grouped from an arbitrary row of the group, so the comparison
    // needs one name per task ID in this store.
    const auto names =
        db.grouped("SELECT task_id, task_name, 0 FROM events GROUP BY task_id", 0, 0);
    for (const auto& [id, name] : taskNames)
        EXPECT_EQ(names.at(id).begin()->first, name);

    // Day buckets: the store's times grouped by the local date, as SQLite computes it.
    const SimHttpResult byTime = s_sim->request(
        "POST", kByTime, cond("CountByTimeCond", utcText(start), utcText(end), true));
    ASSERT_EQ(byTime.status, 200);
    d.Parse(byTime.body.c_str());
    ASSERT_STREQ(d["CountByTimeResult"]["timeSpanType"].GetString(), "day");
    const auto& results = d["CountByTimeResult"]["results"];
    // 'localtime' follows the zone of the test process, so the simulator has to run in the same
    // one. The map is not const because the loop reads it with operator[], which gives an empty
    // entry for a date without events and so matches an empty bucket.
    auto expectedDays =
        db.grouped("SELECT date(time, 'unixepoch', 'localtime'), event_type, COUNT(*) FROM events"
                   " WHERE time BETWEEN ?1 AND ?2 GROUP BY 1, 2",
                   start, end);
    ASSERT_EQ(results.Size(), 32u); // 31 days back from now touches 32 local dates
    std::string previous;
    long long total = 0;
    for (const auto& day : results.GetArray()) {
        const std::string label = day["time"].GetString();
        // In a label such as 2024-03-04T00:00:00+08:00 the first 10 characters are the date and
        // the next 9 the time; the offset is not checked here. Dates in this form sort as text, so
        // the comparison with the previous one proves both the order and that no day comes twice.
        const std::string date = label.substr(0, 10);
        EXPECT_GT(date, previous);
        previous = date;
        EXPECT_EQ(label.substr(10, 9), "T00:00:00") << label;
        const Counts c = readCounts(day["eventCount"]);
        EXPECT_EQ(c, expectedDays[date]) << date;
        for (const auto& [type, n] : c)
            total += n;
    }
    long long typeTotal = 0;
    for (const auto& [type, n] : typeCounts)
        typeTotal += n;
    // The loop looks only at days that were answered, so a date left out would go unnoticed there.
    // Comparing the sum over the days with the sum over the types catches it.
    EXPECT_EQ(total, typeTotal);
}

TEST_F(SimServer, InputChecks)
{
    // A valid start with an offset, so that in the "bad end text" case the end is the one thing
    // that can be refused.
    const std::string s = "2024-03-01T00:00:00+08:00";
    struct Case
    {
        const char* name;
        std::string path;
        std::string body;
        long status;
        const char* errorMsg;
    };
    // Each 400 case expects errorMsg to name the part that failed. For the limit, 31 days from 1
    // March is 1 April 00:00:00, and one more hour makes 01:00:00: that period of 2682000 seconds
    // is accepted and one of 2682001 is refused. The oversized body is one byte over 64 KiB and
    // gets 413 although it is not JSON either, so the size is judged first.
    const Case cases[] = {
        {"bad start text", kByType,
         cond("CountByEventTypeCond", "2024-03-01 00:00:00", "2024-03-02T00:00:00Z"), 400,
         "startTime"},
        {"bad end text", kByTask, cond("CountByTaskCond", s, "2024-03-02T00:00:00+0800"), 400,
         "endTime"},
        {"start after end", kByTime,
         cond("CountByTimeCond", "2024-03-05T00:00:00Z", "2024-03-01T00:00:00Z"), 400, "timeRange"},
        {"span over 31 days + 1 hour", kByTime,
         cond("CountByTimeCond", "2024-03-01T00:00:00Z", "2024-04-01T01:00:01Z"), 400, "timeRange"},
        {"span of 31 days + 1 hour", kByTime,
         cond("CountByTimeCond", "2024-03-01T00:00:00Z", "2024-04-01T01:00:00Z"), 200, ""},
        {"not json", kByTask, "{\"CountByTaskCond\":", 400, "body"},
        {"wrong condition", kByTask, cond("CountByTimeCond", s, s), 400, "CountByTaskCond"},
        {"oversized body", kByTask, std::string(64 * 1024 + 1, ' '), 413, ""},
        {"unknown path", "/ISAPI/SDT/Management/analysisResult/countByColour?format=json", "{}",
         404, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SimHttpResult r = s_sim->request("POST", c.path, c.body);
        EXPECT_EQ(r.status, c.status) << r.body;
        // The 404 and 413 cases check the status alone; the JSON error body is required just for
        // the 400 answers.
        if (c.status == 400) {
            rapidjson::Document d;
            d.Parse(r.body.c_str());
            ASSERT_TRUE(d.IsObject()) << r.body;
            EXPECT_EQ(d["statusCode"].GetInt(), 4);
            EXPECT_STREQ(d["subStatusCode"].GetString(), "badParameters");
            EXPECT_STREQ(d["errorMsg"].GetString(), c.errorMsg);
            EXPECT_EQ(d["requestURL"].GetString(), c.path);
        }
    }
}

// A GET that carries a body, then another request on the same connection: the body is never read
// as the next request (a 400), whatever the server does with the connection.
TEST_F(SimServer, AGetBodyIsNeverReadAsTheNextRequest)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(s_sim->port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // These 7 bytes are announced in Content-Length. If the server left them unread, its next
    // request line would begin with {"a":1}GET, which it would have to answer with a 400.
    const std::string body = R"({"a":1})";
    const std::string requests =
        "GET /ISAPI/SDT/Management/noSuchResource?format=json HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body + "GET " + kCaps + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Both requests go out in one send, so the second can already be waiting in the server's input
    // when it finishes the first.
    send(fd, requests.data(), requests.size(), MSG_NOSIGNAL);
    std::string answers;
    char buf[4096];
    ssize_t n;
    // Until the server closes (or, bounded, 10 s of silence).
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0)
        answers.append(buf, static_cast<size_t>(n));
    close(fd);
    // rfind with position 0 tests whether the text starts with this status. The 401 for an unknown
    // resource also shows that the login is asked for before the path is looked up.
    EXPECT_EQ(answers.rfind("HTTP/1.1 401", 0), 0u) << answers;
    // The search covers everything received, so one answer followed by a close passes as well as
    // two answers.
    EXPECT_EQ(answers.find("HTTP/1.1 400"), std::string::npos) << answers;
}

TEST_F(SimServer, WrongCredentialsGetTwoDigestChallenges)
{
    struct Case
    {
        const char* name;
        std::string user;
        std::string password;
    };
    // Each case gets one half of the login wrong and keeps the other right, so both the user and
    // the password are shown to matter.
    const Case cases[] = {{"wrong password", s_sim->user(), "not-it"},
                          {"wrong user", "root", s_sim->password()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s_sim->requestAs(c.user, c.password, "GET", kCaps).status, 401);
    }
    // Sent without an Authorization header, so the bare challenges can be read from the answer.
    const std::string answer =
        rawExchange(s_sim->port(), "GET " + kCaps + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(answer.compare(0, 12, "HTTP/1.1 401"), 0) << answer;
    const auto challenges = challengesOf(answer);
    ASSERT_EQ(challenges.size(), 2u) << answer;
    // The order is checked on purpose: SHA-256 stands before MD5, and DigestWithMd5AndSha256 picks
    // its challenge by that position.
    EXPECT_NE(challenges[0].find("algorithm=SHA-256"), std::string::npos);
    EXPECT_NE(challenges[1].find("algorithm=MD5"), std::string::npos);
    for (const auto& ch : challenges)
        EXPECT_NE(ch.find("qop=\"auth\""), std::string::npos);
}

// "failedLogins" counts the requests whose credentials were wrong; a first request without any
// (answered with a challenge) and a right one are not failed logins.
TEST_F(SimServer, StatsCountFailedLogins)
{
    struct Case
    {
        const char* name;
        std::function<int()> send; // the status of the last answer
        int status;
        long long failed;
    };
    const Case cases[] = {
        {"no credentials",
         [] {
             const std::string answer =
                 rawExchange(s_sim->port(), "GET " + kCaps + " HTTP/1.1\r\nHost: x\r\n\r\n");
             return answer.compare(0, 12, "HTTP/1.1 401") == 0 ? 401 : 0;
         },
         401, 0},
        {"right credentials",
         [] { return s_sim->requestAs(s_sim->user(), s_sim->password(), "GET", kCaps).status; },
         200, 0},
        {"wrong password",
         [] { return s_sim->requestAs(s_sim->user(), "not-it", "GET", kCaps).status; }, 401, 1},
        {"wrong user",
         [] { return s_sim->requestAs("root", s_sim->password(), "GET", kCaps).status; }, 401, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, because the simulator is shared and earlier tests may already
        // have raised the counter. Only the difference is compared.
        const long long before = s_sim->requestCount("failedLogins");
        ASSERT_GE(before, 0) << s_sim->stats();
        const int status = c.send();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(s_sim->requestCount("failedLogins") - before, c.failed);
    }
}

// Both algorithms, computed here by hand; a replayed nonce count and another uri are refused,
// and neither is a failed login (the credentials were right).
TEST_F(SimServer, DigestWithMd5AndSha256)
{
    for (const char* algorithm : {"MD5", "SHA-256"}) {
        SCOPED_TRACE(algorithm);
        const long long failedBefore = s_sim->requestCount("failedLogins");
        const EVP_MD* md = std::string(algorithm) == "MD5" ? EVP_md5() : EVP_sha256();
        const auto challenges = challengesOf(
            rawExchange(s_sim->port(), "GET " + kCaps + " HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_EQ(challenges.size(), 2u);
        const std::string& ch = std::string(algorithm) == "MD5" ? challenges[1] : challenges[0];
        // All four requests below use this one nonce, so the server's record of the nonce counts
        // builds up from one to the next and their order matters.
        const std::string realm = param(ch, "realm"), nonce = param(ch, "nonce");
        // uri is what the request line asks for and signedUri is what the digest covers. They are
        // separate so that a correctly computed response can be sent for the wrong resource. The
        // nonce count is a parameter so that the same request can be repeated or moved on.
        auto request = [&](const std::string& uri, const std::string& signedUri,
                           const std::string& nc) {
            const std::string ha1 =
                hashHex(md, s_sim->user() + ":" + realm + ":" + s_sim->password());
            const std::string ha2 = hashHex(md, "GET:" + signedUri);
            const std::string resp =
                hashHex(md, ha1 + ":" + nonce + ":" + nc + ":c0ffee:auth:" + ha2);
            // The values sent must be the same strings that went into the hashes above, or the
            // server computes another response. The algorithm, qop and nc stand without quotes,
            // the others with them.
            const std::string auth = "Digest username=\"" + s_sim->user() + "\", realm=\"" + realm +
                                     "\", nonce=\"" + nonce + "\", uri=\"" + signedUri +
                                     "\", algorithm=" + algorithm + ", qop=auth, nc=" + nc +
                                     ", cnonce=\"c0ffee\", response=\"" + resp + "\"";
            return rawExchange(s_sim->port(), "GET " + uri +
                                                  " HTTP/1.1\r\nHost: x\r\nAuthorization: " + auth +
                                                  "\r\n\r\n");
        };
        // Count 1 is accepted, the same count again is refused, and count 2 is accepted, so a
        // refused replay does not use up the nonce.
        EXPECT_EQ(request(kCaps, kCaps, "00000001").compare(0, 12, "HTTP/1.1 200"), 0);
        EXPECT_EQ(request(kCaps, kCaps, "00000001").compare(0, 12, "HTTP/1.1 401"), 0) << "replay";
        EXPECT_EQ(request(kCaps, kCaps, "00000002").compare(0, 12, "HTTP/1.1 200"), 0);
        // Count 3 has not been used yet, so the refusal can come only from the difference between
        // the requested path and the signed one.
        EXPECT_EQ(request("/control/stats", kCaps, "00000003").compare(0, 12, "HTTP/1.1 401"), 0)
            << "uri mismatch";
        EXPECT_EQ(s_sim->requestCount("failedLogins"), failedBefore);
    }
}

TEST_F(SimServer, NeverLogsThePassword)
{
    // One accepted and one refused login come first, so that the log covers both outcomes before
    // it is searched.
    s_sim->request("GET", kCaps);
    s_sim->requestAs(s_sim->user(), "guess", "GET", kCaps);
    const std::string err = s_sim->stderrText();
    EXPECT_EQ(err.find(s_sim->password()), std::string::npos);
    // "response=" would appear if the Authorization header were written to the log.
    EXPECT_EQ(err.find("response="), std::string::npos);
    // Proves that requests are logged and that the text was captured. Without this the two
    // searches above would also pass on an empty log.
    EXPECT_NE(err.find("GET /ISAPI/SDT/Management/analysisResult/capabilities"), std::string::npos);
}

// Day buckets in the device's zone, over fixed events around local midnights.
TEST(SimTimeZones, BucketsAreLocalDays)
{
    struct Bucket
    {
        const char* label;
        long long count;
    };
    struct Case
    {
        const char* tz;
        std::vector<const char*> events; // times of one event each
        const char* start;
        const char* end;
        std::vector<Bucket> buckets;
    };
    // In Shanghai 16:00Z on 4 March is midnight of 5 March, so that event joins the one at noon
    // and the day counts 2. In Kolkata the border lies at 18:30Z, and an end at exactly 00:00 on 7
    // March still opens a bucket for that day, giving four. In New York 05:00Z opens 10 March but
    // 04:00Z opens 11 March. The UTC case keeps the events lying exactly on start and end and
    // drops those one second outside.
    const std::vector<Case> cases = {
        {"Asia/Shanghai",
         {"2024-03-04T23:59:59+08:00", "2024-03-04T16:00:00Z", "2024-03-05T12:00:00+08:00",
          "2024-03-06T00:00:00+08:00"},
         "2024-03-04T00:00:00+08:00",
         "2024-03-06T10:00:00+08:00",
         {{"2024-03-04T00:00:00+08:00", 1},
          {"2024-03-05T00:00:00+08:00", 2},
          {"2024-03-06T00:00:00+08:00", 1}}},
        {"Asia/Kolkata",
         {"2024-03-04T18:29:59Z", "2024-03-04T18:30:00Z", "2024-03-05T23:59:59+05:30"},
         "2024-03-04T00:00:00+05:30",
         "2024-03-07T00:00:00+05:30",
         {{"2024-03-04T00:00:00+05:30", 1},
          {"2024-03-05T00:00:00+05:30", 2},
          {"2024-03-06T00:00:00+05:30", 0},
          {"2024-03-07T00:00:00+05:30", 0}}},
        // 10 March 2024 has 23 hours in New York; labels change offset after the change.
        {"America/New_York",
         {"2024-03-10T04:59:59Z", "2024-03-10T05:00:00Z", "2024-03-11T03:59:59Z",
          "2024-03-11T04:00:00Z"},
         "2024-03-09T00:00:00-05:00",
         "2024-03-11T12:00:00-04:00",
         {{"2024-03-09T00:00:00-05:00", 1},
          {"2024-03-10T00:00:00-05:00", 2},
          {"2024-03-11T00:00:00-04:00", 1}}},
        // Period cut inside the days: events outside [start, end] do not count.
        {"UTC",
         {"2024-03-04T09:59:59Z", "2024-03-04T10:00:00Z", "2024-03-05T10:00:00Z",
          "2024-03-05T10:00:01Z"},
         "2024-03-04T10:00:00Z",
         "2024-03-05T10:00:00Z",
         {{"2024-03-04T00:00:00Z", 1}, {"2024-03-05T00:00:00Z", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        // The process ID keeps test runs at the same time apart. The cases share the name one
        // after the other, which works because each removes the directory at its end.
        const std::string dir = std::filesystem::temp_directory_path().string() + "/eventdash-tz-" +
                                std::to_string(getpid());
        std::filesystem::create_directories(dir);
        const std::string csv = dir + "/events.csv";
        {
            // The inner block closes the stream, and so writes its buffer out, before the
            // simulator starts and reads the file. The quoted name contains a comma, which the
            // import must not take for a field border.
            std::ofstream out(csv);
            out << "time,taskID,taskName,eventType\n";
            for (const char* t : c.events)
                out << t << ",cam-1,\"Gate, north\",linedetection\n";
        }
        SimulatorOptions o;
        // Without generated history the imported rows are the only events, so exact counts can be
        // expected.
        o.generate.clear();
        o.importCsv = csv;
        o.env["TZ"] = c.tz;
        SimulatorProcess sim(o);
        ASSERT_TRUE(sim.isRunning()) << sim.startError();
        const SimHttpResult r =
            sim.request("POST", kByTime, cond("CountByTimeCond", c.start, c.end, true));
        ASSERT_EQ(r.status, 200) << r.body;
        rapidjson::Document d;
        d.Parse(r.body.c_str());
        const auto& results = d["CountByTimeResult"]["results"];
        ASSERT_EQ(results.Size(), c.buckets.size()) << r.body;
        for (size_t i = 0; i < c.buckets.size(); ++i) {
            EXPECT_STREQ(results[static_cast<rapidjson::SizeType>(i)]["time"].GetString(),
                         c.buckets[i].label);
            const Counts counts =
                readCounts(results[static_cast<rapidjson::SizeType>(i)]["eventCount"]);
            // A day without events has no entry for the type, and at() would throw on it, so the
            // empty map is turned into 0 first.
            EXPECT_EQ(counts.empty() ? 0 : counts.at("linedetection"), c.buckets[i].count)
                << c.buckets[i].label;
            // A day with no events must still carry an eventCount array, an empty one, instead of
            // leaving the member out.
            if (c.buckets[i].count == 0) {
                EXPECT_TRUE(results[static_cast<rapidjson::SizeType>(i)]["eventCount"].IsArray());
            }
        }
        std::filesystem::remove_all(dir);
    }
}

// Generated history in several zones: every day bucket equals SQLite's own local-date grouping.
class SimGeneratedZones : public ::testing::TestWithParam<const char*>
{
};

TEST_P(SimGeneratedZones, DayBucketsMatchSqlLocalDates)
{
    ScopedTz tz(GetParam()); // SQLite's 'localtime' in this process follows TZ
    SimulatorOptions o;
    o.generate = "days=10,tasks=8,seed=7";
    o.env["TZ"] = GetParam();
    SimulatorProcess sim(o);
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    // Nine days and one hour lie inside the ten generated days. The start is not tied to a
    // midnight, so the first bucket usually covers just part of its day, as the SQL count does.
    const int64_t end = nowSeconds(), start = end - 9 * 86400 - 3600;
    const SimHttpResult r =
        sim.request("POST", kByTime, cond("CountByTimeCond", utcText(start), utcText(end), true));
    ASSERT_EQ(r.status, 200);
    rapidjson::Document d;
    d.Parse(r.body.c_str());
    Db db(sim.dbPath());
    auto expected =
        db.grouped("SELECT date(time, 'unixepoch', 'localtime'), event_type, COUNT(*) FROM events"
                   " WHERE time BETWEEN ?1 AND ?2 GROUP BY 1, 2",
                   start, end);
    std::map<std::string, Counts> got;
    for (const auto& day : d["CountByTimeResult"]["results"].GetArray()) {
        const Counts c = readCounts(day["eventCount"]);
        // SQL grouping gives no row for a date without events, so empty buckets are left out here
        // to make the two maps comparable.
        if (!c.empty())
            got[std::string(day["time"].GetString()).substr(0, 10)] = c;
    }
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(Zones, SimGeneratedZones,
                         ::testing::Values("Asia/Shanghai", "America/New_York", "Asia/Kolkata",
                                           "UTC"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so Asia/Shanghai becomes Asia_Shanghai.
                             std::string n = info.param;
                             for (char& ch : n)
                                 if (ch == '/')
                                     ch = '_';
                             return n;
                         });

// Each fault mode of the control endpoint, on its own simulator.
class SimFaults : public ::testing::Test
{
protected:
    // A new simulator for each test, because faults, counters and a changed password stay in the
    // process and would reach the next test.
    void SetUp() override
    {
        SimulatorOptions o;
        o.generate = "days=3,tasks=4,seed=3";
        sim = std::make_unique<SimulatorProcess>(o);
        ASSERT_TRUE(sim->isRunning()) << sim->startError();
    }
    std::string taskBody() const
    {
        // The last 24 hours lie inside the three generated days, so the answer has real counts for
        // the faults to damage.
        const int64_t end = nowSeconds();
        return cond("CountByTaskCond", utcText(end - 86400), utcText(end));
    }
    std::unique_ptr<SimulatorProcess> sim;
};

TEST_F(SimFaults, StatusAndBodyModes)
{
    // Taken before a fault is set. The malformed, truncated and untouched answers below are
    // measured against this body.
    const std::string normal = sim->request("POST", kByTask, taskBody()).body;
    ASSERT_FALSE(normal.empty());
    struct Case
    {
        const char* name;
        std::string fault;
        long status;
        // May be empty, as in the cases that pass nullptr; the loop tests it before the call,
        // since calling an empty std::function throws.
        std::function<void(const SimHttpResult&)> check;
    };
    auto parses = [](const std::string& s) {
        rapidjson::Document d;
        d.Parse(s.c_str());
        return !d.HasParseError();
    };
    const std::vector<Case> cases = {
        {"500 with status body", R"({"endpoint":"countByTask","status":500})", 500,
         [&](const SimHttpResult& r) {
             rapidjson::Document d;
             d.Parse(r.body.c_str());
             ASSERT_TRUE(d.IsObject()) << r.body;
             EXPECT_EQ(d["statusCode"].GetInt(), 6);
         }},
        {"500 without status body",
         R"({"endpoint":"countByTask","status":500,"withStatusBody":false})", 500,
         [](const SimHttpResult& r) { EXPECT_TRUE(r.body.empty()); }},
        {"404 with error code", R"({"endpoint":"countByTask","status":404,"errorCode":1610612745})",
         404,
         [](const SimHttpResult& r) {
             rapidjson::Document d;
             d.Parse(r.body.c_str());
             ASSERT_TRUE(d.IsObject()) << r.body;
             EXPECT_EQ(d["errorCode"].GetInt64(), 1610612745);
             EXPECT_STREQ(d["subStatusCode"].GetString(), "notSupport");
         }},
        {"401", R"({"endpoint":"countByTask","status":401,"withStatusBody":false})", 401, nullptr},
        {"malformed", R"({"endpoint":"countByTask","body":"malformed"})", 200,
         [&](const SimHttpResult& r) {
             EXPECT_FALSE(parses(r.body)) << r.body;
             EXPECT_EQ(r.body.size(), normal.size());
         }},
        {"truncated", R"({"endpoint":"countByTask","body":"truncated"})", 200,
         [&](const SimHttpResult& r) {
             EXPECT_FALSE(parses(r.body));
             EXPECT_LT(r.body.size(), normal.size());
             EXPECT_EQ(normal.compare(0, r.body.size(), r.body), 0);
         }},
        {"custom",
         R"({"endpoint":"countByTask","body":"custom","customBody":"{\"CountByTaskResult\":{\"results\":[{\"taskID\":\"x\",\"eventCount\":[{\"eventType\":\"a\",\"count\":9999999999}]}]}}"})",
         200,
         [](const SimHttpResult& r) {
             EXPECT_EQ(
                 r.body,
                 "{\"CountByTaskResult\":{\"results\":[{\"taskID\":\"x\",\"eventCount\":[{\"eventType\":\"a\",\"count\":9999999999}]}]}}");
         }},
        {"custom invalid utf8", R"({"endpoint":"*","body":"custom","customBody":"\u00ff"})", 200,
         [](const SimHttpResult& r) { EXPECT_EQ(r.body, "\xc3\xbf"); }},
        {"star hits this endpoint", R"({"endpoint":"*","status":503,"withStatusBody":false})", 503,
         nullptr},
        {"other endpoint only", R"({"endpoint":"countByTime","status":500})", 200,
         [&](const SimHttpResult& r) { EXPECT_EQ(r.body, normal); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the fault of the previous case, so that each case shows the effect of its own
        // fault alone.
        ASSERT_TRUE(sim->reset());
        ASSERT_TRUE(sim->setFault(c.fault));
        const SimHttpResult r = sim->request("POST", kByTask, taskBody());
        // Even a faulted answer is a complete HTTP exchange for libcurl; the damage lies in the
        // status or the body.
        EXPECT_EQ(r.curlCode, 0);
        EXPECT_EQ(r.status, c.status) << r.body;
        if (c.check)
            c.check(r);
    }
    // Shows that a reset brings back exactly the answer from before the first fault.
    ASSERT_TRUE(sim->reset());
    EXPECT_EQ(sim->request("POST", kByTask, taskBody()).body, normal);
}

TEST_F(SimFaults, DropDelayOversizeAndStats)
{
    ASSERT_TRUE(sim->setFault(R"({"endpoint":"capabilities","drop":true})"));
    SimHttpResult r = sim->request("GET", kCaps);
    EXPECT_EQ(r.curlCode, 52); // CURLE_GOT_NOTHING: closed before any answer
    EXPECT_EQ(r.status, 0);
    // libcurl retries once when a reused connection ends without an answer.
    const long long afterDrop = sim->requestCount("capabilities");
    EXPECT_GE(afterDrop, 1);
    EXPECT_LE(afterDrop, 2);

    // No reset comes in between, so the 200 below also shows that this fault takes the place of
    // the drop on the same endpoint.
    ASSERT_TRUE(sim->setFault(R"({"endpoint":"capabilities","delayMs":400})"));
    const auto t0 = std::chrono::steady_clock::now();
    r = sim->request("GET", kCaps);
    EXPECT_EQ(r.status, 200);
    // The bound is 50 ms below the delay, which leaves room for timer inaccuracy and still rules
    // out an answer without delay.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(350));
    ASSERT_TRUE(sim->setFault(R"({"endpoint":"capabilities","delayMs":5000})"));
    // The client gives up after 1000 ms, long before the 5000 ms delay is over. The request is
    // still counted, as the totals below show.
    r = sim->request("GET", kCaps, std::string(), 1000);
    EXPECT_EQ(r.curlCode, 28); // the client's time-out ends it

    ASSERT_TRUE(sim->setFault(R"({"endpoint":"countByTime","body":"oversize"})"));
    const int64_t end = nowSeconds();
    // The limit is raised to 120 seconds because the answer is larger than 64 MiB.
    r = sim->request("POST", kByTime,
                     cond("CountByTimeCond", utcText(end - 3600), utcText(end), true), 120000);
    EXPECT_EQ(r.curlCode, 0);
    EXPECT_EQ(r.status, 200);
    EXPECT_GT(r.body.size(), 64u << 20);
    // A chunked answer does not announce its size, so a client learns that the body is too large
    // only while reading it.
    EXPECT_EQ(r.headers.count("content-length"), 0u);
    EXPECT_EQ(r.headers["transfer-encoding"], "chunked");

    // A reset removes the faults but leaves the request counters, which the totals below depend
    // on.
    ASSERT_TRUE(sim->reset());
    // Counted when the handler is reached, faulted requests included.
    const std::string stats = sim->stats();
    rapidjson::Document d;
    d.Parse(stats.c_str());
    ASSERT_TRUE(d.IsObject()) << stats;
    // The 2 are the request delayed by 400 ms and the one the client gave up on.
    EXPECT_EQ(d["capabilities"].GetInt64(), afterDrop + 2);
    EXPECT_EQ(d["countByTime"].GetInt64(), 1);
    EXPECT_EQ(d["countByEventType"].GetInt64(), 0);
    EXPECT_EQ(d["countByTask"].GetInt64(), 0);
    sim->request("POST", kByTask, taskBody());
    EXPECT_EQ(sim->requestCount("countByTask"), 1);
}

TEST_F(SimFaults, RejectsInvalidFaultsAndChangesPassword)
{
    // Each text breaks one rule: an unknown endpoint, a negative delay, an unknown body mode, a
    // status given as text, a status below 100, and text that is not JSON.
    for (const char* bad :
         {R"({"endpoint":"countByColour"})", R"({"delayMs":-1})", R"({"body":"weird"})",
          R"({"status":"500"})", R"({"status":99})", "not json"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(sim->request("POST", "/control/fault", bad).status, 400);
    }
    // The control paths ask for the same login as the data paths.
    EXPECT_EQ(sim->requestAs(sim->user(), "wrong", "POST", "/control/reset", "{}").status, 401);
    // Must be read before the change, since request() works with the new password afterwards and
    // the old one is needed to show that it is refused.
    const std::string old = sim->password();
    // The space and the quotes have to survive both the setting of the password and the digest
    // login that follows.
    ASSERT_TRUE(sim->setPassword("n3w \"pass\""));
    EXPECT_EQ(sim->requestAs(sim->user(), old, "GET", kCaps).status, 401);
    EXPECT_EQ(sim->request("GET", kCaps).status, 200);
    EXPECT_EQ(sim->request("POST", "/control/password", R"({"password":""})").status, 400);
}

TEST_F(SimFaults, StopsPromptlyDuringALongDelay)
{
    // Ten minutes, far longer than the test waits, so the delay cannot run out by itself and hide
    // a stop that hangs. The control requests must still be answered while "*" is set, or the loop
    // below could not read the counter.
    ASSERT_TRUE(sim->setFault(R"({"endpoint":"*","delayMs":600000})"));
    // The request blocks until the simulator ends, so it needs a thread of its own. Its result is
    // not checked.
    std::thread client([this] { sim->request("GET", kCaps, std::string(), 120000); });
    // Stopped once the request is in its delay (counted as served when its handler starts).
    for (int i = 0; i < 1000 && sim->requestCount("capabilities") < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // An EXPECT on purpose, like the next one: an ASSERT would leave the test before the join, and
    // destroying a thread that is still joinable ends the process.
    EXPECT_EQ(sim->requestCount("capabilities"), 1);
    // A clean exit (code 0) after SIGTERM; a hung handler would need SIGKILL (-1).
    EXPECT_EQ(sim->stop(), 0);
    client.join();
}

// SIGTERM the moment the port is printed, before the server has begun to accept: it still ends
// cleanly (exit code 0), where a lost stop would leave it serving until SIGKILL (-1). The moment
// is narrow, so a run tries it many times.
TEST(SimStop, SigtermRightAfterThePortLineEndsTheSimulator)
{
    SimulatorOptions options;
    options.generate.clear();
    // Each round needs a new process, since the moment being tested comes once per start. There is
    // no history to generate, which keeps the 60 starts short.
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        SimulatorProcess sim(options);
        ASSERT_TRUE(sim.isRunning()) << sim.startError();
        EXPECT_EQ(sim.stop(), 0) << sim.stderrText();
    }
}

TEST(SimImport, ReportsBadLinesByNumberAndServesTheRest)
{
    const std::string dir = std::filesystem::temp_directory_path().string() + "/eventdash-csv-" +
                            std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string csv = dir + "/events.csv";
    {
        std::ofstream out(csv);
        out << "time,taskID,taskName,eventType\n"                        // 1
            << "2024-03-05T10:00:00+08:00,t1,North gate,linedetection\n" // 2
            << "2024-03-05 10:00:00,t1,North gate,linedetection\n"       // 3 bad time
            << "2024-03-05T11:00:00Z,t2,\"Dock 1, east\",loitering\r\n"  // 4
            << "2024-03-05T11:00:00Z,t2,loitering\n"                     // 5 three fields
            << "\n"                                                      // 6 blank
            << "2024-03-05T12:00:00Z,t3,\"Lobby,parking\n"               // 7 open quote
            << "2024-03-05T12:00:00Z,,Lobby,parking\n"                   // 8 empty id
            << "2024-03-05T13:00:00-05:00,t3,Lobby,parking\n";           // 9
    }
    SimulatorOptions o;
    o.generate.clear();
    o.importCsv = csv;
    SimulatorProcess sim(o);
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    const std::string err = sim.stderrText();
    for (int line : {3, 5, 7, 8})
        EXPECT_NE(err.find(csv + ":" + std::to_string(line) + ":"), std::string::npos) << err;
    // The header and the blank line are neither events nor errors, so they must not be reported.
    for (int line : {1, 2, 4, 6, 9})
        EXPECT_EQ(err.find(csv + ":" + std::to_string(line) + ":"), std::string::npos) << err;
    EXPECT_NE(err.find("imported 3 events"), std::string::npos) << err;
    EXPECT_NE(err.find("4 bad lines skipped"), std::string::npos) << err;

    Db db(sim.dbPath());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM events"), 3);
    // Checks that the offset is applied: 13:00 at -05:00 is 18:00Z, which is 1709596800 for
    // midnight of 5 March plus 64800 seconds.
    EXPECT_EQ(db.scalar("SELECT time FROM events WHERE task_id = 't3'"), 1709661600); // 18:00Z
    const SimHttpResult r = sim.request(
        "POST", kByTask, cond("CountByTaskCond", "2024-03-05T00:00:00Z", "2024-03-06T00:00:00Z"));
    // The comma inside the quotes stays in the name and the quotes themselves are gone.
    EXPECT_NE(r.body.find("\"taskName\":\"Dock 1, east\""), std::string::npos) << r.body;

    // A file that cannot be read stops the start with a non-zero code.
    const SimRunResult missing = SimulatorProcess::runToEnd(
        {"--listen", "127.0.0.1:0", "--db", dir + "/x.db", "--import", dir + "/missing.csv"},
        {{"EVENTDASH_SIM_PASSWORD", "pw"}});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.err.find("missing.csv"), std::string::npos) << missing.err;
    // Nothing on standard output means that no port was announced, so a caller waiting for that
    // line cannot take the failed start for a running server.
    EXPECT_TRUE(missing.out.empty());
    std::filesystem::remove_all(dir);
}

TEST(SimImport, ServesAnExistingStoreAsItIs)
{
    const std::string dir = std::filesystem::temp_directory_path().string() + "/eventdash-db-" +
                            std::to_string(getpid());
    std::filesystem::create_directories(dir);
    SimulatorOptions o;
    // A path chosen by the test, so the file is still there for the second simulator after the
    // first has gone.
    o.dbPath = dir + "/kept.db";
    o.generate = "days=2,tasks=3,seed=5";
    long long first = 0;
    {
        // The inner block ends the first simulator before the second one opens the same file.
        SimulatorProcess sim(o);
        ASSERT_TRUE(sim.isRunning()) << sim.startError();
        first = Db(o.dbPath).scalar("SELECT COUNT(*) FROM events");
        ASSERT_GT(first, 0);
    }
    // With nothing to generate or import, the second start has just the rows already in the file
    // to serve.
    o.generate.clear();
    SimulatorProcess again(o);
    ASSERT_TRUE(again.isRunning()) << again.startError();
    // The same count as before shows that the start neither added to the store nor emptied it.
    EXPECT_EQ(Db(o.dbPath).scalar("SELECT COUNT(*) FROM events"), first);
    const SimHttpResult caps = again.request("GET", kCaps);
    EXPECT_EQ(caps.status, 200);
    std::filesystem::remove_all(dir);
}

TEST(SimImport, EventTypesOption)
{
    SimulatorOptions o;
    o.generate = "days=3,tasks=5,seed=2";
    // The types must come back in the capabilities in the order given here, since the text is
    // compared as a whole.
    o.eventTypes = "loitering,parking";
    SimulatorProcess sim(o);
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    EXPECT_NE(
        sim.request("GET", kCaps).body.find("\"supportEventTypes\":[\"loitering\",\"parking\"]"),
        std::string::npos);
    // Counts generated events of other types. A query that failed would give -1, so 0 also shows
    // that the count was really made.
    EXPECT_EQ(
        Db(sim.dbPath())
            .scalar("SELECT COUNT(*) FROM events WHERE event_type NOT IN ('loitering','parking')"),
        0);
}

TEST(SimRefusals, RefusesWithoutPasswordOrOffLoopback)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        const char* message;
    };
    const std::map<std::string, std::string> pw = {{"EVENTDASH_SIM_PASSWORD", "pw"}};
    // The store path lies in a directory that does not exist, so a start that wrongly passed the
    // check would fail later with another message. Searching for the expected word tells the two
    // apart. Port 70000 is refused because 65535 is the highest there is.
    const std::vector<Case> cases = {
        {"no password",
         {"--listen", "127.0.0.1:0", "--db", "/nonexistent/x.db"},
         {{"EVENTDASH_SIM_PASSWORD", "\x01unset"}},
         "EVENTDASH_SIM_PASSWORD"},
        {"empty password",
         {"--listen", "127.0.0.1:0", "--db", "/nonexistent/x.db"},
         {{"EVENTDASH_SIM_PASSWORD", ""}},
         "EVENTDASH_SIM_PASSWORD"},
        {"any address", {"--listen", "0.0.0.0:0", "--db", "/nonexistent/x.db"}, pw, "loopback"},
        {"lan address",
         {"--listen", "192.168.1.10:0", "--db", "/nonexistent/x.db"},
         pw,
         "loopback"},
        {"ipv6 any", {"--listen", "[::]:0", "--db", "/nonexistent/x.db"}, pw, "loopback"},
        {"host name", {"--listen", "example.com:0", "--db", "/nonexistent/x.db"}, pw, "loopback"},
        {"bad port", {"--listen", "127.0.0.1:70000", "--db", "/nonexistent/x.db"}, pw, "port"},
        {"unknown option", {"--listen", "127.0.0.1:0", "--frobnicate"}, pw, "unknown argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SimRunResult r = SimulatorProcess::runToEnd(c.args, c.env);
        // Exit code 2 is required here, stricter than the non-zero code that is enough for an
        // unreadable import file.
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

namespace {

// The events table alone, as another program writes it (no indexes, no count tables), rows in no
// order of time.
void writeForeignStore(const std::string& path, int64_t from, int64_t to, int n)
{
    // An ASSERT in a helper leaves just the helper, so after a failure here the calling test still
    // goes on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The BEGIN at the end keeps a transaction open across the inserts. Without it SQLite would
    // commit each row by itself, which is very slow for 150000 rows.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE events(time INTEGER NOT NULL, task_id TEXT NOT NULL,"
                           " task_name TEXT NOT NULL, event_type TEXT NOT NULL); BEGIN",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO events VALUES(?1, ?2, ?3, ?4)", -1, &st, nullptr),
              SQLITE_OK);
    const char* const types[] = {"linedetection", "loitering", "parking", "regionEntrance"};
    // A fixed start value gives the same rows on each run. It must not be 0, because shifts and
    // exclusive-ors would then give 0 forever.
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < n; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        const std::string task = "task-" + std::to_string(x % 50);
        // A name gets the suffix when x is divisible by 7, whatever the task number, so one task
        // ID occurs with two different names, unlike in the generated history.
        const std::string name = "Camera " + std::to_string(x % 50) + (x % 7 == 0 ? " (new)" : "");
        // The time falls in [from, to), so to must be greater than from. The remainder is taken on
        // unsigned values, which keeps it from being negative.
        sqlite3_bind_int64(st, 1,
                           from + static_cast<int64_t>(x % static_cast<uint64_t>(to - from)));
        // SQLITE_TRANSIENT makes SQLite copy the text, because the strings end with this round of
        // the loop. The type names are static literals and need no copy.
        sqlite3_bind_text(st, 2, task.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, types[(x >> 8) % 4], -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        // Needed before the next round, since SQLite refuses to bind values to a statement that
        // has been stepped and not reset.
        sqlite3_reset(st);
    }
    // Comes before the close, because sqlite3_close refuses to close a connection that still has
    // an open statement.
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

// The simulator listens before a store of another program is prepared (indexes and counts); a
// stop or a kill in the middle of that leaves a store the next start answers right from, and the
// answers of a start that is left alone wait for the preparation and are right too.
TEST(SimPrepare, ForeignStoreAnswersRightAfterAStopOrKillMidPreparation)
{
    struct Case
    {
        const char* name;
        int signal; // sent right after the port line; 0: none
    };
    const Case cases[] = {{"left alone", 0}, {"SIGTERM", SIGTERM}, {"SIGKILL", SIGKILL}};
    const int64_t from = 1709251200; // 2024-03-01T00:00:00Z
    const int64_t to = from + 20 * 86400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = std::filesystem::temp_directory_path().string() +
                                "/eventdash-foreign-" + std::to_string(getpid());
        // Starts from an empty directory even if something with this process ID was left behind,
        // since creating the events table would fail in an existing store.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SimulatorOptions o;
        o.generate.clear();
        o.dbPath = dir + "/events.db";
        o.env["TZ"] = "UTC";
        // Written anew for each case, so that a store prepared by the case before cannot hide an
        // interrupted preparation.
        writeForeignStore(o.dbPath, from, to, 150000);
        if (c.signal != 0) {
            SimulatorProcess first(o);
            ASSERT_TRUE(first.isRunning()) << first.startError();
            // stop() asks for an orderly end, so the kill has to be sent directly. The call to
            // stop() afterwards waits for the dead process, and its result is ignored because the
            // exit cannot be clean.
            if (c.signal == SIGKILL) {
                ::kill(first.pid(), SIGKILL);
                first.stop();
            } else {
                EXPECT_EQ(first.stop(), 0) << first.stderrText(); // a clean stop mid-way
            }
        }
        // The second start works on the file just as the stop or the kill left it. In the "left
        // alone" case it is the first.
        SimulatorProcess sim(o);
        ASSERT_TRUE(sim.isRunning()) << sim.startError();
        // The period starts at a midnight but ends 1234 seconds after one, at
        // 2024-03-20T00:20:34Z. Counts of whole days alone can therefore not give the right
        // answer.
        const std::string start = utcText(from + 86400), end = utcText(to - 86400 + 1234);
        const SimHttpResult byType =
            sim.request("POST", kByType, cond("CountByEventTypeCond", start, end));
        ASSERT_EQ(byType.status, 200) << byType.body;
        const SimHttpResult byTask =
            sim.request("POST", kByTask, cond("CountByTaskCond", start, end));
        ASSERT_EQ(byTask.status, 200) << byTask.body;
        // Checked after the two answers, because these wait for the preparation; right after the
        // start the message might not be there yet.
        EXPECT_NE(sim.stderrText().find("prepared"), std::string::npos) << sim.stderrText();

        Db db(o.dbPath);
        rapidjson::Document d;
        d.Parse(byType.body.c_str());
        EXPECT_EQ(readCounts(d["CountByEventTypeResult"]["eventCount"]),
                  db.grouped("SELECT 'all', event_type, COUNT(*) FROM events"
                             " WHERE time BETWEEN ?1 AND ?2 GROUP BY 2",
                             from + 86400, to - 86400 + 1234)
                      .at("all"));
        d.Parse(byTask.body.c_str());
        std::map<std::string, Counts> tasks;
        // Counts are compared by task ID alone. The names are left out because a task has more
        // than one in this store.
        for (const auto& t : d["CountByTaskResult"]["results"].GetArray())
            tasks[t["taskID"].GetString()] = readCounts(t["eventCount"]);
        EXPECT_EQ(tasks, db.grouped("SELECT task_id, event_type, COUNT(*) FROM events"
                                    " WHERE time BETWEEN ?1 AND ?2 GROUP BY 1, 2",
                                    from + 86400, to - 86400 + 1234));
        std::filesystem::remove_all(dir);
    }
}

// countByTime in hours over the day Berlin's clocks go back: 25 buckets, the repeated hour twice
// with its two offsets, each bucket's counts equal to SQL over that local hour; the 31 days + 1
// hour limit holds for hours as for days.
TEST(SimHours, HourBucketsOfADaylightSavingDay)
{
    ScopedTz tz("Europe/Berlin");        // SQLite's 'localtime' below, as the simulator's zone
    const int64_t dayStart = 1792879200; // 2026-10-25T00:00:00+02:00
    // The day has 25 hours, and one second is taken off because the end belongs to the period; a
    // full 90000 seconds would reach into the next day.
    const int64_t dayEnd = dayStart + 25 * 3600 - 1;
    const std::string dir = std::filesystem::temp_directory_path().string() + "/eventdash-hours-" +
                            std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    SimulatorOptions o;
    o.generate.clear();
    o.dbPath = dir + "/events.db";
    o.env["TZ"] = "Europe/Berlin";
    // One more day on either side gives events that the answer must leave out. The 20000 rows over
    // about 73 hours come to some 270 an hour, so each of the 25 hours can be expected to have
    // events.
    writeForeignStore(o.dbPath, dayStart - 86400, dayEnd + 86400, 20000);
    SimulatorProcess sim(o);
    ASSERT_TRUE(sim.isRunning()) << sim.startError();

    // Written out because cond can ask only for days. The offsets of start and end differ, as they
    // do on this day.
    const std::string body =
        "{\"CountByTimeCond\":{\"startTime\":\"2026-10-25T00:00:00+02:00\","
        "\"endTime\":\"2026-10-25T23:59:59+01:00\",\"timeSpanType\":\"hour\"}}";
    const SimHttpResult r = sim.request("POST", kByTime, body);
    ASSERT_EQ(r.status, 200) << r.body;
    rapidjson::Document d;
    d.Parse(r.body.c_str());
    ASSERT_STREQ(d["CountByTimeResult"]["timeSpanType"].GetString(), "hour");
    const auto& results = d["CountByTimeResult"]["results"];
    ASSERT_EQ(results.Size(), 25u);
    // Positions 2 and 3 are the repeated hour, first with the summer offset and then with the
    // winter one. From there on a position is one more than its hour, so 23:00 is at 24.
    EXPECT_STREQ(results[0]["time"].GetString(), "2026-10-25T00:00:00+02:00");
    EXPECT_STREQ(results[2]["time"].GetString(), "2026-10-25T02:00:00+02:00");
    EXPECT_STREQ(results[3]["time"].GetString(), "2026-10-25T02:00:00+01:00");
    EXPECT_STREQ(results[24]["time"].GetString(), "2026-10-25T23:00:00+01:00");

    Db db(o.dbPath);
    // Reading the local time as if it were UTC and subtracting the real time gives the offset in
    // seconds. An event at 00:30Z shows 02:30 with a difference of 7200 and gets +02:00; one at
    // 01:30Z shows 02:30 too, but with 3600, and gets +01:00. Without the offset in the key the
    // two hours would fall together.
    const auto expected =
        db.grouped("SELECT strftime('%Y-%m-%dT%H:00:00', time, 'unixepoch', 'localtime') ||"
                   " CASE CAST(strftime('%s', time, 'unixepoch', 'localtime') AS INTEGER) - time"
                   " WHEN 7200 THEN '+02:00' ELSE '+01:00' END, event_type, COUNT(*) FROM events"
                   " WHERE time BETWEEN ?1 AND ?2 GROUP BY 1, 2",
                   dayStart, dayEnd);
    std::map<std::string, Counts> answered;
    for (const auto& h : results.GetArray())
        if (!h["eventCount"].Empty())
            answered[h["time"].GetString()] = readCounts(h["eventCount"]);
    // Shows that no hour was dropped as empty in the loop above, so the comparison below covers
    // both halves of the repeated hour.
    EXPECT_EQ(answered.size(), 25u);
    EXPECT_EQ(answered, expected);

    // 31 days from 1 October is 1 November 00:00:00, so this end lies one second beyond the extra
    // hour.
    const std::string tooLong = "{\"CountByTimeCond\":{\"startTime\":\"2026-10-01T00:00:00Z\","
                                "\"endTime\":\"2026-11-01T01:00:01Z\",\"timeSpanType\":\"hour\"}}";
    const SimHttpResult refused = sim.request("POST", kByTime, tooLong);
    EXPECT_EQ(refused.status, 400);
    EXPECT_NE(refused.body.find("timeRange"), std::string::npos) << refused.body;
    std::filesystem::remove_all(dir);
}
