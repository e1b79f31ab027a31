// Digest answers computed here rather than by libcurl: libcurl probes a digest-only POST with an
// empty body first, which a device that does not challenge reads as an empty request.
#include "Mirsk/DigestClient.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>

namespace Mirsk {
namespace {

// Turns a device's WWW-Authenticate values into one challenge, and a challenge into an
// Authorization header. pickDigestChallenge parses and filters the values and settles the spelling
// of the algorithm; acceptDigestAlgorithm compares such a name with the strongest one noted for
// the device; digestAuthorization hashes user, password, nonce and request into the answer. Only
// the noted ranks outlive a call, in a map that threads share under its mutex.
std::string hex(const unsigned char* data, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 15]);
    }
    return out;
}

std::string hashHex(const std::string& algorithm, const std::string& text)
{
    // Anything but the exact text "SHA-256" is hashed as MD5, so callers must pass the spelling
    // that pickDigestChallenge sets.
    const EVP_MD* md = algorithm == "SHA-256" ? EVP_sha256() : EVP_md5();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), out, &len, md, nullptr) != 1)
        return std::string();
    return hex(out, len);
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "Digest k=v, k="quoted, value", ..." into lower-case names; false when it is no digest
// challenge.
bool parseChallenge(const std::string& value, std::map<std::string, std::string>& params)
{
    size_t i = 0;
    while (i < value.size() && value[i] == ' ')
        ++i;
    if (lower(value.substr(i, 6)) != "digest" || (i + 6 < value.size() && value[i + 6] != ' '))
        return false;
    i += 6;
    while (i < value.size()) {
        while (i < value.size() && (value[i] == ' ' || value[i] == ','))
            ++i;
        const size_t eq = value.find('=', i);
        if (eq == std::string::npos)
            break;
        std::string name = lower(value.substr(i, eq - i));
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        i = eq + 1;
        while (i < value.size() && value[i] == ' ')
            ++i;
        std::string text;
        if (i < value.size() && value[i] == '"') {
            // A comma inside quotes belongs to the value, and a backslash is dropped in favour of
            // the character after it: realm="a, b" gives the one value a, b.
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                text.push_back(value[i]);
            }
            ++i; // the closing quote
        } else {
            while (i < value.size() && value[i] != ',' && value[i] != ' ')
                text.push_back(value[i++]);
        }
        params[name] = text;
    }
    return !params["nonce"].empty();
}

// A quoted-string of the header: quotes and backslashes escaped.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string clientNonce()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return std::string();
    return hex(bytes, sizeof bytes);
}

} // namespace

bool isHeaderSafe(const std::string& text)
{
    // A CR or LF in a field would begin a new header line. The cast matters: where char is signed,
    // bytes from 0x80 up would be negative and fail the test, while here they pass.
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

namespace {

int algorithmRank(const std::string& algorithm)
{
    return algorithm == "SHA-256" ? 2 : (algorithm == "MD5" ? 1 : 0);
}

std::mutex g_strongestMutex;
std::map<std::string, int> g_strongest; // device: rank of the strongest algorithm it offered

} // namespace

bool pickDigestChallenge(const std::vector<std::string>& wwwAuthenticate, DigestChallenge& out,
                         DigestRefusal* why)
{
    bool found = false;
    // What the refused challenges were, the most telling kept: a forged field before a missing
    // qop before an algorithm we do not know.
    DigestRefusal refusal = DigestRefusal::None;
    // Relies on the numeric order of DigestRefusal: reordering its values changes which reason is
    // reported.
    const auto refuse = [&refusal](DigestRefusal r) {
        if (static_cast<int>(r) > static_cast<int>(refusal))
            refusal = r;
    };
    for (const std::string& value : wwwAuthenticate) {
        std::map<std::string, std::string> params;
        if (!parseChallenge(value, params))
            continue;
        if (!isHeaderSafe(params["realm"]) || !isHeaderSafe(params["nonce"]) ||
            !isHeaderSafe(params["opaque"]) || !isHeaderSafe(params["algorithm"])) {
            refuse(DigestRefusal::ControlCharacter);
            continue;
        }
        // A challenge that names no algorithm means MD5. Both names get one spelling here because
        // hashHex and algorithmRank compare exactly.
        std::string algorithm = params["algorithm"].empty() ? "MD5" : params["algorithm"];
        if (lower(algorithm) == "md5")
            algorithm = "MD5";
        else if (lower(algorithm) == "sha-256")
            algorithm = "SHA-256";
        else {
            refuse(DigestRefusal::Unsupported); // -sess variants, SHA-512-256
            continue;
        }
        // Commas at both ends let the search match whole tokens: "auth, auth-int" becomes
        // ",auth,auth-int," and contains ",auth,", while "auth-int" alone becomes ",auth-int," and
        // does not.
        const std::string qop = "," + lower(params["qop"]) + ",";
        std::string compact;
        for (char c : qop)
            if (c != ' ')
                compact.push_back(c);
        // Without qop=auth the answer has no client nonce: the RFC 2069 form, open to replay and
        // chosen-plaintext attacks. auth-int alone we do not compute.
        if (compact.find(",auth,") == std::string::npos) {
            refuse(DigestRefusal::WithoutQop);
            continue;
        }
        // The first usable challenge stands unless it is MD5 and a SHA-256 one follows: from MD5,
        // SHA-256, SHA-256 the second is taken.
        if (found && !(algorithm == "SHA-256" && out.algorithm != "SHA-256"))
            continue;
        out = DigestChallenge();
        out.realm = params["realm"];
        out.nonce = params["nonce"];
        out.opaque = params["opaque"];
        out.algorithm = algorithm;
        out.qopAuth = true;
        out.stale = lower(params["stale"]) == "true";
        found = true;
    }
    // A false return with None means that no value held a digest challenge with a nonce. Whenever
    // the return is false, out is as the caller left it.
    if (why)
        *why = found ? DigestRefusal::None : refusal;
    return found;
}

bool acceptDigestAlgorithm(const std::string& device, const std::string& algorithm)
{
    const int rank = algorithmRank(algorithm);
    std::lock_guard<std::mutex> lock(g_strongestMutex);
    // A device not seen yet starts at 0. Once SHA-256 has stored 2, MD5 with rank 1 is refused and
    // the 2 stays; MD5 first and SHA-256 later raises 1 to 2.
    int& strongest = g_strongest[device];
    if (rank < strongest)
        return false;
    strongest = rank;
    return true;
}

void forgetDigestAlgorithms()
{
    std::lock_guard<std::mutex> lock(g_strongestMutex);
    g_strongest.clear();
}

// The method and uri must be those of the request as sent, since the device computes the same hash
// from them. nc must be new for its nonce, because a device may refuse a count it has seen.
std::string digestAuthorization(const DigestChallenge& challenge, const std::string& user,
                                const std::string& password, const std::string& method,
                                const std::string& uri, uint32_t nc)
{
    // An empty result tells the caller that there is no header to send. The password is not
    // tested, as it enters only the hash.
    if (!challenge.qopAuth || !isHeaderSafe(user) || !isHeaderSafe(challenge.realm) ||
        !isHeaderSafe(challenge.nonce) || !isHeaderSafe(challenge.opaque) ||
        !isHeaderSafe(challenge.algorithm) || !isHeaderSafe(method) || !isHeaderSafe(uri))
        return std::string();
    const std::string& alg = challenge.algorithm;
    std::string secret = user + ":" + challenge.realm + ":" + password;
    const std::string ha1 = hashHex(alg, secret);
    // Written through volatile so that the compiler cannot drop the wipe of a buffer that is not
    // read again.
    volatile char* p = secret.empty() ? nullptr : &secret[0];
    for (size_t i = 0; i < secret.size(); ++i)
        p[i] = 0;
    const std::string ha2 = hashHex(alg, method + ":" + uri);

    // Eight hex digits and the terminator, enough for any uint32_t: 10 gives 0000000a. Hash and
    // header must carry this same text.
    char ncText[9];
    std::snprintf(ncText, sizeof ncText, "%08x", nc);
    const std::string cnonce = clientNonce();
    const std::string response =
        hashHex(alg, ha1 + ":" + challenge.nonce + ":" + ncText + ":" + cnonce + ":auth:" + ha2);
    std::string header = "Digest username=" + quoted(user) + ", realm=" + quoted(challenge.realm) +
                         ", nonce=" + quoted(challenge.nonce) + ", uri=" + quoted(uri) +
                         ", algorithm=" + alg + ", qop=auth, nc=" + std::string(ncText) +
                         ", cnonce=" + quoted(cnonce) + ", response=" + quoted(response);
    // The opaque value goes back as received, and is left out when the challenge had none.
    if (!challenge.opaque.empty())
        header += ", opaque=" + quoted(challenge.opaque);
    return header;
}

} // namespace Mirsk
