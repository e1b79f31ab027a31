// The client's digest answers, checked the way a device checks them: the header is read back with
// a reader of its own and the response computed again here with OpenSSL.
#include "Mirsk/DigestClient.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using Mirsk::DigestChallenge;

namespace {

constexpr const char* kUser = "admin";
constexpr const char* kPassword = "Tiger-7 \"quoted\" \\ pass";
constexpr const char* kMethod = "POST";
constexpr const char* kUri = "/ISAPI/SDT/Management/analysisResult/countByTime?format=json";

std::string hashHex(const std::string& algorithm, const std::string& text)
{
    const EVP_MD* md = algorithm == "SHA-256" ? EVP_sha256() : EVP_md5();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), out, &len, md, nullptr);
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(two, sizeof two, "%02x", out[i]);
        hex += two;
    }
    return hex;
}

// "Digest k=v, k="quoted \" text", ..." as a device reads it: names as written, quoted-strings
// unescaped.
std::map<std::string, std::string> readAuthorization(const std::string& header)
{
    std::map<std::string, std::string> fields;
    const std::string scheme = "Digest ";
    if (header.compare(0, scheme.size(), scheme) != 0)
        return fields;
    size_t i = scheme.size();
    while (i < header.size()) {
        while (i < header.size() && (header[i] == ' ' || header[i] == ','))
            ++i;
        const size_t eq = header.find('=', i);
        if (eq == std::string::npos)
            break;
        const std::string name = header.substr(i, eq - i);
        i = eq + 1;
        std::string value;
        if (i < header.size() && header[i] == '"') {
            for (++i; i < header.size() && header[i] != '"'; ++i) {
                if (header[i] == '\\')
                    ++i;
                if (i < header.size())
                    value.push_back(header[i]);
            }
            ++i;
        } else {
            while (i < header.size() && header[i] != ',')
                value.push_back(header[i++]);
        }
        fields[name] = value;
    }
    return fields;
}

// The response a device expects for these fields (qop=auth, or none).
std::string expectedResponse(const std::map<std::string, std::string>& f)
{
    const std::string alg = f.count("algorithm") ? f.at("algorithm") : "MD5";
    const std::string ha1 =
        hashHex(alg, std::string(kUser) + ":" + f.at("realm") + ":" + kPassword);
    const std::string ha2 = hashHex(alg, std::string(kMethod) + ":" + f.at("uri"));
    if (f.count("qop"))
        return hashHex(alg, ha1 + ":" + f.at("nonce") + ":" + f.at("nc") + ":" + f.at("cnonce") +
                                ":" + f.at("qop") + ":" + ha2);
    return hashHex(alg, ha1 + ":" + f.at("nonce") + ":" + ha2);
}

std::map<std::string, std::string> answer(const DigestChallenge& c, uint32_t nc = 1)
{
    return readAuthorization(Mirsk::digestAuthorization(c, kUser, kPassword, kMethod, kUri, nc));
}

} // namespace

// Among several offers the strongest supported one is answered, wherever it stands in the list.
TEST(DigestClient, AnswersTheStrongestOfferedAlgorithm)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> offers;
        const char* algorithm;
        const char* nonce; // of the offer that is answered
    };
    const std::vector<Case> cases = {
        {"MD5 listed before SHA-256",
         {R"(Digest realm="dev", qop="auth", algorithm=MD5, nonce="n-md5")",
          R"(Digest realm="dev", qop="auth", algorithm=SHA-256, nonce="n-sha")"},
         "SHA-256", "n-sha"},
        {"SHA-256 listed before MD5",
         {R"(Digest realm="dev", qop="auth", algorithm=SHA-256, nonce="n-sha")",
          R"(Digest realm="dev", qop="auth", algorithm=MD5, nonce="n-md5")"},
         "SHA-256", "n-sha"},
        {"lower-case names",
         {R"(Digest realm="dev", qop="auth", algorithm=md5, nonce="n-md5")",
          R"(digest realm="dev", qop="auth", algorithm=sha-256, nonce="n-sha")"},
         "SHA-256", "n-sha"},
        {"MD5 only, with Basic before it",
         {R"(Basic realm="dev")", R"(Digest realm="dev", qop="auth", nonce="n-md5")"},
         "MD5", "n-md5"},
        {"an unsupported variant is passed over",
         {R"(Digest realm="dev", qop="auth", algorithm=SHA-256-sess, nonce="n-sess")",
          R"(Digest realm="dev", qop="auth", algorithm=MD5, nonce="n-md5")"},
         "MD5", "n-md5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DigestChallenge challenge;
        ASSERT_TRUE(Mirsk::pickDigestChallenge(c.offers, challenge));
        EXPECT_EQ(challenge.algorithm, c.algorithm);
        EXPECT_EQ(challenge.nonce, c.nonce);
        const auto f = answer(challenge);
        EXPECT_EQ(f.at("algorithm"), c.algorithm);
        EXPECT_EQ(f.at("nonce"), c.nonce);
        EXPECT_EQ(f.at("response"), expectedResponse(f));
    }
}

// qop=auth is answered only where the device offers "auth" itself: "auth-int" alone is no offer
// of it (it asks for a hash of the body, which is not what is sent), and such a challenge is
// refused, not answered in another form.
TEST(DigestClient, AnswersQopAuthOnlyWhereOffered)
{
    struct Case
    {
        const char* qop;
        bool auth;
    };
    const Case cases[] = {{"auth", true},         {"auth,auth-int", true}, {"auth-int, auth", true},
                          {" auth ", true},       {"auth-int", false},     {"auth-intx", false},
                          {"authorize", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qop);
        DigestChallenge challenge;
        Mirsk::DigestRefusal why = Mirsk::DigestRefusal::None;
        const bool picked = Mirsk::pickDigestChallenge(
            {std::string("Digest realm=\"dev\", algorithm=SHA-256, nonce=\"n1\", qop=\"") + c.qop +
             "\""},
            challenge, &why);
        if (c.auth) {
            ASSERT_TRUE(picked);
            const auto f = answer(challenge);
            EXPECT_EQ(f.count("qop") ? f.at("qop") : std::string(), "auth");
            EXPECT_EQ(f.at("response"), expectedResponse(f));
            continue;
        }
        EXPECT_FALSE(picked);
        EXPECT_EQ(why, Mirsk::DigestRefusal::WithoutQop);
        // Even handed such a challenge, no answer claims qop=auth.
        challenge.qopAuth = false;
        const auto f = answer(challenge);
        EXPECT_EQ(f.count("qop"), 0u);
    }
}

// The nonce count is eight hexadecimal digits, from the 10th use on too, and the response is
// computed over exactly the count that is sent.
TEST(DigestClient, NonceCountIsHexadecimal)
{
    DigestChallenge challenge;
    ASSERT_TRUE(Mirsk::pickDigestChallenge(
        {R"(Digest realm="dev", qop="auth", algorithm=SHA-256, nonce="n1")"}, challenge));
    struct Case
    {
        uint32_t nc;
        const char* text;
    };
    const Case cases[] = {{1, "00000001"},   {9, "00000009"},    {10, "0000000a"},
                          {15, "0000000f"},  {16, "00000010"},   {255, "000000ff"},
                          {4096, "00001000"}, {0xfffffffe, "fffffffe"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nc);
        const auto f = answer(challenge, c.nc);
        EXPECT_EQ(f.at("nc"), c.text);
        EXPECT_EQ(f.at("response"), expectedResponse(f));
    }
}

// A realm, nonce or opaque holding an escaped quote or backslash (or a comma) is read as the
// device meant it, hashed as such and sent back escaped.
TEST(DigestClient, QuotedValuesWithEscapesReadRight)
{
    struct Case
    {
        const char* name;
        const char* challenge;
        const char* realm;
        const char* nonce;
        const char* opaque;
    };
    const Case cases[] = {
        {"quote in the realm", R"(Digest realm="Lobby \"East\"", nonce="n1", qop="auth")",
         "Lobby \"East\"", "n1", ""},
        {"backslash in the realm", R"(Digest realm="dom\\dev", nonce="n1", qop="auth")",
         "dom\\dev", "n1", ""},
        {"both in the nonce", R"(Digest realm="dev", nonce="a\"b\\c", qop="auth")", "dev",
         "a\"b\\c", ""},
        {"both in the opaque, comma in the realm",
         R"(Digest realm="one, two=2", nonce="n1", opaque="o\\p\"q", qop="auth", algorithm=SHA-256)",
         "one, two=2", "n1", "o\\p\"q"},
        {"escaped quote at the end",
         R"(Digest realm="end\"", nonce="n\\", opaque="x", qop="auth")", "end\"", "n\\", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DigestChallenge challenge;
        ASSERT_TRUE(Mirsk::pickDigestChallenge({c.challenge}, challenge));
        EXPECT_EQ(challenge.realm, c.realm);
        EXPECT_EQ(challenge.nonce, c.nonce);
        EXPECT_EQ(challenge.opaque, c.opaque);
        EXPECT_TRUE(challenge.qopAuth);
        const auto f = answer(challenge);
        EXPECT_EQ(f.at("realm"), c.realm);
        EXPECT_EQ(f.at("nonce"), c.nonce);
        EXPECT_EQ(f.count("opaque") ? f.at("opaque") : std::string(), c.opaque);
        EXPECT_EQ(f.at("username"), kUser);
        EXPECT_EQ(f.at("uri"), kUri);
        EXPECT_EQ(f.at("response"), expectedResponse(f));
    }
}
