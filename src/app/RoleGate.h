#pragma once

#include "db/LoginRole.h"

#include <QList>
#include <QString>

class QWidget;

// Controls that the login's role may not use: disabled for as long as the
// screen lives (whatever the screen itself would enable later), with a
// tooltip that says why.  What a role may do is ServerPrivileges'; this is
// only how a screen shows it.
namespace RoleGate {

// Keeps control disabled, with why as its tooltip.  Null controls are
// passed over.
void forbid(QWidget *control, const QString &why);
// Whether forbid() holds the control.
bool isForbidden(const QWidget *control);

// The usual add / edit-and-save / delete buttons of a screen that writes
// table: each one the role may not use is forbidden, with the words of the
// refusal ("Your login may not change labour rates").
struct WriteControls {
    QWidget *add = nullptr;
    QList<QWidget *> edit;
    QWidget *del = nullptr;
};
void forbidWrites(LoginRole role, const QString &table, const WriteControls &controls);

} // namespace RoleGate
