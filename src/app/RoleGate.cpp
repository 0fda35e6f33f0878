/*
 * Decides from a table of rules whether a login role may make some use of the program, and
 * disables the controls it may not use. whyNot() finds the rule, asks ServerPrivileges about its
 * tables and returns a reason, where empty text means permitted; gate() and both follow()
 * overloads act on that text. forbid() is one-way, since nothing here lifts it, while follow()
 * switches in both directions. What has been done to a control is kept on it as dynamic
 * properties, so no list of controls is needed.
 */
#include "app/RoleGate.h"

#include "db/ServerPrivileges.h"

#include <QAction>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace RoleGate {

namespace {

const char *const kForbidden = "tallyvaneForbidden";
const char *const kOwnToolTip = "tallyvaneOwnToolTip";

// Disables the control again whenever anything enables it.
class KeepDisabled : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // EnabledChange arrives after the state has changed, so isEnabled() is already the new
        // state. Disabling here sends a second EnabledChange, which finds the widget disabled and
        // ends the recursion.
        if (event->type() == QEvent::EnabledChange) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->isEnabled())
                w->setEnabled(false);
        }
        // The event still reaches the widget, which has its own work to do on the change.
        return false;
    }
};

enum Need { Read, ReadColumn, Insert, Update, Delete, UpdateColumn, Everything };

// What each use needs: a right over a table (a column, for ReadColumn and
// UpdateColumn),
// and the sentence that says why it is refused (the refusal rule's, unless
// another fits the control better).
struct Rule {
    Use use;
    // The role needs the right on every one of these; the first also names the refusal when words
    // is empty.
    QStringList tables;
    Need need;
    QString column;
    QString words;  // empty: the refusal rule's words for the first table
};

// Built on the first call. whyNot() stops at the first row for a use, so a second row for the same
// use would have no effect.
const QList<Rule> &rules()
{
    static const QList<Rule> table = {
        {Use::AddProject, {QStringLiteral("Job")}, Insert, {}, {}},
        {Use::ChangeProject, {QStringLiteral("Job")}, UpdateColumn, QStringLiteral("Job_Desc"), {}},
        {Use::DeleteProject, {QStringLiteral("Job"), QStringLiteral("Job_Task"), QStringLiteral("Job_Materials")}, Delete, {}, {}},
        {Use::ChangeEstimate, {QStringLiteral("Job_Task"), QStringLiteral("Job_Materials")}, Insert, {}, {}},
        {Use::InvoiceProject, {QStringLiteral("Job")}, UpdateColumn, QStringLiteral("Invoice_Date"),
         QStringLiteral("Your login may not invoice projects")},
        {Use::LogWork, {QStringLiteral("Job_Log")}, Insert, {}, QStringLiteral("Your login may not log work")},
        {Use::LogMaterials, {QStringLiteral("Job_Log_Mat")}, Insert, {}, {}},
        {Use::ChangeLog, {QStringLiteral("Job_Log")}, Update, {}, QStringLiteral("Your login may not correct log entries")},
        {Use::DeleteLog, {QStringLiteral("Job_Log"), QStringLiteral("Job_Log_Mat")}, Delete, {},
         QStringLiteral("Your login may not delete log entries")},
        {Use::SeeClients, {QStringLiteral("Client")}, Read, {}, {}},
        {Use::SeeCosts, {QStringLiteral("Job_Log")}, ReadColumn, QStringLiteral("Est_JobCost"),
         QStringLiteral("Your login may not read costs")},
        {Use::SeeQuotes, {QStringLiteral("Job")}, ReadColumn, QStringLiteral("Quoted_Amount"),
         QStringLiteral("Your login may not read quoted amounts")},
        {Use::AddClient, {QStringLiteral("Client")}, Insert, {}, {}},
        {Use::AddLabour, {QStringLiteral("Employee")}, Insert, {}, {}},
        {Use::AddMaterial, {QStringLiteral("Materials")}, Insert, {}, {}},
        {Use::SeeInvoices, {QStringLiteral("Invoice")}, Read, {}, QStringLiteral("Your login may not read invoices")},
        {Use::IssueInvoices, {QStringLiteral("Invoice"), QStringLiteral("Invoice_Line"), QStringLiteral("Invoice_Billed")},
         Insert, {}, {}},
        {Use::RecordPayments, {QStringLiteral("Invoice_Payment")}, Insert, {}, QStringLiteral("Your login may not record payments")},
        {Use::SeeBusiness, {QStringLiteral("Business")}, Read, {}, QStringLiteral("Your login may not read the business details")},
        // The details are saved whole: the row is replaced.
        {Use::ChangeBusiness, {QStringLiteral("Business")}, Insert, {}, {}},
        {Use::FieldLogging, {QStringLiteral("Field_Access")}, Insert, {}, {}},
        {Use::BackUp, {}, Everything, {},
         QStringLiteral("A backup reads the whole master project, and your login may not read all of it")},
    };
    return table;
}

// One refused table refuses the whole use: a role that may delete from Job and Job_Task but not
// Job_Materials gets false for DeleteProject.
bool allowed(LoginRole role, const Rule &rule)
{
    // Must come before the loop: BackUp lists no tables, so the loop would run zero times and end
    // in true.
    if (rule.need == Everything)
        return ServerPrivileges::mayReadEverything(role);
    for (const QString &table : rule.tables) {
        bool may = false;
        switch (rule.need) {
        case Read:
            may = ServerPrivileges::mayReadTable(role, table);
            break;
        case ReadColumn:
            may = ServerPrivileges::mayReadColumn(role, table, rule.column);
            break;
        case Insert:
            may = ServerPrivileges::mayWrite(role, table, ServerPrivileges::Insert);
            break;
        case Update:
            may = ServerPrivileges::mayWrite(role, table, ServerPrivileges::Update);
            break;
        case Delete:
            may = ServerPrivileges::mayWrite(role, table, ServerPrivileges::Delete);
            break;
        case UpdateColumn:
            may = ServerPrivileges::mayUpdateColumn(role, table, rule.column);
            break;
        case Everything:
            break;
        }
        if (!may)
            return false;
    }
    return true;
}

// Keeps the tooltip found on the first call and returns that one ever after. Without it, a second
// refusal in a row would take the first refusal's sentence for the control's own text.
QString ownToolTip(QObject *thing, const QString &current)
{
    const QVariant kept = thing->property(kOwnToolTip);
    // Tests validity, not emptiness, so a control whose own tooltip is empty also counts as kept.
    if (kept.isValid())
        return kept.toString();
    thing->setProperty(kOwnToolTip, current);
    return current;
}

} // namespace

QString whyNot(LoginRole role, Use use)
{
    for (const Rule &rule : rules()) {
        if (rule.use != use)
            continue;
        if (allowed(role, rule))
            return QString();
        if (!rule.words.isEmpty())
            return rule.words;
        // Only the first table is named: ChangeEstimate refused over Job_Materials still gets the
        // words for Job_Task.
        return rule.need == Read ? ServerPrivileges::readRefusalText(rule.tables.value(0))
                                 : ServerPrivileges::refusalText(rule.tables.value(0));
    }
    // A use without a row counts as permitted, so a new Use value needs a row in rules().
    return QString();
}

// The order of uses decides which reason is shown; an empty list gives empty text.
QString whyNot(LoginRole role, const QList<Use> &uses)
{
    for (Use use : uses) {
        if (QString why = whyNot(role, use); !why.isEmpty())
            return why;
    }
    return QString();
}

void forbid(QWidget *control, const QString &why)
{
    if (!control)
        return;
    control->setToolTip(why);
    control->setEnabled(false);
    // The mark keeps a repeated call from adding a second filter; the tooltip above is still
    // replaced by the newest reason.
    if (!control->property(kForbidden).toBool()) {
        control->setProperty(kForbidden, true);
        // The control is the filter's parent, so the filter lives exactly as long as it is needed.
        control->installEventFilter(new KeepDisabled(control));
    }
}

bool isForbidden(const QWidget *control)
{
    return control && control->property(kForbidden).toBool();
}

void gate(LoginRole role, Use use, const QList<QWidget *> &controls)
{
    const QString why = whyNot(role, use);
    if (why.isEmpty())
        return;
    for (QWidget *control : controls)
        forbid(control, why);
}

void follow(LoginRole role, Use use, QAction *action)
{
    if (!action)
        return;
    // Must be read before setToolTip() below overwrites it.
    const QString own = ownToolTip(action, action->toolTip());
    const QString why = whyNot(role, use);
    action->setEnabled(why.isEmpty());
    action->setToolTip(why.isEmpty() ? own : why);
}

// Not for a control held by forbid(): its filter would undo the enabling here.
void follow(LoginRole role, Use use, QWidget *control)
{
    if (!control)
        return;
    const QString own = ownToolTip(control, control->toolTip());
    const QString why = whyNot(role, use);
    control->setEnabled(why.isEmpty());
    control->setToolTip(why.isEmpty() ? own : why);
}

// Each right is tested separately, so a role with Insert but not Delete keeps add and loses del.
void forbidWrites(LoginRole role, const QString &table, const WriteControls &controls)
{
    const QString why = ServerPrivileges::refusalText(table);
    if (!ServerPrivileges::mayWrite(role, table, ServerPrivileges::Insert))
        forbid(controls.add, why);
    if (!ServerPrivileges::mayWrite(role, table, ServerPrivileges::Update)) {
        for (QWidget *w : controls.edit)
            forbid(w, why);
    }
    if (!ServerPrivileges::mayWrite(role, table, ServerPrivileges::Delete))
        forbid(controls.del, why);
}

Announcer *Announcer::instance()
{
    // Never deleted, so connections to it hold for the whole run.
    static Announcer *announcer = new Announcer;
    return announcer;
}

} // namespace RoleGate
