#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>

namespace httplib { class SSLClient; }

// A phone talking to the field service over TLS, checking the service's
// certificate against caFile: it keeps the session cookie and the token
// against cross-site requests that a login returns.
class FieldClient
{
public:
    FieldClient(const QString &host, int port, const QString &caFile);
    ~FieldClient();

    struct Reply {
        int status = 0;  // 0 when no answer came
        QJsonObject json;
        QByteArray body;
        QString header(const char *name) const;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    Reply login(const QString &name, const QString &code);
    Reply get(const QString &path);
    // A JSON body sent as application/json with the session's token, unless
    // told otherwise.
    Reply post(const QString &path, const QJsonObject &body);
    Reply postRaw(const QString &path, const QByteArray &body, const QByteArray &contentType, bool withToken = true);

    void setToken(const QString &token) { m_csrf = token; }
    QString token() const { return m_csrf; }
    void forgetCookie() { m_cookie.clear(); }
    QString cookie() const { return m_cookie; }
    void setCookie(const QString &cookie) { m_cookie = cookie; }

private:
    Reply reply(const void *result);
    std::unique_ptr<httplib::SSLClient> m_client;
    QString m_cookie;
    QString m_csrf;
};
