#pragma once

#include <QStringList>

class QTextStream;

// `tallyvane-admin field-access LABOUR [--revoke] [--master LOCATION]`: makes
// a new access code for a labourer and prints it alone on standard output
// (for scripts), or revokes the labourer's code.  Returns the exit status:
// 0 done, 1 failed (said on err), 2 wrong arguments.
namespace FieldAccessCommand {

int run(const QStringList &args, QTextStream &out, QTextStream &err);
QString usageLine();

} // namespace FieldAccessCommand
