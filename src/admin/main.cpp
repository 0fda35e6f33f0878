// tallyvane-admin: makes master project files and writes reports as PDF
// files without the program's windows.
#include "cli/TallyvaneAdminHelp.h"
#include "db/Availability.h"
#include "db/Csv.h"
#include "db/CsvExport.h"
#include "db/CommandArguments.h"
#include "db/Database.h"
#include "db/MasterFileBackup.h"
#include "db/Schema.h"
#include "db/MasterFileBuilder.h"
#include "db/MasterProjectTransfer.h"
#include "db/ServerRoles.h"
#include "db/Settings.h"
#include "invoices/InvoiceCommand.h"
#include "field/FieldAccessCommand.h"
#include "masters/ListImport.h"
#include "reports/DataSources.h"
#include "reports/Reports.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QGuiApplication>
#include <memory>
#include <QStringList>
#include <QTextStream>

namespace {

// The stream is built on the first call and lives for the rest of the run, so say(), main() and
// the field-access command share one buffer and their lines keep their order.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Every line the tool prints about a location passes through here: a server
// location is shown without any password it carries, wherever in the text it
// stands (a location given on the command line, or one quoted in a message).
QString withoutPasswords(const QString &text)
{
    // The match takes either spelling of the scheme in any letter case and runs to the next white
    // space.
    static const QRegularExpression location(QStringLiteral("postgres(?:ql)?://\\S+"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString shown;
    qsizetype done = 0;
    for (const QRegularExpressionMatch &m : location.globalMatch(text)) {
        shown += QStringView(text).mid(done, m.capturedStart() - done);
        shown += Database::displayLocation(m.captured());
        done = m.capturedEnd();
    }
    // Adds what follows the last location; with no location in the text, done is still 0 and the
    // whole text is copied unchanged.
    shown += QStringView(text).mid(done);
    return shown;
}

void say(const QString &line)
{
    // Flushed line by line, so that this output keeps its place among the messages fail() and
    // usage() write to the other stream.
    out() << withoutPasswords(line) << "\n";
    out().flush();
}

int fail(const QString &text)
{
    // The status is returned so that a command can end with "return fail(...)". backup() and
    // openForRoles() call it for the message alone and drop the value.
    err() << "tallyvane-admin: " << withoutPasswords(text) << "\n";
    err().flush();
    return 1;
}

// Which password protects a file the tool wrote, never the password itself.
void sayHowProtected(const QString &file)
{
    // Both messages name the setting and the store it is read from, so the reader learns where the
    // password can be changed.
    const QString setting = QStringLiteral("DbPassword in %1").arg(Settings::startupStorePath());
    if (Settings::databasePassword() == Settings::defaultDatabasePassword())
        say(QStringLiteral("%1 is readable by its owner only and encrypted with the built-in default password, as "
                           "the database password setting (%2) is not set: anyone with Tallyvane can open it.")
                .arg(QFileInfo(file).absoluteFilePath(), setting));
    else
        say(QStringLiteral("%1 is readable by its owner only and encrypted with the database password setting (%2).")
                .arg(QFileInfo(file).absoluteFilePath(), setting));
}

// The help text is made by the build from src/resources/cli/
// tallyvane-admin.usage, the source of the manual page too.
int usage()
{
    // Status 2 stands for a mistake on the command line, against 1 from fail() for work that went
    // wrong. The help goes to standard error here; main() writes the same text to standard output
    // when it was asked for.
    err() << kTallyvaneAdminHelp;
    err().flush();
    return 2;
}

int newMaster(const QStringList &args)
{
    // The three lists given to parse() are read back in three ways, as importCsv() shows: options
    // with one value through value(), bare switches through has(), and options that may be
    // repeated through values().
    CommandArguments a;
    if (!a.parse(args, {{}, {QStringLiteral("--demo"), QStringLiteral("--bench"), QStringLiteral("--force")}, {}})
        || a.plain().size() != 1)
        return usage();
    const QString file = a.plain().first();
    const bool force = a.has(QStringLiteral("--force"));
    const bool demo = a.has(QStringLiteral("--demo")), bench = a.has(QStringLiteral("--bench"));
    if (demo && bench)
        return usage();  // one content or the other
    // With neither switch the content is Template, which the closing message calls "empty".
    const MasterFileBuilder::Content content = demo ? MasterFileBuilder::Content::Demo
        : bench                                     ? MasterFileBuilder::Content::Bench
                                                    : MasterFileBuilder::Content::Template;
    QString error;
    // The password is looked up for this location, not taken from the general setting directly.
    // What --force allows is decided in create(); here it is only handed on.
    if (!MasterFileBuilder::create(file, Settings::passwordFor(file), content, force, &error))
        return fail(error);
    const char *kind = content == MasterFileBuilder::Content::Demo ? "demo"
        : content == MasterFileBuilder::Content::Bench             ? "benchmark"
                                                                   : "empty";
    // A server location is no path: QFileInfo would put the current folder in front of it, so it
    // is printed as given, and say() hides its password.
    if (Database::isServerLocation(file))
        say(QStringLiteral("Wrote %1 master project to %2").arg(QLatin1String(kind), file));
    else
        say(QStringLiteral("Wrote %1 master project file %2").arg(QLatin1String(kind), QFileInfo(file).absoluteFilePath()));
    return 0;
}

int copyProject(const QStringList &args)
{
    CommandArguments a;
    if (!a.parse(args, {{}, {QStringLiteral("--force")}, {}}) || a.plain().size() != 2)
        return usage();
    const bool force = a.has(QStringLiteral("--force"));
    const QStringList &locations = a.plain();
    // Each end gets the password looked up for its own location, so source and target need not
    // share one.
    const MasterProjectTransfer::Result result =
        MasterProjectTransfer::copy(locations[0], Settings::passwordFor(locations[0]), locations[1],
                                    Settings::passwordFor(locations[1]), force);
    if (!result.ok)
        return fail(result.detail);
    // The number goes in first, then both locations in one arg() call. That call replaces its
    // markers in a single pass, so a "%1" inside a location is not taken for a marker.
    say(QStringLiteral("Copied %1 rows from %2 to %3; row counts and money sums verified")
            .arg(result.rows)
            .arg(locations[0], locations[1]));
    // The message speaks of an encrypted file and its owner, which says nothing true of a project
    // on a server.
    if (!Database::isServerLocation(locations[1]))
        sayHowProtected(locations[1]);
    return 0;
}

// The master project a --master option names, for the report data sources.
QString masterOverride(const QString &master)
{
    // A relative path is fixed against the current folder now, so it names the same file whenever
    // the data sources open it. A server location must stay as it is.
    return Database::isServerLocation(master) ? master : QFileInfo(master).absoluteFilePath();
}

// A report's options as the help and the refusals name them.
QString optionsTaken(ReportOptions options)
{
    QStringList taken;
    // Two flags share one option because report() puts the value of --project into both the key
    // and the name of the request.
    if (options & (ReportOption::ProjectKey | ReportOption::ProjectName))
        taken << QStringLiteral("--project");
    // The one --status option filters either projects or invoices, so each flag lists only the
    // words that belong to it.
    if (options & ReportOption::ProjectStatus)
        taken << QStringLiteral("--status all|completed|incomplete");
    if (options & ReportOption::InvoiceStatus)
        taken << QStringLiteral("--status invoiced|unpaid");
    if (options & ReportOption::DateRange)
        taken << QStringLiteral("--from --to");
    if (options & ReportOption::Employee)
        taken << QStringLiteral("--employee");
    if (options & ReportOption::Client)
        taken << QStringLiteral("--client");
    // For a report that reads dates and a client this gives "it takes --from --to, --client,
    // --master and --pdf".
    return taken.isEmpty() ? QStringLiteral("it takes only --master and --pdf")
                           : QStringLiteral("it takes %1, --master and --pdf").arg(taken.join(QStringLiteral(", ")));
}

// A report asked for with an option it does not read: said, status 2.
int refuse(const QString &text)
{
    // Same form as fail(), but with the status of usage(): the command line is at fault, and one
    // sentence says more than the whole help.
    err() << "tallyvane-admin: " << withoutPasswords(text) << "\n";
    err().flush();
    return 2;
}

// An option given on the command line, and the values of the request it
// needs the report to read.
struct GivenOption
{
    QString text;   // as typed, e.g. "--status completed"
    // One flag in common with the report's own options is enough for the option to be accepted.
    ReportOptions needs;
};

int report(const QStringList &args)
{
    // The arguments are read first and checked against the report's definition afterwards, because
    // the report's name may stand after its options. Nothing is written until all the checks have
    // passed.
    ReportRequest request;
    QString pdf, master;
    QList<GivenOption> given;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        // Moves i on to the value, so the loop does not see it as an argument of its own. Call it
        // once per option, and only after hasValue was tested, or the index runs past the end.
        auto value = [&]() { return args[++i]; };
        if (!a.startsWith(QLatin1String("--"))) {
            // A second plain word is a mistake, not a replacement for the first.
            if (!request.report.isEmpty())
                return usage();
            request.report = a;
        } else if (!hasValue) {
            // Every option of this command takes a value, so one in last place is incomplete
            // whatever its name.
            return usage();
        } else if (a == QLatin1String("--pdf")) {
            pdf = value();
        } else if (a == QLatin1String("--master")) {
            master = value();
        } else if (a == QLatin1String("--project")) {
            const QString v = value();
            // Whether a report looks for its project by key or by name is not known yet, so both
            // fields get the value.
            request.projectId = v;
            request.project = v;
            given << GivenOption{a, ReportOption::ProjectKey | ReportOption::ProjectName};
        } else if (a == QLatin1String("--employee")) {
            request.employee = value();
            given << GivenOption{a, ReportOption::Employee};
        } else if (a == QLatin1String("--client")) {
            request.client = value();
            given << GivenOption{a, ReportOption::Client};
        } else if (a == QLatin1String("--from") || a == QLatin1String("--to")) {
            const QString text = value();
            // Besides wrongly written text, days that do not exist come out invalid: 2023-02-30 is
            // refused here.
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (!d.isValid())
                return fail(QStringLiteral("%1 is not a date (YYYY-MM-DD).").arg(text));
            (a == QLatin1String("--from") ? request.from : request.to) = d;
            given << GivenOption{a, ReportOption::DateRange};
        } else if (a == QLatin1String("--status")) {
            // Lower case lets "Completed" pass as "completed"; a refusal further down then quotes
            // the lower-case word.
            const QString s = value().toLower();
            // Holds for the project words; the two invoice words replace it below. The word given
            // therefore settles which reports accept the option.
            ReportOptions needs = ReportOption::ProjectStatus;
            if (s == QLatin1String("all"))
                request.projectStatus = ReportRequest::ProjectStatus::All;
            else if (s == QLatin1String("completed") || s == QLatin1String("complete"))
                request.projectStatus = ReportRequest::ProjectStatus::Completed;
            else if (s == QLatin1String("incomplete"))
                request.projectStatus = ReportRequest::ProjectStatus::Incomplete;
            else if (s == QLatin1String("invoiced") || s == QLatin1String("unpaid")) {
                request.invoiceStatus = s == QLatin1String("invoiced") ? ReportRequest::InvoiceStatus::Sent
                                                                       : ReportRequest::InvoiceStatus::SentNotPaid;
                needs = ReportOption::InvoiceStatus;
            } else
                return fail(QStringLiteral("unknown status %1.").arg(s));
            given << GivenOption{a + QLatin1Char(' ') + s, needs};
        } else {
            return usage();
        }
    }
    // Checked only after the loop, since the name and --pdf may come in any place.
    if (request.report.isEmpty() || pdf.isEmpty())
        return usage();
    const ReportDefinition *definition = ReportDefinitions::find(request.report);
    if (!definition)
        return fail(QStringLiteral("There is no report named %1.").arg(request.report));
    // An option the report would not read is refused rather than ignored.
    for (const GivenOption &option : std::as_const(given)) {
        // The option is refused when no flag is shared. --project needs ProjectKey or ProjectName,
        // so a report that reads only the name takes it, while one that reads only dates does not.
        if (!(definition->options & option.needs))
            return refuse(QStringLiteral("%1 does not take %2; %3.")
                              .arg(request.report, option.text, optionsTaken(definition->options)));
    }
    // Only a report found by key must have a project, and a value of blanks counts as none. A
    // report that reads the name can run without one.
    if ((definition->options & ReportOption::ProjectKey) && request.projectId.toString().trimmed().isEmpty())
        return refuse(QStringLiteral("%1 is the report of one project: give the project's key with --project.")
                          .arg(request.report));
    // True when exactly one end is valid; both or neither pass.
    if (request.from.isValid() != request.to.isValid())
        return refuse(QStringLiteral("--from and --to go together."));
    // Has to happen before printToPdf(), whose data sources read the master project. Without
    // --master no override is set.
    if (!master.isEmpty())
        ReportData::setMasterFileOverride(masterOverride(master));
    QString error;
    if (!Reports::printToPdf(request, pdf, &error))
        return fail(error);
    say(QStringLiteral("Wrote %1 to %2").arg(request.report, QFileInfo(pdf).absoluteFilePath()));
    return 0;
}

int backup(const QStringList &args)
{
    if (args.size() != 2)
        return usage();
    // The arguments are the master project and the backup folder. The time is taken once and
    // handed in, as AutomaticBackup does, and the number of backups to keep comes from the
    // settings.
    const MasterFileBackup::Result result = MasterFileBackup::backUp(
        args[0], args[1], Settings::databasePassword(), QDateTime::currentDateTime(), Settings::backupsToKeep());
    if (!result.ok())
        return fail(MasterFileBackup::failureText(result.copy, args[1]));
    say(QStringLiteral("Wrote %1").arg(QFileInfo(result.path).absoluteFilePath()));
    sayHowProtected(result.path);
    // Old backups are reported after the new one, whose success is already settled.
    for (const QString &old : result.removed)
        say(QStringLiteral("Removed %1").arg(old));
    // The status of fail() is dropped on purpose: an old backup that stays behind is reported on
    // standard error, but the command still ends with 0, as the new backup was written.
    for (const QString &old : result.notRemoved)
        fail(QStringLiteral("could not remove %1").arg(old));
    return 0;
}

// The top level of a report query's rows.
bool writeQuery(const QString &name, QIODevice *device, const CsvOptions &options, QString *error)
{
    // The sources are asked in the order of names(), and the first that has the query answers. The
    // last error below is reached only when none has it.
    for (const QString &sourceName : ReportData::names()) {
        ReportDataSource *source = ReportData::load(sourceName);
        // A source that did not load is passed over like one without the query.
        if (!source || !source->hasCommand(name))
            continue;
        DbError dbError;
        // The detail may be empty, so a sentence naming the query stands in and the caller has
        // something to print.
        if (!source->run(name, {}, &dbError)) {
            *error = dbError.detail.isEmpty() ? QStringLiteral("%1 could not be read.").arg(name) : dbError.detail;
            return false;
        }
        const std::shared_ptr<const RowSet> rows = source->recordSet(name);
        CsvWriter writer(device, options);
        writer.writeHeadings(rows->columns);
        // One list is filled anew for each row. Its size comes from the columns, so each record
        // has as many cells as the heading line.
        QList<CsvCell> cells(rows->columns.size());
        for (const Row &row : rows->rows) {
            for (qsizetype i = 0; i < cells.size(); ++i)
                cells[i] = Csv::rawCell(row.values.value(i));
            writer.writeRecord(cells);
        }
        // Failed writes are looked for once, here, after all the rows; without this check a full
        // disk could pass for a finished export.
        if (!writer.flush()) {
            *error = device->errorString();
            return false;
        }
        return true;
    }
    *error = QStringLiteral("%1 is neither a table nor a report query.").arg(name);
    return false;
}

int exportCsv(const QStringList &args)
{
    CommandArguments a;
    if (!a.parse(args, {{QStringLiteral("--master"), QStringLiteral("--csv")}, {QStringLiteral("--bom")}, {}})
        || a.plain().size() != 1 || !a.has(QStringLiteral("--csv")))
        return usage();
    const QString name = a.plain().first();
    // Without --master the project from the settings is exported.
    const QString master = a.value(QStringLiteral("--master"), Settings::location());
    const QString csv = a.value(QStringLiteral("--csv"));
    CsvOptions options;
    options.byteOrderMark = a.has(QStringLiteral("--bom"));
    // QSaveFile writes under a temporary name and replaces the target only at commit(). Each
    // return before that leaves an existing CSV file as it was.
    QSaveFile file(csv);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("%1: %2").arg(csv, file.errorString()));
    QString error;
    // A table's name is tried first, so it wins over a report query of the same name.
    if (Schema::table(name)) {
        DbError dbError;
        const std::shared_ptr<Database> db = Database::open(master, Settings::passwordFor(master), &dbError);
        if (!db)
            return fail(QStringLiteral("%1: %2").arg(master, Availability::messageFor(dbError, master).text));
        if (!CsvExport::writeTable(*db, name, &file, options, &dbError))
            return fail(dbError.detail);
    } else {
        // Report queries open their master project through the data sources, so no database is
        // opened here. Unlike in report(), the override is set even when --master was not given.
        ReportData::setMasterFileOverride(masterOverride(master));
        if (!writeQuery(name, &file, options, &error))
            return fail(error);
    }
    // Only now does the file appear under its own name, and a write error held back until here is
    // reported. The success message must come after it.
    if (!file.commit())
        return fail(QStringLiteral("%1: %2").arg(csv, file.errorString()));
    say(QStringLiteral("Wrote %1 to %2").arg(name, QFileInfo(csv).absoluteFilePath()));
    return 0;
}

// Brings a CSV file into a master list; --dry-run shows what would happen.
int importCsv(const QStringList &args)
{
    // The list, the CSV file and the mappings are all checked before the database is opened, so a
    // mistake in them is reported without touching the master project.
    CommandArguments a;
    if (!a.parse(args, {{QStringLiteral("--master"), QStringLiteral("--csv")},
                        {QStringLiteral("--update"), QStringLiteral("--dry-run"), QStringLiteral("--skip-refused")},
                        {QStringLiteral("--map")}})
        || a.plain().size() != 1 || !a.has(QStringLiteral("--csv")))
        return usage();
    const QString name = a.plain().first();
    const QString master = a.value(QStringLiteral("--master"), Settings::location());
    const QString csv = a.value(QStringLiteral("--csv"));
    const QStringList mappings = a.values(QStringLiteral("--map"));
    const bool dryRun = a.has(QStringLiteral("--dry-run"));
    ImportOptions options;
    options.update = a.has(QStringLiteral("--update"));
    options.skipRefused = a.has(QStringLiteral("--skip-refused"));
    const ImportList *list = ImportLists::find(name);
    if (!list)
        return refuse(QStringLiteral("%1 is not a list that can be imported: Clients, Labour, Materials or Standard_Task.").arg(name));
    ListImport import(*list);
    QString error;
    if (!import.loadFile(csv, &error))
        return fail(error);
    // The mappings must be in place before unmatchedHeadings() is asked, or a column mapped by
    // hand would still be reported as left out.
    for (const QString &mapping : std::as_const(mappings)) {
        if (!import.mapHeading(mapping, &error))
            return refuse(error);
    }
    // A column without a field is only mentioned and does not stop the import. The heading fills
    // both markers, so "Phone" gives --map "Phone=COLUMN", ready to be completed.
    for (const int heading : import.unmatchedHeadings())
        say(QStringLiteral("column \"%1\" is left out: it names no field of %2 (map it with --map \"%1=COLUMN\")")
                .arg(import.headings().value(heading), list->title));
    DbError dbError;
    const std::shared_ptr<Database> db = Database::open(master, Settings::passwordFor(master), &dbError);
    if (!db)
        return fail(QStringLiteral("%1: %2").arg(master, Availability::messageFor(dbError, master).text));
    ImportPlan plan;
    // plan() and apply() both leave an ImportPlan, so a dry run and a real import share the
    // messages and checks below.
    if (dryRun) {
        plan = import.plan(*db, options, &dbError);
    } else if (!import.apply(*db, options, &plan, &dbError) && !dbError && plan.canWrite(options)) {
        // Reached when apply() fails with no database error and a plan that could be written. Its
        // other failures go on to the checks below, which give the reason.
        return fail(QStringLiteral("the import was not written"));
    }
    // Comes before anything is read from the plan, since after a database error its counts say
    // nothing about what was stored. The kind of error stands in for an empty detail.
    if (dbError)
        return fail(QStringLiteral("%1: nothing was imported: %2").arg(csv, dbError.detail.isEmpty() ? DbError::kindName(dbError.kind) : dbError.detail));
    if (!plan.problem.isEmpty())
        return fail(QStringLiteral("%1: %2").arg(csv, plan.problem));
    // Printed before the verdict, so the details are shown even when nothing is imported.
    for (const QString &line : plan.details())
        say(line);
    say(QStringLiteral("%1 (%2): %3").arg(QFileInfo(csv).fileName(), Csv::encodingName(import.encoding()), plan.summary()));
    // Holds for a dry run too: one whose plan could not be written ends with status 1, as the real
    // import would.
    if (!plan.canWrite(options))
        return fail(QStringLiteral("nothing was imported, as rows were refused; correct them, or give --skip-refused "
                                   "to import the others"));
    // The sum is taken before the comparison: 0 added and 3 updated make 3, a change; 0 and 0 make
    // none.
    const bool changes = plan.count(ImportRow::Action::Add) + plan.count(ImportRow::Action::Update) > 0;
    // The dry run is asked about first, because its plan may well count changes that were not
    // written.
    say(dryRun     ? QStringLiteral("Dry run: nothing was written.")
        : changes ? QStringLiteral("Imported into %1 of %2.").arg(list->title, master)
                  : QStringLiteral("Nothing to change in %1 of %2.").arg(list->title, master));
    return 0;
}

// The master project on a server whose logins grant, revoke and roles manage.
std::shared_ptr<Database> openForRoles(const QString &location)
{
    // On every failure here the message is already printed, so callers that get null just return 1
    // and add nothing.
    if (!Database::isServerLocation(location)) {
        fail(QStringLiteral("%1 is a master project file: it has one password and no logins; roles are for master "
                            "projects on a server").arg(location));
        return nullptr;
    }
    DbError error;
    std::shared_ptr<Database> db = Database::open(location, Settings::passwordFor(location), &error);
    if (!db)
        fail(QStringLiteral("%1: %2").arg(location, Availability::messageFor(error, location).text));
    return db;
}

int grantRole(const QStringList &args)
{
    CommandArguments a;
    if (!a.parse(args, {{QStringLiteral("--labour")}, {}, {}}) || a.plain().size() != 3)
        return usage();
    // The order is login, role, master project.
    const QStringList &plain = a.plain();
    const QString labour = a.value(QStringLiteral("--labour"));
    // The role is checked before the server is contacted, so a misspelt one costs no connection.
    const std::optional<LoginRole> role = LoginRoles::fromName(plain[1]);
    if (!role)
        return fail(QStringLiteral("%1 is not a role: manager, bookkeeper, labourer or viewer.").arg(plain[1]));
    const std::shared_ptr<Database> db = openForRoles(plain[2]);
    if (!db)
        return 1;
    QString error;
    // The labour name is empty when --labour was not given; whether the role can do without it is
    // left to grant().
    if (!ServerRoles::grant(*db, plain[0], *role, labour, &error))
        return fail(error);
    say(labour.isEmpty() ? QStringLiteral("%1 is now %2 of %3").arg(plain[0], LoginRoles::name(*role), plain[2])
                         : QStringLiteral("%1 is now %2 of %3, logging work as %4")
                               .arg(plain[0], LoginRoles::name(*role), plain[2], labour));
    return 0;
}

int revokeRole(const QStringList &args)
{
    // Revoking takes no options, so a first argument that looks like one brings the help instead
    // of being taken for a login.
    if (args.size() != 2 || args[0].startsWith(QLatin1String("--")))
        return usage();
    const std::shared_ptr<Database> db = openForRoles(args[1]);
    if (!db)
        return 1;
    QString error;
    if (!ServerRoles::revoke(*db, args[0], &error))
        return fail(error);
    say(QStringLiteral("%1 has no role in %2 now").arg(args[0], args[1]));
    return 0;
}

int listRoles(const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    const std::shared_ptr<Database> db = openForRoles(args[0]);
    if (!db)
        return 1;
    QString error;
    const std::optional<QList<ServerRoles::Login>> logins = ServerRoles::logins(*db, &error);
    // No value means the query failed. An empty list is a valid answer: nothing is printed and the
    // status is 0.
    if (!logins)
        return fail(error);
    for (const ServerRoles::Login &l : *logins) {
        // Fields are separated by tabs, and the third is left out when there is no labour name, so
        // a script must expect two or three.
        say(l.labourName.isEmpty() ? QStringLiteral("%1\t%2").arg(l.login, LoginRoles::name(l.role))
                                   : QStringLiteral("%1\t%2\t%3").arg(l.login, LoginRoles::name(l.role), l.labourName));
    }
    return 0;
}

} // namespace

// The command is looked at in argv already, because it decides which application object is built,
// and Qt's own argument list needs that object.
int main(int argc, char **argv)
{
    // Reports need fonts and a paint engine, but never a display.
    const bool reporting = argc > 1 && (qstrcmp(argv[1], "report") == 0 || qstrcmp(argv[1], "invoice") == 0);
    // Must be set before QGuiApplication is built, which picks its platform then. A value the user
    // has set is kept.
    if (reporting && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    // The other commands get the plain application object, which loads no platform plugin.
    if (reporting)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty())
        return usage();
    // Taken off the list, so each command sees its own first argument at index 0.
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        out() << kTallyvaneAdminHelp;
        out().flush();
        return 0;
    }
    if (command == QLatin1String("new-master"))
        return newMaster(args);
    if (command == QLatin1String("copy"))
        return copyProject(args);
    if (command == QLatin1String("report"))
        return report(args);
    if (command == QLatin1String("backup"))
        return backup(args);
    // Stands before the plain export, which would otherwise get "export Invoices" too. value(0)
    // gives an empty string when nothing follows, so a bare "export" falls through to exportCsv().
    if (command == QLatin1String("invoice")
        || (command == QLatin1String("export") && args.value(0) == QLatin1String("Invoices"))) {
        QString message;
        // The exporter gets its arguments without the word "Invoices", which has done its work in
        // choosing it.
        const int status = command == QLatin1String("invoice") ? InvoiceCommand::run(args, &message)
                                                               : InvoiceCommand::exportInvoices(args.mid(1), &message);
        if (status == 2)
            return usage();
        // The comma makes the first branch print the message and give 0. Any other status than 0
        // or 2 comes out as 1, from fail().
        return status == 0 ? (say(message), 0) : fail(message);
    }
    if (command == QLatin1String("export"))
        return exportCsv(args);
    if (command == QLatin1String("field-access")) {
        // This command prints for itself on the shared streams, so only status 2 needs more, the
        // help; other values become the exit status as they are.
        const int status = FieldAccessCommand::run(args, out(), err());
        return status == 2 ? usage() : status;
    }
    if (command == QLatin1String("import"))
        return importCsv(args);
    if (command == QLatin1String("grant"))
        return grantRole(args);
    if (command == QLatin1String("revoke"))
        return revokeRole(args);
    if (command == QLatin1String("roles"))
        return listRoles(args);
    return usage();
}
