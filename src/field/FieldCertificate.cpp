/*
 * Loads the field service's TLS certificate and key from PEM files, or makes a self-signed pair
 * and stores it for the next start. loadOrMake() takes the pair in the folder if both files exist,
 * and otherwise runs make() and writes the result. The object owns m_cert and m_key; load() and
 * make() begin with clear(), and their failures end with both pointers null. Failures are told
 * through the problem text, with OpenSSL's own reason added where there is one.
 */
#include "field/FieldCertificate.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

QString opensslError(const QString &what)
{
    // Takes the oldest entry of the thread's error queue, then empties the queue so that leftovers
    // are not reported with a later, unrelated failure.
    const unsigned long code = ERR_get_error();
    char text[256] = {0};
    if (code)
        ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return code ? QStringLiteral("%1 (%2)").arg(what, QString::fromLatin1(text)) : what;
}

QByteArray readAll(const QString &path, QString *problem)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return {};
    }
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &data, QFileDevice::Permissions permissions, QString *problem)
{
    // QSaveFile writes to a temporary file that replaces the target only on commit(), so a failed
    // write leaves the old file whole. The permissions are set before the data goes in, so a key
    // is not readable by others even briefly.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(permissions) || f.write(data) != data.size() || !f.commit()) {
        *problem = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

// Runs an OpenSSL PEM writer on a memory buffer and returns the text, or an empty array when the
// writer fails.
template <typename Write>
QByteArray pem(Write write)
{
    BIO *bio = BIO_new(BIO_s_mem());
    QByteArray out;
    if (bio && write(bio)) {
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // The data belongs to the BIO, so it is copied before the BIO is freed.
        out = QByteArray(data, int(size));
    }
    BIO_free(bio);
    return out;
}

// Decides between an IP and a DNS entry in the certificate: four dotted groups of up to three
// digits, or a name with a colon as in IPv6, count as an address.
bool isAddress(const QString &name)
{
    static const QRegularExpression v4(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    return v4.match(name).hasMatch() || name.contains(QLatin1Char(':'));
}

} // namespace

FieldCertificate::~FieldCertificate()
{
    clear();
}

void FieldCertificate::clear()
{
    X509_free(m_cert);
    EVP_PKEY_free(m_key);
    // The free functions accept null, so resetting the pointers lets clear() run repeatedly, the
    // destructor included.
    m_cert = nullptr;
    m_key = nullptr;
}

QString FieldCertificate::certFileIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("field-certificate.pem"));
}

QString FieldCertificate::keyFileIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("field-key.pem"));
}

bool FieldCertificate::load(const QString &certFile, const QString &keyFile, QString *problem)
{
    clear();
    const QByteArray certPem = readAll(certFile, problem);
    if (certPem.isEmpty())
        return false;
    const QByteArray keyPem = readAll(keyFile, problem);
    if (keyPem.isEmpty())
        return false;
    // These BIOs read straight from the byte arrays without copying, so certPem and keyPem must
    // outlive them.
    BIO *certBio = BIO_new_mem_buf(certPem.constData(), int(certPem.size()));
    BIO *keyBio = BIO_new_mem_buf(keyPem.constData(), int(keyPem.size()));
    m_cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    m_key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(certBio);
    BIO_free(keyBio);
    if (!m_cert || !m_key) {
        *problem = opensslError(QStringLiteral("%1 or %2 is not a PEM certificate and key")
                                    .arg(QDir::toNativeSeparators(certFile), QDir::toNativeSeparators(keyFile)));
        clear();
        return false;
    }
    // Both files can be well formed and still not be a pair, for instance when only one of them
    // was replaced.
    if (X509_check_private_key(m_cert, m_key) != 1) {
        *problem = QStringLiteral("The key in %1 does not belong to the certificate in %2.")
                       .arg(QDir::toNativeSeparators(keyFile), QDir::toNativeSeparators(certFile));
        clear();
        return false;
    }
    return true;
}

bool FieldCertificate::loadOrMake(const QString &folder, const QStringList &names, QString *problem)
{
    const QString certFile = certFileIn(folder), keyFile = keyFileIn(folder);
    // If either file is missing a whole new pair is made. The names matter only then; an existing
    // pair is loaded whatever names are given.
    if (QFile::exists(certFile) && QFile::exists(keyFile)) {
        m_selfMade = true;
        return load(certFile, keyFile, problem);
    }
    if (!QDir().mkpath(folder)) {
        *problem = QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!make(names, problem))
        return false;
    // With no cipher given the key is written unencrypted, so the file permissions are what keep
    // it private.
    const QByteArray keyPem = pem([this](BIO *b) { return PEM_write_bio_PrivateKey(b, m_key, nullptr, nullptr, 0, nullptr, nullptr); });
    // The key first, readable by its owner only: a certificate without its
    // key is never left behind to be taken for a pair.
    if (!writeFile(keyFile, keyPem, QFileDevice::ReadOwner | QFileDevice::WriteOwner, problem)
        || !writeFile(certFile, certificatePem().toLatin1(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther, problem)) {
        // Takes back a key whose certificate could not be written, so the next call finds no pair
        // and makes a new one.
        QFile::remove(keyFile);
        clear();
        return false;
    }
    m_selfMade = true;
    return true;
}

// Builds and signs the certificate step by step, with ok stopping the later steps after a failure.
// Validity starts an hour in the past, so that a phone whose clock is somewhat slow does not find
// the certificate not yet valid.
bool FieldCertificate::make(const QStringList &names, QString *problem)
{
    clear();
    m_key = EVP_EC_gen("P-256");
    if (!m_key) {
        *problem = opensslError(QStringLiteral("No key could be made"));
        return false;
    }
    m_cert = X509_new();
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit (0x9c becomes 0x1c) keeps the signed encoding of the serial within 16
    // bytes.
    serial[0] &= 0x7f;
    BIGNUM *bn = BN_bin2bn(serial, sizeof serial, nullptr);
    // Version numbers count from 0, so 2 means X.509 v3, which the extensions below need.
    bool ok = m_cert && bn && X509_set_version(m_cert, 2) && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(m_cert));
    BN_free(bn);
    // Phones accept a server certificate for at most 825 days.
    ok = ok && X509_gmtime_adj(X509_getm_notBefore(m_cert), -3600) && X509_gmtime_adj(X509_getm_notAfter(m_cert), 825L * 24 * 3600);
    // This name is the certificate's own, so the entries go straight into it; setting it as issuer
    // as well makes the certificate self-issued.
    X509_NAME *name = X509_get_subject_name(m_cert);
    ok = ok && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Tallyvane"), -1, -1, 0)
        && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Tallyvane field logging"), -1, -1, 0)
        && X509_set_issuer_name(m_cert, name) && X509_set_pubkey(m_cert, m_key);
    QStringList alt;
    for (const QString &n : names) {
        if (n.isEmpty())
            continue;
        const QString entry = !isAddress(n) ? QStringLiteral("DNS:%1").arg(n) : QStringLiteral("IP:%1").arg(n);
        // A name given twice is entered once.
        if (!alt.contains(entry))
            alt << entry;
    }
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate stands as both issuer and subject, matching its self-signature.
    X509V3_set_ctx(&ctx, m_cert, m_cert, nullptr, nullptr, 0);
    for (const auto &[nid, value] : {std::pair{NID_subject_alt_name, alt.join(QLatin1Char(',')).toLatin1()},
                                     std::pair{NID_basic_constraints, QByteArray("critical,CA:FALSE")},
                                     std::pair{NID_ext_key_usage, QByteArray("serverAuth")}}) {
        // Without usable names the alternative name value is empty and that extension is left out.
        if (!ok || value.isEmpty())
            continue;
        X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData());
        ok = ext && X509_add_ext(m_cert, ext, -1);
        // X509_add_ext() stores a copy, so the extension is freed here in either case.
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the names, dates and extensions set above.
    ok = ok && X509_sign(m_cert, m_key, EVP_sha256());
    if (!ok) {
        *problem = opensslError(QStringLiteral("No certificate could be made"));
        clear();
        return false;
    }
    return true;
}

QString FieldCertificate::fingerprint() const
{
    if (!m_cert)
        return QString();
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    X509_digest(m_cert, EVP_sha256(), md, &size);
    // SHA-256 gives 32 bytes, so the text is 64 hex digits with 31 colons between the pairs, 95
    // characters in all.
    return QByteArray(reinterpret_cast<const char *>(md), int(size)).toHex(':').toUpper();
}

QString FieldCertificate::certificatePem() const
{
    return QString::fromLatin1(pem([this](BIO *b) { return PEM_write_bio_X509(b, m_cert); }));
}
