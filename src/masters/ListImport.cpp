/*
 * Reads a CSV file, maps its headings to the columns of one master list, and plans and writes the
 * rows. Loading fills the table and a mapping with one entry per heading, which may be changed
 * before planning. Planning indexes the stored rows by their match value, reads each record into
 * typed cells, works out a price where the list has a rule for it, and decides whether the row is
 * added, updated, unchanged or refused. Writing repeats the planning inside a transaction and
 * executes that new plan, so a plan made for a preview is never what gets written.
 */
#include "masters/ListImport.h"

#include "db/Database.h"
#include "db/Formatting.h"
#include "db/Schema.h"
#include "masters/RateComputation.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <map>
#include <memory>

namespace {

using Action = ImportRow::Action;

// Used for table and column names, which come from the list description and not from the file;
// values from the file are bound as parameters.
QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// What a row is matched by: the text without surrounding blanks, in any case.
QString matchKey(const QString &text)
{
    return text.trimmed().toCaseFolded();
}

LogicalType typeOf(const ImportList &list, const QString &column)
{
    // A column the schema gives no type for is treated as text.
    return Schema::columnType(list.table, column).value_or(LogicalType::Text);
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// A value as the screens show it, for the preview and the report.
QString shown(const QVariant &value, LogicalType type)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("(empty)");
    switch (type) {
    case LogicalType::Money:
        return Formatting::currency(Formatting::moneyOrZero(value));
    case LogicalType::Number:
        return Formatting::generalNumber(value.toDouble());
    default:
        return value.toString().isEmpty() ? QStringLiteral("(empty)") : QLatin1Char('"') + value.toString() + QLatin1Char('"');
    }
}

// Decides whether a stored value needs changing. For amounts and numbers, no value differs from 0,
// so a 0 in the file over an empty stored amount counts as a change. Amounts are compared as money
// rather than as floating-point numbers.
bool sameValue(const QVariant &a, const QVariant &b, LogicalType type)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    switch (type) {
    case LogicalType::Money:
        if (aNull || bNull)
            return aNull == bNull;
        return Formatting::moneyOrZero(a) == Formatting::moneyOrZero(b);
    case LogicalType::Number:
        if (aNull || bNull)
            return aNull == bNull;
        return a.toDouble() == b.toDouble();
    default:
        // An empty text and no text are the same to the user.
        return a.toString() == b.toString();
    }
}

// The percentage the price rule uses for a number read or stored.
int percentOf(const QVariant &value)
{
    // No percentage counts as 0, so a cost given alone can still be turned into a price.
    if (!value.isValid() || value.isNull())
        return 0;
    return RateComputation::percentageUsed(value.toDouble());
}

// The labour types the screen offers, spelled as it spells them.
QString labourType(const QString &text)
{
    // Returns the screen's own spelling, so " contractor " is stored as "Contractor". Any other
    // text gives an empty string, which the caller turns into a refusal.
    for (const QString &type : {QStringLiteral("Employee"), QStringLiteral("Contractor")}) {
        if (text.trimmed().compare(type, Qt::CaseInsensitive) == 0)
            return type;
    }
    return QString();
}

// The list's columns as this file supplies them, worked out once per plan:
// each column's type and the cell of a record that holds it.
struct Layout
{
    // A reference, so the list must outlive the layout.
    const ImportList &list;
    QVector<LogicalType> types;  // by column of the list
    QVector<int> cells;          // by column of the list: the record's field, or -1
    int match = -1, cost = -1, percent = -1, price = -1;  // columns of the list

    Layout(const ImportList &importList, const QStringList &mapping) : list(importList)
    {
        const auto indexOf = [&](const QString &name) {
            for (qsizetype c = 0; c < list.columns.size(); ++c) {
                if (list.columns[c].column == name)
                    return int(c);
            }
            return -1;
        };
        for (const ImportColumn &c : list.columns) {
            types << typeOf(list, c.column);
            // Turns the mapping round, from column per heading to field per column. With the
            // headings mapped to Material, nothing and Code, the cell for Code is 2, the cell for
            // Material is 0 and the other columns get -1.
            cells << int(mapping.indexOf(c.column));
        }
        match = indexOf(list.matchColumn);
        // A list without a price rule leaves these three at -1, which workOutPrice tests before
        // doing anything.
        cost = indexOf(list.priceRule.cost);
        percent = indexOf(list.priceRule.percent);
        price = indexOf(list.priceRule.price);
    }
    QString caption(int c) const { return list.captionOf(list.columns[c].column); }
    const QString &column(int c) const { return list.columns[c].column; }
};

struct StoredRow
{
    // The rowid of the row, which the UPDATE in apply uses to find it again.
    qint64 key = 0;
    QVector<QVariant> values;  // by column of the list
};

// The cells of one record, read into their columns' types.
struct ReadRow
{
    QVector<QVariant> given;  // by column of the list; invalid where the file has no value
    QStringList refusals;
    // Accepts -1 for a column the list lacks, so callers need not test the index first.
    bool has(int c) const { return c >= 0 && given[c].isValid(); }
};

bool isBlankView(QStringView text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// Converts the cells to their columns' types and collects every refusal instead of stopping at the
// first, so the user sees all the faults of a line at once.
ReadRow readCells(const Layout &layout, const CsvRecord &record)
{
    const ImportList &list = layout.list;
    ReadRow row;
    row.given.resize(layout.types.size());
    for (int c = 0; c < layout.types.size(); ++c) {
        const int at = layout.cells[c];
        // A column with no heading, a record too short to reach it and a blank cell are treated
        // alike: the value stays invalid. A blank cell therefore never empties a stored value.
        if (at < 0 || at >= record.fields.size() || isBlankView(record.fields[at]))
            continue;
        const QString &cell = record.fields[at];
        switch (layout.types[c]) {
        case LogicalType::Money: {
            // Text that fails as money but passes as a number is an amount too large to hold,
            // which gets a message of its own.
            if (const auto amount = Formatting::parseMoney(cell))
                row.given[c] = QVariant::fromValue(*amount);
            else if (Formatting::parseNumber(cell))
                row.refusals << QStringLiteral("%1 %2 is beyond the money limits (%3 either way)")
                                    .arg(layout.caption(c), cell.trimmed(), Formatting::currency(Money::max()));
            else
                row.refusals << QStringLiteral("%1 \"%2\" is not an amount").arg(layout.caption(c), cell.trimmed());
            break;
        }
        case LogicalType::Number: {
            const auto number = Formatting::parseNumber(cell);
            // A percentage must also be in the range the price rule can use. 40000 is a valid
            // number but is refused in that column, while other number columns take it.
            if (!number)
                row.refusals << QStringLiteral("%1 \"%2\" is not a number").arg(layout.caption(c), cell.trimmed());
            else if (c == layout.percent && RateComputation::percentageOutOfRange(*number))
                row.refusals << QStringLiteral("%1 %2 is beyond the percentages a price can be worked out with "
                                               "(-32768 to 32767)").arg(layout.caption(c), cell.trimmed());
            else
                row.given[c] = *number;
            break;
        }
        default: {
            // Text is stored as it stands, never evaluated: a cell that a
            // spreadsheet would take for a formula is just text here.  The
            // apostrophe an export put before one comes off again.
            QString text = Csv::unneutralised(cell);
            if (list.kind == ImportList::Kind::Labour && layout.column(c) == QLatin1String("Type")) {
                text = labourType(text);
                if (text.isEmpty()) {
                    row.refusals << QStringLiteral("%1 \"%2\" is neither Employee nor Contractor").arg(layout.caption(c), cell.trimmed());
                    // Leaves the switch before the value is set, so a refused type stays without a
                    // value.
                    break;
                }
            }
            row.given[c] = text;
            break;
        }
        }
    }
    return row;
}

// The price the screen would show for the cost and percentage of the row:
// worked out when the file gives no price and the cost or percentage is new
// (for a stored row: differs from the stored one), as typing them on the
// screen overwrites the price.  False with a refusal when the price lies
// beyond the money limits.
bool workOutPrice(const Layout &layout, const StoredRow *stored, ReadRow &row)
{
    // A price in the file wins and is not worked out, even when the cost changes with it.
    if (layout.price < 0 || row.has(layout.price))
        return true;
    auto changed = [&](int c) {
        if (!row.has(c))
            return false;
        // For a new row any given cost or percentage counts as changed. For a stored row,
        // repeating the stored values does not, so a price once set by hand survives such an
        // import.
        return !stored || !sameValue(row.given[c], stored->values[c], layout.types[c]);
    };
    if (!changed(layout.cost) && !changed(layout.percent))
        return true;
    // Takes the file's value first, then the stored one, then none. With a stored cost of 10 and
    // percentage of 20, a file giving only a percentage of 50 has its price worked out from 10 and
    // 50.
    const auto current = [&](int c) {
        return c < 0 ? QVariant() : row.has(c) ? row.given[c] : stored ? stored->values[c] : QVariant();
    };
    const Money cost = Formatting::moneyOrZero(current(layout.cost));
    const int percent = percentOf(current(layout.percent));
    const auto price = RateComputation::increasedAmount(cost, percent);
    if (!price) {
        row.refusals << QStringLiteral("the %1 worked out from %2 and %3% is beyond the money limits")
                            .arg(layout.caption(layout.price), Formatting::currency(cost))
                            .arg(percent);
        return false;
    }
    // Put among the given values, the price is from here on treated like one read from the file:
    // it meets the requirement for a new row and is compared with the stored price for an existing
    // one.
    row.given[layout.price] = QVariant::fromValue(*price);
    return true;
}

// A new row: every column of the list, what the file leaves out empty, or 0
// for numbers and amounts (as the screen stores an empty purchase price).
void planAdd(const Layout &layout, const ReadRow &read, ImportRow &row)
{
    // All missing fields are named together. A new material with nothing but a code gets "no
    // Material Description, no Sell Price".
    QStringList missing;
    for (const QString &column : layout.list.requiredToAdd) {
        for (int c = 0; c < layout.types.size(); ++c) {
            if (layout.column(c) == column && !read.has(c))
                missing << layout.caption(c);
        }
    }
    if (!missing.isEmpty()) {
        // Returns with a reason but without setting an action or any values, so the row is not
        // added.
        row.reason = QStringLiteral("no %1").arg(missing.join(QStringLiteral(", no ")));
        return;
    }
    row.values.reserve(layout.types.size());
    for (int c = 0; c < layout.types.size(); ++c) {
        QVariant value = read.given[c];
        if (!value.isValid()) {
            const LogicalType type = layout.types[c];
            value = type == LogicalType::Money ? QVariant::fromValue(Money()) : type == LogicalType::Number ? QVariant(0.0)
                                                                                                          : QVariant(QString());
        }
        // One value per column, in the order of the list. The INSERT in apply names its columns in
        // that same order and binds these values by position, so none may be left out or moved.
        row.values.append({layout.column(c), value});
    }
    row.action = Action::Add;
}

// A stored row the file names: the values that differ from the stored ones.
void planExisting(const Layout &layout, const ReadRow &read, const StoredRow &stored, const ImportOptions &options,
                  ImportRow &row)
{
    row.key = stored.key;
    for (int c = 0; c < layout.types.size(); ++c) {
        // The match column is skipped, so a name that differs only in case or outer blanks is not
        // rewritten. Columns without a value in the file keep what is stored.
        if (c == layout.match || !read.has(c))
            continue;
        const LogicalType type = layout.types[c];
        const QVariant &now = stored.values[c];
        const QVariant &wanted = read.given[c];
        if (sameValue(now, wanted, type))
            continue;
        // The display text and the value to write are recorded side by side: changes serve the
        // preview and the report, values serve the UPDATE.
        row.changes.append({layout.caption(c), shown(now, type), shown(wanted, type)});
        row.values.append({layout.column(c), wanted});
    }
    if (row.changes.isEmpty()) {
        row.action = Action::Unchanged;
    } else if (options.update) {
        row.action = Action::Update;
    } else {
        // The values are dropped so that nothing can be written, but the changes stay so that the
        // user can see how the rows differ.
        row.values.clear();
        row.reason = QStringLiteral("already in the list with other values; import with updating to change them");
    }
}

} // namespace

// ---- the plan ----------------------------------------------------------------

int ImportPlan::count(ImportRow::Action action) const
{
    int n = 0;
    for (const ImportRow &row : rows)
        n += row.action == action ? 1 : 0;
    return n;
}

bool ImportPlan::canWrite(const ImportOptions &options) const
{
    // A problem blocks the whole plan, whatever the options; refused rows block it only while they
    // are not to be skipped. A plan with no rows to write still passes.
    return problem.isEmpty() && (options.skipRefused || !hasRefused());
}

QString ImportPlan::summary() const
{
    // With a problem set, no rows were planned, so counts would say nothing.
    if (!problem.isEmpty())
        return problem;
    return QStringLiteral("%1 to add, %2 to update, %3 unchanged, %4 refused")
        .arg(count(Action::Add))
        .arg(count(Action::Update))
        .arg(count(Action::Unchanged))
        .arg(count(Action::Refused));
}

QStringList ImportPlan::details() const
{
    QStringList lines;
    for (const ImportRow &row : rows) {
        QStringList changes;
        for (const ImportChange &c : row.changes)
            changes << QStringLiteral("%1 %2 -> %3").arg(c.column, c.before, c.after);
        const QString name = row.name.isEmpty() ? QString() : QStringLiteral(" %1").arg(row.name.trimmed());
        switch (row.action) {
        case Action::Add:
            lines << QStringLiteral("line %1: add%2").arg(row.line).arg(name);
            break;
        case Action::Update:
            lines << QStringLiteral("line %1: update%2: %3").arg(row.line).arg(name, changes.join(QStringLiteral(", ")));
            break;
        case Action::Refused:
            lines << QStringLiteral("line %1: refused%2: %3%4")
                         .arg(row.line)
                         .arg(name, row.reason,
                              changes.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(changes.join(QStringLiteral(", "))));
            break;
        // Unchanged rows give no line here; they appear only in the count of the summary.
        case Action::Unchanged:
            break;
        }
    }
    return lines;
}

// ---- the file -------------------------------------------------------------------

ListImport::ListImport(const ImportList &list) : m_list(&list) {}

// On failure the table and mapping of an earlier load stay as they were, because both are replaced
// only after the checks.
bool ListImport::load(const QByteArray &bytes, QString *error)
{
    CsvTable table;
    if (!Csv::read(bytes, &table, error))
        return false;
    if (table.records.isEmpty()) {
        *error = QStringLiteral("the file is empty: it needs a heading line naming the columns");
        return false;
    }
    m_table = std::move(table);
    m_mapping.clear();
    for (const QString &heading : m_table.records.front().fields) {
        const QString column = m_list->columnForHeading(heading);
        // Keeps one entry per heading, at the heading's own position, with an empty one for a
        // heading that names nothing. When two headings name one column, the first gets it: in the
        // labour list, "Name" followed by "Employee Name" maps to Emp_Name and then to nothing.
        m_mapping << (m_mapping.contains(column) ? QString() : column);
    }
    return true;
}

bool ListImport::loadFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it could read and has no failure result of its own, so a read that
    // broke off shows up only here.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    if (!load(bytes, error)) {
        *error = QStringLiteral("%1: %2").arg(path, *error);
        return false;
    }
    return true;
}

QStringList ListImport::headings() const
{
    // The first record is the heading line; before a successful load there are none.
    return m_table.records.isEmpty() ? QStringList() : m_table.records.front().fields;
}

bool ListImport::mapHeading(int heading, const QString &column)
{
    if (heading < 0 || heading >= m_mapping.size())
        return false;
    if (column.isEmpty()) {
        m_mapping[heading].clear();
        return true;
    }
    const ImportColumn *c = m_list->column(column);
    if (!c)
        return false;
    // A column can belong to one heading at a time, so it is first taken from whichever heading
    // has it. Doing this after the assignment would clear the new entry too.
    for (QString &taken : m_mapping) {
        if (taken == c->column)
            taken.clear();
    }
    // Stores the list's own spelling, because the later lookups in the mapping compare exactly
    // while the name given here may differ in case.
    m_mapping[heading] = c->column;
    return true;
}

bool ListImport::mapHeading(const QString &assignment, QString *error)
{
    // Split at the last equals sign, so the heading itself may contain one. "Part=No=Code" maps
    // the heading "Part=No" to Code.
    const qsizetype equals = assignment.lastIndexOf(QLatin1Char('='));
    const QString heading = assignment.left(equals);
    const QString column = equals < 0 ? QString() : assignment.mid(equals + 1).trimmed();
    const QString wanted = ImportLists::normalisedHeading(heading);
    const QStringList all = headings();
    // Without an equals sign, or with nothing before it, the loop does not run and the error below
    // is given.
    for (qsizetype i = 0; equals > 0 && i < all.size(); ++i) {
        if (ImportLists::normalisedHeading(all[i]) != wanted)
            continue;
        // The right-hand side may be a column name or one of its captions. Left empty, as in
        // "Notes=", it leaves the heading out of the import.
        const QString target = column.isEmpty() ? QString() : m_list->columnForHeading(column);
        // An unknown column ends the search, so that the message below lists the columns that can
        // be given.
        if (!column.isEmpty() && target.isEmpty())
            break;
        return mapHeading(int(i), target);
    }
    QStringList columns;
    for (const ImportColumn &c : m_list->columns)
        columns << c.column;
    *error = QStringLiteral("%1: give a heading of the file and a column of %2 (%3) as HEADING=COLUMN")
                 .arg(assignment, m_list->title, columns.join(QStringLiteral(", ")));
    return false;
}

QList<int> ListImport::unmatchedHeadings() const
{
    QList<int> unmatched;
    const QStringList all = headings();
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Headings that are blank, or that the list recognises but does not import, are not
        // reported.
        if (m_mapping.value(i).isEmpty() && !isBlank(all[i]) && !m_list->ignoresHeading(all[i]))
            unmatched << int(i);
    }
    return unmatched;
}

// ---- planning and writing --------------------------------------------------------

ImportPlan ListImport::plan(Database &db, const ImportOptions &options, DbError *error) const
{
    *error = DbError();
    return planRows(db, options, error);
}

// Shared by plan and apply. It does not reset the error, so both callers clear it first. A fault
// in the file's headings goes into the plan's problem, while a database fault goes into error.
ImportPlan ListImport::planRows(Database &db, const ImportOptions &options, DbError *error) const
{
    ImportPlan plan;
    // Without the match column no row could be told to be new or stored, so planning stops before
    // the database is read.
    if (!m_mapping.contains(m_list->matchColumn)) {
        plan.problem = QStringLiteral("The file has no column for the %1 that rows are matched by: name one \"%2\" "
                                      "(or \"%3\") in the heading line, or map a heading to it.")
                           .arg(m_list->captionOf(m_list->matchColumn), m_list->captionOf(m_list->matchColumn),
                                m_list->matchColumn);
        return plan;
    }

    // The stored rows by match value; the first of several with one value
    // is the one matched, as the screens take the first of a name.
    QStringList selected;
    for (const ImportColumn &c : m_list->columns)
        selected << quoted(c.column);
    // The rowid comes first, which puts column c of the list at position c + 1 of the result.
    // Ordering by rowid decides which of several rows with the same match value is met first.
    Statement read(db, QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(selected.join(QStringLiteral(", ")), quoted(m_list->table)),
                   error);
    if (!read.isValid())
        return plan;
    const Layout layout(*m_list, m_mapping);
    QHash<QString, StoredRow> stored;
    while (read.next(error)) {
        StoredRow row;
        row.key = read.raw(0).toLongLong();
        row.values.resize(layout.types.size());
        for (int c = 0; c < layout.types.size(); ++c) {
            // A separate error object, so a single stored value that cannot be read as its type
            // does not stop the whole plan.
            DbError unreadable;
            row.values[c] = read.value(c + 1, layout.types[c], &unreadable);
        }
        const QString key = matchKey(row.values[layout.match].toString());
        // Later rows with the same key are left out, so "Acme" stored before "ACME " is the one
        // that gets matched and updated.
        if (!stored.contains(key))
            stored.insert(key, std::move(row));
    }
    // next gives false both at the end and on failure, so the error tells them apart. Planning
    // against a partly read list would take stored rows for new ones.
    if (*error)
        return plan;

    QHash<QString, int> seen;  // match value -> the line that had it first
    // Not -1 here, because the check at the top made sure that a heading is mapped to the match
    // column.
    const qsizetype matchAt = layout.cells[layout.match];
    plan.rows.reserve(m_table.records.size());
    // Starts at 1 because record 0 is the heading line.
    for (qsizetype r = 1; r < m_table.records.size(); ++r) {
        const CsvRecord &record = m_table.records[r];
        ImportRow row;
        row.line = record.line;
        // A record too short to reach this field gives an empty name, which is refused just below.
        row.name = Csv::unneutralised(record.fields.value(matchAt));
        const QString key = matchKey(row.name);
        if (key.isEmpty()) {
            row.reason = QStringLiteral("no %1").arg(m_list->captionOf(m_list->matchColumn));
            plan.rows.append(std::move(row));
            continue;
        }
        if (const auto first = seen.constFind(key); first != seen.cend()) {
            row.reason = QStringLiteral("the same %1 as line %2").arg(m_list->matchCaption).arg(*first);
            plan.rows.append(std::move(row));
            continue;
        }
        // Recorded before the cells are read, so a line refused for a bad cell still claims its
        // name. A second line with that name is refused as a repeat rather than imported in its
        // place.
        seen.insert(key, row.line);
        ReadRow cells = readCells(layout, record);
        const auto match = stored.constFind(key);
        // Points into the hash, which is not changed any more in this loop, so the pointer stays
        // valid while the row is planned.
        const StoredRow *existing = match == stored.cend() ? nullptr : &*match;
        // Skipped when a cell was refused, as the cost or percentage might be the one that is
        // missing. A price that cannot be worked out adds its own refusal, which the next test
        // catches.
        if (cells.refusals.isEmpty())
            workOutPrice(layout, existing, cells);
        // One bad cell refuses the whole row; its good cells are not written on their own.
        if (!cells.refusals.isEmpty())
            row.reason = cells.refusals.join(QStringLiteral("; "));
        else if (existing)
            planExisting(layout, cells, *existing, options, row);
        else
            planAdd(layout, cells, row);
        plan.rows.append(std::move(row));
    }
    return plan;
}

// Writes the import in one transaction and gives the plan it followed in done. The commit on the
// last line is reached only when every row was written without an error.
bool ListImport::apply(Database &db, const ImportOptions &options, ImportPlan *done, DbError *error) const
{
    *error = DbError();
    *done = ImportPlan();
    Transaction transaction(db, error);
    if (!transaction.isActive())
        return false;
    // Planned again inside the transaction: what is written follows the
    // list as it is now, even when another user changed it since a preview.
    *done = planRows(db, options, error);
    // May return false with no error set, when the plan has a problem or refused rows that are not
    // to be skipped. The caller finds the cause in done.
    if (*error || !done->canWrite(options))
        return false;

    QStringList columns, marks;
    for (const ImportColumn &c : m_list->columns) {
        columns << quoted(c.column);
        marks << QStringLiteral("?");
    }
    // Prepared at the first row that is added and bound anew for each later one, so an import
    // without new rows prepares no INSERT.
    std::unique_ptr<Statement> insert;
    std::map<QString, std::unique_ptr<Statement>> updates;  // by the columns they set
    QVariantList params;
    for (const ImportRow &row : std::as_const(done->rows)) {
        Statement *statement = nullptr;
        params.clear();
        if (row.action == Action::Add) {
            if (!insert) {
                insert = std::make_unique<Statement>(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                             .arg(quoted(m_list->table), columns.join(QStringLiteral(", ")),
                                                                  marks.join(QStringLiteral(", "))),
                                                     error);
            }
            statement = insert.get();
            for (const auto &value : row.values)
                params << value.second;
        } else if (row.action == Action::Update) {
            // Sets only the columns that differ. A material with a new location and supplier gets
            // a statement for those two columns, and another row changing the same two reuses it,
            // since the statements are kept by their SQL text.
            QStringList set;
            for (const auto &value : row.values) {
                set << quoted(value.first) + QStringLiteral(" = ?");
                params << value.second;
            }
            // Added after the column values because the rowid is the last place marker in the
            // statement.
            params << row.key;
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(m_list->table), set.join(QStringLiteral(", ")));
            auto &cached = updates[sql];
            if (!cached)
                cached = std::make_unique<Statement>(db, sql, error);
            statement = cached.get();
        } else {
            // Unchanged and refused rows write nothing; refused ones get this far only when they
            // are to be skipped.
            continue;
        }
        if (!statement->isValid() || !statement->bind(params, error))
            return false;
        // The statement runs by being stepped to its end; it returns no rows, so the body is
        // empty. The error check afterwards is needed because a failure ends the loop in the same
        // way as completion.
        while (statement->next(error)) {
        }
        if (*error)
            return false;
    }
    return transaction.commit(error);
}
