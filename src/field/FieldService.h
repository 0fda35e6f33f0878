#pragma once

#include "field/FieldSessions.h"

#include <QString>
#include <functional>
#include <memory>

// tallyvane-field: the HTTPS service through which labourers log work from
// a phone.  It serves the phone page and its JSON interface against one
// master project (a file or a server location), always over TLS, on its own
// threads; the master project is reached through one connection, one
// request at a time, and entries posted at the same time are written
// together (FieldEntryQueue).
//
//   POST /api/login     {"name", "code"} -> session cookie and {"csrf", "name"}
//   POST /api/logout    (X-CSRF-Token)
//   GET  /api/choices   open projects, their tasks and materials, standard tasks, materials
//   GET  /api/entries   the labourer's own entries of the last 14 days
//   POST /api/entries   (X-CSRF-Token) one entry; 201 stored, 200 stored before, 422 refused
class FieldService
{
public:
    struct Options {
        QString location;   // the master project
        QString password;   // its password (a file's, or a server login's)
        QString host = QStringLiteral("0.0.0.0");
        int port = 8443;    // 0: any free port
        // A certificate and key the user supplies; otherwise a self-signed
        // pair kept in stateFolder (made on first start).
        QString certFile, keyFile;
        QString stateFolder;
        qsizetype maxBody = 16 * 1024;
        // Connections served at once (a phone's open connection holds one).
        int threads = 64;
        FieldSessions::Limits limits;
    };

    explicit FieldService(Options options);
    ~FieldService();
    FieldService(const FieldService &) = delete;
    FieldService &operator=(const FieldService &) = delete;

    // Opens the master project, makes the service's tables where missing,
    // reads or makes the certificate and starts listening.  False with
    // problem set when any step fails (nothing keeps running).
    bool start(QString *problem);
    void stop();
    bool isRunning() const;

    int port() const;
    // "https://host:port/", with this machine's name when listening on all
    // addresses.
    QString address() const;
    QString fingerprint() const;
    QString certificatePem() const;

    qint64 failedLogins() const;
    qint64 entriesStored() const;

    // Lines worth keeping (start, refused logins, failures), never a code or
    // a password.  Called on the service's threads.
    void setLogger(std::function<void(const QString &)> logger);
    // Called on the service's threads after each new entry is stored.
    void setEntryStored(std::function<void()> hook);

    // The default folder of the self-signed certificate.
    static QString defaultStateFolder();
    // The machine's own name, for addresses phones can reach.
    static QString machineName();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
