// Unit tests of the simulator's parsers, checks, digest verification and history generator.
#include "CsvImport.h"
#include "ScopedTimeZone.h"
#include "Digest.h"
#include "Generator.h"
#include "Requests.h"
#include "TimeText.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <set>

using namespace devicesim;

namespace {

} // namespace

// The parser takes one strict form and refuses every near miss, so a caller gets either an exact
// instant or nothing.
TEST(TimeText, ParsesExactlyTheProtocolForm)
{
    struct Case
    {
        const char* text;
        bool ok;
        // Seconds since 1970 in UTC. It is compared only for accepted texts; the 0 in refused
        // cases is a filler.
        int64_t instant;
    };
    // 1709596800 is midnight UTC on 5 March 2024. An offset is taken off to reach UTC: midnight at
    // +08:00 is 8 hours earlier, while 13:20:41 at -05:00 is 5 hours later than the same clock
    // time in UTC. Dates before 1970 give negative values. The "+024" year is there because common
    // number parsers accept a sign where the form demands a digit.
    const Case cases[] = {
        {"2024-03-05T00:00:00Z", true, 1709596800},
        {"2024-03-05T00:00:00+08:00", true, 1709596800 - 8 * 3600},
        {"2024-03-05T13:20:41-05:00", true, 1709596800 + 13 * 3600 + 20 * 60 + 41 + 5 * 3600},
        {"2024-03-05T00:00:00+05:30", true, 1709596800 - 5 * 3600 - 30 * 60},
        {"2024-03-05T00:00:00-03:30", true, 1709596800 + 3 * 3600 + 30 * 60},
        {"2024-02-29T12:00:00Z", true, 1709208000},
        {"1970-01-01T00:00:00Z", true, 0},
        {"2023-02-29T00:00:00Z", false, 0},        // not a leap year
        {"2000-02-29T00:00:00Z", true, 951782400}, // a leap year by the 400-year rule
        {"1900-02-29T00:00:00Z", false, 0},        // not a leap year by the 100-year rule
        {"2100-02-29T00:00:00Z", false, 0},
        {"1900-02-28T23:59:59Z", true, -2203891201},
        {"2024-13-01T00:00:00Z", false, 0},
        {"2024-03-05T24:00:00Z", false, 0},
        {"2024-03-05T00:60:00Z", false, 0},
        {"2024-03-05T00:00:60Z", false, 0},
        {"2024-03-05T00:00:00", false, 0}, // no zone
        {"2024-03-05 00:00:00Z", false, 0},
        {"2024-03-05T00:00:00z", false, 0},
        {"2024-03-05T00:00:00+0800", false, 0},
        {"2024-03-05T00:00:00+08", false, 0},
        {"2024-03-05T00:00:00+24:00", false, 0},
        {"2024-03-05T00:00:00+08:60", false, 0},
        {"2024-3-05T00:00:00Z", false, 0},
        {"+024-03-05T00:00:00Z", false, 0},
        {"2024-03-05T00:00:00Z ", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto t = parseTimeText(c.text);
        // Must be an ASSERT, because the value is read below and an empty optional has none.
        ASSERT_EQ(t.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*t, c.instant);
        }
    }
}

TEST(TimeText, LocalDayStartAndLabelAcrossZones)
{
    struct Case
    {
        const char* tz;
        CivilDate date;
        const char* label;
        // Length of the local day. A clock change makes it 23 hours in spring and 25 in autumn, so
        // adding 86400 seconds to a day's start does not always reach the next one.
        int64_t hoursLong;
    };
    const Case cases[] = {
        {"Asia/Shanghai", {2024, 3, 5}, "2024-03-05T00:00:00+08:00", 24},
        {"Asia/Kolkata", {2024, 3, 5}, "2024-03-05T00:00:00+05:30", 24},
        {"America/New_York", {2024, 3, 9}, "2024-03-09T00:00:00-05:00", 24},
        {"America/New_York", {2024, 3, 10}, "2024-03-10T00:00:00-05:00", 23},
        {"America/New_York", {2024, 3, 11}, "2024-03-11T00:00:00-04:00", 24},
        {"America/New_York", {2024, 11, 3}, "2024-11-03T00:00:00-04:00", 25},
        {"UTC", {2024, 3, 5}, "2024-03-05T00:00:00Z", 24},
        // Santiago skips its midnight when daylight saving starts: the day begins at 01:00.
        {"America/Santiago", {2024, 9, 8}, "2024-09-08T01:00:00-03:00", 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " " + c.label);
        // Changes the zone for this round of the loop only. It has to exist before the first
        // local-time call and stay until the last.
        ScopedTz tz(c.tz);
        const int64_t start = localDayStart(c.date);
        EXPECT_EQ(formatLocalTimeText(start), c.label);
        // The day's length is measured from its own start to the next day's start. For New York on
        // 10 March 2024 that is 23 * 3600 = 82800 seconds.
        EXPECT_EQ(localDayStart(addDays(c.date, 1)) - start, c.hoursLong * 3600);
        EXPECT_TRUE(localDateOf(start) == c.date);
        // One second earlier must already belong to the day before, which proves that the start is
        // the first instant of the day. This holds for Santiago too, where that instant is 01:00.
        EXPECT_FALSE(localDateOf(start - 1) == c.date);
    }
}

TEST(TimeText, OffsetForms)
{
    EXPECT_EQ(formatOffset(0), "Z");
    EXPECT_EQ(formatOffset(8 * 3600), "+08:00");
    // A half-hour offset west of UTC is the delicate case. Rounding -3.5 hours down would give -4
    // and print -04:30, so the sign has to be split off before hours and minutes are worked out.
    EXPECT_EQ(formatOffset(-(3 * 3600 + 1800)), "-03:30");
    EXPECT_EQ(formatOffset(5 * 3600 + 45 * 60), "+05:45");
}

TEST(CsvLine, ClassifiesLines)
{
    struct Case
    {
        const char* name;
        std::string line;
        // Whether this is the first line of its file. A header is accepted only there; the same
        // text further down is a bad line.
        bool first;
        CsvLineKind kind;
        // Compared only for lines that are events.
        std::string taskName;
    };
    // Inside quotes a comma is plain text and two quotes stand for one. A carriage return at the
    // end is dropped, so files with Windows line ends are read too. The task name may be empty,
    // the task ID and the event type may not. When adding cases with \x escapes, mind that C++
    // takes every hex digit that follows: a letter from a to f right after one would become part
    // of it.
    const Case cases[] = {
        {"plain", "2024-03-05T10:00:00Z,t1,North gate,linedetection", false, CsvLineKind::Event,
         "North gate"},
        {"quoted comma", "2024-03-05T10:00:00Z,t1,\"Dock 1, east\",loitering", false,
         CsvLineKind::Event, "Dock 1, east"},
        {"escaped quote", "2024-03-05T10:00:00Z,t1,\"The \"\"big\"\" door\",loitering", false,
         CsvLineKind::Event, "The \"big\" door"},
        {"crlf", "2024-03-05T10:00:00+08:00,t1,Lobby,parking\r", false, CsvLineKind::Event,
         "Lobby"},
        {"empty name", "2024-03-05T10:00:00Z,t1,,parking", false, CsvLineKind::Event, ""},
        {"header", "time,taskID,taskName,eventType", true, CsvLineKind::Header, ""},
        {"header later is bad", "time,taskID,taskName,eventType", false, CsvLineKind::Bad, ""},
        {"blank", "   ", false, CsvLineKind::Blank, ""},
        {"bad time", "2024-03-05 10:00:00,t1,Lobby,parking", false, CsvLineKind::Bad, ""},
        {"three fields", "2024-03-05T10:00:00Z,t1,parking", false, CsvLineKind::Bad, ""},
        {"five fields", "2024-03-05T10:00:00Z,t1,a,b,parking", false, CsvLineKind::Bad, ""},
        {"unterminated quote", "2024-03-05T10:00:00Z,t1,\"Lobby,parking", false, CsvLineKind::Bad,
         ""},
        {"text after quote", "2024-03-05T10:00:00Z,t1,\"Lobby\"x,parking", false, CsvLineKind::Bad,
         ""},
        {"empty task id", "2024-03-05T10:00:00Z,,Lobby,parking", false, CsvLineKind::Bad, ""},
        {"empty type", "2024-03-05T10:00:00Z,t1,Lobby,", false, CsvLineKind::Bad, ""},
        {"invalid utf8", "2024-03-05T10:00:00Z,t1,Lob\xff,parking", false, CsvLineKind::Bad, ""},
        {"control char", "2024-03-05T10:00:00Z,t1,Lob\x01y,parking", false, CsvLineKind::Bad, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new event and reason for each line, so nothing from the line before can satisfy a
        // check.
        Event e;
        std::string reason;
        const CsvLineKind kind = parseEventLine(c.line, c.first, e, &reason);
        // The kinds are compared as numbers so that a failure prints readable values.
        EXPECT_EQ(static_cast<int>(kind), static_cast<int>(c.kind));
        if (kind == CsvLineKind::Event) {
            EXPECT_EQ(e.taskName, c.taskName);
        }
        if (kind == CsvLineKind::Bad) {
            // A refused line must come with a reason, so that whoever imports the file can be told
            // what is wrong with it.
            EXPECT_FALSE(reason.empty());
        }
    }
}

TEST(PeriodRequest, AppliesTheDeviceLimits)
{
    // Builds the JSON body around two times. The extra text lands inside the inner object after
    // endTime, so it must begin with a comma.
    auto body = [](const std::string& s, const std::string& e,
                   const std::string& extra = std::string()) {
        return "{\"CountByTimeCond\":{\"startTime\":\"" + s + "\",\"endTime\":\"" + e + "\"" +
               extra + "}}";
    };
    struct Case
    {
        const char* name;
        std::string body;
        bool ok;
        // The field the refusal must name. "timeRange" stands for two times that are valid by
        // themselves but not together, and "body" for text that is not a JSON object.
        const char* field;
    };
    // The longest period is 31 days and 1 hour, which is 2682000 seconds: 1 March 00:00 to 1 April
    // 01:00 just fits, and one second more does not. The limit is the same for hourly counts.
    // Start and end may be equal, and they are compared as instants, so 08:00 at +08:00 is not
    // later than 00:00 UTC although its text looks it.
    const Case cases[] = {
        {"valid",
         body("2024-03-01T00:00:00+08:00", "2024-03-07T16:20:00+08:00",
              ",\"timeSpanType\":\"day\""),
         true, ""},
        {"equal ends", body("2024-03-01T00:00:00Z", "2024-03-01T00:00:00Z"), true, ""},
        {"31 days + 1 hour", body("2024-03-01T00:00:00Z", "2024-04-01T01:00:00Z"), true, ""},
        {"one second more", body("2024-03-01T00:00:00Z", "2024-04-01T01:00:01Z"), false,
         "timeRange"},
        {"start after end", body("2024-03-02T00:00:00Z", "2024-03-01T00:00:00Z"), false,
         "timeRange"},
        {"same instant other zones", body("2024-03-01T08:00:00+08:00", "2024-03-01T00:00:00Z"),
         true, ""},
        {"bad start", body("2024-03-01", "2024-03-02T00:00:00Z"), false, "startTime"},
        {"bad end", body("2024-03-01T00:00:00Z", "2024-02-30T00:00:00Z"), false, "endTime"},
        {"hours",
         body("2024-03-01T00:00:00Z", "2024-03-02T00:00:00Z", ",\"timeSpanType\":\"hour\""), true,
         ""},
        {"hours over 31 days + 1 hour",
         body("2024-03-01T00:00:00Z", "2024-04-01T01:00:01Z", ",\"timeSpanType\":\"hour\""), false,
         "timeRange"},
        {"other span type",
         body("2024-03-01T00:00:00Z", "2024-03-02T00:00:00Z", ",\"timeSpanType\":\"week\""), false,
         "timeSpanType"},
        {"span type not a text",
         body("2024-03-01T00:00:00Z", "2024-03-02T00:00:00Z", ",\"timeSpanType\":1"), false,
         "timeSpanType"},
        {"number time",
         "{\"CountByTimeCond\":{\"startTime\":5,\"endTime\":\"2024-03-02T00:00:00Z\"}}", false,
         "startTime"},
        {"wrong wrapper", "{\"CountByTaskCond\":{}}", false, "CountByTimeCond"},
        {"not json", "{\"CountByTimeCond\":", false, "body"},
        {"array", "[]", false, "body"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PeriodRequest r = parsePeriodRequest(c.body, "CountByTimeCond", true);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            // Only an explicit "hour" may give hourly counts; "day" and a missing span type must
            // not.
            EXPECT_EQ(r.span == TimeSpan::Hour, c.body.find("\"hour\"") != std::string::npos);
        }
        if (!c.ok) {
            EXPECT_EQ(r.badField, c.field);
        }
    }
}

namespace {

// Digest authentication hashes the hex text of earlier hashes, so the exact form matters: two
// lower-case digits for each byte, high half first. The byte 0x3f becomes "3f".
std::string md5Hex(const std::string& s)
{
    // Large enough for every digest OpenSSL offers. The call sets the length really used, 16 bytes
    // for MD5, which gives 32 hex digits.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(s.data(), s.size(), out, &len, EVP_md5(), nullptr);
    static const char* d = "0123456789abcdef";
    std::string h;
    for (unsigned i = 0; i < len; ++i) {
        h.push_back(d[out[i] >> 4]);
        h.push_back(d[out[i] & 15]);
    }
    return h;
}

// Plays the client's side and computes the response by itself, so the server's check is not
// measured against its own code. The method is not written in the header and enters only through
// the second hash, so a header made for GET cannot match a POST.
std::string md5Authorization(const std::string& nonce, const std::string& user,
                             const std::string& password, const std::string& method,
                             const std::string& uri, const std::string& nc)
{
    // Has to equal the realm the tests give to DigestAuth, since it is part of the first hash.
    const std::string realm = "r";
    const std::string ha1 = md5Hex(user + ":" + realm + ":" + password);
    const std::string ha2 = md5Hex(method + ":" + uri);
    // The order of the parts is fixed by the protocol: first hash, nonce, nonce count, client
    // nonce, quality of protection, second hash. The client nonce "abc" must be the same here and
    // in the header below.
    const std::string response = md5Hex(ha1 + ":" + nonce + ":" + nc + ":abc:auth:" + ha2);
    return "Digest username=\"" + user + "\", realm=\"" + realm + "\", nonce=\"" + nonce +
           "\", uri=\"" + uri + "\", algorithm=MD5, qop=auth, nc=" + nc +
           ", cnonce=\"abc\", response=\"" + response + "\"";
}

// Takes the nonce out of a challenge with the parser for digest headers. A challenge without one
// gives an empty text, as the map's index operator adds a missing key.
std::string nonceOf(const std::string& challenge)
{
    std::map<std::string, std::string> p;
    EXPECT_TRUE(parseDigestHeader(challenge, p));
    return p["nonce"];
}

} // namespace

TEST(DigestAuth, ChecksResponseNonceCountAndUri)
{
    DigestAuth auth("r", "admin", "secret");
    const auto challenges = auth.challenges(false);
    // The tests take the second entry for their MD5 answers, so number and order of the challenges
    // are part of what is checked.
    ASSERT_EQ(challenges.size(), 2u);
    EXPECT_NE(challenges[0].find("algorithm=SHA-256"), std::string::npos);
    EXPECT_NE(challenges[1].find("algorithm=MD5"), std::string::npos);
    const std::string nonce = nonceOf(challenges[1]);
    const std::string uri = "/ISAPI/x?format=json";

    EXPECT_EQ(
        auth.check("GET", uri, md5Authorization(nonce, "admin", "secret", "GET", uri, "00000001")),
        DigestAuth::Result::Ok);
    // The same nonce count again is a replay.
    EXPECT_EQ(
        auth.check("GET", uri, md5Authorization(nonce, "admin", "secret", "GET", uri, "00000001")),
        DigestAuth::Result::Bad);
    // A higher count makes the same nonce usable again. From here on every call has a new count,
    // so a refusal comes from the fault under test and not from the replay check.
    EXPECT_EQ(
        auth.check("GET", uri, md5Authorization(nonce, "admin", "secret", "GET", uri, "00000002")),
        DigestAuth::Result::Ok);
    EXPECT_EQ(
        auth.check("GET", uri, md5Authorization(nonce, "admin", "wrong", "GET", uri, "00000003")),
        DigestAuth::Result::Bad);
    EXPECT_EQ(
        auth.check("GET", uri, md5Authorization(nonce, "root", "secret", "GET", uri, "00000004")),
        DigestAuth::Result::Bad);
    // A response computed for another path does not open this one.
    EXPECT_EQ(auth.check("GET", "/other",
                         md5Authorization(nonce, "admin", "secret", "GET", uri, "00000005")),
              DigestAuth::Result::Bad);
    // The header was computed for GET and is presented with POST.
    EXPECT_EQ(
        auth.check("POST", uri, md5Authorization(nonce, "admin", "secret", "GET", uri, "00000006")),
        DigestAuth::Result::Bad);
    // A nonce not made by this server.
    EXPECT_EQ(
        auth.check("GET", uri,
                   md5Authorization("123.abc.def", "admin", "secret", "GET", uri, "00000001")),
        DigestAuth::Result::Bad);
    // No header at all is told apart from a wrong one. Credentials of another scheme, as on the
    // next line, count as wrong.
    EXPECT_EQ(auth.check("GET", uri, ""), DigestAuth::Result::Missing);
    EXPECT_EQ(auth.check("GET", uri, "Basic YWRtaW46c2VjcmV0"), DigestAuth::Result::Bad);

    // The new password applies at once and the nonce stays good: the old password now fails, while
    // the new one succeeds with the same nonce and the next count.
    auth.setPassword("new");
    EXPECT_EQ(
        auth.check("GET", uri, md5Authorization(nonce, "admin", "secret", "GET", uri, "00000007")),
        DigestAuth::Result::Bad);
    EXPECT_EQ(
        auth.check("GET", uri, md5Authorization(nonce, "admin", "new", "GET", uri, "00000008")),
        DigestAuth::Result::Ok);
}

TEST(DigestAuth, ExpiredNonceIsStale)
{
    // With -1 as the last argument a nonce is already too old when it comes back, so the test
    // needs no waiting.
    DigestAuth auth("r", "admin", "secret", -1);
    const std::string nonce = nonceOf(auth.challenges(false)[1]);
    EXPECT_EQ(
        auth.check("GET", "/", md5Authorization(nonce, "admin", "secret", "GET", "/", "00000001")),
        DigestAuth::Result::Stale);
    // Only right credentials earn the hint that a fresh nonce would do.
    EXPECT_EQ(
        auth.check("GET", "/", md5Authorization(nonce, "admin", "wrong", "GET", "/", "00000002")),
        DigestAuth::Result::Bad);
    // The argument asks for the stale mark, which tells a client to repeat with the new nonce and
    // the password it already has.
    EXPECT_NE(auth.challenges(true)[0].find("stale=true"), std::string::npos);
}

TEST(Generator, DeterministicPlausibleHistory)
{
    // The checks below cut days and hours straight out of the UTC seconds. That matches the
    // generator's local days only if the zone is UTC.
    ScopedTz tz("UTC");
    const int64_t now = 1709640000; // 2024-03-05T12:00:00Z, a Tuesday
    GenerateOptions o;
    o.days = 91;
    o.tasks = 40;
    o.seed = 1;
    const auto types = defaultEventTypes();
    // The same options and the same "now" must give the same events in the same order. Both the
    // lengths and the entries are compared, with the lengths first so the loop cannot run past the
    // end of the second list.
    const auto a = generateHistory(o, types, now);
    const auto b = generateHistory(o, types, now);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].time, b[i].time);
        ASSERT_EQ(a[i].eventType, b[i].eventType);
    }
    o.seed = 2;
    // Another seed must show in the result; here it is expected to change the number of events.
    EXPECT_NE(generateHistory(o, types, now).size(), a.size());

    const std::set<std::string> supported(types.begin(), types.end());
    std::map<int64_t, int64_t> perDay;
    std::map<std::string, std::set<std::string>> typesPerTask;
    std::set<std::string> names;
    int64_t night = 0, day = 0, weekendDays = 0, weekdayDays = 0;
    for (const auto& e : a) {
        ASSERT_LE(e.time, now);
        ASSERT_GE(e.time, now - 91 * 86400);
        ASSERT_TRUE(supported.count(e.eventType)) << e.eventType;
        // The remainder of a day in seconds gives the hour: 1709640000 leaves 43200, which is 12
        // o'clock.
        const int hour = static_cast<int>((e.time % 86400) / 3600);
        // Night covers hours 0 to 4 and day covers 9 to 13. Both are five hours long, so their
        // counts can be compared directly.
        if (hour < 5)
            ++night;
        if (hour >= 9 && hour < 14)
            ++day;
        ++perDay[e.time / 86400];
        typesPerTask[e.taskId].insert(e.eventType);
        names.insert(e.taskName);
    }
    EXPECT_GT(day, 3 * night) << "day/night rhythm";
    int64_t weekendTotal = 0, weekdayTotal = 0;
    for (const auto& [d, n] : perDay) {
        // Day 0, 1 January 1970, was a Thursday, so adding 4 puts Sunday at 0 and Saturday at 6.
        // For 5 March 2024, day 19787, the result is 19791 % 7 = 2, a Tuesday.
        const int weekday = static_cast<int>((d + 4) % 7);
        if (weekday == 0 || weekday == 6) {
            weekendTotal += n;
            ++weekendDays;
        } else {
            weekdayTotal += n;
            ++weekdayDays;
        }
    }
    // The totals are turned into doubles first so the division keeps its fraction. Days without
    // any event are not in the map and do not lower a mean.
    const double weekendMean = double(weekendTotal) / weekendDays,
                 weekdayMean = double(weekdayTotal) / weekdayDays;
    // The difference counts in either direction: weekends may be busier or calmer, by more than a
    // tenth of the weekday mean.
    EXPECT_GT(std::abs(weekendMean - weekdayMean) / weekdayMean, 0.1) << "weekend differs";
    // Some quiet days: well below the typical day.
    std::vector<int64_t> totals;
    for (const auto& [d, n] : perDay)
        totals.push_back(n);
    // Sorted, the smallest total comes first and the middle one is the typical day. The quietest
    // day must stay below a quarter of that.
    std::sort(totals.begin(), totals.end());
    EXPECT_LT(totals.front() * 4, totals[totals.size() / 2]) << "quiet days";
    // Tasks differ in their mix of types.
    std::set<std::set<std::string>> mixes;
    // A set of sets keeps each combination of types once, so its size is the number of different
    // mixes.
    for (const auto& [task, set] : typesPerTask)
        mixes.insert(set);
    // With 40 tasks, at least 21 different mixes are needed.
    EXPECT_GT(mixes.size(), typesPerTask.size() / 2);
    EXPECT_EQ(typesPerTask.size(), 40u);
    EXPECT_TRUE(names.count("North gate") || names.count("Warehouse aisle 3") ||
                names.count("Lobby"));
    // As many names as tasks, so no two tasks share one.
    EXPECT_EQ(names.size(), 40u);
}

TEST(Generator, OnlySupportedTypesAndParseSpec)
{
    GenerateOptions o;
    std::string error;
    EXPECT_TRUE(parseGenerateSpec("days=7,tasks=3,seed=9", o, &error));
    EXPECT_EQ(o.days, 7);
    EXPECT_EQ(o.tasks, 3);
    EXPECT_EQ(o.seed, 9u);
    // Refused are zero or negative numbers, text in place of a number, an unknown key, a key
    // without a value, and 401 days, which is too many.
    for (const char* bad : {"days=0", "days=x", "tasks=-1", "colour=red", "days", "days=401"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseGenerateSpec(bad, o, &error));
    }
    // Starts again from the defaults so that nothing parsed above carries over into the next
    // history.
    o = GenerateOptions();
    o.days = 5;
    for (const auto& e : generateHistory(o, {"loitering", "parking"}, 1709640000))
        ASSERT_TRUE(e.eventType == "loitering" || e.eventType == "parking");

    std::vector<std::string> types;
    // A comma after the last type is accepted, but a list with nothing except a comma is refused,
    // and so is a space inside a type.
    EXPECT_TRUE(parseEventTypeList("linedetection,fielddetection,", types, &error));
    EXPECT_EQ(types, (std::vector<std::string>{"linedetection", "fielddetection"}));
    EXPECT_FALSE(parseEventTypeList("a b", types, &error));
    EXPECT_FALSE(parseEventTypeList(",", types, &error));
    EXPECT_EQ(defaultEventTypes().size(), 21u);
    EXPECT_EQ(defaultEventTypes().back(), "PeopleCounting");
}
