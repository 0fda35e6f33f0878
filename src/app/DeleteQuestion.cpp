/*
 * Words delete confirmations and puts them to the user through Messages::confirm. item() joins the
 * trimmed parts, work() and quantity() build their phrases on it, and confirmMaterialRemoval()
 * chains shown(), quantity() and confirm(). No record is deleted here; the bool only reports the
 * answer.
 */
#include "app/DeleteQuestion.h"

#include "app/Messages.h"
#include "db/Formatting.h"
#include "db/RecordSet.h"

namespace DeleteQuestion {

QString text(const QString &question, const QString &item)
{
    return item.isEmpty() ? question : question + QStringLiteral("\n\n") + item;
}

bool confirm(QWidget *parent, const QString &question, const QString &item, const QString &title)
{
    return Messages::confirm(parent, text(question, item), title);
}

// Punctuation depends on what has been gathered so far: "Pipe" with detail "P1" and no lead gives
// "Pipe (P1)", while "P1" alone stays bare, without brackets.
QString item(const QString &lead, const QString &name, const QString &detail)
{
    QString result = lead.trimmed();
    const QString main = name.trimmed();
    if (!main.isEmpty())
        result = result.isEmpty() ? main : result + QStringLiteral(" – ") + main;
    const QString extra = detail.trimmed();
    if (!extra.isEmpty())
        result = result.isEmpty() ? extra : result + QStringLiteral(" (") + extra + QLatin1Char(')');
    return result;
}

QString work(const QString &lead, const QString &task, const QString &person, double hoursWorked)
{
    const QString who = person.trimmed();
    return item(lead, task, who.isEmpty() ? hours(hoursWorked) : who + QStringLiteral(", ") + hours(hoursWorked));
}

QString quantity(const QString &number, const QString &material, const QString &code)
{
    const QString named = item(QString(), material, code);
    const QString count = number.trimmed();
    return count.isEmpty() ? named : count + QStringLiteral(" × ") + named;
}

QString hours(double value)
{
    // Exactly 1 takes the singular; 0, 0.5 and 2 all take "hours".
    return Formatting::generalNumber(value) + (value == 1.0 ? QStringLiteral(" hour") : QStringLiteral(" hours"));
}

QString shown(const RecordSet *rows, const QString &column)
{
    // The pointer is tested first, so null rows give an empty text instead of a call through null.
    return rows && rows->hasCurrent() ? Formatting::displayText(rows->value(column)) : QString();
}

bool confirmMaterialRemoval(QWidget *parent, const RecordSet *rows)
{
    const QString material = quantity(shown(rows, QStringLiteral("Number")), shown(rows, QStringLiteral("MaterialDesc")),
                                      shown(rows, QStringLiteral("MaterialCode")));
    return confirm(parent, QStringLiteral("Are you sure you want to remove this Material?"), material);
}

} // namespace DeleteQuestion
