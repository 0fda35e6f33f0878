/*
 * Keeps one HTTPS client and carries the session from request to request. login() goes through
 * post() and postRaw(); requests add the stored cookie, posts also the token, and reply() turns
 * the result into a Reply and takes up a new cookie. The token changes only through setToken() or
 * a login answered with 200, so log in before posts that need it.
 */
#include "FieldClient.h"

#include <QJsonDocument>

#include <httplib.h>

FieldClient::FieldClient(const QString &host, int port, const QString &caFile)
    : m_client(std::make_unique<httplib::SSLClient>(host.toStdString(), port))
{
    m_client->set_ca_cert_path(caFile.toStdString().c_str());
    m_client->enable_server_certificate_verification(true);
    m_client->set_connection_timeout(10, 0);
    m_client->set_read_timeout(30, 0);
}

FieldClient::~FieldClient() = default;

QString FieldClient::Reply::header(const char *name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(value);
    }
    return QString();
}

// The void pointer keeps httplib's result type out of the header. The cast is unchecked, so
// callers must pass the address of an httplib::Result.
FieldClient::Reply FieldClient::reply(const void *result)
{
    const auto &res = *static_cast<const httplib::Result *>(result);
    Reply r;
    // Without an answer the status stays 0 and the stored cookie is kept.
    if (!res)
        return r;
    r.status = res->status;
    r.body = QByteArray::fromStdString(res->body);
    // A body that is not a JSON object gives an empty json; body still has the bytes.
    r.json = QJsonDocument::fromJson(r.body).object();
    for (const auto &[key, value] : res->headers)
        r.headers.append({QByteArray::fromStdString(key), QByteArray::fromStdString(value)});
    const QString setCookie = r.header("Set-Cookie");
    // Keeps the name and value without the attributes: "sid=ab; Path=/" is stored as "sid=ab".
    if (!setCookie.isEmpty())
        m_cookie = setCookie.section(QLatin1Char(';'), 0, 0);
    return r;
}

FieldClient::Reply FieldClient::login(const QString &name, const QString &code)
{
    Reply r = post(QStringLiteral("/api/login"), QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("code"), code}});
    if (r.status == 200)
        m_csrf = r.json.value(QLatin1String("csrf")).toString();
    return r;
}

FieldClient::Reply FieldClient::get(const QString &path)
{
    httplib::Headers headers;
    if (!m_cookie.isEmpty())
        headers.emplace("Cookie", m_cookie.toStdString());
    const httplib::Result res = m_client->Get(path.toStdString().c_str(), headers);
    return reply(&res);
}

FieldClient::Reply FieldClient::post(const QString &path, const QJsonObject &body)
{
    return postRaw(path, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json");
}

FieldClient::Reply FieldClient::postRaw(const QString &path, const QByteArray &body, const QByteArray &contentType, bool withToken)
{
    httplib::Headers headers;
    if (!m_cookie.isEmpty())
        headers.emplace("Cookie", m_cookie.toStdString());
    if (withToken && !m_csrf.isEmpty())
        headers.emplace("X-CSRF-Token", m_csrf.toStdString());
    const httplib::Result res = m_client->Post(path.toStdString().c_str(), headers, body.toStdString(), contentType.toStdString().c_str());
    return reply(&res);
}
