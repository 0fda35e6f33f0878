/*
 * Holds the database's tables as data and derives from it the lookups by name and the statements
 * that create the file. The definitions are built once, on the first call of tables(), and
 * table(), columnType() and createStatements() all read that one list, so a column added there
 * reaches each of them. Name lookups ignore case and report an unknown name by a null pointer or
 * an empty optional. The texts for error kinds and logical types are also defined here.
 */
#include "db/Schema.h"

#include "db/DbError.h"

QString DbError::kindName(Kind k)
{
    switch (k) {
    case None: return QStringLiteral("none");
    case FileNotFound: return QStringLiteral("file not found");
    case WrongPassword: return QStringLiteral("wrong password");
    case NotMasterFile: return QStringLiteral("not a master project file");
    case DamagedFile: return QStringLiteral("damaged file");
    case Locked: return QStringLiteral("locked");
    case DuplicateValue: return QStringLiteral("duplicate value");
    case InvalidData: return QStringLiteral("invalid data");
    case UnreadableData: return QStringLiteral("unreadable data");
    case ChangedByAnotherUser: return QStringLiteral("changed by another user");
    case OutcomeUnknown: return QStringLiteral("outcome unknown");
    case NotPermitted: return QStringLiteral("not permitted");
    case Failed: return QStringLiteral("failed");
    }
    // Reached only by a value outside the cases above. With no default case, a compiler can warn
    // when a new kind is left without a text.
    return QString();
}

// The pointer returned leads into this TableDef's own list, so it is good only as long as the
// TableDef is. An unknown name gives null.
const ColumnDef *TableDef::column(const QString &wanted) const
{
    for (const ColumnDef &c : columns) {
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

namespace Schema {

namespace {

using T = LogicalType;

// Each column is given as name, logical type and default. The order of the columns here is their
// order in CREATE TABLE, and also the order in which RecordSource::readableColumns lists them.
// Changing a definition changes only the statements for new tables; nothing here alters a table
// that exists.
std::vector<TableDef> buildTables()
{
    // An empty default means that columnDdl writes no DEFAULT clause. The yes/no columns all give
    // "0" instead, because they are NOT NULL and an insert that leaves them out would otherwise
    // fail.
    const QString no;
    return {
        {QStringLiteral("Job"), {
            {QStringLiteral("Job_ID"), T::Counter, no},
            {QStringLiteral("Job_Num"), T::WholeNumber, no},
            {QStringLiteral("Job_Code"), T::Text, no},
            {QStringLiteral("Job_Desc"), T::Text, no},
            {QStringLiteral("Job_Lead"), T::Text, no},
            {QStringLiteral("Job_Lead_Con"), T::Text, no},
            {QStringLiteral("Client"), T::Text, no},
            {QStringLiteral("Client_Contact"), T::Text, no},
            {QStringLiteral("Client_Address"), T::Text, no},
            {QStringLiteral("Client_Suburb"), T::Text, no},
            {QStringLiteral("Client_State"), T::Text, no},
            {QStringLiteral("Client_PostCode"), T::Text, no},
            {QStringLiteral("Client_Phone"), T::Text, no},
            {QStringLiteral("Client_Mob_Phone"), T::Text, no},
            {QStringLiteral("Client_Fax"), T::Text, no},
            {QStringLiteral("Client_Email"), T::Text, no},
            {QStringLiteral("Start_Date"), T::Date, no},
            {QStringLiteral("Exp_Finish_Date"), T::Date, no},
            {QStringLiteral("Quoted_Hours"), T::Number, no},
            {QStringLiteral("Hours_Cost"), T::Money, no},
            {QStringLiteral("Materials_Total"), T::Money, no},
            {QStringLiteral("Quoted_Amount"), T::Money, no},
            {QStringLiteral("Job_Complete"), T::YesNo, QStringLiteral("0")},
            {QStringLiteral("Invoice_Date"), T::Date, no},
            {QStringLiteral("Invoice_Paid"), T::Date, no},
            {QStringLiteral("Invoice_Notes"), T::Memo, no},
        }},
        {QStringLiteral("Job_Task"), {
            {QStringLiteral("Task_ID"), T::Counter, no},
            {QStringLiteral("Job_ID"), T::WholeNumber, no},
            {QStringLiteral("Step"), T::Number, no},
            {QStringLiteral("Task"), T::Text, no},
            {QStringLiteral("Task_Date"), T::Date, no},
            {QStringLiteral("Employee"), T::Text, no},
            {QStringLiteral("Hours"), T::Number, no},
            {QStringLiteral("Hour_Rate"), T::Money, no},
            {QStringLiteral("Sub_Total"), T::Money, no},
            {QStringLiteral("Task_Completed"), T::YesNo, QStringLiteral("0")},
            {QStringLiteral("Project"), T::Text, no},
            {QStringLiteral("Client"), T::Text, no},
        }},
        {QStringLiteral("Job_Materials"), {
            {QStringLiteral("Job_ID"), T::WholeNumber, no},
            {QStringLiteral("MaterialCode"), T::Text, no},
            {QStringLiteral("MaterialDesc"), T::Text, no},
            {QStringLiteral("Supplier"), T::Text, no},
            {QStringLiteral("Location"), T::Text, no},
            {QStringLiteral("Number"), T::Number, no},
            {QStringLiteral("UnitCost"), T::Money, no},
            {QStringLiteral("SubCost"), T::Money, no},
        }},
        {QStringLiteral("Job_Log"), {
            {QStringLiteral("Task_ID"), T::Counter, no},
            {QStringLiteral("Job_ID"), T::WholeNumber, no},
            {QStringLiteral("Job"), T::Text, no},
            {QStringLiteral("Client"), T::Text, no},
            {QStringLiteral("Employee"), T::Text, no},
            {QStringLiteral("Task"), T::Text, no},
            {QStringLiteral("S_Date"), T::Date, no},
            {QStringLiteral("Hours"), T::Number, no},
            {QStringLiteral("Est_JobCost"), T::Money, no},
            {QStringLiteral("Notes"), T::Text, no},
            {QStringLiteral("Job_Complete"), T::YesNo, QStringLiteral("0")},
            {QStringLiteral("Job_Completed"), T::Date, no},
        }},
        {QStringLiteral("Job_Log_Mat"), {
            {QStringLiteral("ID"), T::Counter, no},
            {QStringLiteral("Job_ID"), T::WholeNumber, no},
            {QStringLiteral("Task_ID"), T::WholeNumber, QStringLiteral("0")},
            {QStringLiteral("MatID"), T::WholeNumber, no},
            {QStringLiteral("MaterialCode"), T::Text, no},
            {QStringLiteral("MaterialDesc"), T::Text, no},
            {QStringLiteral("Number"), T::Number, no},
            {QStringLiteral("UnitCost"), T::Money, no},
            {QStringLiteral("SubCost"), T::Money, no},
            {QStringLiteral("DateUsed"), T::Date, no},
            {QStringLiteral("SumMat"), T::Number, no},
        }},
        {QStringLiteral("Employee"), {
            {QStringLiteral("ID"), T::Counter, no},
            {QStringLiteral("Emp_Name"), T::Text, no},
            {QStringLiteral("Type"), T::Text, no},
            {QStringLiteral("Contact"), T::Text, no},
            {QStringLiteral("Emp_CRate"), T::Money, no},
            {QStringLiteral("Emp_Incr"), T::Number, no},
            {QStringLiteral("Emp_SRate"), T::Money, no},
        }},
        {QStringLiteral("Client"), {
            {QStringLiteral("Client_ID"), T::Counter, no},
            {QStringLiteral("Code"), T::Text, no},
            {QStringLiteral("Client"), T::Text, no},
            {QStringLiteral("Client_Contact"), T::Text, no},
            {QStringLiteral("Client_Address"), T::Text, no},
            {QStringLiteral("Client_Suburb"), T::Text, no},
            {QStringLiteral("Client_State"), T::Text, no},
            {QStringLiteral("Client_PostCode"), T::Text, no},
            {QStringLiteral("Client_Phone"), T::Text, no},
            {QStringLiteral("Client_Mob_Phone"), T::Text, no},
            {QStringLiteral("Client_Fax"), T::Text, no},
            {QStringLiteral("Client_Email"), T::Text, no},
        }},
        {QStringLiteral("Materials"), {
            {QStringLiteral("Code"), T::Text, no},
            {QStringLiteral("Material"), T::Text, no},
            {QStringLiteral("Unit_Purchase_Price"), T::Money, no},
            {QStringLiteral("Pcent"), T::Number, no},
            {QStringLiteral("Unit_Sale_Price"), T::Money, no},
            {QStringLiteral("Supplier"), T::Text, no},
            {QStringLiteral("Location"), T::Text, no},
        }},
        {QStringLiteral("Standard_Task"), {
            {QStringLiteral("ST_ID"), T::Counter, no},
            {QStringLiteral("Standard_Task"), T::Text, no},
        }},
    };
}

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// Storage of each logical type.  CHECK constraints keep any writer, not only
// this program, from storing a value of the wrong kind: letters never reach a
// money column, dates are always ISO calendar dates.
QString columnDdl(const ColumnDef &c)
{
    const QString n = quoted(c.name);
    QString ddl;
    // What the cases rely on is SQLite's typing: a declared type only converts values where it can
    // and refuses nothing, so the CHECK is what turns a wrong kind away.
    switch (c.type) {
    case T::Counter:
        // An INTEGER PRIMARY KEY is the table's rowid under another name, so the key RecordSource
        // reads equals this column. AUTOINCREMENT keeps the number of a deleted row from being
        // given out again. The early return means a default on a counter column would be ignored.
        return n + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case T::Text:
    case T::Memo:
        // NOCASE makes comparisons, sorting and indexes on the column treat ASCII capitals and
        // small letters as equal, without the queries having to say so.
        ddl = n + QStringLiteral(" TEXT COLLATE NOCASE");
        break;
    case T::WholeNumber:
        // Null is let through, so the column may be left empty, while 1.5 and 'abc' are refused:
        // neither can be stored as an integer.
        ddl = n + QStringLiteral(" INTEGER CHECK (typeof(%1) IN ('integer','null'))").arg(n);
        break;
    case T::Money:
        // Money is held as an integer too, so sums are exact. An amount such as 12.5 is refused,
        // which means a writer has to bring amounts to a whole number first.
        ddl = n + QStringLiteral(" INTEGER CHECK (typeof(%1) IN ('integer','null'))").arg(n);
        break;
    case T::Number:
        // Whole values such as 3 are accepted next to fractions such as 2.5.
        ddl = n + QStringLiteral(" REAL CHECK (typeof(%1) IN ('real','integer','null'))").arg(n);
        break;
    case T::Date:
        // The null test has to come first, as typeof gives 'null' for an empty date and the second
        // half would refuse it. The pattern demands two digits for month and day, so '2000-1-5'
        // fails. With the year first and a fixed width, text order is date order, which sorting
        // and indexes on these columns use.
        ddl = n + QStringLiteral(" TEXT CHECK (%1 IS NULL OR (typeof(%1) = 'text' AND %1 GLOB "
                                 "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'))").arg(n);
        break;
    case T::YesNo:
        // NOT NULL is needed besides the CHECK, because SQL lets a CHECK pass when its result is
        // null, as it would be for a null value.
        ddl = n + QStringLiteral(" INTEGER NOT NULL CHECK (%1 IN (0, 1))").arg(n);
        break;
    }
    // The default is put into the statement as it stands, so it must be valid SQL: a number as is,
    // a text with its own quotes.
    if (!c.defaultValue.isEmpty())
        ddl += QStringLiteral(" DEFAULT ") + c.defaultValue;
    return ddl;
}

} // namespace

const std::vector<TableDef> &tables()
{
    // A static local is built once, even when several threads call first at the same time. The
    // vector is const and lives until the program ends, so pointers from table() may be kept.
    static const std::vector<TableDef> all = buildTables();
    return all;
}

// Callers must test for null, as columnType() below does.
const TableDef *table(const QString &name)
{
    for (const TableDef &t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// An unknown table and an unknown column give the same empty result.
std::optional<LogicalType> columnType(const QString &tableName, const QString &columnName)
{
    if (const TableDef *t = table(tableName)) {
        if (const ColumnDef *c = t->column(columnName))
            return c->type;
    }
    return std::nullopt;
}

// Types for result columns that carry a computed value under a name of their own. SumMat is also a
// column of Job_Log_Mat, where it is a number and not money, so a caller that asks both this and
// columnType() gets different answers for that name.
std::optional<LogicalType> aliasType(const QString &alias)
{
    static const QList<QPair<QString, LogicalType>> aliases = {
        {QStringLiteral("TotHrs"), T::Number},     {QStringLiteral("SubT"), T::Money},
        {QStringLiteral("Mat_Total"), T::Money},   {QStringLiteral("SumHrs"), T::Number},
        {QStringLiteral("SumLab"), T::Money},      {QStringLiteral("SumMat"), T::Money},
        {QStringLiteral("TotEstCost"), T::Money},  {QStringLiteral("TotLab"), T::Money},
        {QStringLiteral("TotMat"), T::Money},      {QStringLiteral("DateStarted"), T::Date},
        {QStringLiteral("LastDate"), T::Date},
    };
    for (const auto &[name, type] : aliases) {
        // The alias is compared without regard to case, as SQL does with names, so "sumlab" is
        // money too.
        if (name.compare(alias, Qt::CaseInsensitive) == 0)
            return type;
    }
    return std::nullopt;
}

QString createTableStatement(const TableDef &t)
{
    QStringList cols;
    for (const ColumnDef &c : t.columns)
        cols << columnDdl(c);
    // A table constraint has to follow the column definitions. Emp_Name is a NOCASE text, so two
    // employees whose names differ only in the case of ASCII letters count as duplicates; several
    // rows with a null name are allowed.
    if (t.name == QLatin1String("Employee"))
        cols << QStringLiteral("UNIQUE (\"Emp_Name\")");
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(quoted(t.name), cols.join(QStringLiteral(",\n  ")));
}

QStringList createStatements()
{
    QStringList statements;
    // The tables come first, since an index can only be created on a table that exists; the list
    // must be run in its order. The statements have no IF NOT EXISTS, so they suit a new database
    // and fail on one that already has these tables.
    for (const TableDef &t : tables())
        statements << createTableStatement(t);
    // What the screens look rows up by.
    const QList<QPair<QString, QString>> indexes = {
        {QStringLiteral("Job_Task"), QStringLiteral("Job_ID")},
        {QStringLiteral("Job_Task"), QStringLiteral("Project")},
        {QStringLiteral("Job_Task"), QStringLiteral("Employee")},
        {QStringLiteral("Job_Task"), QStringLiteral("Client")},
        {QStringLiteral("Job_Materials"), QStringLiteral("Job_ID")},
        {QStringLiteral("Job_Log"), QStringLiteral("Job_ID")},
        {QStringLiteral("Job_Log"), QStringLiteral("S_Date")},
        {QStringLiteral("Job_Log"), QStringLiteral("Employee")},
        {QStringLiteral("Job_Log"), QStringLiteral("Client")},
        {QStringLiteral("Job_Log"), QStringLiteral("Job")},
        {QStringLiteral("Job_Log_Mat"), QStringLiteral("Job_ID")},
        {QStringLiteral("Job_Log_Mat"), QStringLiteral("Task_ID")},
        {QStringLiteral("Job"), QStringLiteral("Job_Num")},
        {QStringLiteral("Job"), QStringLiteral("Job_Desc")},
        {QStringLiteral("Client"), QStringLiteral("Client")},
        {QStringLiteral("Materials"), QStringLiteral("Material")},
    };
    // The pair Job_Task and Job_ID gives the index idx_Job_Task_Job_ID. Index names share one
    // namespace within a SQLite database, so the table's name is part of each.
    for (const auto &[tableName, column] : indexes) {
        statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                          .arg(quoted(QStringLiteral("idx_%1_%2").arg(tableName, column)), quoted(tableName), quoted(column));
    }
    // A project's totals of labour, hours and materials used: the amounts
    // ride in an index of their own after the project's key, so one
    // project's sums read only its own index entries, never the rows, however
    // long the log grows.  (The key's plain index keeps its order of the
    // rows by key for the screens that read a project's rows in order.)
    const QList<QPair<QString, QStringList>> sums = {
        {QStringLiteral("Job_Log"), {QStringLiteral("Job_ID"), QStringLiteral("Est_JobCost"), QStringLiteral("Hours")}},
        {QStringLiteral("Job_Log_Mat"), {QStringLiteral("Job_ID"), QStringLiteral("Task_ID"), QStringLiteral("SubCost")}},
    };
    // The order of the columns matters: Job_ID stands first so that one project's entries lie
    // together, and the amounts after it only need to be present. A query that uses a column
    // outside the list has to go to the rows again, so a new total needs its column added here.
    for (const auto &[tableName, columns] : sums) {
        QStringList quotedColumns;
        for (const QString &c : columns)
            quotedColumns << quoted(c);
        statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                          .arg(quoted(QStringLiteral("idx_%1_Sums").arg(tableName)), quoted(tableName),
                               quotedColumns.join(QStringLiteral(", ")));
    }
    // The estimated tasks still open, by due date (then key): the tasks not
    // completed screen and report read their first rows from it without
    // sorting every task.  Only open tasks are in it, so a filter by name
    // still finds its few rows by the name's own index.
    statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3) WHERE %4 = 0")
                      .arg(quoted(QStringLiteral("idx_Job_Task_Open_Due")), quoted(QStringLiteral("Job_Task")),
                           quoted(QStringLiteral("Task_Date")), quoted(QStringLiteral("Task_Completed")));
    return statements;
}

// Gives the type's name as lower-case words for messages.
QString typeName(LogicalType type)
{
    switch (type) {
    case T::Counter: return QStringLiteral("counter");
    case T::Text: return QStringLiteral("text");
    case T::Memo: return QStringLiteral("memo");
    case T::WholeNumber: return QStringLiteral("whole number");
    case T::Number: return QStringLiteral("number");
    case T::Money: return QStringLiteral("money");
    case T::Date: return QStringLiteral("date");
    case T::YesNo: return QStringLiteral("yes/no");
    }
    // As in kindName, this covers only a value outside the enumeration.
    return QString();
}

} // namespace Schema
