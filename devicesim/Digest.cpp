// Digest authentication: nonces signed with a per-process HMAC key, responses compared in constant
// time.
#include "Digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>

namespace devicesim {

namespace {

// Issues digest challenges and checks the answers to them. challenges() puts a freshly signed
// nonce in each offer; check() parses the client's header, verifies the nonce by recomputing its
// HMAC, then recomputes the expected response from the password and compares. What the server
// remembers per nonce is only the highest request counter, kept in m_lastNc once a request has
// proved its credentials. The mutex covers that map and the password, which setPassword may
// replace while requests are being checked.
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

// The length follows the algorithm: 32 hex digits for MD5, 64 for SHA-256.
std::string hashHex(const EVP_MD* md, const std::string& text)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), out, &len, md, nullptr);
    return hex(out, len);
}

std::string randomHex(size_t bytes)
{
    std::vector<unsigned char> buf(bytes);
    if (RAND_bytes(buf.data(), static_cast<int>(bytes)) != 1)
        return std::string();
    return hex(buf.data(), bytes);
}

int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// CRYPTO_memcmp takes one length for both buffers, so the sizes must be equal before it runs.
bool equalConstantTime(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

// Reads name=value pairs after the scheme word, with values quoted or bare. `params` may hold the
// pairs read so far when it returns false.
bool parseDigestHeader(const std::string& header, std::map<std::string, std::string>& params)
{
    params.clear();
    size_t i = 0;
    const size_t n = header.size();
    while (i < n && header[i] == ' ')
        ++i;
    // The word must end here or be followed by a space, so "Digestive" is not taken for the
    // scheme.
    if (header.compare(i, 6, "Digest") != 0 || (i + 6 < n && header[i + 6] != ' '))
        return false;
    i += 6;
    while (i < n) {
        while (i < n && (header[i] == ' ' || header[i] == ',' || header[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        size_t eq = header.find('=', i);
        if (eq == std::string::npos)
            return false;
        std::string name = header.substr(i, eq - i);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        i = eq + 1;
        while (i < n && header[i] == ' ')
            ++i;
        std::string value;
        if (i < n && header[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (header[i] == '\\' && i + 1 < n) {
                    value.push_back(header[i + 1]);
                    i += 2;
                    continue;
                }
                if (header[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                value.push_back(header[i++]);
            }
            if (!closed)
                return false;
        } else {
            while (i < n && header[i] != ',' && header[i] != ' ')
                value.push_back(header[i++]);
        }
        // A repeated name is refused instead of letting one value win, so each parameter has one
        // meaning for the checks that follow.
        if (name.empty() || params.count(name))
            return false;
        params[name] = value;
    }
    return true;
}

DigestAuth::DigestAuth(std::string realm, std::string user, std::string password,
                       int nonceLifetimeSeconds)
    : m_realm(std::move(realm)), m_user(std::move(user)), m_password(std::move(password)),
      m_lifetime(nonceLifetimeSeconds), m_secret(randomHex(32)), m_opaque(randomHex(16))
{
}

// The old text is overwritten before the assignment, which could otherwise leave it behind in
// freed memory. Nonces already issued stay valid, but responses made with the old password no
// longer match.
void DigestAuth::setPassword(std::string password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    OPENSSL_cleanse(m_password.data(), m_password.size());
    m_password = std::move(password);
}

std::string DigestAuth::makeNonce(int64_t now)
{
    // nonce = time "." random "." HMAC(secret, time "." random): checkable without server state.
    const std::string payload = std::to_string(now) + "." + randomHex(12);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), m_secret.data(), static_cast<int>(m_secret.size()),
         reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), mac, &len);
    return payload + "." + hex(mac, len);
}

// Recomputes the HMAC over all that precedes the last dot, then reads the issue time. `expired`
// means something only when this returns true: an old nonce of ours is still a valid one.
bool DigestAuth::nonceValid(const std::string& nonce, int64_t now, bool* expired)
{
    *expired = false;
    const size_t last = nonce.rfind('.');
    const size_t first = nonce.find('.');
    // Two different dots are needed, since a nonce has three parts.
    if (last == std::string::npos || first == last)
        return false;
    const std::string payload = nonce.substr(0, last);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), m_secret.data(), static_cast<int>(m_secret.size()),
         reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), mac, &len);
    if (!equalConstantTime(hex(mac, len), nonce.substr(last + 1)))
        return false;
    int64_t issued = 0;
    for (size_t i = 0; i < first; ++i) {
        if (nonce[i] < '0' || nonce[i] > '9')
            return false;
        // Checking the limit after each digit also keeps the number from overflowing, as it never
        // grows far past the present time. The 60 seconds allow for a clock that was set back a
        // little after the nonce was issued.
        issued = issued * 10 + (nonce[i] - '0');
        if (issued > now + 60)
            return false;
    }
    *expired = now - issued > m_lifetime;
    return true;
}

std::vector<std::string> DigestAuth::challenges(bool stale)
{
    const int64_t now = nowSeconds();
    std::vector<std::string> out;
    // Each algorithm gets its own nonce, so the request counters of the two never mix.
    for (const char* algorithm : {"SHA-256", "MD5"}) {
        out.push_back("Digest realm=\"" + m_realm + "\", qop=\"auth\", algorithm=" + algorithm +
                      ", nonce=\"" + makeNonce(now) + "\", opaque=\"" + m_opaque + "\"" +
                      (stale ? ", stale=true" : ""));
    }
    return out;
}

// Goes from cheap checks to costly ones: the header's form, the nonce's signature, the
// credentials, then its age and counter. The order of the last steps matters, because Stale is
// answered only to a client that proved it knows the password.
DigestAuth::Result DigestAuth::check(const std::string& method, const std::string& uri,
                                     const std::string& authorization, bool* wrongCredentials)
{
    if (wrongCredentials)
        *wrongCredentials = false;
    if (authorization.empty())
        return Result::Missing;
    std::map<std::string, std::string> p;
    if (!parseDigestHeader(authorization, p))
        return Result::Bad;
    // An absent parameter reads as empty, so the tests below refuse both alike.
    auto get = [&](const char* k) {
        const auto it = p.find(k);
        return it == p.end() ? std::string() : it->second;
    };
    // A client that names no algorithm means MD5, the default of the digest scheme.
    const std::string algorithm = get("algorithm").empty() ? "MD5" : get("algorithm");
    const EVP_MD* md = nullptr;
    if (algorithm == "MD5")
        md = EVP_md5();
    else if (algorithm == "SHA-256")
        md = EVP_sha256();
    else
        return Result::Bad;

    const std::string nonce = get("nonce"), nc = get("nc"), cnonce = get("cnonce"),
                      response = get("response");
    // The uri in the header must equal the request target, or a response computed for one resource
    // would be accepted for another.
    if (get("qop") != "auth" || get("realm") != m_realm || get("uri") != uri || cnonce.empty() ||
        nc.size() != 8 || response.empty())
        return Result::Bad;
    // Sending opaque back is optional here, but a value that is sent must be ours.
    if (p.count("opaque") && get("opaque") != m_opaque)
        return Result::Bad;
    uint64_t ncValue = 0;
    // Hex digits of either case are read, so "0000000a" gives 10. Eight digits at most reach
    // 0xFFFFFFFF, which fits easily.
    for (char c : nc) {
        const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lc >= '0' && lc <= '9')
            ncValue = ncValue * 16 + static_cast<uint64_t>(lc - '0');
        else if (lc >= 'a' && lc <= 'f')
            ncValue = ncValue * 16 + static_cast<uint64_t>(lc - 'a' + 10);
        else
            return Result::Bad;
    }
    if (ncValue == 0)
        return Result::Bad;

    const int64_t now = nowSeconds();
    bool expired = false;
    if (!nonceValid(nonce, now, &expired))
        return Result::Bad;

    // Taken only now, so that malformed headers and foreign nonces are turned away without waiting
    // for the lock. It is held to the end, which makes the counter's test and update one step.
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string ha1 = hashHex(md, m_user + ":" + m_realm + ":" + m_password);
    const std::string ha2 = hashHex(md, method + ":" + uri);
    // nc goes into the hash as the client wrote it, not as the parsed number, because the client
    // hashed that same text.
    const std::string expected =
        hashHex(md, ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2);
    // hex() writes lower case, so a response in upper case is lowered before the comparison.
    std::string given = response;
    for (char& c : given)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Every part is compared, so the time taken says nothing about which one was wrong.
    const bool userOk = equalConstantTime(get("username"), m_user);
    const bool responseOk = equalConstantTime(given, expected);
    if (!userOk || !responseOk) {
        if (wrongCredentials)
            *wrongCredentials = true;
        return Result::Bad;
    }
    // Right credentials on an old nonce: the client only needs a fresh one (stale=true).
    if (expired)
        return Result::Stale;

    // nc must grow per nonce: a replayed request is refused.
    auto& last = m_lastNc[nonce];
    // A nonce seen for the first time starts at 0, so any counter from 1 passes. After 5 was
    // accepted, 5 and 4 are refused and 7 is taken; gaps are allowed.
    if (ncValue <= last)
        return Result::Bad;
    last = ncValue;
    // Expired nonces can go, since they are answered with Stale before the map is consulted.
    // `last` must not be used from here on: the sweep or the clear may remove its entry.
    if (m_lastNc.size() > 10000) {
        for (auto it = m_lastNc.begin(); it != m_lastNc.end();) {
            bool exp = false;
            if (!nonceValid(it->first, now, &exp) || exp)
                it = m_lastNc.erase(it);
            else
                ++it;
        }
        if (m_lastNc.size() > 10000)
            m_lastNc.clear(); // a flood of live nonces: forget them rather than grow without bound
    }
    return Result::Ok;
}

} // namespace devicesim
