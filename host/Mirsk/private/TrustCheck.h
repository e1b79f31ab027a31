// The certificate checks of https transfers on one libcurl handle (Mirsk's own; not for callers).
#pragma once

#include "Mirsk/Trust.h"

#include <curl/curl.h>

namespace Mirsk {

// apply() sets the checks on the libcurl handle (OpenSSL back end); a handshake then fails unless
// the certificate is trusted: by the store (or caFile) and issued for the host, or — with a pin —
// exactly the pinned one. The object must outlive every transfer of the handle.
//
// With `resumeSessions` a connection may resume a TLS session of an earlier handshake of the same
// device; a resumed handshake skips this check, which is sound only because every session kept
// came from a handshake that passed it under the same settings: the caller keeps sessions per
// device and drops them when the device's trust settings change. Without it every handshake is
// checked in full.
class CTrustCheck
{
public:
    explicit CTrustCheck(TrustSettings settings);
    CTrustCheck(const CTrustCheck&) = delete;
    CTrustCheck& operator=(const CTrustCheck&) = delete;

    void apply(CURL* handle, bool resumeSessions);
    const TrustSettings& settings() const { return m_settings; }
    // Before each transfer: what an earlier handshake found does not belong to the next one (a
    // reused connection makes none).
    void startTransfer();
    // The certificate of the last handshake, with the problems found; refused(): this check
    // ended the handshake.
    const CertificateInfo& certificate() const { return m_certificate; }
    bool refused() const { return m_refused; }

    // Called by OpenSSL (through libcurl) during the handshake.
    int verify(void* x509StoreCtx);

private:
    TrustSettings m_settings;
    CertificateInfo m_certificate;
    bool m_refused = false;
};

} // namespace Mirsk
