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

// Why no challenge of a 401 is answered.
enum class DigestRefusal
{
    None,            // no digest challenge at all: the 401 stands as it is
    WithoutQop,      // only challenges without qop=auth (the RFC 2069 form or auth-int only)
    Unsupported,     // only algorithms other than MD5 and SHA-256 (-sess variants, SHA-512-256)
    ControlCharacter // a realm, nonce, opaque or algorithm with CR, LF or another control character
};

// The challenge to answer among the WWW-Authenticate values of one 401: SHA-256 before MD5, only
// with qop=auth; false when there is none, `why` then saying what the device offered instead.
bool pickDigestChallenge(const std::vector<std::string>& wwwAuthenticate, DigestChallenge& out,
                         DigestRefusal* why = nullptr);

// Remembers the strongest algorithm a device has offered (SHA-256 above MD5); false when
// `algorithm` is weaker than one it offered before: a challenge that downgrades is not answered.
bool acceptDigestAlgorithm(const std::string& device, const std::string& algorithm);
// Forgets what acceptDigestAlgorithm remembered of every device.
void forgetDigestAlgorithms();

// Whether a text may go into a header: no CR, LF, NUL or other control character.
bool isHeaderSafe(const std::string& text);

// The value of an "Authorization: Digest ..." header for one request; `nc` counts the uses of the
// nonce from 1. Empty when the challenge has no qop=auth or a field is not isHeaderSafe.
std::string digestAuthorization(const DigestChallenge& challenge, const std::string& user,
                                const std::string& password, const std::string& method,
                                const std::string& uri, uint32_t nc);

} // namespace Mirsk
