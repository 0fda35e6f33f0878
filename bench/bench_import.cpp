// Importing a price list of 50,000 materials from CSV (reading the file,
// matching each row against the list, the price rule, one transaction)
// against inserting the same rows plainly with one prepared statement in one
// transaction.  The import should take at most twice as long.
#include "BenchFiles.h"

#include "db/Database.h"
#include "db/Money.h"
#include "masters/ListImport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The three benchmarks share one master file, and they share this row count. It sizes the
// generated price list and the plain insert loop, it is the number of added or unchanged rows an
// import must report to count as a success, and it turns iterations into items per second.
constexpr int kMaterials = 50000;

// An empty master file of its own (the template), made once.
std::shared_ptr<Database> emptyMaster()
{
    // Static, so the folder and the file in it last until the program exits, and later calls
    // reopen the same file instead of building it again. Rows left by one benchmark are therefore
    // still there for the next.
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("import.mdb"));
    static bool made = false;
    if (!made) {
        QString error;
        if (!MasterFileBuilder::create(path, BenchFiles::password(), MasterFileBuilder::Content::Template, true, &error))
            qFatal("cannot write %s: %s", qPrintable(path), qPrintable(error));
        made = true;
    }
    DbError error;
    auto db = Database::open(path, BenchFiles::password(), &error);
    if (!db)
        qFatal("cannot open %s", qPrintable(path));
    return db;
}

// Without this between passes, the codes of the previous pass would still be in the table, and the
// import would find its rows unchanged instead of adding them.
void emptyTheList(Database &db)
{
    if (!db.exec(QStringLiteral("DELETE FROM Materials")))
        qFatal("cannot empty the materials");
}

QString code(int i)
{
    // Pads the number with zeros to six digits, so 7 becomes P000007 and all codes have the same
    // length.
    return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
}

// A supplier's list: code, description, purchase price, mark-up, supplier,
// location; the sale price is worked out.
const QByteArray &priceList()
{
    // Built on the first call and kept. Both import benchmarks call this before their timed loop,
    // so generating the text is not measured.
    static const QByteArray csv = [] {
        QByteArray text = "Code,Material,Purchase Price,Percentage,Supplier,Location\r\n";
        // For i = 123 the row is P000123,"Part 123, grade 4",124.23,3,Supplier 23,Shelf 33. The
        // description is quoted because it contains a comma.
        for (int i = 0; i < kMaterials; ++i)
            text += QStringLiteral("%1,\"Part %2, grade %3\",%4.%5,%6,Supplier %7,Shelf %8\r\n")
                        .arg(code(i))
                        .arg(i)
                        .arg(i % 7)
                        .arg(1 + i % 500)
                        .arg(i % 100, 2, 10, QLatin1Char('0'))
                        .arg(i % 40)
                        .arg(i % 25)
                        .arg(i % 90)
                        .toUtf8();
        return text;
    }();
    return csv;
}

void BM_PlainInsertOf50000Materials(benchmark::State &state)
{
    const auto db = emptyMaster();
    for (auto _ : state) {
        state.PauseTiming();
        emptyTheList(*db);
        state.ResumeTiming();
        DbError error;
        // Starting the transaction, preparing the statement and committing all fall inside the
        // timed part, as the import's own transaction does.
        Transaction transaction(*db, &error);
        Statement insert(*db, QStringLiteral("INSERT INTO \"Materials\" (\"Code\", \"Material\", \"Unit_Purchase_Price\", \"Pcent\", "
                                             "\"Unit_Sale_Price\", \"Supplier\", \"Location\") VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         &error);
        for (int i = 0; i < kMaterials && !error; ++i) {
            // Gives the same price as the CSV when Scale is 10,000: for i = 123 that is 1,240,000
            // + 2,300 units, or 124.23.
            const Money purchase = Money::fromUnits(std::int64_t(1 + i % 500) * Money::Scale + (i % 100) * 100);
            // The purchase price is also bound as the sale price, so no price rule is worked out
            // here.
            insert.bind({code(i), QStringLiteral("Part %1, grade %2").arg(i).arg(i % 7), QVariant::fromValue(purchase),
                         double(i % 40), QVariant::fromValue(purchase), QStringLiteral("Supplier %1").arg(i % 25),
                         QStringLiteral("Shelf %1").arg(i % 90)},
                        &error);
            // An INSERT returns no rows, so the body is empty; stepping is what runs it.
            while (insert.next(&error)) {
            }
        }
        if (error || !transaction.commit(&error))
            state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations() * kMaterials);
}
BENCHMARK(BM_PlainInsertOf50000Materials)->Unit(benchmark::kMillisecond);

void BM_ImportOf50000Materials(benchmark::State &state)
{
    const auto db = emptyMaster();
    const ImportList &materials = *ImportLists::find(QStringLiteral("Materials"));
    const QByteArray &csv = priceList();
    for (auto _ : state) {
        state.PauseTiming();
        emptyTheList(*db);
        state.ResumeTiming();
        // A new import each pass, so reading the CSV is timed together with applying it.
        ListImport import(materials);
        QString problem;
        if (!import.load(csv, &problem))
            state.SkipWithError("the file was not read");
        ImportPlan done;
        DbError error;
        // Success alone is not enough: a row counted as anything but an addition means less was
        // written than in the plain insert.
        if (!import.apply(*db, ImportOptions(), &done, &error) || done.count(ImportRow::Action::Add) != kMaterials)
            state.SkipWithError("the import failed");
    }
    state.SetItemsProcessed(state.iterations() * kMaterials);
}
BENCHMARK(BM_ImportOf50000Materials)->Unit(benchmark::kMillisecond);

// The same file again: every row matched and unchanged, nothing written.
void BM_ReimportOf50000UnchangedMaterials(benchmark::State &state)
{
    const auto db = emptyMaster();
    const ImportList &materials = *ImportLists::find(QStringLiteral("Materials"));
    ListImport import(materials);
    QString problem;
    ImportPlan done;
    DbError error;
    // Clears what an earlier benchmark left, then imports once untimed. The loop never empties the
    // table, as its rows must match.
    emptyTheList(*db);
    if (!import.load(priceList(), &problem) || !import.apply(*db, ImportOptions(), &done, &error))
        qFatal("cannot import the price list");
    for (auto _ : state) {
        ListImport again(materials);
        again.load(priceList(), &problem);
        // The same plan object is passed on every pass, so this check relies on apply filling it
        // afresh; counts that added up would reach 100,000 on the second pass.
        if (!again.apply(*db, ImportOptions(), &done, &error) || done.count(ImportRow::Action::Unchanged) != kMaterials)
            state.SkipWithError("the second import changed rows");
    }
    state.SetItemsProcessed(state.iterations() * kMaterials);
}
BENCHMARK(BM_ReimportOf50000UnchangedMaterials)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    BenchFiles::OwnSettings settings;
    QCoreApplication app(argc, argv);
    return BenchFiles::run(argc, argv);
}
