#pragma once

#include "db/DbError.h"

#include <QString>

class QWidget;

// The one way every screen treats a write the database refused: the same
// message for the same kind of refusal, the screen stays open with
// everything typed, and the offending field gets the focus with its text
// selected.  Nothing of the refused write is stored.
namespace Refusals {

QString invalidDataText();   // "Incorrect data type entered in a field, please correct."
QString invalidDataTitle();  // " Invalid Data"
QString lockedText();        // the locked-file wording of the availability check
QString changedByAnotherUserText();

// Shows the message for error.  Invalid data has its own title; a lock and
// a row changed by another user are titled with title (the action, such as
// " Unable to Save"); any other failure shows otherText with the engine's
// detail in place of %1, under title.
void report(QWidget *screen, const DbError &error, const QString &title, const QString &otherText);

// Gives field the focus with its text selected, bringing forward the tab
// page that holds it.
void focusField(QWidget *field);

} // namespace Refusals
