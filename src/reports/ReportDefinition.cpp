/*
 * Runs report commands for a definition's preparation step and keeps the list of definitions that
 * launchers search by name. The list fills itself: the first find() or names() calls the register
 * functions, which append through add(). whyNot() builds on find() to explain a refusal by role.
 */
#include "reports/ReportDefinition.h"

#include "reports/DataSources.h"

// The report files register their definitions here.
void registerListingReports();      // ListingLayouts.cpp
void registerProjectCardReports();  // ProjectCardLayouts.cpp
void registerWorkDoneReports();     // WorkDoneLayouts.cpp

bool ReportPreparation::runText(const QString &text, const QVariantList &textParameters)
{
    // A text that is refused is never run. Its values went in with the text, so the run itself
    // gets none.
    return setText(text, textParameters) && source.run(command(), {}, error);
}

bool ReportPreparation::run(const QVariantList &parameters)
{
    return source.run(command(), parameters, error);
}

bool ReportPreparation::setText(const QString &text, const QVariantList &textParameters)
{
    if (source.setCommandText(command(), text, textParameters))
        return true;
    return fail(QStringLiteral("the command %1 does not take the text %2").arg(command(), text));
}

bool ReportPreparation::fail(const QString &detail)
{
    // The error pointer may be null; the result is false either way, so callers can return it
    // directly.
    if (error)
        *error = DbError(DbError::Failed, detail);
    return false;
}

namespace ReportDefinitions {

namespace {

QList<ReportDefinition> &registry()
{
    static QList<ReportDefinition> r;
    return r;
}

void ensureRegistered()
{
    static bool done = false;
    if (done)
        return;
    // Set before the calls, so that a register function using find() or names() would not start
    // the registration again.
    done = true;
    registerListingReports();
    registerProjectCardReports();
    registerWorkDoneReports();
}

} // namespace

void add(const ReportDefinition &definition)
{
    registry() << definition;
}

void add(ReportDefinition definition, ReportOptions options, std::function<QString(const ReportRequest &)> title)
{
    definition.options = options;
    definition.title = std::move(title);
    registry() << definition;
}

const ReportDefinition *find(const QString &name)
{
    ensureRegistered();
    // The first of two equal names wins. The pointer returned leads into the list, so a later
    // add() may invalidate it.
    for (const ReportDefinition &d : registry()) {
        if (d.name == name)
            return &d;
    }
    return nullptr;
}

QStringList names()
{
    ensureRegistered();
    QStringList n;
    for (const ReportDefinition &d : registry())
        n << d.name;
    return n;
}

QString whyNot(LoginRole role, const QString &report)
{
    const ReportDefinition *d = find(report);
    // An unknown report gives an empty text too, just like a permitted one.
    const QString why = d ? RoleGate::whyNot(role, d->needs) : QString();
    if (why.isEmpty())
        return why;
    return QStringLiteral("%1, so it may not print the %2.").arg(why, d->layout().title);
}

QVariant projectKey(const QVariant &id)
{
    bool ok = false;
    const qlonglong n = id.toString().trimmed().toLongLong(&ok);
    // Negative keys belong to rows not yet saved with a project; they are
    // never a project of their own.
    return ok && n >= 0 ? QVariant(n) : QVariant();
}

} // namespace ReportDefinitions
