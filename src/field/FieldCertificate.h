#pragma once

#include <QString>
#include <QStringList>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

// The field service's TLS certificate and key: a pair the user supplies
// (PEM files), or a self-signed pair made on first start and kept in the
// service's folder (the key readable by its owner only).  Phones check a
// self-signed certificate by its SHA-256 fingerprint, which the office
// screen and the headless service show.
class FieldCertificate
{
public:
    FieldCertificate() = default;
    ~FieldCertificate();
    FieldCertificate(const FieldCertificate &) = delete;
    FieldCertificate &operator=(const FieldCertificate &) = delete;

    // Reads certFile and keyFile; false with problem set when either cannot
    // be read or they do not belong together.
    bool load(const QString &certFile, const QString &keyFile, QString *problem);
    // Reads the pair kept in folder, making it first when there is none.
    // names are the host names and addresses the certificate is made for.
    bool loadOrMake(const QString &folder, const QStringList &names, QString *problem);

    X509 *certificate() const { return m_cert; }
    EVP_PKEY *key() const { return m_key; }
    // "AB:CD:..." (32 bytes in hexadecimal)
    QString fingerprint() const;
    QString certificatePem() const;
    bool selfMade() const { return m_selfMade; }

    static QString certFileIn(const QString &folder);
    static QString keyFileIn(const QString &folder);

private:
    bool make(const QStringList &names, QString *problem);
    void clear();

    X509 *m_cert = nullptr;
    EVP_PKEY *m_key = nullptr;
    bool m_selfMade = false;
};
