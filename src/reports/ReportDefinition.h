#pragma once

// The launcher's view of a report.
//
// Every report is one ReportDefinition, registered by name ("dataRepEmp",
// "dataRepProTask", ...) beside its layout: the layout (plain data, see
// ReportLayout.h) and the preparation of its command.  Every launcher - the
// screens' print buttons, the reporting module, the admin tool's report
// command, the tests and the benchmarks - goes through the one entry in
// Reports.h (Reports::show / Reports::printToPdf / Reports::build) with a
// ReportRequest naming the report and the values chosen; nothing outside
// the definitions compares report names.
//
// The launch sequence, run by Reports::prepare for every report:
//   1. load the report's data source;
//   2. close the command's record set if it is open (never show rows of an
//      earlier run);
//   3. the definition's prepare(): set one of the command's fixed texts and
//      run it, or run it with the request's values as bound parameters, or
//      set the text and leave it to run when the report is shown;
//   4. the command is run if still closed; the definition's finish() sets
//      what depends on the rows read (the progress reports' captions); the
//      request's orientation and captions, when given, are applied last.

#include "app/RoleGate.h"
#include "db/DbError.h"
#include "projects/ProgressStatistics.h"
#include "reports/ReportLayout.h"

#include <QDate>
#include <QFlags>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class ReportDataSource;
struct RowSet;

// What a launcher asks for: the report and the values chosen on its screen.
// Only the values a report uses are read.
struct ReportRequest
{
    enum class ProjectStatus { All, Completed, Incomplete };
    enum class InvoiceStatus { Sent, SentNotPaid };
    struct Caption {
        QString section;
        QString label;
        QString text;
    };

    QString report;                                // dataRepEmp, dataRepProTask, ...
    ProjectStatus projectStatus = ProjectStatus::All;   // DataRepProList
    InvoiceStatus invoiceStatus = InvoiceStatus::Sent;  // dataRepInv
    // The project reports (cards, worksheets, summary, billing): the
    // project's key, as text or number.
    QVariant projectId;
    // dtaRepUTasks: the filters in force, compared exactly (empty: no filter).
    // dataRepEmpProj / dataRepClntProj: the employee or client chosen (empty:
    // all of them), matched as a pattern.
    QString employee;
    QString client;
    QString project;
    // dtaRepUTasks: the range of due dates.  dataRepEmpProj/dataRepClntProj:
    // the date range chosen (the range box ticked).  Both or neither.
    QDate from;
    QDate to;
    // dataRepProgress / dataRepProInv: the statistics texts as the progress
    // screen shows them.  Without them the report computes the same texts
    // from the project's figures (ProgressStatistics).
    std::optional<ProgressTexts> progress;
    QList<Caption> captions;                       // labels whose captions are set at run time
    std::optional<QPageLayout::Orientation> orientation;  // otherwise the report's own
};

// What a definition's prepare() and finish() work with.
struct ReportPreparation
{
    const ReportRequest &request;
    ReportDataSource &source;
    ReportLayout &layout;
    DbError *error;

    const QString &command() const { return layout.command; }
    // Sets one of the command's fixed texts (or a SQL text with its bound
    // values) and runs it now.
    bool runText(const QString &text, const QVariantList &textParameters = {});
    // Runs the command now with its declared parameters.
    bool run(const QVariantList &parameters);
    // Sets the text and leaves the command to run when the report is shown.
    bool setText(const QString &text, const QVariantList &textParameters = {});
    bool fail(const QString &detail);
};

// The values of a request a report reads, so that a launcher taking them
// from a user (the admin tool) can refuse one the report would ignore.
enum class ReportOption {
    ProjectKey = 0x1,     // projectId, which the report needs
    ProjectName = 0x2,    // project, a filter
    ProjectStatus = 0x4,  // projectStatus
    InvoiceStatus = 0x8,  // invoiceStatus
    Employee = 0x10,
    Client = 0x20,
    DateRange = 0x40,     // from and to
};
Q_DECLARE_FLAGS(ReportOptions, ReportOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(ReportOptions)

struct ReportDefinition
{
    QString name;
    std::function<ReportLayout()> layout;
    // Step 3 of the launch; none: the report runs its command when shown.
    std::function<bool(ReportPreparation &)> prepare;
    // After the rows are read: captions and anything else taken from them.
    std::function<void(ReportPreparation &, const RowSet &rows)> finish;
    // The out-of-office log sheet goes straight to the printer dialog.
    bool printsDirectly = false;
    // The data source is unloaded once the report has its rows (the billing
    // report's launcher does so).
    bool unloadsSource = false;
    // The request's values the report reads.
    ReportOptions options = {};
    // The report's name where it depends on the request (one report serving
    // two menu items); otherwise its layout's title.  The preview window
    // and the PDF file take this name.
    std::function<QString(const ReportRequest &)> title = {};
    // After finish: the rows the report prints, made from those read
    // (figures kept beside the nine tables); null when that failed (error set).
    std::function<std::shared_ptr<const RowSet>(ReportPreparation &, const std::shared_ptr<const RowSet> &rows)> amend = {};
    // What the report is for, when that is figures some roles may not read
    // (invoices, costs, clients): a login of such a role is refused the
    // report before it runs.  Any other report is printed without the
    // columns the role may not read.
    QList<RoleGate::Use> needs = {};
};

namespace ReportDefinitions {

void add(const ReportDefinition &definition);
// Same, reading the options given (and named by title when given).
void add(ReportDefinition definition, ReportOptions options,
         std::function<QString(const ReportRequest &)> title = {});
// Null for an unknown name.
const ReportDefinition *find(const QString &name);
// Every report, in registration order.
QStringList names();
// Why a login of the role may not have the report ("Your login may not read
// invoices, so it may not print the Invoice Status Report"), or empty.
QString whyNot(LoginRole role, const QString &report);

// A project key as the commands compare it: a whole number (from text or a
// number); anything else matches no project.
QVariant projectKey(const QVariant &id);

} // namespace ReportDefinitions
