/*
 * Runs the field-access command from its arguments to its exit status. It opens the master
 * project, finds the labourer by name and then either revokes the code or issues a new one through
 * FieldAccess. Only a new code goes to out; failures and confirmations go to err, so a script can
 * capture out as it is.
 */
#include "field/FieldAccessCommand.h"

#include "db/Availability.h"
#include "db/CommandArguments.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "field/FieldAccess.h"

#include <QTextStream>

namespace FieldAccessCommand {

QString usageLine()
{
    return QStringLiteral("tallyvane-admin field-access LABOUR [--revoke] [--master LOCATION]");
}

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandArguments a;
    // Exactly one plain argument is accepted, so a name of two words has to be quoted in the
    // shell.
    if (!a.parse(args, {{QStringLiteral("--master")}, {QStringLiteral("--revoke")}, {}}) || a.plain().size() != 1
        || a.plain().first().trimmed().isEmpty())
        return 2;
    const QString labour = a.plain().first();
    // Without --master the location from the settings is used.
    const QString master = a.value(QStringLiteral("--master"), Settings::location());
    const bool revoke = a.has(QStringLiteral("--revoke"));
    auto fail = [&err](const QString &text) {
        err << "tallyvane-admin: " << Database::displayLocation(text) << "\n";
        err.flush();
        return 1;
    };
    DbError error;
    const std::shared_ptr<Database> db = Database::open(master, Settings::passwordFor(master), &error);
    if (!db)
        return fail(QStringLiteral("%1: %2").arg(Database::displayLocation(master), Availability::messageFor(error, master).text));
    const auto labourer = FieldAccess::findLabourer(*db, labour, &error);
    // findLabourer() returns nothing both for an error and for an unknown name, so the error has
    // to be looked at first.
    if (error)
        return fail(error.detail);
    if (!labourer)
        return fail(QStringLiteral("%1 is not on the Labour list of %2.").arg(labour, Database::displayLocation(master)));
    if (revoke) {
        if (!FieldAccess::revoke(*db, *labourer, &error))
            return fail(QStringLiteral("The access code of %1 could not be revoked (%2).").arg(labourer->name, error.detail));
        err << "The field access code of " << labourer->name << " is revoked; their phone sessions end.\n";
        err.flush();
        return 0;
    }
    const QString code = FieldAccess::issue(*db, *labourer, &error);
    if (code.isEmpty())
        return fail(QStringLiteral("No access code could be made for %1 (%2).").arg(labourer->name, error.detail));
    out << code << "\n";
    out.flush();
    err << "The new field access code of " << labourer->name
        << " is shown only now; any earlier code of theirs no longer works.\n";
    err.flush();
    return 0;
}

} // namespace FieldAccessCommand
