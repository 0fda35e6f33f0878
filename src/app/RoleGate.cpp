#include "app/RoleGate.h"

#include "db/ServerPrivileges.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace RoleGate {

namespace {

const char *const kForbidden = "tallyvaneForbidden";

// Disables the control again whenever anything enables it.
class KeepDisabled : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->isEnabled())
                w->setEnabled(false);
        }
        return false;
    }
};

} // namespace

void forbid(QWidget *control, const QString &why)
{
    if (!control)
        return;
    control->setToolTip(why);
    control->setEnabled(false);
    if (!control->property(kForbidden).toBool()) {
        control->setProperty(kForbidden, true);
        control->installEventFilter(new KeepDisabled(control));
    }
}

bool isForbidden(const QWidget *control)
{
    return control && control->property(kForbidden).toBool();
}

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

} // namespace RoleGate
