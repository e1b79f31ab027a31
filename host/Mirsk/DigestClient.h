// Client side of HTTP digest authentication (RFC 7616: MD5 and SHA-256, qop=auth).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Mirsk {

// One challenge of a device, as read from its WWW-Authenticate lines.
struct DigestChallenge
{
    std::string realm;
    std::string nonce;
    std::string opaque;
    std::string algorithm; // "MD5" or "SHA-256"
    bool qopAuth = false;  // the device offers qop=auth
    bool stale = false;    // the nonce ran out; the credentials were right
};

// The challenge to answer among the WWW-Authenticate values of one 401: SHA-256 before MD5; false
// when none is a digest challenge with an algorithm we support.
bool pickDigestChallenge(const std::vector<std::string>& wwwAuthenticate, DigestChallenge& out);

// The value of an "Authorization: Digest ..." header for one request; `nc` counts the uses of the
// nonce from 1.
std::string digestAuthorization(const DigestChallenge& challenge, const std::string& user,
                                const std::string& password, const std::string& method,
                                const std::string& uri, uint32_t nc);

} // namespace Mirsk
