/*
 * Defines the invoicing tables once, as data, and derives the rest from that definition: creating
 * the tables in an existing master, creating them with a demo business row, and looking up a
 * column's logical type. The definition is built on first use and shared from then on. The SQL
 * elsewhere in the invoicing code names these tables and columns as literal text, so a rename here
 * must be carried through to those queries.
 */
#include "invoices/InvoiceSchema.h"

#include "db/Database.h"

namespace InvoiceSchema {

namespace {

using T = LogicalType;

ExtraTables::TableSet build()
{
    const QString no;
    ExtraTables::TableSet set;
    set.name = QStringLiteral("invoicing");
    // Percentages (Tax_Rate, Claim_Percent) are plain numbers, so 10 means 10 %, while prices and
    // sums use the Money type. Credit_Of and Credited_By link a credit note and its original in
    // both directions by Invoice_ID; 0 is read as no link. In Invoice_Billed, Source_Kind says
    // which table Source_ID points into: 'Log' for a log entry's task, 'Mat' for a row of
    // Job_Log_Mat. InvoiceRecords::allProjectAmounts() tests for the first table listed here to
    // decide whether the master has invoicing at all.
    set.tables = {
        {QStringLiteral("Business"), {
            {QStringLiteral("Business_ID"), T::Counter, no},
            {QStringLiteral("Bus_Name"), T::Text, no},
            {QStringLiteral("Bus_Address"), T::Memo, no},
            {QStringLiteral("Bus_Phone"), T::Text, no},
            {QStringLiteral("Bus_Email"), T::Text, no},
            {QStringLiteral("Tax_Reg_Label"), T::Text, no},
            {QStringLiteral("Tax_Reg_No"), T::Text, no},
            {QStringLiteral("Logo"), T::Memo, no},
            {QStringLiteral("Pay_Terms"), T::WholeNumber, no},
            {QStringLiteral("Pay_Instructions"), T::Memo, no},
            {QStringLiteral("Tax_Name"), T::Text, no},
            {QStringLiteral("Tax_Rate"), T::Number, no},
            {QStringLiteral("Inv_Prefix"), T::Text, no},
            {QStringLiteral("Next_Number"), T::WholeNumber, no},
        }},
        {QStringLiteral("Invoice"), {
            {QStringLiteral("Invoice_ID"), T::Counter, no},
            {QStringLiteral("Invoice_No"), T::Text, no},
            {QStringLiteral("Job_ID"), T::WholeNumber, no},
            {QStringLiteral("Kind"), T::Text, no},
            {QStringLiteral("Basis"), T::Text, no},
            {QStringLiteral("Issue_Date"), T::Date, no},
            {QStringLiteral("Due_Date"), T::Date, no},
            {QStringLiteral("Client"), T::Text, no},
            {QStringLiteral("Client_Address"), T::Text, no},
            {QStringLiteral("Client_Suburb"), T::Text, no},
            {QStringLiteral("Client_State"), T::Text, no},
            {QStringLiteral("Client_PostCode"), T::Text, no},
            {QStringLiteral("Job_Desc"), T::Text, no},
            {QStringLiteral("Job_Code"), T::Text, no},
            {QStringLiteral("Tax_Name"), T::Text, no},
            {QStringLiteral("Claim_Percent"), T::Number, no},
            {QStringLiteral("Net"), T::Money, no},
            {QStringLiteral("Tax"), T::Money, no},
            {QStringLiteral("Total"), T::Money, no},
            {QStringLiteral("Credit_Of"), T::WholeNumber, no},
            {QStringLiteral("Credited_By"), T::WholeNumber, no},
        }},
        {QStringLiteral("Invoice_Line"), {
            {QStringLiteral("Line_ID"), T::Counter, no},
            {QStringLiteral("Invoice_ID"), T::WholeNumber, no},
            {QStringLiteral("Line_No"), T::WholeNumber, no},
            {QStringLiteral("Line_Date"), T::Date, no},
            {QStringLiteral("Employee"), T::Text, no},
            {QStringLiteral("Description"), T::Text, no},
            {QStringLiteral("Quantity"), T::Number, no},
            {QStringLiteral("Unit_Price"), T::Money, no},
            {QStringLiteral("Amount"), T::Money, no},
            {QStringLiteral("Tax_Rate"), T::Number, no},
            {QStringLiteral("Line_Kind"), T::Text, no},
        }},
        {QStringLiteral("Invoice_Billed"), {
            {QStringLiteral("Billed_ID"), T::Counter, no},
            {QStringLiteral("Source_Kind"), T::Text, no},
            {QStringLiteral("Source_ID"), T::WholeNumber, no},
            {QStringLiteral("Invoice_ID"), T::WholeNumber, no},
        }},
        {QStringLiteral("Invoice_Payment"), {
            {QStringLiteral("Payment_ID"), T::Counter, no},
            {QStringLiteral("Invoice_ID"), T::WholeNumber, no},
            {QStringLiteral("Pay_Date"), T::Date, no},
            {QStringLiteral("Amount"), T::Money, no},
        }},
    };
    // The billed index is unique on the pair, not on the id alone: ('Log', 7) and ('Mat', 7) may
    // both exist, but a second ('Log', 7) is refused by the database. The indexes that are not
    // unique serve lookups by project and by invoice.
    set.indexStatements = {
        // No number is handed out twice, and nothing is billed twice.
        QStringLiteral("CREATE UNIQUE INDEX idx_Invoice_No ON Invoice (Invoice_No)"),
        QStringLiteral("CREATE UNIQUE INDEX idx_Invoice_Billed_Source ON Invoice_Billed (Source_Kind, Source_ID)"),
        QStringLiteral("CREATE INDEX idx_Invoice_Job ON Invoice (Job_ID)"),
        QStringLiteral("CREATE INDEX idx_Invoice_Line_Invoice ON Invoice_Line (Invoice_ID)"),
        QStringLiteral("CREATE INDEX idx_Invoice_Billed_Invoice ON Invoice_Billed (Invoice_ID)"),
        QStringLiteral("CREATE INDEX idx_Invoice_Payment_Invoice ON Invoice_Payment (Invoice_ID)"),
    };
    return set;
}

} // namespace

const ExtraTables::TableSet &tableSet()
{
    // A function-local static is built at the first call, and its initialisation is thread-safe.
    // Callers may keep the reference, as the set is not rebuilt or changed afterwards.
    static const ExtraTables::TableSet set = build();
    return set;
}

bool ensure(Database &db, DbError *error)
{
    return ExtraTables::ensure(db, tableSet(), error);
}

bool writeDemoBusiness(Database &db, DbError *error)
{
    // The tables must exist before the row is inserted. The first failing statement ends the
    // function with false, and undoing the earlier ones is left to the caller's transaction.
    for (const QString &statement : ExtraTables::createStatements(db, tableSet())) {
        if (!db.exec(statement, {}, error))
            return false;
    }
    // The values are bound by position and must keep the order of the column list, twelve of each.
    // Business_ID and Logo are not named, so the database fills them. Terms of 14, a rate of 10.0
    // and a next number of 1 complete the row.
    return db.exec(QStringLiteral("INSERT INTO Business (Bus_Name, Bus_Address, Bus_Phone, Bus_Email, Tax_Reg_Label, "
                                  "Tax_Reg_No, Pay_Terms, Pay_Instructions, Tax_Name, Tax_Rate, Inv_Prefix, Next_Number) "
                                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {QStringLiteral("Northgate Building Services"), QStringLiteral("14 Trade Park Dr\nNorthgate NSW 2150"),
                    QStringLiteral("(02) 9555 0142"), QStringLiteral("accounts@northgate-building.example"), QStringLiteral("ABN"),
                    QStringLiteral("51 824 753 556"), 14,
                    QStringLiteral("Direct deposit: BSB 062-000, Account 1234 5678, Northgate Building Services.\n"
                                   "Please quote the invoice number."),
                    QStringLiteral("GST"), 10.0, QStringLiteral("INV-"), 1},
                   error);
}

std::optional<LogicalType> columnType(const QString &table, const QString &column)
{
    for (const TableDef &t : tableSet().tables) {
        // Table names match without regard to case. An unknown table and an unknown column both
        // end in nullopt, so a caller cannot tell which was missing.
        if (t.name.compare(table, Qt::CaseInsensitive) == 0) {
            if (const ColumnDef *c = t.column(column))
                return c->type;
        }
    }
    return std::nullopt;
}

} // namespace InvoiceSchema
