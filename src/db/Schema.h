#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The nine tables of the master project file: names, columns in their stored
// order and the logical type of each column.  Everything that needs to know a
// column's type (conversion of typed text, grid formats, the admin tool that
// writes new files, the check that a file is a master file) reads it here.
enum class LogicalType {
    Counter,      // assigned by the database, never reused
    Text,
    Memo,
    WholeNumber,
    Number,       // decimal (hours, counts, percentages)
    Money,        // exact, stored as a count of ten-thousandths
    Date,         // calendar date stored as ISO text, NULL when empty
    YesNo         // 1 or 0
};

struct ColumnDef
{
    QString name;
    LogicalType type;
    QString defaultValue;  // SQL literal, empty for none
};

struct TableDef
{
    QString name;
    std::vector<ColumnDef> columns;
    const ColumnDef *column(const QString &name) const;  // case-insensitive
};

namespace Schema {

const std::vector<TableDef> &tables();
const TableDef *table(const QString &name);  // case-insensitive
std::optional<LogicalType> columnType(const QString &table, const QString &column);
// Types of the computed values that queries return under fixed names
// ("SumMat" of Sum(SubCost), "TotHrs" of Sum(Hours), ...).
std::optional<LogicalType> aliasType(const QString &alias);

// CREATE TABLE and CREATE INDEX statements of a new master file.
QStringList createStatements();
// The file's CREATE TABLE statement of one table (also of tables kept
// beside the nine, declared the same way).
QString createTableStatement(const TableDef &table);

QString typeName(LogicalType type);

} // namespace Schema
