#pragma once

#include "db/DbError.h"

#include <QString>

class QWidget;

// The one way every screen treats a write the database refused: the same
// message for the same kind of refusal, the screen stays open with
// everything typed, and the offending field gets the focus with its text
// selected.  Nothing of the refused write is stored.  Also the one rule for
// the names a copy of the master file may not be written under.
namespace Refusals {

QString invalidDataText();   // "Incorrect data type entered in a field, please correct."
QString invalidDataTitle();  // " Invalid Data"
QString lockedText();        // the locked-file wording of the availability check
QString changedByAnotherUserText();

// Shows the message for error.  Invalid data has its own title; a write the
// login's role may not make says so ("Your login may not change labour
// rates"); that, a lock and a row changed by another user are titled with
// title (the action, such as
// " Unable to Save"); any other failure shows otherText with the engine's
// detail in place of %1, under title.
void report(QWidget *screen, const DbError &error, const QString &title, const QString &otherText);
// The text of that message, for front ends without message boxes.
QString text(const DbError &error, const QString &otherText);

// Shows the message for a delete the database refused, titled
// " Unable to Delete": the locked-file wording for a lock, as for any other
// refused write, else "The <what> could not be deleted (<the engine's
// detail>). Nothing was changed."  The rows stay as they were.
void reportDelete(QWidget *screen, const DbError &error, const QString &what);

// Why a copy of the master file in use may not be written at target (a
// sentence that names the reason), or empty when it may.  Refused are:
// - a name holding a control character: the system would cut the name
//   short at a NUL and write another file than the one named;
// - the files the database engine keeps beside the master (its rollback
//   journal "<master>-journal", and "-wal" and "-shm"): the engine takes a
//   file of that name for its own and deletes it when the master is next
//   opened.
QString copyTargetRefusal(const QString &master, const QString &target);

// Gives field the focus with its text selected, bringing forward the tab
// page that holds it.
void focusField(QWidget *field);

} // namespace Refusals
