/*
 * Shows a project's invoices in a read-only grid. setUp() fixes the columns once, fill() replaces
 * the rows, and show() reads the invoices and passes them to fill(), emptying the grid on failure
 * so that another project's rows do not stay on view.
 */
#include "invoices/ProjectInvoicesView.h"

#include "db/ExtraTables.h"
#include "db/ServerPrivileges.h"
#include "db/Formatting.h"

#include <QHeaderView>
#include <QTableWidget>

namespace ProjectInvoicesView {

namespace {

QTableWidgetItem *cell(const QString &text, bool right = false)
{
    auto *i = new QTableWidgetItem(text);
    i->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

} // namespace

void setUp(QTableWidget *grid)
{
    // Must run before fill(), which sets cells by column number; the headings and fill() have to
    // keep the same order.
    grid->setColumnCount(7);
    grid->setHorizontalHeaderLabels({QStringLiteral("Number"), QStringLiteral("Date"), QStringLiteral("Kind"),
                                     QStringLiteral("Total"), QStringLiteral("Paid"), QStringLiteral("Outstanding"),
                                     QStringLiteral("Note")});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void fill(QTableWidget *grid, const QVector<IssuedInvoice> &invoices)
{
    // Shrinking the row count deletes surplus items, and setItem() takes ownership of each new
    // cell and deletes the one it replaces.
    grid->setRowCount(int(invoices.size()));
    for (int r = 0; r < invoices.size(); ++r) {
        const IssuedInvoice &i = invoices[r];
        QString note;
        if (i.creditNote)
            note = QStringLiteral("credits %1").arg(i.creditOfNumber);
        else if (i.creditedBy)
            note = QStringLiteral("credited");
        grid->setItem(r, 0, cell(i.number));
        grid->setItem(r, 1, cell(Formatting::shortDate(i.issueDate)));
        grid->setItem(r, 2, cell(i.creditNote ? QStringLiteral("Credit note") : QStringLiteral("Invoice")));
        grid->setItem(r, 3, cell(Formatting::currency(i.total), true));
        grid->setItem(r, 4, cell(Formatting::currency(i.paid), true));
        grid->setItem(r, 5, cell(Formatting::currency(i.outstanding()), true));
        grid->setItem(r, 6, cell(note));
    }
}

bool show(QTableWidget *grid, Database &db, qint64 jobId, DbError *error)
{
    QVector<IssuedInvoice> invoices;
    // A login whose role may not read invoices is shown none.
    const bool there = ServerPrivileges::mayReadTable(db.loginRole(), QStringLiteral("Invoice"))
        && ExtraTables::present(db, QStringLiteral("Invoice"), error);
    // A failed lookup also leaves "there" false, so the error is tested before that is taken to
    // mean no invoices.
    if (error && *error) {
        fill(grid, {});
        return false;
    }
    if (there) {
        const auto list = InvoiceRecords::list(db, jobId, error);
        if (!list) {
            fill(grid, {});
            return false;
        }
        invoices = *list;
    }
    // Also reached with no table or no permission: the grid is emptied and the result is still
    // true.
    fill(grid, invoices);
    return true;
}

} // namespace ProjectInvoicesView
