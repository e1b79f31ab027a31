// The certificate checks of an https request on libcurl's OpenSSL back end: every problem of the
// chain is collected (not only the first), so the user is told all that is wrong with it.
#include "Mirsk/Trust.h"
#include "Mirsk/private/TrustCheck.h"

#include "Drumvel/DeviceRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <ctime>

namespace Mirsk {

namespace {

// Per thread, so requests running at the same time on different threads do not overwrite each
// other's result. verify() does not write here: its findings stay in the CTrustCheck object until
// setLastCertificate() is called.
thread_local CertificateInfo t_lastCertificate;
// The check whose chain OpenSSL is walking on this thread (the handshake runs inside the
// transfer, on the calling thread).
thread_local CTrustCheck* t_collecting = nullptr;
// Thread-local variables, because collectProblem gets no argument of its own to carry results.
// verify() resets both before each walk, or the problems of an earlier handshake on this thread
// would count again.
thread_local unsigned t_problems = 0;
thread_local int t_firstError = X509_V_OK;

// Leaving out ASN1_STRFLGS_ESC_MSB keeps bytes above 127 as they are instead of as backslash
// escapes. The memory BIO owns the text, so it is copied before BIO_free.
std::string nameText(const X509_NAME* name)
{
    if (!name)
        return std::string();
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio)
        return std::string();
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string text = n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
    BIO_free(bio);
    return text;
}

// The null test matters: ASN1_TIME_to_tm takes a null time as the current time, which would then
// be shown as the certificate's date. The result is in UTC, hence the literal Z.
std::string timeText(const ASN1_TIME* when)
{
    std::tm tm{};
    if (!when || ASN1_TIME_to_tm(when, &tm) != 1)
        return std::string();
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

// Each byte gives two digits, high half first: 0xAF becomes "af". verify() compares this text with
// the pin as it stands, so a pin must also be lowercase and without colons.
std::string sha256Of(X509* cert)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(cert, EVP_sha256(), digest, &length) != 1)
        return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}

// Several OpenSSL codes share one bit. A self-signed certificate further up the chain counts as an
// unknown issuer, since the device's own certificate is then not the self-signed one.
unsigned problemOf(int error)
{
    switch (error) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return kCertSelfSigned;
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return kCertUnknownIssuer;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return kCertExpired;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return kCertNotYetValid;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return kCertWrongName;
    default:
        return kCertOther;
    }
}

// Keeps walking the chain after a problem, noting each one: the decision is made at the end.
int collectProblem(int ok, X509_STORE_CTX* ctx)
{
    if (!ok) {
        const int error = X509_STORE_CTX_get_error(ctx);
        t_problems |= problemOf(error);
        if (t_firstError == X509_V_OK)
            t_firstError = error;
    }
    // Returning 1 tells OpenSSL to carry on despite the error; returning `ok` would end the walk
    // at the first problem.
    return 1;
}

int verifyThunk(X509_STORE_CTX* ctx, void* arg)
{
    return static_cast<CTrustCheck*>(arg)->verify(ctx);
}

// The callback replaces OpenSSL's whole chain verification, so nothing checks the chain unless
// verify() starts X509_verify_cert itself.
CURLcode onSslContext(CURL*, void* sslContext, void* arg)
{
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslContext), &verifyThunk, arg);
    return CURLE_OK;
}

bool isIpAddress(const std::string& host)
{
    return !host.empty() &&
           (host.find(':') != std::string::npos ||
            host.find_first_not_of("0123456789.") == std::string::npos);
}

QString tr(const char* text)
{
    return QCoreApplication::translate("Mirsk", text);
}

} // namespace

TrustSettings TrustSettings::of(const Drumvel::DeviceEntry& entry)
{
    TrustSettings settings;
    int port = 0;
    Drumvel::splitHostPort(entry.baseUrl, settings.host, port);
    // "[fe80::1]" becomes "fe80::1", because X509_check_ip_asc takes the bare address. The size
    // test leaves "[]" alone.
    if (settings.host.size() > 2 && settings.host.front() == '[' && settings.host.back() == ']')
        settings.host = settings.host.substr(1, settings.host.size() - 2);
    settings.caFile = entry.caFile;
    settings.pinnedSha256 = entry.pinnedSha256;
    return settings;
}

CTrustCheck::CTrustCheck(TrustSettings settings) : m_settings(std::move(settings)) {}

void CTrustCheck::startTransfer()
{
    m_certificate = CertificateInfo();
    m_refused = false;
}

void CTrustCheck::apply(CURL* h, bool resumeSessions)
{
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // A pinned certificate is trusted as it is, also when issued for another name: the user
    // chose it after seeing it. Without a pin libcurl checks the name as well as this check.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, m_settings.pinnedSha256.empty() ? 2L : 0L);
    if (!m_settings.caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, m_settings.caFile.c_str());
    // A resumed session skips the certificate check (see the class).
    curl_easy_setopt(h, CURLOPT_SSL_SESSIONID_CACHE, resumeSessions ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &onSslContext);
    // This pointer travels through onSslContext to verifyThunk, which casts it back to
    // CTrustCheck, so it must be exactly this type.
    curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, this);
}

// Returns 1 to let the handshake go on and 0 to end it, leaving a matching error in the context
// each time it judges a certificate.
int CTrustCheck::verify(void* storeCtx)
{
    auto* ctx = static_cast<X509_STORE_CTX*>(storeCtx);
    m_certificate = CertificateInfo();
    m_certificate.host = m_settings.host;
    m_refused = false;
    X509* leaf = X509_STORE_CTX_get0_cert(ctx);
    if (!leaf) {
        m_refused = true;
        m_certificate.problems = kCertOther;
        m_certificate.detail = "the device sent no certificate";
        return 0;
    }
    // Filled in before any decision, so that a refused certificate can still be shown to the user.
    m_certificate.subject = nameText(X509_get_subject_name(leaf));
    m_certificate.issuer = nameText(X509_get_issuer_name(leaf));
    m_certificate.sha256 = sha256Of(leaf);
    m_certificate.notBefore = timeText(X509_get0_notBefore(leaf));
    m_certificate.notAfter = timeText(X509_get0_notAfter(leaf));

    // A pin decides alone: on a match neither chain, dates nor name are looked at, so an expired
    // pinned certificate still passes; on a mismatch a valid chain does not help.
    if (!m_settings.pinnedSha256.empty()) {
        if (m_certificate.sha256 == m_settings.pinnedSha256) {
            X509_STORE_CTX_set_error(ctx, X509_V_OK);
            return 1;
        }
        m_certificate.problems = kCertPinChanged;
        m_refused = true;
        X509_STORE_CTX_set_error(ctx, X509_V_ERR_APPLICATION_VERIFICATION);
        return 0;
    }

    t_collecting = this;
    t_problems = 0;
    t_firstError = X509_V_OK;
    X509_STORE_CTX_set_verify_cb(ctx, &collectProblem);
    X509_verify_cert(ctx);
    t_collecting = nullptr;
    unsigned problems = t_problems;
    // A self-signed certificate also reads as "no issuer" in some chains: one reason is enough.
    if (problems & kCertSelfSigned)
        problems &= ~kCertUnknownIssuer;
    const std::string& host = m_settings.host;
    // Addresses and names are matched against different entries of the certificate. Both calls
    // return 1 only for a match, so an error or malformed host counts as a wrong name too.
    const int nameOk = isIpAddress(host) ? X509_check_ip_asc(leaf, host.c_str(), 0)
                                         : X509_check_host(leaf, host.data(), host.size(), 0,
                                                           nullptr);
    if (nameOk != 1)
        problems |= kCertWrongName;
    if (problems & kCertOther)
        m_certificate.detail = X509_verify_cert_error_string(t_firstError);
    m_certificate.problems = problems;
    if (problems == 0) {
        X509_STORE_CTX_set_error(ctx, X509_V_OK);
        return 1;
    }
    m_refused = true;
    // The chain may be fine and only the name wrong; the context then needs an error of its own,
    // or the refusal would be reported with X509_V_OK.
    if (t_firstError == X509_V_OK)
        X509_STORE_CTX_set_error(ctx, X509_V_ERR_HOSTNAME_MISMATCH);
    else
        X509_STORE_CTX_set_error(ctx, t_firstError);
    return 0;
}

CertificateInfo lastCertificate()
{
    return t_lastCertificate;
}

void setLastCertificate(const CertificateInfo& info)
{
    t_lastCertificate = info;
}

// "ab12cd" becomes "AB:12:CD": a colon goes before every even index except 0. The cast to unsigned
// char keeps toupper defined for negative chars.
std::string displayFingerprint(const std::string& sha256)
{
    std::string out;
    for (size_t i = 0; i < sha256.size(); ++i) {
        if (i > 0 && i % 2 == 0)
            out.push_back(':');
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sha256[i]))));
    }
    return out;
}

std::string checkCaFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (path.empty() || !file.open(QIODevice::ReadOnly))
        return tr("The CA file \"%1\" cannot be read.").arg(QString::fromStdString(path))
            .toStdString();
    // Tested before readAll, so a file above 16 MiB is never loaded into memory.
    if (file.size() > 16 * 1024 * 1024)
        return tr("The file \"%1\" is too large for a CA file.").arg(QString::fromStdString(path))
            .toStdString();
    const QByteArray data = file.readAll();
    // The BIO reads straight from `data` without copying, so the byte array must live until
    // BIO_free.
    BIO* bio = BIO_new_mem_buf(data.constData(), data.size());
    X509* cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    const bool found = cert != nullptr;
    // Both free functions accept null, so a failed BIO or parse needs no branch; `found` is taken
    // beforehand because the certificate is gone afterwards.
    X509_free(cert);
    BIO_free(bio);
    if (!found)
        return tr("The file \"%1\" holds no certificate in PEM form (-----BEGIN "
                  "CERTIFICATE-----).")
            .arg(QString::fromStdString(path))
            .toStdString();
    return std::string();
}

} // namespace Mirsk
