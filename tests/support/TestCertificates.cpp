// Certificates for the TLS tests, made with libcrypto: EC P-256 keys, SHA-256 signatures.
#include "TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

// Makes X.509 certificates and keys with libcrypto, keeps each pair in memory under its name and
// writes it as two PEM files. Authorities and server certificates take the same path: a new key,
// the common fields, the issuer name, the extensions, the signature and then write(), which puts
// the pair into the map. An authority has to be made before a server certificate can name it as
// issuer, because its key signs. This struct owns one certificate and its key; the OpenSSL free
// functions accept null, so an incomplete pair can be deleted too.
struct TestCertificates::Made
{
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
    ~Made()
    {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

namespace {

bool addExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context names issuer and subject, from which values such as "hash" and "keyid:always"
    // are computed. The subject's public key must therefore be set before.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext)
        return false;
    // The certificate stores a copy, so ours is freed whether or not this succeeds; -1 appends at
    // the end.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Fills in what both kinds of certificate share. The issuer name and signature are left to the
// caller, as they depend on who signs; from and to are seconds relative to now.
X509* newCertificate(EVP_PKEY* key, const std::string& commonName, long from, long to)
{
    X509* cert = X509_new();
    // The field counts from zero, so 2 means version 3, which extensions require.
    X509_set_version(cert, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the serial at 16 bytes when encoded: a first byte of 0xff becomes
    // 0x7f, while 0xff would need a zero byte in front to stay positive.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert), from);
    X509_gmtime_adj(X509_getm_notAfter(cert), to);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Event Dashboard tests"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    X509_set_pubkey(cert, key);
    return cert;
}

} // namespace

TestCertificates::TestCertificates(std::string folder) : m_folder(std::move(folder)) {}

TestCertificates::~TestCertificates()
{
    for (auto& [name, made] : m_made)
        delete made;
}

bool TestCertificates::makeAuthority(const std::string& name, const std::string& commonName)
{
    auto* made = new Made;
    made->key = EVP_EC_gen("P-256");
    // Starts an hour in the past, so a small clock difference does not make it not yet valid, and
    // ends 30 days from now.
    made->cert = newCertificate(made->key, commonName, -3600, 30L * 86400);
    X509_set_issuer_name(made->cert, X509_get_subject_name(made->cert));
    // The signature comes last because it covers the extensions. X509_sign() returns the
    // signature's length, hence the comparison with 0.
    const bool ok = made->key && addExtension(made->cert, made->cert, NID_basic_constraints,
                                              "critical,CA:TRUE") &&
                    addExtension(made->cert, made->cert, NID_key_usage,
                                 "critical,keyCertSign,cRLSign") &&
                    addExtension(made->cert, made->cert, NID_subject_key_identifier, "hash") &&
                    X509_sign(made->cert, made->key, EVP_sha256()) > 0;
    if (!ok) {
        delete made;
        m_error = "the authority " + name + " could not be made";
        return false;
    }
    return write(name, *made);
}

bool TestCertificates::makeServer(const std::string& name, const std::string& commonName,
                                  const std::string& subjectAltName, const std::string& issuer,
                                  long fromSeconds, long toSeconds)
{
    // Only borrowed from the map, which goes on owning it; null means self-signed.
    Made* signer = nullptr;
    if (!issuer.empty()) {
        const auto it = m_made.find(issuer);
        if (it == m_made.end()) {
            m_error = "no authority " + issuer;
            return false;
        }
        signer = it->second;
    }
    auto* made = new Made;
    made->key = EVP_EC_gen("P-256");
    made->cert = newCertificate(made->key, commonName, fromSeconds, toSeconds);
    // Without a signer the certificate is its own issuer and its own key signs. The authority key
    // identifier is then left out, as this certificate has no subject key identifier to refer to.
    X509* issuerCert = signer ? signer->cert : made->cert;
    X509_set_issuer_name(made->cert, X509_get_subject_name(issuerCert));
    const bool ok =
        made->key && addExtension(made->cert, issuerCert, NID_subject_alt_name, subjectAltName) &&
        addExtension(made->cert, issuerCert, NID_basic_constraints, "CA:FALSE") &&
        addExtension(made->cert, issuerCert, NID_ext_key_usage, "serverAuth") &&
        (!signer ||
         addExtension(made->cert, issuerCert, NID_authority_key_identifier, "keyid:always")) &&
        X509_sign(made->cert, signer ? signer->key : made->key, EVP_sha256()) > 0;
    if (!ok) {
        delete made;
        m_error = "the certificate " + name + " could not be made";
        return false;
    }
    return write(name, *made);
}

// Takes ownership of the pair: it is deleted on failure and kept in the map on success, so callers
// must not use it after a false result.
bool TestCertificates::write(const std::string& name, Made& made)
{
    FILE* cert = std::fopen(certificatePath(name).c_str(), "w");
    FILE* key = std::fopen(keyPath(name).c_str(), "w");
    const bool ok = cert && key && PEM_write_X509(cert, made.cert) == 1 &&
                    PEM_write_PrivateKey(key, made.key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (cert)
        std::fclose(cert);
    if (key)
        std::fclose(key);
    if (!ok) {
        m_error = "the files of " + name + " could not be written in " + m_folder;
        delete &made;
        return false;
    }
    // For a new name the lookup creates a null entry, and deleting null does nothing. For a known
    // name the older pair is freed and replaced.
    delete m_made[name];
    m_made[name] = &made;
    return true;
}

std::string TestCertificates::certificatePath(const std::string& name) const
{
    return m_folder + "/" + name + ".pem";
}

std::string TestCertificates::keyPath(const std::string& name) const
{
    return m_folder + "/" + name + ".key";
}

std::string TestCertificates::sha256(const std::string& name) const
{
    const auto it = m_made.find(name);
    if (it == m_made.end())
        return std::string();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    X509_digest(it->second->cert, EVP_sha256(), digest, &length);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    // Each byte gives two digits, high half first: 0xa7 becomes a7, so a SHA-256 digest has 64
    // characters. An unknown name has already returned an empty string.
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}
