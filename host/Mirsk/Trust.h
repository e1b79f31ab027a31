// Which certificate a device may present: the checks of one https request, and what they found.
#pragma once

#include <string>

namespace Drumvel {
struct DeviceEntry;
}

namespace Mirsk {

// Why a certificate is not trusted (several may hold at once).
enum CertificateProblem : unsigned
{
    kCertSelfSigned = 1u << 0,    // signed by itself, and not in the trusted store
    kCertWrongName = 1u << 1,     // issued for another name than the device's host
    kCertExpired = 1u << 2,       // past its end of validity
    kCertNotYetValid = 1u << 3,   // before its start of validity
    kCertUnknownIssuer = 1u << 4, // its issuer (or the chain's root) is not trusted
    kCertPinChanged = 1u << 5,    // another certificate than the one trusted for the device
    kCertOther = 1u << 6,         // anything else OpenSSL refuses (see detail)
};

// The device's certificate as the last https request saw it.
struct CertificateInfo
{
    unsigned problems = 0;   // CertificateProblem bits; 0: trusted (or none seen)
    std::string subject;     // "CN=analyser.example,O=Example" (RFC 2253)
    std::string issuer;      // the same form
    std::string sha256;      // of the DER form: 64 lowercase hex digits; empty: none seen
    std::string notBefore;   // "2026-01-31T12:00:00Z"
    std::string notAfter;    // the same form
    std::string host;        // the host name the request asked for
    std::string detail;      // OpenSSL's words for a kCertOther problem
    bool seen() const { return !sha256.empty(); }
};

// What one device's requests trust: the settings of its registry entry.
struct TrustSettings
{
    std::string host;         // the name the certificate must be issued for
    std::string caFile;       // CA bundle instead of the system's store; empty: the system's
    std::string pinnedSha256; // this exact certificate is trusted, whatever its issuer or name
    static TrustSettings of(const Drumvel::DeviceEntry& entry);
    bool operator==(const TrustSettings& o) const
    {
        return host == o.host && caFile == o.caFile && pinnedSha256 == o.pinnedSha256;
    }
};

// The certificate of the calling thread's last request that failed because of it (problems set),
// else an empty one; like Vorlek's last error pair, per thread.
CertificateInfo lastCertificate();
void setLastCertificate(const CertificateInfo& info);

// "AB:CD:…" for showing a fingerprint (the stored form is lowercase hex without colons).
std::string displayFingerprint(const std::string& sha256);

// "" when `path` is a readable file with at least one PEM certificate, else the reason
// (translated, context "Mirsk").
std::string checkCaFile(const std::string& path);

} // namespace Mirsk
