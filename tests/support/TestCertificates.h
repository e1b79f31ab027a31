// Test fixture: certificates made at test time with OpenSSL (a private CA, server certificates
// for a name, self-signed, expired), written as PEM files into a folder.
#pragma once

#include <map>
#include <string>

class TestCertificates
{
public:
    explicit TestCertificates(std::string folder); // the folder must exist
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    // A certificate authority named `name` (its certificate is the CA file to trust).
    bool makeAuthority(const std::string& name, const std::string& commonName);
    // A server certificate for `subjectAltName` ("IP:127.0.0.1", "DNS:other.example") signed by
    // the authority `issuer`, or by itself when `issuer` is empty; valid from now + fromSeconds
    // to now + toSeconds.
    bool makeServer(const std::string& name, const std::string& commonName,
                    const std::string& subjectAltName, const std::string& issuer,
                    long fromSeconds = -3600, long toSeconds = 86400);

    std::string certificatePath(const std::string& name) const; // PEM
    std::string keyPath(const std::string& name) const;         // PEM, unencrypted
    std::string sha256(const std::string& name) const;          // of the DER form, lowercase hex
    const std::string& error() const { return m_error; }

private:
    struct Made;
    bool write(const std::string& name, Made& made);
    std::string m_folder;
    std::map<std::string, Made*> m_made;
    std::string m_error;
};
