#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// A database on a server, as File > Connect to a Server chooses it.  The
// password is kept apart: it never becomes part of the location.
struct ServerChoice
{
    QString host;      // a host name, an IPv4 or IPv6 address, or a socket folder ("/var/run/postgresql")
    int port = 5432;
    QString database;
    QString user;      // empty: the login name of the user running the program
    QString password;  // empty: keep the server's kept password (or use ~/.pgpass)
    // The location's other parameters (sslmode, sslrootcert, ...), kept
    // when the dialog changes host, port, database or user.
    QList<QPair<QString, QString>> parameters;

    // A field the user must correct, and why.
    struct Problem
    {
        QString field;  // "host", "port", "database" or "user"
        QString text;   // the message, naming the field
    };
    // The first field that cannot name a server, database or user; nothing
    // when every field is usable.
    std::optional<Problem> problem() const;

    // Whether the host is a socket folder on this machine rather than a
    // host reached over TCP.
    bool isSocketFolder() const;

    // The location naming the choice, every part percent-encoded:
    // "postgresql://user@host:port/database?sslmode=require" for a TCP
    // host, "postgresql://user@/database?host=%2Fsocket%2Ffolder&port=5432"
    // for a socket folder.  Over TCP the sslmode is require, unless the
    // parameters give a mode other than the once-default prefer (verify-full,
    // or a disable written by hand); a socket keeps the parameters it has.
    // Only for a choice without problem().
    QString location() const;
    // The choice a location names (no password); empty fields for a file.
    static ServerChoice fromLocation(const QString &location);

    // The message box title of the problems.
    static QString problemTitle();
};
