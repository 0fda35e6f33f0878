#pragma once

#include <QString>

class QWidget;
class RecordSet;

// The question asked before anything is deleted: the screen's own question,
// then, on a line of its own, the item it would delete, so that the user sees
// what goes before answering.  No is the answer Enter gives.
//
//     Are you sure you want to remove this Task?
//
//     Step 1 – Install (Ann, 3 hours)
namespace DeleteQuestion {

// The question with the item below it.
QString text(const QString &question, const QString &item);
// Asks it (Yes/No, question icon, No by default); true only for Yes.
bool confirm(QWidget *parent, const QString &question, const QString &item,
             const QString &title = QStringLiteral("Delete Confirmation"));

// An item as "lead – name (detail)"; empty parts are left out with their
// punctuation ("Acme", "AC – Acme", "Ann (Employee)").
QString item(const QString &lead, const QString &name, const QString &detail = QString());
// A piece of work: "Step 1 – Install (Ann, 3 hours)".
QString work(const QString &lead, const QString &task, const QString &person, double hours);
// A number of a material: "10 × Pipe (P1)".
QString quantity(const QString &number, const QString &material, const QString &code);
// "1 hour", "2.5 hours".
QString hours(double value);
// The current row's value of a column as the screens show it; empty when
// there is no current row.
QString shown(const RecordSet *rows, const QString &column);
// Asks before the current row of materials (used or estimated) is removed,
// naming its number, material and code; true only for Yes.
bool confirmMaterialRemoval(QWidget *parent, const RecordSet *rows);

} // namespace DeleteQuestion
