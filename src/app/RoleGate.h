#pragma once

#include "db/LoginRole.h"

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QWidget;

// Controls that the login's role may not use: disabled for as long as the
// screen lives (whatever the screen itself would enable later), with a
// tooltip that says why.  What a role may read and write is
// ServerPrivileges'; the table below only says which of those rights each
// thing the program offers needs, and in what words a refusal is put.
namespace RoleGate {

// What a menu item, button or other control lets the user do.
enum class Use {
    AddProject,       // a new project
    ChangeProject,    // a project's name, client, dates and totals
    DeleteProject,
    ChangeEstimate,   // the estimated tasks and materials of a project
    InvoiceProject,   // a project's invoice date, payment date and notes
    LogWork,          // a new log entry (task entry)
    LogMaterials,     // the materials used on a log entry
    ChangeLog,        // correcting a log entry
    DeleteLog,
    SeeClients,
    SeeCosts,         // what work and materials cost (the log's costs)
    SeeQuotes,        // the amounts quoted and estimated for projects
    AddClient,
    AddLabour,
    AddMaterial,
    SeeInvoices,
    IssueInvoices,    // issuing an invoice or a credit note
    RecordPayments,
    SeeBusiness,
    ChangeBusiness,   // the business details
    FieldLogging,     // the labourers' phone access codes
    BackUp,           // a copy of the whole master project
};

// Why the role may not do it ("Your login may not change estimates"), or
// empty when it may.
QString whyNot(LoginRole role, Use use);
// The same for the first of uses the role may not make.
QString whyNot(LoginRole role, const QList<Use> &uses);

// Keeps control disabled, with why as its tooltip.  Null controls are
// passed over.
void forbid(QWidget *control, const QString &why);
// Whether forbid() holds the control.
bool isForbidden(const QWidget *control);
// Forbids each control when the role may not do what it does.
void gate(LoginRole role, Use use, const QList<QWidget *> &controls);

// For things that outlive a connection (the main window's menu and
// toolbar): disabled with the reason while the role may not use them,
// enabled again with their own tooltip when the role changes.
void follow(LoginRole role, Use use, QAction *action);
void follow(LoginRole role, Use use, QWidget *control);

// The usual add / edit-and-save / delete buttons of a screen that writes
// table: each one the role may not use is forbidden, with the words of the
// refusal ("Your login may not change labour rates").
struct WriteControls {
    QWidget *add = nullptr;
    QList<QWidget *> edit;
    QWidget *del = nullptr;
};
void forbidWrites(LoginRole role, const QString &table, const WriteControls &controls);

// Told the role of each connection a screen opens, so that the main window
// follows the role of the master project in use.
class Announcer : public QObject
{
    Q_OBJECT
public:
    static Announcer *instance();
    void announce(LoginRole role) { emit roleKnown(role); }
signals:
    void roleKnown(LoginRole role);
};

} // namespace RoleGate
