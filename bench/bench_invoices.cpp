// Issuing an invoice of 2,000 lines (the number, the invoice, its lines and
// a billed mark for each line, all in one transaction) against writing the
// same rows plainly in one transaction: what issuing adds to the writes it
// cannot avoid.  On a file of the small benchmark file's shape, which gets
// the invoicing tables and business details once.
#include "BenchFiles.h"

#include "db/Database.h"
#include "invoices/BusinessDetails.h"
#include "invoices/InvoiceIssuer.h"
#include "invoices/InvoiceSchema.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int Lines = 2000;

std::shared_ptr<Database> openSmall()
{
    DbError error;
    // A file of its own (the small file's shape), as issuing adds tables and rows.
    auto db = Database::open(BenchFiles::prepare(QStringLiteral("bench-invoices.mdb"), BenchFiles::smallSize()), BenchFiles::password(), &error);
    if (!db)
        qFatal("cannot open the benchmark file");
    // The business once; later runs go on with its next number.
    auto business = BusinessDetails::load(*db, &error);
    if (!business)
        qFatal("cannot set up invoicing: %s", qPrintable(error.detail));
    if (business->name.isEmpty()) {
        business->name = QStringLiteral("Bench Business");
        if (!business->save(*db, &error))
            qFatal("cannot set up invoicing: %s", qPrintable(error.detail));
    }
    return db;
}

// Each run bills items never billed before.
qint64 nextItem = 1'000'000'000;

InvoiceDraft draftOf2000()
{
    InvoiceDraft d;
    d.jobId = 1;
    d.client = QStringLiteral("Client");
    d.jobDesc = QStringLiteral("Project");
    for (int i = 0; i < Lines; ++i) {
        InvoiceLine l;
        l.date = QDate(2026, 3, 1).addDays(i % 28);
        l.employee = QStringLiteral("Labourer %1").arg(i % 50);
        l.description = QStringLiteral("Task %1").arg(i);
        l.quantity = 1.5 + (i % 7);
        l.unitPrice = Money::fromWhole(85);
        l.recompute();
        l.taxRate = 10 * InvoiceMath::RateScale;
        l.kind = QStringLiteral("work");
        l.billed.append({QStringLiteral("Log"), nextItem++});
        d.lines.append(l);
    }
    return d;
}

void BM_IssueInvoiceOf2000Lines(benchmark::State &state)
{
    const auto db = openSmall();
    for (auto _ : state) {
        state.PauseTiming();
        const InvoiceDraft d = draftOf2000();
        state.ResumeTiming();
        const auto o = InvoiceIssuer::issue(*db, d, QDate(2026, 3, 31));
        if (!o.ok)
            state.SkipWithError("not issued");
    }
}
BENCHMARK(BM_IssueInvoiceOf2000Lines)->Unit(benchmark::kMillisecond);

// The same rows written plainly: one invoice row, 2,000 lines and 2,000
// marks in one transaction, with no number, checks or totals.
void BM_PlainWritesOf2000Lines(benchmark::State &state)
{
    const auto db = openSmall();
    for (auto _ : state) {
        state.PauseTiming();
        const InvoiceDraft d = draftOf2000();
        state.ResumeTiming();
        DbError e;
        Transaction unit(*db, &e);
        db->exec(QStringLiteral("INSERT INTO Invoice (Invoice_No, Job_ID, Kind) VALUES (?, 1, 'Invoice')"),
                 {QStringLiteral("PLAIN-%1").arg(nextItem)}, &e);
        const qint64 id = db->lastInsertRowId();
        Statement line(*db, QStringLiteral("INSERT INTO Invoice_Line (Invoice_ID, Line_No, Line_Date, Employee, Description, "
                                           "Quantity, Unit_Price, Amount, Tax_Rate, Line_Kind) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                       &e);
        Statement mark(*db, QStringLiteral("INSERT INTO Invoice_Billed (Source_Kind, Source_ID, Invoice_ID) VALUES (?,?,?)"), &e);
        int n = 0;
        for (const InvoiceLine &l : d.lines) {
            line.bind({id, ++n, l.date, l.employee, l.description, l.quantity, QVariant::fromValue(l.unitPrice),
                       QVariant::fromValue(l.amount), 10.0, l.kind},
                      &e);
            line.next(&e);
            mark.bind({l.billed.first().kind, l.billed.first().id, id}, &e);
            mark.next(&e);
        }
        if (!unit.commit(&e) || e)
            state.SkipWithError("not written");
    }
}
BENCHMARK(BM_PlainWritesOf2000Lines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    BenchFiles::OwnSettings settings;
    QCoreApplication app(argc, argv);
    return BenchFiles::run(argc, argv);
}
