/*
 * Drafts, issues, credits and takes payment for one project's invoices. After open has set the
 * database, setProject chooses the project; Make fills m_draft, the upper grid shows its lines,
 * and edits in the grid flow back into it through lineEdited. Preview and Issue both pass
 * readyDraft first. The lower grid shows m_invoices, read again after each issue, credit or
 * payment. In both grids a row number is also the index into the list behind it, so list and grid
 * must change together.
 */
#include "invoices/FrmInvoice.h"

#include "app/Messages.h"
#include "app/Refusals.h"
#include "app/RoleGate.h"
#include "app/ScreenManager.h"
#include "app/ScreenSupport.h"
#include "db/Database.h"
#include "db/Formatting.h"
#include "invoices/InvoiceDocument.h"
#include "invoices/InvoiceIssuer.h"
#include "invoices/ProjectInvoicesView.h"
#include "reports/ReportPreview.h"
#include "ui_FrmInvoice.h"

#include <QHeaderView>
#include <QPointer>

namespace {

const QString IssueTitle = QStringLiteral(" Unable to Issue");
const QString InvoiceTitle = QStringLiteral(" Invoice");

// New items are editable by default, so a read-only cell has that flag taken away; it can still be
// selected.
QTableWidgetItem *item(const QString &text, bool editable, Qt::Alignment align = Qt::AlignLeft)
{
    auto *i = new QTableWidgetItem(text);
    i->setTextAlignment(align | Qt::AlignVCenter);
    if (!editable)
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

} // namespace

FrmInvoice::FrmInvoice(QWidget *parent) : QWidget(parent), m_ui(new Ui::FrmInvoice)
{
    m_ui->setupUi(this);
    BannerLabel::attach(m_ui->Label12);
    m_ui->dbgLines->setColumnCount(LineColumns);
    m_ui->dbgLines->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Labourer"), QStringLiteral("Description"),
                                               QStringLiteral("Qty"), QStringLiteral("Unit Price"), QStringLiteral("Taxed"),
                                               QStringLiteral("Amount")});
    m_ui->dbgLines->horizontalHeader()->setSectionResizeMode(ColDescription, QHeaderView::Stretch);
    m_ui->dbgLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->dbgLines->setSelectionMode(QAbstractItemView::SingleSelection);
    ProjectInvoicesView::setUp(m_ui->dbgInvoices);
    m_ui->DTIssue->setDisplayFormat(Formatting::shortDateFormat());
    m_ui->DTPaid->setDisplayFormat(Formatting::shortDateFormat());
    m_ui->DTIssue->setDate(QDate::currentDate());
    m_ui->DTPaid->setDate(QDate::currentDate());

    connect(m_ui->cmdMake, &QPushButton::clicked, this, &FrmInvoice::cmdMakeClicked);
    connect(m_ui->cmdAddLine, &QPushButton::clicked, this, &FrmInvoice::cmdAddLineClicked);
    connect(m_ui->cmdRemoveLine, &QPushButton::clicked, this, &FrmInvoice::cmdRemoveLineClicked);
    connect(m_ui->cmdPreview, &QPushButton::clicked, this, &FrmInvoice::cmdPreviewClicked);
    connect(m_ui->cmdIssue, &QPushButton::clicked, this, &FrmInvoice::cmdIssueClicked);
    connect(m_ui->cmdShowInvoice, &QPushButton::clicked, this, &FrmInvoice::cmdShowInvoiceClicked);
    connect(m_ui->cmdCredit, &QPushButton::clicked, this, &FrmInvoice::cmdCreditClicked);
    connect(m_ui->cmdPay, &QPushButton::clicked, this, &FrmInvoice::cmdPayClicked);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, [this] { closeScreen(this); });
    connect(m_ui->dbgLines, &QTableWidget::cellChanged, this, &FrmInvoice::lineEdited);
    connect(m_ui->dbgLines, &QTableWidget::itemSelectionChanged, this, &FrmInvoice::updateButtons);
    connect(m_ui->dbgInvoices, &QTableWidget::itemSelectionChanged, this, &FrmInvoice::updateButtons);
    // Typing a percentage also picks the percent option. textEdited comes only from the user's
    // typing, so text set by the program would not switch the option.
    connect(m_ui->txtPercent, &QLineEdit::textEdited, this, [this] { m_ui->optPercent->setChecked(true); });
    // With no invoices loaded and no line chosen, this starts the buttons that need a row as
    // disabled.
    updateButtons();
}

FrmInvoice::~FrmInvoice()
{
    delete m_ui;
}

FrmInvoice *FrmInvoice::create()
{
    auto *screen = new FrmInvoice;
    if (!screen->open()) {
        delete screen;
        return nullptr;
    }
    return screen;
}

// Sets m_db and m_business, which the other methods use without checking, so it must succeed
// before setProject is called.
bool FrmInvoice::open()
{
    m_db = openScreenDatabase(this, {});
    if (!m_db)
        return false;
    WaitCursor busy;
    DbError error;
    const auto business = BusinessDetails::load(*m_db, &error);
    if (!business) {
        Refusals::report(this, error, InvoiceTitle, QStringLiteral("The business details could not be read (%1)."));
        return false;
    }
    m_business = *business;
    // What the login's role may not do stays disabled, saying why.
    const LoginRole role = m_db->loginRole();
    RoleGate::gate(role, RoleGate::Use::IssueInvoices,
                   {m_ui->cmdAddLine, m_ui->cmdRemoveLine, m_ui->cmdIssue, m_ui->cmdCredit});
    RoleGate::gate(role, RoleGate::Use::RecordPayments, {m_ui->cmdPay});
    return true;
}

// Starts afresh for a project: an unissued draft is dropped without asking. False when no
// description came back for the job, though by then the screen has already been emptied and
// refilled for that id.
bool FrmInvoice::setProject(qint64 jobId)
{
    WaitCursor busy;
    m_jobId = jobId;
    m_draft = InvoiceDraft();
    m_draft.jobId = jobId;
    const QVariant name = m_db->scalar(QStringLiteral("SELECT Job_Desc FROM Job WHERE Job_ID = ?"), {jobId});
    m_ui->lblProject->setText(name.toString());
    showLines();
    showInvoices();
    return !name.isNull();
}

// For input that breaks a rule; field, when given, gets the focus so it can be corrected.
void FrmInvoice::refuse(const QString &text, QWidget *field)
{
    Messages::inform(this, text, InvoiceTitle);
    if (field)
        Refusals::focusField(field);
}

// For an operation the database failed. The issuer's outcomes tell the two cases apart: not ok
// with an empty refusal means an error, which comes here, and any other refusal text goes to
// refuse.
void FrmInvoice::failed(const DbError &error, const QString &what)
{
    Refusals::report(this, error, IssueTitle, what + QStringLiteral(" (%1). Nothing was stored."));
}

void FrmInvoice::cmdMakeClicked()
{
    InvoiceBuilder::Options options;
    options.groupByTask = m_ui->chkByTask->isChecked();
    // Work is the basis unless one of the other two options is checked.
    InvoiceBasis basis = InvoiceBasis::Work;
    if (m_ui->optQuote->isChecked()) {
        basis = InvoiceBasis::Quote;
    } else if (m_ui->optPercent->isChecked()) {
        basis = InvoiceBasis::Percent;
        const auto percent = Formatting::parseNumber(m_ui->txtPercent->text());
        const auto rate = percent ? InvoiceMath::rateFromPercent(*percent) : std::nullopt;
        // Text that is no number, a percentage that makes no rate, and 0 all get the same refusal;
        // 0 is a valid rate elsewhere but would bill nothing here.
        if (!rate || *rate == 0) {
            refuse(InvoiceTexts::badPercent(), m_ui->txtPercent);
            return;
        }
        options.percent = *rate;
    }
    WaitCursor busy;
    // The business's rate as it stands now.
    if (const auto business = BusinessDetails::load(*m_db, nullptr))
        m_business = *business;
    const auto outcome = InvoiceBuilder::build(*m_db, m_business, m_jobId, basis, options);
    if (!outcome.draft) {
        if (outcome.refusal.isEmpty())
            Refusals::report(this, outcome.error, InvoiceTitle, QStringLiteral("The invoice lines could not be read (%1)."));
        else
            refuse(outcome.refusal, basis == InvoiceBasis::Percent ? m_ui->txtPercent : nullptr);
        return;
    }
    // The new lines replace the whole draft, including lines added or edited by hand. The failures
    // above return first, so they leave the old draft as it was.
    m_draft = *outcome.draft;
    showLines();
}

// Rebuilds the grid from m_draft, the one source of the lines. Text in a cell that lineEdited
// could not take into the draft is therefore overwritten by the draft's last value.
void FrmInvoice::showLines()
{
    // Setting an item emits cellChanged, which would run lineEdited in the middle of filling. On a
    // new row the quantity is set before the price cell exists, and lineEdited reads both cells,
    // so without this flag it would follow a null pointer.
    m_filling = true;
    QTableWidget *grid = m_ui->dbgLines;
    grid->setRowCount(int(m_draft.lines.size()));
    for (int r = 0; r < m_draft.lines.size(); ++r) {
        const InvoiceLine &l = m_draft.lines[r];
        grid->setItem(r, ColDate, item(Formatting::shortDate(l.date), false));
        grid->setItem(r, ColEmployee, item(l.employee, false));
        grid->setItem(r, ColDescription, item(l.description, true));
        grid->setItem(r, ColQuantity, item(Formatting::generalNumber(l.quantity), true, Qt::AlignRight));
        grid->setItem(r, ColUnitPrice, item(Formatting::format(QVariant::fromValue(l.unitPrice), QStringLiteral("$#,##0.00##")),
                                            true, Qt::AlignRight));
        auto *taxed = item(QString(), false);
        // The tick box works without the cell's text being editable.
        taxed->setFlags(taxed->flags() | Qt::ItemIsUserCheckable);
        // The box shows only whether the line's rate is above zero; the rate itself stays in the
        // draft.
        taxed->setCheckState(l.taxRate ? Qt::Checked : Qt::Unchecked);
        grid->setItem(r, ColTaxed, taxed);
        grid->setItem(r, ColAmount, item(Formatting::currency(l.amount), false, Qt::AlignRight));
    }
    m_filling = false;
    showTotals();
    updateButtons();
}

// Works from the draft and not from the cells. When totals gives no value, all three labels go
// blank, so no outdated sum stays on screen.
void FrmInvoice::showTotals()
{
    const auto t = m_draft.totals();
    m_ui->lblNet->setText(t ? Formatting::currency(t->net) : QString());
    QString tax;
    if (t) {
        tax = Formatting::currency(t->tax);
        if (m_business.taxName.size())
            tax += QStringLiteral(" (%1 %2 %)").arg(m_business.taxName,
                                                    Formatting::generalNumber(InvoiceMath::percentOf(m_business.taxRate)));
    }
    m_ui->lblTax->setText(tax);
    m_ui->lblTotal->setText(t ? Formatting::currency(t->total) : QString());
}

// Carries one edited cell into the draft line of the same row. Date, labourer and amount are not
// taken from the grid.
void FrmInvoice::lineEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= m_draft.lines.size())
        return;
    InvoiceLine &l = m_draft.lines[row];
    QTableWidgetItem *cell = m_ui->dbgLines->item(row, column);
    if (!cell)
        return;
    switch (column) {
    case ColDescription:
        l.description = cell->text();
        // A description does not affect the sums, so the totals are left alone.
        return;
    case ColTaxed:
        // Ticking gives the line the business's present rate, not one it may have had before;
        // unticking stores 0.
        l.taxRate = cell->checkState() == Qt::Checked ? m_business.taxRate : 0;
        break;
    case ColQuantity:
    case ColUnitPrice: {
        // A changed quantity or price makes the amount theirs.
        const auto qty = Formatting::parseNumber(m_ui->dbgLines->item(row, ColQuantity)->text());
        const auto price = Formatting::parseMoney(m_ui->dbgLines->item(row, ColUnitPrice)->text());
        if (!qty || !price)
            return;  // refused when issued or previewed; the text stays as typed
        l.quantity = *qty;
        l.unitPrice = *price;
        // When the amount cannot be worked out, the largest Money takes its place, so the line
        // does not keep an amount that belongs to the former numbers.
        if (!l.recompute())
            l.amount = Money::max();
        // Writing the amount emits cellChanged again, and the flag makes that nested call return
        // at once.
        m_filling = true;
        m_ui->dbgLines->item(row, ColAmount)->setText(Formatting::currency(l.amount));
        m_filling = false;
        break;
    }
    default:
        return;
    }
    showTotals();
}

// Checks the cells and changes nothing. It is needed because the draft keeps the last readable
// numbers: without it, a line showing "abc" would be issued with the quantity it had before. The
// first bad cell is made current for correction. It counts on showLines having given each row its
// items.
bool FrmInvoice::readGrid()
{
    for (int r = 0; r < m_draft.lines.size(); ++r) {
        for (int c : {int(ColQuantity), int(ColUnitPrice)}) {
            QTableWidgetItem *cell = m_ui->dbgLines->item(r, c);
            const bool ok = c == ColQuantity ? Formatting::parseNumber(cell->text()).has_value()
                                             : Formatting::parseMoney(cell->text()).has_value();
            if (!ok) {
                Messages::inform(this, Refusals::invalidDataText(), Refusals::invalidDataTitle());
                m_ui->dbgLines->setCurrentCell(r, c);
                m_ui->dbgLines->setFocus();
                return false;
            }
        }
    }
    return true;
}

void FrmInvoice::cmdAddLineClicked()
{
    InvoiceLine l;
    l.quantity = 1;
    l.taxRate = m_business.taxRate;
    l.date = m_ui->DTIssue->date();
    // The line goes into the draft first and the grid is rebuilt from it; with three lines before,
    // the new one is at row 3, ready for its description to be typed.
    m_draft.lines.append(l);
    showLines();
    const int row = int(m_draft.lines.size()) - 1;
    m_ui->dbgLines->setCurrentCell(row, ColDescription);
    m_ui->dbgLines->editItem(m_ui->dbgLines->item(row, ColDescription));
}

void FrmInvoice::cmdRemoveLineClicked()
{
    // The current row is -1 when there is none, and the same number is used as the index into the
    // draft.
    const int row = m_ui->dbgLines->currentRow();
    if (row < 0 || row >= m_draft.lines.size())
        return;
    m_draft.lines.removeAt(row);
    showLines();
}

// The cells come first, because the issuer sees only the draft and could not notice text that
// never reached it. Each failure has already been shown when this returns false, so callers just
// stop.
bool FrmInvoice::readyDraft()
{
    if (!readGrid())
        return false;
    const QString why = InvoiceIssuer::refusal(m_draft);
    if (!why.isEmpty()) {
        refuse(why, m_ui->dbgLines);
        return false;
    }
    return true;
}

void FrmInvoice::cmdPreviewClicked()
{
    if (!readyDraft())
        return;
    // Built from the draft in memory and the chosen issue date; nothing is issued by looking.
    m_preview = InvoiceDocument::show(this, InvoiceDocument::forDraft(m_business, m_draft, m_ui->DTIssue->date()));
}

void FrmInvoice::cmdIssueClicked()
{
    if (!readyDraft())
        return;
    WaitCursor busy;
    const auto o = InvoiceIssuer::issue(*m_db, m_draft, m_ui->DTIssue->date());
    if (!o.ok) {
        if (o.refusal.isEmpty())
            failed(o.error, QStringLiteral("The invoice could not be issued"));
        else
            refuse(o.refusal);
        return;
    }
    // Cleared only after success, so a refused or failed issue leaves the lines for another try.
    // The draft keeps its job id, so lines can be added for the next invoice at once.
    m_draft.lines.clear();
    showLines();
    showInvoices();
    Messages::inform(this, QStringLiteral("Invoice %1 has been issued.").arg(o.number), InvoiceTitle);
}

void FrmInvoice::showInvoices()
{
    DbError error;
    const auto list = InvoiceRecords::list(*m_db, m_jobId, &error);
    // Set before the grid is filled, because a selection change there runs updateButtons, which
    // reads this list. A failed read gives an empty list and an empty grid, not the rows from
    // before.
    m_invoices = list.value_or(QVector<IssuedInvoice>());
    if (!list)
        Refusals::report(this, error, InvoiceTitle, QStringLiteral("The project's invoices could not be read (%1)."));
    ProjectInvoicesView::fill(m_ui->dbgInvoices, m_invoices);
    updateButtons();
}

// Gives 0 when no invoice is chosen.
qint64 FrmInvoice::chosenInvoice() const
{
    const int row = m_ui->dbgInvoices->currentRow();
    return row >= 0 && row < m_invoices.size() ? m_invoices[row].id : 0;
}

void FrmInvoice::updateButtons()
{
    const int row = m_ui->dbgInvoices->currentRow();
    const bool chosen = row >= 0 && row < m_invoices.size();
    // Open means an invoice that is neither a credit note nor credited already. Since chosen is
    // tested first, the list is never indexed with a row outside it.
    const bool open = chosen && !m_invoices[row].creditNote && m_invoices[row].creditedBy == 0;
    m_ui->cmdShowInvoice->setEnabled(chosen);
    m_ui->cmdCredit->setEnabled(open);
    // Money() is zero, so a fully paid invoice takes no more payments here but can still be
    // credited.
    m_ui->cmdPay->setEnabled(open && m_invoices[row].outstanding() > Money());
    m_ui->cmdRemoveLine->setEnabled(m_ui->dbgLines->currentRow() >= 0);
}

void FrmInvoice::cmdShowInvoiceClicked()
{
    DbError error;
    const auto invoice = InvoiceRecords::load(*m_db, chosenInvoice(), &error);
    if (!invoice) {
        Refusals::report(this, error, InvoiceTitle, QStringLiteral("The invoice could not be read (%1)."));
        return;
    }
    // The details are read anew, so a change made on the business screen since this one opened is
    // passed along; if that fails, the ones at hand serve.
    if (const auto business = BusinessDetails::load(*m_db, nullptr))
        m_business = *business;
    m_preview = InvoiceDocument::show(this, {m_business, *invoice, false});
}

void FrmInvoice::cmdCreditClicked()
{
    const int row = m_ui->dbgInvoices->currentRow();
    if (row < 0 || row >= m_invoices.size())
        return;
    if (!Messages::confirm(this,
                           QStringLiteral("Issue a credit note for invoice %1? The work it billed can then be "
                                          "invoiced again.").arg(m_invoices[row].number),
                           QStringLiteral(" Credit Note")))
        return;
    WaitCursor busy;
    // The credit note is dated by the same date field as a new invoice.
    const auto o = InvoiceIssuer::credit(*m_db, m_invoices[row].id, m_ui->DTIssue->date());
    if (!o.ok) {
        if (o.refusal.isEmpty())
            failed(o.error, QStringLiteral("The credit note could not be issued"));
        else
            refuse(o.refusal);
        return;
    }
    // Reading the list again brings in the credit note and updates the credited invoice, which
    // then counts as no longer open.
    showInvoices();
    Messages::inform(this, QStringLiteral("Credit note %1 has been issued.").arg(o.number), InvoiceTitle);
}

void FrmInvoice::cmdPayClicked()
{
    // Only unreadable text is turned down here; whether the amount suits the invoice is for
    // recordPayment to say.
    const auto amount = Formatting::parseMoney(m_ui->txtPayAmount->text());
    if (!amount) {
        refuse(InvoiceTexts::badPayment(), m_ui->txtPayAmount);
        return;
    }
    WaitCursor busy;
    const auto o = InvoiceIssuer::recordPayment(*m_db, chosenInvoice(), m_ui->DTPaid->date(), *amount);
    if (!o.ok) {
        if (o.refusal.isEmpty())
            failed(o.error, QStringLiteral("The payment could not be recorded"));
        else
            refuse(o.refusal, m_ui->txtPayAmount);
        return;
    }
    // Emptied only after success: a refused amount stays to be corrected, and a second click
    // cannot record the same payment again.
    m_ui->txtPayAmount->clear();
    // The new outstanding amount comes from the database and decides whether the payment button
    // stays enabled.
    showInvoices();
}
