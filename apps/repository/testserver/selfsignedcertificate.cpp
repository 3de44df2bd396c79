/*
 * Builds a key and a certificate signed with that same key through OpenSSL, owns both until
 * destruction, and writes the certificate out as PEM text.
 */
#include "apps/repository/testserver/selfsignedcertificate.h"

#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

SelfSignedCertificate::SelfSignedCertificate(const std::string &address)
{
    m_key = EVP_RSA_gen(2048);
    m_certificate = X509_new();
    if (!m_key || !m_certificate)
        return;
    // Versions count from zero, so 2 means X.509 v3, which extensions require.
    X509_set_version(m_certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(m_certificate), 1);
    // Starts an hour in the past, so a slightly slow clock still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(m_certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(m_certificate), 7 * 24 * 3600);
    X509_set_pubkey(m_certificate, m_key);
    X509_NAME *name = X509_get_subject_name(m_certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(address.c_str()), -1, -1, 0);
    // Issuer equal to subject makes it self-signed.
    X509_set_issuer_name(m_certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, m_certificate, m_certificate, nullptr, nullptr, 0);
    const std::string alternative = "IP:" + address;
    if (X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, alternative.c_str())) {
        // Adds a copy, so the extension is still freed here.
        X509_add_ext(m_certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Comes last because the signature covers all the fields set above.
    X509_sign(m_certificate, m_key, EVP_sha256());
}

SelfSignedCertificate::~SelfSignedCertificate()
{
    X509_free(m_certificate);
    EVP_PKEY_free(m_key);
}

std::string SelfSignedCertificate::pem() const
{
    BIO *memory = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(memory, m_certificate);
    char *data = nullptr;
    // data points into the BIO's own memory, so the text is copied before BIO_free().
    const long size = BIO_get_mem_data(memory, &data);
    std::string text(data, static_cast<std::size_t>(size));
    BIO_free(memory);
    return text;
}
