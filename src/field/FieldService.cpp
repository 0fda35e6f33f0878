/*
 * Serves a page and a JSON interface over HTTPS and turns requests into reads and writes on one
 * database connection. start() opens the database, readies tables and certificate, installs the
 * routes, binds, and gives the accept loop its own thread; stop() ends that loop, joins the thread
 * and closes the connection. Apart from login, an API handler first finds the session from its
 * cookie, then reads through withDatabase or submits an entry to the queue, which calls
 * writeEntries with a whole group. While requests are served, the connection is used only under
 * dbMutex.
 */
#include "field/FieldService.h"

#include "db/Availability.h"
#include "db/Database.h"
#include "field/FieldCertificate.h"
#include "field/FieldEntries.h"
#include "field/FieldEntryQueue.h"
#include "field/FieldTables.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QSysInfo>

#include <httplib.h>
#include <openssl/ssl.h>

#include <sys/socket.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

// Q_INIT_RESOURCE declares a function in the scope where it stands, so it must be used outside
// every namespace; that is why this helper sits at global scope. The call makes sure the resources
// are registered even when they come from a static library, where the linker may drop their own
// initialiser.
static void initFieldResources()
{
    Q_INIT_RESOURCE(field);
}

namespace {

// Shared by login, logout and sessionToken: the cookie that is set, cleared and read must have the
// same name.
const char kCookie[] = "tallyvane_field";

// The page and what it loads, from the resources, with their types.
struct Asset {
    const char *path;
    const char *resource;
    const char *type;
};
constexpr Asset kAssets[] = {
    {"/", ":/field/index.html", "text/html; charset=utf-8"},
    {"/app.js", ":/field/app.js", "text/javascript; charset=utf-8"},
    {"/app.css", ":/field/app.css", "text/css; charset=utf-8"},
    {"/sw.js", ":/field/sw.js", "text/javascript; charset=utf-8"},
    {"/manifest.webmanifest", ":/field/manifest.webmanifest", "application/manifest+json"},
    {"/icon.svg", ":/field/icon.svg", "image/svg+xml"},
};

// Each JSON answer goes out through here, marked no-store so that neither the browser nor a cache
// between keeps a labourer's data. The body is never empty, which is how the error handler in
// routes() knows to leave the answer alone.
void sendJson(httplib::Response &res, int status, const QJsonObject &body)
{
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

void sendMessage(httplib::Response &res, int status, const QString &message)
{
    sendJson(res, status, QJsonObject{{QStringLiteral("message"), message}});
}

// A text from outside as it may stand in a log line: short, on one line.
QString loggable(const QString &text)
{
    // A line break is not printable and becomes a question mark, so "a\nb" is logged as "a?b" and
    // a name cannot start a log line of its own.
    QString out;
    for (const QChar c : text.left(64))
        out += c.isPrint() ? c : QChar(u'?');
    return out;
}

// Splits the Cookie header at semicolons and takes the first part with our name: from "x=1;
// tallyvane_field=abc" it returns "abc", everything after the 15 letters of the name and the
// equals sign. The equals sign belongs to the test, so a cookie whose name merely begins the same
// way does not match. Empty when there is none.
QString sessionToken(const httplib::Request &req)
{
    const QString cookies = QString::fromStdString(req.get_header_value("Cookie"));
    for (const QString &part : cookies.split(QLatin1Char(';'))) {
        const QString p = part.trimmed();
        if (p.startsWith(QLatin1String(kCookie) + QLatin1Char('=')))
            return p.mid(int(qstrlen(kCookie)) + 1);
    }
    return QString();
}

} // namespace

// The state shared by the request threads. dbMutex guards db and every use of the connection while
// the server runs; hashMutex guards no data and only limits how many hashes run at once. Neither
// is taken while the other is held. Both are plain mutexes, so a method that locks one must not be
// called by a thread already holding it.
struct FieldService::Impl {
    Options options;
    FieldSessions sessions;
    FieldCertificate certificate;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    std::shared_ptr<Database> db;
    std::mutex dbMutex;  // one request at a time on the connection
    std::mutex hashMutex;  // one access code hashed at a time
    int port = 0;
    // Stays -1 until the socket callback set in start() has run, and start() lengthens the queue
    // only when it is not negative.
    std::atomic<int> listening{-1};  // the listening socket
    std::atomic<qint64> stored{0};
    std::function<void(const QString &)> logger;
    // Called with no lock held, and possibly by several request threads at the same moment, so the
    // hook must bear that.
    std::function<void()> entryStored;
    // Entries posted at the same time are written together, one commit
    // for all of them.
    FieldEntryQueue entries{[this](const std::vector<FieldEntries::Submission> &group) { return writeEntries(group); }};

    // sessions reads its limits from the member, not from the moved parameter; this works because
    // options is declared, and so initialised, before sessions.
    explicit Impl(Options o) : options(std::move(o)), sessions(options.limits) {}

    void log(const QString &line) const
    {
        // logger is read without a lock, so it must be set before start() brings up the threads
        // that log.
        if (logger)
            logger(line);
    }

    // The master project's connection, opened again when a failure closed it.
    std::shared_ptr<Database> database(DbError *error)
    {
        // The caller holds dbMutex. An open connection is returned with error untouched; a failed
        // open leaves db null, so the next caller tries again.
        if (!db)
            db = Database::open(options.location, options.password, error);
        return db;
    }

    // Returns the body's object, or nothing once it has sent the refusal itself, so the caller
    // then just returns. The type is compared by its beginning, which lets "application/json;
    // charset=utf-8" through. A body such as [1] parses without error but is no object, and gets
    // 400.
    std::optional<QJsonObject> jsonBody(const httplib::Request &req, httplib::Response &res)
    {
        const QString type = QString::fromStdString(req.get_header_value("Content-Type"));
        if (!type.startsWith(QLatin1String("application/json"), Qt::CaseInsensitive)) {
            sendMessage(res, 415, QStringLiteral("The request must be JSON."));
            return std::nullopt;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &parseError);
        if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
            sendMessage(res, 400, QStringLiteral("The request is not a JSON object."));
            return std::nullopt;
        }
        return doc.object();
    }

    // The session of the request, still backed by the labourer's code;
    // answers 401 (and 403 for a write without its token) otherwise.  With
    // checkCode false the caller checks the code itself (an entry does, in
    // its own transaction).
    std::optional<FieldSessions::Session> session(const httplib::Request &req, httplib::Response &res, bool write,
                                                  bool checkCode = true)
    {
        // find() hands out a copy, so the result stays usable even if another thread closes the
        // session meanwhile.
        const QString token = sessionToken(req);
        std::optional<FieldSessions::Session> s = token.isEmpty() ? std::nullopt : sessions.find(token);
        if (s && checkCode) {
            // The lock ends with this block. The callers go on to withDatabase, which takes the
            // same mutex, and would deadlock if it were still held.
            std::lock_guard lock(dbMutex);
            DbError error;
            const auto connection = database(&error);
            if (!connection || !FieldAccess::stillValid(*connection, s->login)) {
                sessions.close(token);
                s.reset();
            }
        }
        if (!s) {
            sendMessage(res, 401, QStringLiteral("Log in to continue."));
            return std::nullopt;
        }
        // The browser sends the cookie by itself, but this header must be added by the page, from
        // the csrf value that login returned. A missing header reads as an empty text, which
        // sameSecret never accepts.
        if (write && !FieldSessions::sameSecret(QString::fromStdString(req.get_header_value("X-CSRF-Token")), s->csrf)) {
            sendMessage(res, 403, QStringLiteral("The request lacks its security token. Reload the page and try again."));
            return std::nullopt;
        }
        return s;
    }

    // Runs from cheap to costly: the body, the waiting time, the lookup under dbMutex, then the
    // hash under hashMutex. Only a refusal is counted against name and address; a database failure
    // is answered with 503 before the counting.
    void login(const httplib::Request &req, httplib::Response &res)
    {
        const auto body = jsonBody(req, res);
        if (!body)
            return;
        const QString name = body->value(QLatin1String("name")).toString();
        const QString code = body->value(QLatin1String("code")).toString();
        const QString address = QString::fromStdString(req.remote_addr);
        // Asked before anything else, so a name or address that must wait costs neither a lookup
        // nor a hash. The header gives seconds, the message minutes rounded up: 60 seconds give
        // (60 + 59) / 60 = 1, and 61 give 2.
        if (const int wait = sessions.loginWait(name, address)) {
            res.set_header("Retry-After", std::to_string(wait));
            sendMessage(res, 429, QStringLiteral("Too many failed logins. Try again in %1 minutes.").arg((wait + 59) / 60));
            return;
        }
        std::optional<FieldAccess::Login> login;
        DbError error;
        // Empty or overlong values skip the database and the hash; login stays empty, so they end
        // below as an ordinary refused login and count as one.
        if (!name.isEmpty() && name.size() <= 200 && !code.isEmpty() && code.size() <= 64) {
            FieldAccess::Stored stored;
            {
                std::lock_guard lock(dbMutex);
                if (const auto connection = database(&error))
                    stored = FieldAccess::lookup(*connection, name, &error);
                if (error)
                    db.reset();  // opened afresh by the next request
            }
            // The slow hash outside the connection's lock, so that entries
            // are not held up by a login; one at a time, so that logins at
            // once do not each take the hash's memory.
            if (!error) {
                std::lock_guard lock(hashMutex);
                login = FieldAccess::check(stored, code);
            }
        }
        if (error && !login) {
            log(QStringLiteral("Login could not be checked: %1").arg(error.detail));
            sendMessage(res, 503, QStringLiteral("The office cannot be reached just now. Try again later."));
            return;
        }
        if (!login) {
            sessions.loginFailed(name, address);
            log(QStringLiteral("Refused login for \"%1\" from %2 (%3 refused since start)")
                    .arg(loggable(name), address)
                    .arg(sessions.failedLogins()));
            // The same words for an unknown name, a wrong code and an overlong value, so that the
            // answer does not tell which it was.
            sendMessage(res, 401, QStringLiteral("The name or access code is not right."));
            return;
        }
        sessions.loginSucceeded(name);
        const FieldSessions::Session s = sessions.open(*login);
        // HttpOnly keeps the token from the page's scripts, while the csrf value goes in the body
        // because the page has to send it back. The cookie has no lifetime of its own;
        // FieldSessions decides when the session ends.
        res.set_header("Set-Cookie", QStringLiteral("%1=%2; Path=/; HttpOnly; Secure; SameSite=Strict")
                                         .arg(QLatin1String(kCookie), s.token).toStdString());
        sendJson(res, 200, QJsonObject{{QStringLiteral("csrf"), s.csrf}, {QStringLiteral("name"), login->labourer.name}});
    }

    void logout(const httplib::Request &req, httplib::Response &res)
    {
        // session() has already sent the 401 or 403 when it returns nothing.
        if (!session(req, res, true))
            return;
        sessions.close(sessionToken(req));
        // Max-Age=0 makes the browser drop the cookie; name and path must match those set at
        // login, or the old one would stay.
        res.set_header("Set-Cookie", QStringLiteral("%1=; Path=/; HttpOnly; Secure; SameSite=Strict; Max-Age=0")
                                         .arg(QLatin1String(kCookie)).toStdString());
        sendJson(res, 200, QJsonObject{});
    }

    // Must be called with dbMutex held, as withDatabase does, because it may reset db.
    void send(httplib::Response &res, const FieldEntries::Answer &answer)
    {
        if (answer.status == 503) {
            log(QStringLiteral("The master project failed: %1").arg(answer.body.value(QLatin1String("message")).toString()));
            db.reset();  // opened afresh by the next request
        }
        sendJson(res, answer.status, answer.body);
    }

    // Writes a group of entries on the master project's connection.
    std::vector<FieldEntries::Answer> writeEntries(const std::vector<FieldEntries::Submission> &group)
    {
        // Runs on whichever request thread the queue chose to write the group. The lock is taken
        // here, so a thread must not hold dbMutex when it submits an entry.
        std::lock_guard lock(dbMutex);
        DbError error;
        const auto connection = database(&error);
        if (!connection) {
            log(QStringLiteral("The master project could not be opened: %1").arg(Availability::messageFor(error, options.location).text));
            // One answer for each entry, even when nothing was tried, because the queue hands the
            // answers out by position: a group of three gets three times 503.
            return std::vector<FieldEntries::Answer>(
                group.size(),
                {503, QJsonObject{{QStringLiteral("message"), QStringLiteral("The office cannot be reached just now. Try again later.")}}});
        }
        FieldEntries::Group written = FieldEntries::storeTogether(connection, group);
        // A fault concerns the whole group and drops the connection. A 503 on a single entry is
        // only logged, and the connection is kept for the next group.
        if (written.fault) {
            log(QStringLiteral("The master project failed: %1 (%2 entries to be sent again)")
                    .arg(written.fault->detail).arg(group.size()));
            db.reset();  // opened afresh by the next request
        } else {
            for (const FieldEntries::Answer &answer : written.answers) {
                if (answer.status == 503)
                    log(QStringLiteral("An entry could not be stored: %1").arg(answer.body.value(QLatin1String("message")).toString()));
            }
        }
        return written.answers;
    }

    // Runs work with the connection while dbMutex is held and sends the Answer it returns. Work
    // must not lock dbMutex again, and it has finished by the time this returns, so it may capture
    // the caller's locals by reference.
    template <typename Work>
    void withDatabase(httplib::Response &res, Work work)
    {
        std::lock_guard lock(dbMutex);
        DbError error;
        const auto connection = database(&error);
        if (!connection) {
            log(QStringLiteral("The master project could not be opened: %1").arg(Availability::messageFor(error, options.location).text));
            sendMessage(res, 503, QStringLiteral("The office cannot be reached just now. Try again later."));
            return;
        }
        send(res, work(connection));
    }

    // Called by start() for each new server, before it binds. The handlers run on the server's
    // pool threads and hold a pointer to this Impl, which therefore has to outlive the server.
    void routes()
    {
        httplib::Server &s = *server;
        // A longer body is refused by the library with 413, which the error handler below puts
        // into words.
        s.set_payload_max_length(size_t(options.maxBody));
        s.set_keep_alive_max_count(100);
        s.set_read_timeout(10, 0);
        s.set_write_timeout(10, 0);
        const int threads = qMax(2, options.threads);
        // The library takes ownership of the pool and deletes it. A worker stays with its
        // connection while that is kept alive, so the number of threads bounds the phones served
        // at once; fewer than two are raised to two.
        s.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
        s.set_pre_routing_handler([](const httplib::Request &, httplib::Response &res) {
            res.set_header("X-Content-Type-Options", "nosniff");
            res.set_header("X-Frame-Options", "DENY");
            res.set_header("Referrer-Policy", "no-referrer");
            res.set_header("Content-Security-Policy",
                           "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                           "connect-src 'self'; manifest-src 'self'; worker-src 'self'; frame-ancestors 'none'; "
                           "base-uri 'none'; form-action 'none'");
            // Unhandled lets the request go on to its route, now with these headers on the answer.
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // The library calls this for error statuses, including those our own handlers set. An
        // answer that already has a body keeps it; an asset that could not be opened has none and
        // gets the 404 text.
        s.set_error_handler([](const httplib::Request &, httplib::Response &res) {
            if (!res.body.empty())
                return;
            const QString message = res.status == 413 ? QStringLiteral("The request is too large.")
                                  : res.status == 404 ? QStringLiteral("There is nothing here.")
                                                      : QStringLiteral("The request could not be handled.");
            sendMessage(res, res.status, message);
        });
        s.set_exception_handler([this](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
            // The exception's own text goes neither into the log nor to the phone.
            log(QStringLiteral("A request failed unexpectedly."));
            sendMessage(res, 500, QStringLiteral("The request could not be handled."));
        });
        for (const Asset &asset : kAssets) {
            s.Get(asset.path, [asset](const httplib::Request &, httplib::Response &res) {
                QFile f(QString::fromLatin1(asset.resource));
                if (!f.open(QIODevice::ReadOnly)) {
                    res.status = 404;
                    return;
                }
                // no-cache allows the browser to keep a copy but makes it ask again before each
                // use, so a page from an older program does not linger.
                res.set_header("Cache-Control", "no-cache");
                res.set_content(f.readAll().toStdString(), asset.type);
            });
        }
        s.Post("/api/login", [this](const httplib::Request &req, httplib::Response &res) { login(req, res); });
        s.Post("/api/logout", [this](const httplib::Request &req, httplib::Response &res) { logout(req, res); });
        s.Get("/api/choices", [this](const httplib::Request &req, httplib::Response &res) {
            if (session(req, res, false))
                withDatabase(res, [](const std::shared_ptr<Database> &db) { return FieldEntries::choices(*db); });
        });
        s.Get("/api/entries", [this](const httplib::Request &req, httplib::Response &res) {
            if (const auto who = session(req, res, false))
                withDatabase(res, [&](const std::shared_ptr<Database> &db) { return FieldEntries::recent(*db, who->login.labourer); });
        });
        s.Post("/api/entries", [this](const httplib::Request &req, httplib::Response &res) {
            // The code is not checked here; its hash travels with the entry to be checked in the
            // entry's own transaction. That saves a separate turn on the connection for every
            // entry.
            const auto who = session(req, res, true, false);
            if (!who)
                return;
            const auto body = jsonBody(req, res);
            if (!body)
                return;
            // Blocks this thread until the group holding the entry is written.
            const FieldEntries::Answer answer = entries.submit({who->login.labourer, *body, who->login.codeHash});
            // Only 201 means a new row. An entry sent again is answered with 200, and neither
            // raises the count nor calls the hook.
            if (answer.status == 201) {
                ++stored;
                if (entryStored)
                    entryStored();
            } else if (answer.status == 401) {
                sessions.close(who->token);  // the code was revoked or replaced
            } else if (answer.status == 403) {
                log(QStringLiteral("Refused an entry in another name from %1 (%2)")
                        .arg(QString::fromStdString(req.remote_addr), loggable(who->login.labourer.name)));
            }
            // sendJson and not send(): writeEntries has already logged a failure and dropped the
            // connection, and this thread does not hold dbMutex, which send() needs.
            sendJson(res, answer.status, answer.body);
        });
    }
};

// Opens nothing yet; the database, certificate and socket wait for start(), which can report a
// problem.
FieldService::FieldService(Options options) : d(std::make_unique<Impl>(std::move(options)))
{
    initFieldResources();
}

// Stops while Impl is still whole, since the request threads use its members until they are
// joined.
FieldService::~FieldService()
{
    stop();
}

QString FieldService::defaultStateFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("tallyvane/field"));
}

QString FieldService::machineName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}

// Each step needs the one before, and the server pointer is reset when a later step fails, so that
// isRunning() stays false. Calling it while running changes nothing and returns true.
bool FieldService::start(QString *problem)
{
    if (isRunning())
        return true;
    // TLS writes to a connection its phone has already closed (a page left
    // while an answer is on its way) raise SIGPIPE, which would end the
    // whole process; the write's error is enough.
    std::signal(SIGPIPE, SIG_IGN);
    DbError error;
    // No lock is needed here, because no request thread exists yet.
    d->db = Database::open(d->options.location, d->options.password, &error);
    if (!d->db) {
        *problem = Availability::messageFor(error, d->options.location).text;
        return false;
    }
    if (!FieldTables::ensure(*d->db, &error)) {
        *problem = QStringLiteral("The field tables could not be made in the master project (%1).").arg(error.detail);
        return false;
    }
    // Either path alone counts as supplied, so a certificate without its key goes to load() and is
    // not silently replaced by a self-signed pair.
    const bool supplied = !d->options.certFile.isEmpty() || !d->options.keyFile.isEmpty();
    const QString folder = d->options.stateFolder.isEmpty() ? defaultStateFolder() : d->options.stateFolder;
    const QStringList names = {machineName(), QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), d->options.host};
    if (supplied ? !d->certificate.load(d->options.certFile, d->options.keyFile, problem)
                 : !d->certificate.loadOrMake(folder, names, problem))
        return false;
    d->server = std::make_unique<httplib::SSLServer>(d->certificate.certificate(), d->certificate.key());
    if (!d->server->is_valid()) {
        *problem = QStringLiteral("TLS could not be set up with the certificate.");
        d->server.reset();
        return false;
    }
    SSL_CTX_set_min_proto_version(d->server->ssl_context(), TLS1_2_VERSION);
    d->routes();
    // The library listens with a short queue of connections not yet
    // accepted (5): fifty phones connecting at once would overflow it, and
    // each connection refused there waits a second for its next try.  The
    // listening socket is noted as it is made and given a long queue once
    // bound.
    d->listening = -1;
    // Must be set before the bind below, which creates the socket. This callback replaces the
    // library's own, so the default options are applied by hand.
    d->server->set_socket_options([impl = d.get()](socket_t sock) {
        httplib::default_socket_options(sock);
        impl->listening = int(sock);
    });
    const std::string host = d->options.host.toStdString();
    // Both ways of binding are brought to one result: the real port, or a value not above zero on
    // failure. For port 0 the system chooses, and d->port then holds its choice.
    d->port = d->options.port == 0 ? d->server->bind_to_any_port(host)
                                   : (d->server->bind_to_port(host, d->options.port) ? d->options.port : -1);
    if (d->port <= 0) {
        *problem = QStringLiteral("Could not listen on %1:%2 (the address is not this machine's, or the port is in use).")
                       .arg(d->options.host).arg(d->options.port);
        d->server.reset();
        return false;
    }
    if (d->listening >= 0)
        ::listen(d->listening, SOMAXCONN);
    // The thread uses the plain pointer; stop() joins it before destroying the server, so the
    // pointer stays valid for the whole loop.
    httplib::SSLServer *server = d->server.get();
    d->thread = std::thread([server] { server->listen_after_bind(); });
    // Running once its loop has begun: a stop before then would be missed
    // by the loop, which would then never end.
    for (int waited = 0; !server->is_running() && waited < 5000; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    d->log(QStringLiteral("Field logging at %1 for %2; certificate SHA-256 %3")
               .arg(address(), Database::displayLocation(d->options.location), fingerprint()));
    return true;
}

// The order matters: stop() ends the loop, join() waits for it, and only then may the server go.
// The connection is closed last, when no handler can need it. Without a server only the connection
// is dropped, so a second call does no harm.
void FieldService::stop()
{
    if (d->server) {
        d->server->stop();
        if (d->thread.joinable())
            d->thread.join();
        d->server.reset();
        d->log(QStringLiteral("Field logging stopped."));
    }
    std::lock_guard lock(d->dbMutex);
    d->db.reset();
}

bool FieldService::isRunning() const
{
    // The server exists from a successful start until stop(), so the pointer serves as the flag.
    return d->server != nullptr;
}

int FieldService::port() const
{
    // The port actually bound, which differs from the option when that is 0.
    return d->port;
}

QString FieldService::address() const
{
    QString host = d->options.host;
    if (host == QLatin1String("0.0.0.0") || host == QLatin1String("::") || host.isEmpty())
        host = machineName();
    else if (host.contains(QLatin1Char(':')))
        host = QStringLiteral("[%1]").arg(host);
    return QStringLiteral("https://%1:%2/").arg(host).arg(d->port);
}

QString FieldService::fingerprint() const
{
    return d->certificate.fingerprint();
}

QString FieldService::certificatePem() const
{
    return d->certificate.certificatePem();
}

qint64 FieldService::failedLogins() const
{
    return d->sessions.failedLogins();
}

qint64 FieldService::entriesStored() const
{
    return d->stored;
}

void FieldService::setLogger(std::function<void(const QString &)> logger)
{
    // To be set before start(), since the request threads read it without a lock; the same holds
    // for the hook below.
    d->logger = std::move(logger);
}

void FieldService::setEntryStored(std::function<void()> hook)
{
    d->entryStored = std::move(hook);
}
