/*
 * Takes a report request through to a preview, a printer or a PDF. prepare() finds the definition,
 * has its command run and gives back the rows with a layout adjusted to the request; build() and
 * printToPdf() go on from there without a window, while show() and printOutOfOfficeLogSheet() put
 * the busy pointer and messages around the same step. Failures travel as a DbError until
 * failureText() and failureTitle() turn them into words. Only the request observer is kept here
 * between calls.
 */
#include "reports/Reports.h"

#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/ScreenSupport.h"
#include "app/StatusNote.h"
#include "db/Availability.h"
#include "reports/DataSources.h"
#include "reports/ReportPreview.h"
#include "reports/ReportProgress.h"

#include <QApplication>
#include <QPrinter>
#include <QWidget>

namespace Reports {

namespace {

// Returns false whatever it is given, so a caller can set the error and leave in one statement;
// error may be null.
bool failWith(DbError *error, DbError::Kind kind, const QString &detail)
{
    if (error)
        *error = DbError(kind, detail);
    return false;
}

} // namespace

QStringList names()
{
    return ReportDefinitions::names();
}

// *prepared is written only at the very end, so after a false return it still holds what the
// caller put there.
bool prepare(const ReportRequest &request, Prepared *prepared, DbError *error)
{
    const ReportDefinition *definition = ReportDefinitions::find(request.report);
    if (!definition)
        return failWith(error, DbError::Failed, QStringLiteral("There is no report named %1.").arg(request.report));
    // A copy, so that the title, orientation, captions and left-out columns set below belong to
    // this run alone.
    ReportLayout layout = definition->layout();

    // 1. Load the data source.
    ReportDataSource *source = ReportData::load(layout.dataSource);
    if (!source || !source->hasCommand(layout.command))
        return failWith(error, DbError::Failed, QStringLiteral("The report %1 has no data source.").arg(request.report));
    // 2. Never show rows of an earlier run.
    source->close(layout.command);
    // A report whose point is figures the login's role may not read is
    // refused before it runs.
    if (!definition->needs.isEmpty()) {
        LoginRole role = LoginRole::Manager;
        if (!source->loginRole(&role, error))
            return false;
        if (const QString why = ReportDefinitions::whyNot(role, request.report); !why.isEmpty())
            return failWith(error, DbError::NotPermitted, why);
    }

    // 3. Prepare the command; 4. what the report runs as it is shown.
    ReportPreparation preparation{request, *source, layout, error};
    // The hooks are optional and their order counts: prepare runs before the command is opened,
    // finish and amend only once there are rows.
    if (definition->prepare && !definition->prepare(preparation))
        return false;
    if (!source->ensureOpen(layout.command, error))
        return false;
    std::shared_ptr<const RowSet> rows = source->recordSet(layout.command);
    if (definition->finish && rows)
        definition->finish(preparation, *rows);
    // What amend returns replaces the rows, and null ends the launch as a failure. Without rows
    // the hook is skipped and the launch goes on.
    if (definition->amend && rows && !(rows = definition->amend(preparation, rows)))
        return false;
    // What the login's role may not read is left out of the layout, not
    // printed empty.
    ReportLayouts::leaveOut(layout, source->leftOut(layout.command));
    // Has to follow leftOut(), the last question put to the source; nothing below may use source
    // again.
    if (definition->unloadsSource)
        ReportData::unload(layout.dataSource);  // the rows stay with the report

    if (definition->title)
        layout.title = definition->title(request);
    if (request.orientation)
        layout.orientation = *request.orientation;
    for (const ReportRequest::Caption &c : request.captions)
        layout.setLabelCaption(c.section, c.label, c.text);
    prepared->layout = layout;
    prepared->rows = rows;
    return true;
}

// A layout stopped through progress still returns true here; the document's cancelled flag tells
// it from a finished one.
bool build(const ReportRequest &request, ReportDocument *document, QString *error,
           const ReportEngine::Progress &progress)
{
    Prepared prepared;
    DbError dbError;
    if (!prepare(request, &prepared, &dbError)) {
        if (error)
            *error = failureText(dbError);
        return false;
    }
    *document = ReportEngine::layOut(prepared.layout, prepared.rows.get(), ReportEngine::defaultPageSize(), progress);
    return true;
}

bool printToPdf(const ReportRequest &request, const QString &pdfPath, QString *error,
                const ReportEngine::Progress &progress)
{
    ReportDocument document;
    if (!build(request, &document, error, progress))
        return false;
    return ReportEngine::writePdf(document, pdfPath, error, progress);
}

// A request for an unknown report X has the kind Failed and reads "The report could not be
// prepared: There is no report named X." A refusal is known by its opening words, so rewording it
// where it is written would send it to the general message instead.
QString failureText(const DbError &error)
{
    // A report refused for the login's role says why in its own words.
    if (error.kind == DbError::NotPermitted && error.table.isEmpty()
        && error.detail.startsWith(QLatin1String("Your login may not")))
        return error.detail;
    if (error.kind == DbError::Failed && !error.detail.isEmpty())
        return QStringLiteral("The report could not be prepared: %1").arg(error.detail);
    return Availability::messageFor(error, ReportData::masterLocation()).text;
}

QString failureTitle(const DbError &error)
{
    if (error.kind == DbError::Failed)
        return QStringLiteral(" Report");
    return Availability::messageFor(error, ReportData::masterLocation()).title;
}

namespace {

// Lays a report out under the busy pointer and, once the work has taken a
// second, its progress with Cancel.
bool layOutWithProgress(QWidget *parent, const Prepared &prepared, ReportDocument *document)
{
    ReportProgress progress(parent, prepared.layout.title, QObject::tr("Preparing %1...").arg(prepared.layout.title));
    *document = ReportEngine::layOut(prepared.layout, prepared.rows.get(), ReportEngine::defaultPageSize(),
                                     progress.callback());
    return !document->cancelled;
}

bool prepareOrTell(QWidget *parent, const ReportRequest &request, Prepared *prepared)
{
    DbError error;
    // Restored before the message, which would otherwise open under the busy pointer. Qt stacks
    // override cursors, so each one set needs its own restore.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const bool ok = prepare(request, prepared, &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        Messages::inform(parent, failureText(error), failureTitle(error));
    return ok;
}

// Straight to the printer dialog, all pages; true when printed.
bool printDirectly(QWidget *parent, const Prepared &prepared)
{
    const ReportDocument document =
        ReportEngine::layOut(prepared.layout, prepared.rows.get(), ReportEngine::defaultPageSize());
    QPrinter printer(QPrinter::HighResolution);
    // Zero margins and the full page put the painting origin at the corner of the paper, not of
    // the printable area. Size and orientation are those the report was laid out for.
    printer.setPageLayout(QPageLayout(document.pageSize, document.orientation, QMarginsF(0, 0, 0, 0)));
    printer.setFullPage(true);
    printer.setDocName(document.title);
    if (!Dialogs::choosePrinter(parent, &printer))
        return false;
    if (!ReportEngine::print(document, &printer)) {
        Messages::inform(parent, QObject::tr("The log sheet could not be sent to the printer."), QStringLiteral(" Print"));
        return false;
    }
    StatusNote::tell(QObject::tr("%1 sent to the printer").arg(document.title));
    return true;
}

} // namespace

namespace {
RequestObserver g_requestObserver;
}

RequestObserver setRequestObserver(RequestObserver observer)
{
    // After the swap the parameter holds the previous observer, so a test can put back what it
    // replaced.
    std::swap(g_requestObserver, observer);
    return observer;
}

// Null does not always mean failure: it also comes back when the user cancels the layout, and for
// a report that prints directly, whether or not it was printed.
ReportPreview *show(QWidget *parent, const ReportRequest &request)
{
    if (g_requestObserver)
        g_requestObserver(request);
    Prepared prepared;
    if (!prepareOrTell(parent, request, &prepared))
        return nullptr;
    const ReportDefinition *definition = ReportDefinitions::find(request.report);
    if (definition && definition->printsDirectly) {
        printDirectly(parent, prepared);
        return nullptr;
    }
    ReportDocument document;
    if (!layOutWithProgress(parent, prepared, &document))
        return nullptr;
    auto *preview = new ReportPreview(std::move(document), parent);
    preview->show();
    preview->raise();
    preview->activateWindow();
    return preview;
}

ReportPreview *printListing(QWidget *parent, const QString &reportName)
{
    ReportRequest request;
    request.report = reportName;
    return show(parent, request);
}

// Does not pass through show(), so the request observer is not told of this sheet.
bool printOutOfOfficeLogSheet(QWidget *parent)
{
    ReportRequest request;
    request.report = QStringLiteral("dataRepOOLog");
    Prepared prepared;
    if (!prepareOrTell(parent, request, &prepared))
        return false;
    return printDirectly(parent, prepared);
}

} // namespace Reports
