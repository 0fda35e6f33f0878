#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The four master lists a CSV file can be imported into, and for each of its
// columns the headings that name it in a file: the captions the list's
// screen shows (grid headings and entry labels) and the column's own name.
// Headings match case-insensitively, with a trailing ':' or '.' and the
// difference between '_' and a space ignored.
struct ImportColumn
{
    QString column;
    QStringList headings;  // captions, the column name comes on top
};

struct ImportList
{
    enum class Kind { Clients, Labour, Materials, StandardTasks };
    Kind kind;
    QString table;
    QString title;           // as the user names the list ("Materials")
    QString matchColumn;     // an imported row is the stored row with the same value here
    QString matchCaption;    // that column as the user knows it ("code", "name")
    QList<ImportColumn> columns;
    QStringList ignoredColumns;  // recognised but never imported (keys the database assigns)
    QStringList requiredToAdd;   // the fields the screen's Add needs filled
    // A price worked out from a cost and a percentage increase, as the
    // screen does while they are typed (RateComputation); empty when the
    // list has none.
    struct PriceRule {
        QString cost, percent, price;
    } priceRule;

    const ImportColumn *column(const QString &name) const;  // by column name, case-insensitive
    // The column a heading names; empty when none.
    QString columnForHeading(const QString &heading) const;
    // The heading the user knows a column by (its first caption).
    QString captionOf(const QString &column) const;
    bool ignoresHeading(const QString &heading) const;
};

namespace ImportLists {

const QList<ImportList> &all();
// By table name, title or a short name ("Client", "Clients", "Labour",
// "Employee", "Materials", "Standard_Task", "StandardTasks", "tasks"),
// case-insensitive; null when none.
const ImportList *find(const QString &name);
// A heading as compared: lower case, trimmed, a trailing ':' or '.' dropped,
// '_' and runs of spaces as one space.
QString normalisedHeading(const QString &heading);

} // namespace ImportLists
