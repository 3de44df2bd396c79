#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

// A fresh RSA key and a self-signed certificate for one IP address (in the
// subject and as subject alternative name), for a TLS test server.
class SelfSignedCertificate
{
public:
    explicit SelfSignedCertificate(const std::string &address);
    ~SelfSignedCertificate();
    SelfSignedCertificate(const SelfSignedCertificate &) = delete;
    SelfSignedCertificate &operator=(const SelfSignedCertificate &) = delete;

    // Owned here; a server that takes them makes its own references.
    X509 *certificate() const { return m_certificate; }
    EVP_PKEY *key() const { return m_key; }
    std::string pem() const;

private:
    X509 *m_certificate = nullptr;
    EVP_PKEY *m_key = nullptr;
};
