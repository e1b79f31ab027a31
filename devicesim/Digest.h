// Server side of HTTP digest authentication (RFC 7616: MD5 and SHA-256, qop=auth, expiring nonces).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace devicesim {

// Parameters of an "Authorization: Digest ..." header; names in lower case. False when malformed.
bool parseDigestHeader(const std::string& header, std::map<std::string, std::string>& params);

class DigestAuth
{
public:
    enum class Result
    {
        Ok,
        Missing,
        Bad,
        Stale
    };

    DigestAuth(std::string realm, std::string user, std::string password,
               int nonceLifetimeSeconds = 300);

    void setPassword(std::string password);
    // The WWW-Authenticate values to send with a 401, SHA-256 first (the preferred one).
    std::vector<std::string> challenges(bool stale);
    // Checks one request. `uri` is the request target as sent (path and query).
    // `wrongCredentials` (may be null) is set when the user name or the response does not match
    // the password: a failed login, as opposed to a missing, malformed or replayed one.
    Result check(const std::string& method, const std::string& uri,
                 const std::string& authorization, bool* wrongCredentials = nullptr);

private:
    std::string makeNonce(int64_t now);
    bool nonceValid(const std::string& nonce, int64_t now, bool* expired);

    std::string m_realm;
    std::string m_user;
    std::string m_password;
    int m_lifetime;
    std::string m_secret; // random per process: nonces of an earlier run are refused
    std::string m_opaque;
    std::map<std::string, uint64_t> m_lastNc; // highest nc seen per nonce, against replays
    std::mutex m_mutex;
};

} // namespace devicesim
