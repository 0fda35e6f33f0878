// tallyvane-field: the field logging service without the program's windows,
// for an office machine that runs it as a background service.
#include "db/Database.h"
#include "db/Settings.h"
#include "field/FieldService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The two ends of a socket pair made in main: onSignal writes to the second, the event loop
// watches the first. They are global because a handler is given nothing but the signal number.
int signalPipe[2] = {-1, -1};

// A signal can interrupt the program at almost any point, so the handler only calls write, which
// is allowed there, and leaves the quitting to the event loop.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// Gives 2, the exit status for a bad command line, so that main can return the call itself; a
// service that does not start gives 1.
int usage()
{
    QTextStream(stderr) << "usage:\n"
                           "  tallyvane-field [--master LOCATION] [--listen ADDR:PORT]\n"
                           "                  [--cert FILE --key FILE] [--state DIR]\n"
                           "\n"
                           "Serves the field logging page and its JSON interface over HTTPS, so that\n"
                           "labourers can log work from a phone, against the master project LOCATION\n"
                           "(a file or a postgresql:// server location; default: the location\n"
                           "setting).  ADDR:PORT defaults to 0.0.0.0:8443 (every address of this\n"
                           "machine).  TLS is always on: with the certificate and key given, or with\n"
                           "a self-signed pair made on first start and kept in DIR (default\n"
                           "~/.local/share/tallyvane/field); its SHA-256 fingerprint is printed so\n"
                           "that phones can check it.  Labourers need an access code:\n"
                           "  tallyvane-admin field-access LABOUR\n"
                           "Stops on SIGINT or SIGTERM.\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    FieldService::Options options;
    options.location = Settings::location();
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the argument after the option and moves i onto it, so the loop's own ++i steps
        // past it: an option at 0 takes 1 and the loop goes on at 2. False when the option is the
        // last argument.
        auto value = [&](QString *target) {
            if (i + 1 >= args.size())
                return false;
            *target = args[++i];
            return true;
        };
        QString listen;
        if (a == QLatin1String("--master")) {
            if (!value(&options.location))
                return usage();
        } else if (a == QLatin1String("--listen")) {
            if (!value(&listen))
                return usage();
            const int colon = listen.lastIndexOf(QLatin1Char(':'));
            bool ok = false;
            // A missing or leading colon gives port 0, which the range check below refuses.
            options.port = colon > 0 ? listen.mid(colon + 1).toInt(&ok) : 0;
            if (!ok || options.port <= 0 || options.port > 65535)
                return usage();
            options.host = listen.left(colon);
            // Brackets keep an IPv6 host apart from its port and are not part of the address:
            // [::1]:8443 becomes host ::1 and port 8443.
            if (options.host.startsWith(QLatin1Char('[')) && options.host.endsWith(QLatin1Char(']')))
                options.host = options.host.mid(1, options.host.size() - 2);
        } else if (a == QLatin1String("--cert")) {
            if (!value(&options.certFile))
                return usage();
        } else if (a == QLatin1String("--key")) {
            if (!value(&options.keyFile))
                return usage();
        } else if (a == QLatin1String("--state")) {
            if (!value(&options.stateFolder))
                return usage();
        } else {
            return usage();
        }
    }
    // A certificate is of use only with its key, so one without the other is refused.
    if (options.certFile.isEmpty() != options.keyFile.isEmpty())
        return usage();
    // Looked up after the loop, since --master may have changed the location.
    options.password = Settings::passwordFor(options.location);

    FieldService service(options);
    // Log lines go to stderr, which leaves stdout to the address and fingerprint.
    service.setLogger([](const QString &line) {
        QTextStream err(stderr);
        err << QDateTime::currentDateTime().toString(Qt::ISODate) << " " << line << "\n";
        err.flush();
    });
    QString problem;
    if (!service.start(&problem)) {
        QTextStream(stderr) << "tallyvane-field: " << Database::displayLocation(problem) << "\n";
        return 1;
    }
    QTextStream out(stdout);
    out << "Field logging: " << service.address() << "\n"
        << "Certificate SHA-256: " << service.fingerprint() << "\n";
    // The stream lives until main ends; unflushed, these lines could sit in its buffer while the
    // service runs.
    out.flush();

    // The pair must exist before the handlers are installed, or onSignal would write to -1. A
    // signal that comes between installing them and exec is not lost: its byte waits in the socket
    // until the loop runs.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const int status = app.exec();
    service.stop();
    return status;
}
