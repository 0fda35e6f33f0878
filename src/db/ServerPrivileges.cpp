#include "db/ServerPrivileges.h"

#include "db/ExtraTables.h"
#include "db/Money.h"
#include "db/Schema.h"

#include <QList>

#include <algorithm>

namespace ServerPrivileges {

namespace {

using R = LoginRole;

// ---- The rights ----------------------------------------------------------------
//
// The manager reads and writes every table.  The bookkeeper and the viewer
// read every table, the labourer the tables of labourerTables(), each but the
// columns listed here; each writes only what writesTable() gives it.

struct Hidden {
    LoginRole role;
    const char *table;
    QStringList columns;  // the columns it may not read
};

// Cost rates and purchase prices, and what reveals them (a mark-up together
// with the price it marks up gives the cost).
const QStringList kCostRates{QStringLiteral("Emp_CRate"), QStringLiteral("Emp_Incr")};
const QStringList kPurchasePrices{QStringLiteral("Unit_Purchase_Price"), QStringLiteral("Pcent")};

const QList<Hidden> &hiddenTable()
{
    static const QList<Hidden> hidden = {
        {R::Viewer, "Employee", kCostRates},
        {R::Viewer, "Materials", kPurchasePrices},
        // A labourer reads projects, tasks, standard tasks and the materials'
        // codes and descriptions; no rate, price, amount or invoice, nor
        // anything that copies one (the log's cost is hours times the rate).
        {R::Labourer, "Employee", kCostRates + QStringList{QStringLiteral("Emp_SRate")}},
        {R::Labourer, "Materials", kPurchasePrices + QStringList{QStringLiteral("Unit_Sale_Price")}},
        {R::Labourer, "Job", {QStringLiteral("Hours_Cost"), QStringLiteral("Materials_Total"),
                              QStringLiteral("Quoted_Amount"), QStringLiteral("Invoice_Date"),
                              QStringLiteral("Invoice_Paid"), QStringLiteral("Invoice_Notes")}},
        {R::Labourer, "Job_Task", {QStringLiteral("Hour_Rate"), QStringLiteral("Sub_Total")}},
        {R::Labourer, "Job_Materials", {QStringLiteral("UnitCost"), QStringLiteral("SubCost")}},
        {R::Labourer, "Job_Log", {QStringLiteral("Est_JobCost")}},
        {R::Labourer, "Job_Log_Mat", {QStringLiteral("UnitCost"), QStringLiteral("SubCost")}},
    };
    return hidden;
}

// The tables a labourer reads at all (less the columns above); every other
// table, the clients and the invoices among them, is out of its sight until
// it is named here.  Of the field entries it reads its own (row-level
// security).
const QStringList &labourerTables()
{
    static const QStringList tables{QStringLiteral("Job"), QStringLiteral("Job_Task"), QStringLiteral("Job_Materials"),
                                    QStringLiteral("Job_Log"), QStringLiteral("Job_Log_Mat"), QStringLiteral("Employee"),
                                    QStringLiteral("Materials"), QStringLiteral("Standard_Task"),
                                    QStringLiteral("Field_Entry")};
    return tables;
}

// Tables only the manager reads: the hashes of the labourers' phone access
// codes.
const QStringList &managerTables()
{
    static const QStringList tables{QStringLiteral("Field_Access")};
    return tables;
}

// The rows of a table a labourer reads (its own), as a condition on the
// table's columns; %1 is the schema.  The log's are written out with its
// other policies below.
const QList<QPair<QString, QString>> &labourersOwnRows()
{
    static const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("Field_Entry"), QStringLiteral("employee_id IN (SELECT %1.tallyvane_labour_ids())")},
    };
    return rows;
}

// A table may have more than one row for a role: each gives its writes
// with its own columns.
struct Writes {
    LoginRole role;
    const char *table;
    int writes;           // Write flags
    QStringList columns;  // what Insert and Update may name; empty: every column
};

const QList<Writes> &writesTable()
{
    static const QList<Writes> writes = {
        // The bookkeeper keeps the clients, invoices projects, records
        // payments and marks projects complete.
        {R::Bookkeeper, "Client", Insert | Update | Delete, {}},
        {R::Bookkeeper, "Job", Update, {QStringLiteral("Job_Complete"), QStringLiteral("Invoice_Date"),
                                        QStringLiteral("Invoice_Paid"), QStringLiteral("Invoice_Notes")}},
        // The labourer adds and corrects log entries and materials used
        // (only its own, by row-level security), and marks the estimated
        // task it completed.  The costs are filled in by the server.
        {R::Labourer, "Job_Log", Insert | Update,
         {QStringLiteral("Job_ID"), QStringLiteral("Job"), QStringLiteral("Client"), QStringLiteral("Employee"),
          QStringLiteral("Task"), QStringLiteral("S_Date"), QStringLiteral("Hours"), QStringLiteral("Notes"),
          QStringLiteral("Job_Complete"), QStringLiteral("Job_Completed")}},
        {R::Labourer, "Job_Log_Mat", Insert | Update | Delete,
         {QStringLiteral("Job_ID"), QStringLiteral("Task_ID"), QStringLiteral("MaterialCode"),
          QStringLiteral("MaterialDesc"), QStringLiteral("Number"), QStringLiteral("DateUsed")}},
        {R::Labourer, "Job_Task", Update, {QStringLiteral("Task_Completed")}},
        // The bookkeeper issues invoices and credit notes and records
        // payments: it adds them, takes the business's next invoice number,
        // marks an invoice credited and frees the work a credit note gives
        // back.  An issued invoice is not changed otherwise, and the business
        // details are the manager's.
        {R::Bookkeeper, "Business", Update, {QStringLiteral("Next_Number")}},
        {R::Bookkeeper, "Invoice", Insert, {}},
        {R::Bookkeeper, "Invoice", Update, {QStringLiteral("Credited_By")}},
        {R::Bookkeeper, "Invoice_Line", Insert, {}},
        {R::Bookkeeper, "Invoice_Billed", Insert | Delete, {}},
        {R::Bookkeeper, "Invoice_Payment", Insert, {}},
    };
    return writes;
}

// What a refusal names: the words for each table's contents.
QString contentsOf(const QString &table)
{
    static const QList<QPair<QString, QString>> words = {
        {QStringLiteral("Employee"), QStringLiteral("labour rates")},
        {QStringLiteral("Client"), QStringLiteral("clients")},
        {QStringLiteral("Materials"), QStringLiteral("materials")},
        {QStringLiteral("Standard_Task"), QStringLiteral("standard tasks")},
        {QStringLiteral("Job"), QStringLiteral("projects")},
        {QStringLiteral("Job_Task"), QStringLiteral("estimates")},
        {QStringLiteral("Job_Materials"), QStringLiteral("estimates")},
        {QStringLiteral("Job_Log"), QStringLiteral("this log entry")},
        {QStringLiteral("Job_Log_Mat"), QStringLiteral("the materials used on this log entry")},
        {QStringLiteral("Business"), QStringLiteral("the business details")},
        {QStringLiteral("Invoice"), QStringLiteral("invoices")},
        {QStringLiteral("Invoice_Line"), QStringLiteral("invoices")},
        {QStringLiteral("Invoice_Billed"), QStringLiteral("invoices")},
        {QStringLiteral("Invoice_Payment"), QStringLiteral("invoices")},
        {QStringLiteral("Field_Access"), QStringLiteral("field access codes")},
        {QStringLiteral("Field_Entry"), QStringLiteral("field entries")},
    };
    for (const auto &[name, text] : words) {
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return text;
    }
    return QStringLiteral("this");
}

const Hidden *hiddenOf(LoginRole role, const QString &table)
{
    for (const Hidden &h : hiddenTable()) {
        if (h.role == role && table.compare(QLatin1String(h.table), Qt::CaseInsensitive) == 0)
            return &h;
    }
    return nullptr;
}

QList<const Writes *> writesOf(LoginRole role, const QString &table)
{
    QList<const Writes *> found;
    for (const Writes &w : writesTable()) {
        if (w.role == role && table.compare(QLatin1String(w.table), Qt::CaseInsensitive) == 0)
            found << &w;
    }
    return found;
}

// The columns of a table of the schema or of a table set kept beside it.
const TableDef *definitionOf(const QString &table)
{
    if (const TableDef *t = Schema::table(table))
        return t;
    for (const ExtraTables::TableSet *set : ExtraTables::all()) {
        for (const TableDef &t : set->tables) {
            if (t.name.compare(table, Qt::CaseInsensitive) == 0)
                return &t;
        }
    }
    return nullptr;
}

bool contains(const QStringList &list, const QString &name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

} // namespace

bool mayReadTable(LoginRole role, const QString &table)
{
    if (role == R::None)
        return false;
    if (role == R::Labourer && !contains(labourerTables(), table))
        return false;
    return role == R::Manager || !contains(managerTables(), table);
}

bool mayReadColumn(LoginRole role, const QString &table, const QString &column)
{
    if (!mayReadTable(role, table))
        return false;
    const Hidden *h = hiddenOf(role, table);
    return !h || !contains(h->columns, column);
}

QStringList hiddenColumns(LoginRole role, const QString &table)
{
    QStringList hidden;
    if (const TableDef *t = definitionOf(table)) {
        for (const ColumnDef &c : t->columns) {
            if (!mayReadColumn(role, table, c.name))
                hidden << c.name;
        }
    }
    return hidden;
}

bool mayWrite(LoginRole role, const QString &table, Write write)
{
    if (role == R::Manager)
        return true;
    for (const Writes *w : writesOf(role, table)) {
        if (w->writes & write)
            return true;
    }
    return false;
}

bool mayUpdateColumn(LoginRole role, const QString &table, const QString &column)
{
    if (role == R::Manager)
        return true;
    for (const Writes *w : writesOf(role, table)) {
        if ((w->writes & Update) && (w->columns.isEmpty() || contains(w->columns, column)))
            return true;
    }
    return false;
}

bool mayReadEverything(LoginRole role)
{
    QStringList tables;
    for (const TableDef &t : Schema::tables())
        tables << t.name;
    for (const ExtraTables::TableSet *set : ExtraTables::all()) {
        for (const TableDef &t : set->tables)
            tables << t.name;
    }
    return std::all_of(tables.cbegin(), tables.cend(), [role](const QString &table) {
        return mayReadTable(role, table) && hiddenColumns(role, table).isEmpty();
    });
}

QStringList onDemandTables()
{
    QStringList tables;
    for (const ExtraTables::TableSet *set : ExtraTables::all()) {
        for (const TableDef &t : set->tables)
            tables << t.name;
    }
    return tables;
}

bool filledByServer(LoginRole role, const QString &table, const QString &column)
{
    if (role != R::Labourer)
        return false;
    if (table.compare(QLatin1String("Job_Log"), Qt::CaseInsensitive) == 0)
        return column.compare(QLatin1String("Est_JobCost"), Qt::CaseInsensitive) == 0;
    if (table.compare(QLatin1String("Job_Log_Mat"), Qt::CaseInsensitive) == 0)
        return contains({QStringLiteral("UnitCost"), QStringLiteral("SubCost")}, column);
    return false;
}

QString refusalText(const QString &table)
{
    return QStringLiteral("Your login may not change %1").arg(contentsOf(table));
}

QString readRefusalText(const QString &table)
{
    QString what = contentsOf(table);
    if (what.startsWith(QLatin1String("this ")) || what.startsWith(QLatin1String("the ")))
        what = QStringLiteral("the log");
    return QStringLiteral("Your login may not read %1").arg(what);
}

// ---- The SQL ----------------------------------------------------------------

namespace {

QString serverName(const QString &schemaName)
{
    return schemaName.toLower();
}

QString joined(const QStringList &names)
{
    return names.join(QStringLiteral(", "));
}

QStringList serverColumns(const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out << serverName(c);
    return out;
}

// The key column that hands out a table's keys: its counter, or its own
// rowid (the tables without a counter).
QString keyColumn(const TableDef &t)
{
    for (const ColumnDef &c : t.columns) {
        if (c.type == LogicalType::Counter)
            return serverName(c.name);
    }
    return QStringLiteral("rowid");
}

// The grants of one table, and the row-level security of a table a
// labourer reads only its own rows of.
QString tableGrants(const Names &n, const QString &name)
{
    const TableDef *t = definitionOf(name);
    const QString table = n.schema + QLatin1Char('.') + serverName(name);
    QStringList out;
    const QString everyGroup = joined({n.group(R::Manager), n.group(R::Bookkeeper), n.group(R::Labourer), n.group(R::Viewer)});
    out << QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC, %2").arg(table, everyGroup);
    out << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2").arg(table, n.group(R::Manager));
    for (LoginRole role : {R::Bookkeeper, R::Labourer, R::Viewer}) {
        const QString group = n.group(role);
        if (mayReadTable(role, name)) {
            const QStringList hidden = hiddenColumns(role, name);
            if (hidden.isEmpty()) {
                out << QStringLiteral("GRANT SELECT ON %1 TO %2").arg(table, group);
            } else {
                QStringList readable{QStringLiteral("rowid")};
                for (const ColumnDef &c : t->columns) {
                    if (!contains(hidden, c.name))
                        readable << serverName(c.name);
                }
                out << QStringLiteral("GRANT SELECT (%1) ON %2 TO %3").arg(joined(readable), table, group);
            }
        }
        for (const Writes *w : writesOf(role, name)) {
            const QString columns = w->columns.isEmpty()
                ? QString()
                : QStringLiteral(" (%1)").arg(joined(serverColumns(w->columns)));
            if (w->writes & Insert)
                out << QStringLiteral("GRANT INSERT%1 ON %2 TO %3").arg(columns, table, group);
            if (w->writes & Update)
                out << QStringLiteral("GRANT UPDATE%1 ON %2 TO %3").arg(columns, table, group);
            if (w->writes & Delete)
                out << QStringLiteral("GRANT DELETE ON %1 TO %2").arg(table, group);
        }
    }
    for (const auto &[owned, condition] : labourersOwnRows()) {
        if (owned.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        out << QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table);
        for (const char *policy : {"tallyvane_office", "tallyvane_own_read"})
            out << QStringLiteral("DROP POLICY IF EXISTS %1 ON %2").arg(QLatin1String(policy), table);
        out << QStringLiteral("CREATE POLICY tallyvane_office ON %1 TO %2, %3, %4 USING (true) WITH CHECK (true)")
                   .arg(table, n.group(R::Manager), n.group(R::Bookkeeper), n.group(R::Viewer));
        out << QStringLiteral("CREATE POLICY tallyvane_own_read ON %1 FOR SELECT TO %2 USING (%3)")
                   .arg(table, n.group(R::Labourer), condition.arg(n.schema));
    }
    if (!t)
        return out.join(QStringLiteral(";\n"));
    // The key's sequence: read by the program for the key of a row it added
    // (lastval), for every role that adds rows, and for a backup (its high
    // water mark) by every role that reads everything.
    QStringList adders{n.group(R::Manager)}, readers;
    for (LoginRole role : {R::Bookkeeper, R::Labourer, R::Viewer}) {
        if (mayWrite(role, name, Insert))
            adders << n.group(role);
        else if (mayReadEverything(role))
            readers << n.group(role);
    }
    const QString grant = QStringLiteral("DO $grant$ BEGIN EXECUTE format('GRANT %4 ON SEQUENCE %s TO %3', "
                                         "pg_get_serial_sequence('%1', '%2')); END $grant$");
    const QString quotedTable = QString(table).replace(QLatin1Char('\''), QStringLiteral("''"));
    out << grant.arg(quotedTable, keyColumn(*t), QString(joined(adders)).replace(QLatin1Char('\''), QStringLiteral("''")),
                     QStringLiteral("USAGE, SELECT"));
    if (!readers.isEmpty())
        out << grant.arg(quotedTable, keyColumn(*t), QString(joined(readers)).replace(QLatin1Char('\''), QStringLiteral("''")),
                         QStringLiteral("SELECT"));
    return out.join(QStringLiteral(";\n"));
}

} // namespace

QString tableStatements(const Names &names, const QString &table)
{
    return tableGrants(names, table);
}

QStringList statements(const Names &n, const QStringList &onDemand)
{
    const QString s = n.schema;
    const QString m = n.group(R::Manager), b = n.group(R::Bookkeeper), l = n.group(R::Labourer), v = n.group(R::Viewer);
    // Functions that run with their owner's rights find only the master
    // tables, never a temporary table of the caller's.
    const QString definerPath = QStringLiteral("SET search_path = pg_catalog, %1, public, pg_temp").arg(s);
    const QString largestMoney = QString::number(Money::MaxUnits);
    QStringList out;

    // Which labour name each labourer's login logs work under.  Written by
    // tallyvane-admin grant; the row-level security below reads it.
    out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1.tallyvane_login_labour (\n"
                          "  login name PRIMARY KEY,\n"
                          "  emp_name citext NOT NULL\n"
                          ")").arg(s);
    out << QStringLiteral("REVOKE ALL ON %1.tallyvane_login_labour FROM PUBLIC").arg(s);
    out << QStringLiteral("GRANT SELECT ON %1.tallyvane_login_labour TO %2, %3, %4, %5").arg(s, m, b, l, v);
    out << QStringLiteral("CREATE OR REPLACE FUNCTION %1.tallyvane_labour_name() RETURNS citext LANGUAGE sql STABLE "
                          "AS $name$ SELECT emp_name FROM %1.tallyvane_login_labour WHERE login = current_user $name$")
               .arg(s);
    // The labour list's keys of that name, for tables that name the labourer
    // by key.  A function rather than a subquery in a policy, so that the
    // policy holds no hold on the labour table (which --force drops).
    out << QStringLiteral("CREATE OR REPLACE FUNCTION %1.tallyvane_labour_ids() RETURNS SETOF bigint LANGUAGE sql "
                          "STABLE AS $ids$ SELECT e.id FROM %1.employee e WHERE e.emp_name = %1.tallyvane_labour_name() "
                          "$ids$")
               .arg(s);
    // A manager may make the tables that are made on first use (invoicing,
    // field logging); they are granted as they are made.  Only the owner of
    // the schema can give that right; another login that writes the master
    // project leaves it to the owner.
    out << QStringLiteral("DO $create$ BEGIN IF has_schema_privilege((SELECT relnamespace FROM pg_class WHERE oid = "
                          "to_regclass('%1.job')), 'CREATE WITH GRANT OPTION') THEN "
                          "GRANT CREATE ON SCHEMA %2 TO %3; END IF; END $create$")
               .arg(QString(s).replace(QLatin1Char('\''), QStringLiteral("''")), s, m);

    for (const TableDef &t : Schema::tables())
        out << tableGrants(n, t.name);
    for (const QString &table : onDemand)
        out << tableGrants(n, table);

    // A key written by the program moves the counter past it: the counter
    // belongs to the tables' owner, so the trigger runs with its rights.
    out << QStringLiteral("ALTER FUNCTION %1.tallyvane_keep_counter() SECURITY DEFINER %2").arg(s, definerPath);

    // The labourer's log entries: the cost is the labourer's charge rate
    // times the hours, which the labourer may not read, so the server works
    // it out for a labourer's session; and an entry more than 14 days old
    // is no longer the labourer's to correct.
    out << QStringLiteral(
               "CREATE OR REPLACE FUNCTION %1.tallyvane_labourer_entry() RETURNS trigger LANGUAGE plpgsql "
               "SECURITY DEFINER %2 AS $entry$\n"
               "BEGIN\n"
               "  IF NOT EXISTS (SELECT 1 FROM tallyvane_login_labour WHERE login = session_user) THEN\n"
               "    RETURN NEW;\n"
               "  END IF;\n"
               "  IF TG_OP = 'UPDATE' AND (OLD.s_date IS NULL OR OLD.s_date < current_date - 14) THEN\n"
               "    RAISE EXCEPTION 'permission denied for table job_log: an entry more than 14 days old is "
               "corrected by the office' USING ERRCODE = '42501';\n"
               "  END IF;\n"
               "  IF TG_OP = 'INSERT' OR NEW.hours IS DISTINCT FROM OLD.hours "
               "OR NEW.employee IS DISTINCT FROM OLD.employee THEN\n"
               // Only the labourer's own rate is used (another name is refused
               // after this by row-level security), and a cost beyond the money
               // range is left empty rather than failing: no error may tell
               // anything about a rate.
               "    NEW.est_jobcost := (SELECT CASE WHEN abs(c) <= %3 THEN round(c) END FROM\n"
               "                          (SELECT e.emp_srate * NEW.hours::numeric AS c FROM employee e\n"
               "                           WHERE e.emp_name = NEW.employee\n"
               "                             AND e.emp_name = (SELECT emp_name FROM tallyvane_login_labour\n"
               "                                               WHERE login = session_user)\n"
               "                           ORDER BY e.id LIMIT 1) AS cost);\n"
               "  END IF;\n"
               "  RETURN NEW;\n"
               "END $entry$")
               .arg(s, definerPath, largestMoney);
    out << QStringLiteral("DROP TRIGGER IF EXISTS tallyvane_labourer_entry ON %1.job_log").arg(s);
    out << QStringLiteral("CREATE TRIGGER tallyvane_labourer_entry BEFORE INSERT OR UPDATE ON %1.job_log "
                          "FOR EACH ROW EXECUTE FUNCTION %1.tallyvane_labourer_entry()").arg(s);
    // Materials used by a labourer are priced by the server as the program
    // prices them: the project's estimated material, else the master list.
    out << QStringLiteral(
               "CREATE OR REPLACE FUNCTION %1.tallyvane_labourer_materials() RETURNS trigger LANGUAGE plpgsql "
               "SECURITY DEFINER %2 AS $used$\n"
               "BEGIN\n"
               "  IF NOT EXISTS (SELECT 1 FROM tallyvane_login_labour WHERE login = session_user) THEN\n"
               "    RETURN NEW;\n"
               "  END IF;\n"
               "  IF TG_OP = 'INSERT' OR NEW.materialdesc IS DISTINCT FROM OLD.materialdesc "
               "OR NEW.job_id IS DISTINCT FROM OLD.job_id THEN\n"
               "    NEW.unitcost := coalesce(\n"
               "      (SELECT j.unitcost FROM job_materials j WHERE j.job_id = NEW.job_id\n"
               "         AND j.materialdesc = NEW.materialdesc ORDER BY j.rowid LIMIT 1),\n"
               "      (SELECT m.unit_sale_price FROM materials m WHERE m.material = NEW.materialdesc\n"
               "         ORDER BY m.rowid LIMIT 1));\n"
               "  END IF;\n"
               "  NEW.subcost := (SELECT CASE WHEN abs(c) <= %3 THEN round(c) END\n"
               "                  FROM (SELECT NEW.unitcost * NEW.number::numeric AS c) AS cost);\n"
               "  RETURN NEW;\n"
               "END $used$")
               .arg(s, definerPath, largestMoney);
    out << QStringLiteral("DROP TRIGGER IF EXISTS tallyvane_labourer_materials ON %1.job_log_mat").arg(s);
    out << QStringLiteral("CREATE TRIGGER tallyvane_labourer_materials BEFORE INSERT OR UPDATE ON %1.job_log_mat "
                          "FOR EACH ROW EXECUTE FUNCTION %1.tallyvane_labourer_materials()").arg(s);

    // Row-level security: the office sees every entry; a labourer reads and
    // adds its own, and corrects those of the last 14 days.
    const QString mine = QStringLiteral("employee = %1.tallyvane_labour_name()").arg(s);
    const QString recent = QStringLiteral("s_date >= current_date - 14");
    out << QStringLiteral("ALTER TABLE %1.job_log ENABLE ROW LEVEL SECURITY").arg(s);
    out << QStringLiteral("ALTER TABLE %1.job_log_mat ENABLE ROW LEVEL SECURITY").arg(s);
    for (const char *table : {"job_log", "job_log_mat"}) {
        for (const char *policy : {"tallyvane_office", "tallyvane_own_read", "tallyvane_own_add",
                                   "tallyvane_own_correct", "tallyvane_own_remove"})
            out << QStringLiteral("DROP POLICY IF EXISTS %1 ON %2.%3").arg(QLatin1String(policy), s, QLatin1String(table));
        out << QStringLiteral("CREATE POLICY tallyvane_office ON %1.%2 TO %3, %4, %5 USING (true) WITH CHECK (true)")
                   .arg(s, QLatin1String(table), m, b, v);
    }
    out << QStringLiteral("CREATE POLICY tallyvane_own_read ON %1.job_log FOR SELECT TO %2 USING (%3)").arg(s, l, mine);
    out << QStringLiteral("CREATE POLICY tallyvane_own_add ON %1.job_log FOR INSERT TO %2 WITH CHECK (%3)").arg(s, l, mine);
    out << QStringLiteral("CREATE POLICY tallyvane_own_correct ON %1.job_log FOR UPDATE TO %2 USING (%3) "
                          "WITH CHECK (%3 AND %4)").arg(s, l, mine, recent);
    // Materials used belong to the entry they were used on (a pending row,
    // not yet attached to an entry, carries 0 or less); the subqueries read
    // the log under its own policies, so they see the labourer's entries only.
    const QString ownEntry = QStringLiteral("(task_id <= 0 OR task_id IN (SELECT l.task_id FROM %1.job_log l))").arg(s);
    const QString ownRecentEntry =
        QStringLiteral("(task_id <= 0 OR task_id IN (SELECT l.task_id FROM %1.job_log l WHERE l.%2))").arg(s, recent);
    out << QStringLiteral("CREATE POLICY tallyvane_own_read ON %1.job_log_mat FOR SELECT TO %2 USING %3").arg(s, l, ownEntry);
    out << QStringLiteral("CREATE POLICY tallyvane_own_add ON %1.job_log_mat FOR INSERT TO %2 WITH CHECK %3")
               .arg(s, l, ownRecentEntry);
    out << QStringLiteral("CREATE POLICY tallyvane_own_correct ON %1.job_log_mat FOR UPDATE TO %2 USING %3 WITH CHECK %3")
               .arg(s, l, ownRecentEntry);
    out << QStringLiteral("CREATE POLICY tallyvane_own_remove ON %1.job_log_mat FOR DELETE TO %2 USING %3")
               .arg(s, l, ownRecentEntry);
    return out;
}

} // namespace ServerPrivileges
