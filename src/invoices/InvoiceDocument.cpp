/*
 * Turns an invoice, draft or credit note into a laid-out report for preview or PDF. The layout
 * holds everything printed once or on each page, with its text already filled in, while the
 * invoice lines travel separately as a row set bound to the detail cells by column name. build
 * joins the two through the report engine, and both show and writePdf go through it, so screen and
 * paper agree. A draft is first put into the shape of an issued invoice by forDraft, which lets
 * the same layout code serve both. Positions are running y values that each helper returns for the
 * next one.
 */
#include "invoices/InvoiceDocument.h"

#include "db/Formatting.h"
#include "reports/LayoutKit.h"
#include "reports/ReportPreview.h"

#include <QRegularExpression>

using namespace LayoutKit;

namespace InvoiceDocument {

namespace {

constexpr qreal Width = 539;  // across an A4 page inside the margins
constexpr qreal RightX = 330; // the right-hand block
constexpr qreal RightW = Width - RightX;
constexpr qreal LineH = 12;

// Takes the stored rate through percentOf first, so a rate of ten percent prints as "10 %".
QString percentText(InvoiceMath::Rate rate)
{
    return Formatting::generalNumber(InvoiceMath::percentOf(rate)) + QStringLiteral(" %");
}

QString money(Money m)
{
    return Formatting::format(QVariant::fromValue(m), kMoney);
}

// Lines of text, one label each, from y; returns the y under them.
qreal addLines(ReportSection &s, qreal x, qreal y, qreal w, const QStringList &lines, const QString &name,
               qreal size = 9)
{
    int n = 0;
    for (const QString &line : lines) {
        // Blank lines take neither space nor a number. From y 84, an address with an empty middle
        // line gives lblBus1 at 84 and lblBus2 at 96, and 108 is returned; if all lines are blank,
        // y comes back unchanged.
        if (line.trimmed().isEmpty())
            continue;
        s.add(label(x, y, w, LineH, line.trimmed()).size(size).named(QStringLiteral("%1%2").arg(name).arg(++n)));
        y += LineH;
    }
    return y;
}

// A caption and a value at the right of the right-hand block.
qreal addFigure(ReportSection &s, qreal y, const QString &caption, const QString &value, const QString &name,
                bool strong = false)
{
    // The caption gets 99 of the block's 209 units and the value the last 110, right-aligned so
    // that figures line up at the page's right edge. The value carries the bare name and its
    // caption the name with Caption added.
    ReportControl c = label(RightX, y, RightW - 110, LineH, caption).size(9).named(name + QStringLiteral("Caption"));
    ReportControl v = label(Width - 110, y, 110, LineH, value).size(9).right().named(name);
    if (strong) {
        c.bold();
        v.bold();
    }
    s.add(c);
    s.add(v);
    return y + LineH + 2;
}

// The headings and the detail cells are both made from this list, so they stay aligned when a
// column moves. The second text of each column must match a column name in rows. Positions are x
// and width; the last column, 488 plus 51, ends exactly at Width.
QList<Column> lineColumns()
{
    return {Column(0, 52, QStringLiteral("Date"), QStringLiteral("Line_Date")),
            grows(Column(56, 210, QStringLiteral("Description"), QStringLiteral("Description"))),
            Column(270, 70, QStringLiteral("Labourer"), QStringLiteral("Employee")),
            right(Column(344, 44, QStringLiteral("Qty"), QStringLiteral("Quantity"))),
            money(Column(392, 62, QStringLiteral("Unit Price"), QStringLiteral("Unit_Price"))),
            right(Column(458, 26, QStringLiteral("Tax"), QStringLiteral("Tax_Text"))),
            money(Column(488, 51, QStringLiteral("Amount"), QStringLiteral("Amount")))};
}

// Two blocks are filled side by side, the business on the left and the document's particulars on
// the right, each with its own running y. The client and project go below whichever is longer.
ReportSection header(const Content &c)
{
    const BusinessDetails &b = c.business;
    const IssuedInvoice &inv = c.invoice;
    ReportSection s;
    s.name = QStringLiteral("ReportHeader");
    qreal left = 0;
    if (!b.logo.isEmpty()) {
        s.add(image(0, 0, 180, 60, b.logo).named(QStringLiteral("imgLogo")));
        // Leaves a gap of 6 under the 60 high logo; without a logo the name starts at the top.
        left = 66;
    }
    s.add(label(0, left, RightX - 10, 16, b.name).size(13).bold().named(QStringLiteral("lblBusName")));
    left += 18;
    // The address may hold several lines. Phone, e-mail and tax number join the same list only
    // when they are filled in, so no bare caption is printed.
    QStringList details = b.address.split(QLatin1Char('\n'));
    if (!b.phone.isEmpty())
        details << QStringLiteral("Phone: ") + b.phone;
    if (!b.email.isEmpty())
        details << QStringLiteral("E-mail: ") + b.email;
    if (!b.taxRegNumber.isEmpty())
        details << b.taxRegLabel + QStringLiteral(": ") + b.taxRegNumber;
    left = addLines(s, 0, left, RightX - 10, details, QStringLiteral("lblBus"));

    const QString kind = inv.creditNote ? QStringLiteral("CREDIT NOTE") : QStringLiteral("INVOICE");
    s.add(label(RightX, 0, RightW, 24, kind).size(20).bold().right().named(QStringLiteral("lblKind")));
    qreal right = 30;
    // A draft has no number, so the red DRAFT mark takes the place of the number line.
    if (c.draft) {
        s.add(label(RightX, right, RightW, 18, QStringLiteral("DRAFT")).size(14).bold().right()
                  .coloured(QColor(0xB0, 0, 0)).named(QStringLiteral("lblDraft")));
        right += 22;
    } else {
        right = addFigure(s, right, QStringLiteral("Number:"), inv.number, QStringLiteral("lblNumber"), true);
    }
    right = addFigure(s, right, QStringLiteral("Issue date:"), Formatting::shortDate(inv.issueDate), QStringLiteral("lblIssueDate"));
    if (!inv.creditNote)
        right = addFigure(s, right, QStringLiteral("Due date:"), Formatting::shortDate(inv.dueDate), QStringLiteral("lblDueDate"));
    if (inv.creditNote && !inv.creditOfNumber.isEmpty())
        right = addFigure(s, right, QStringLiteral("Credits invoice:"), inv.creditOfNumber, QStringLiteral("lblCreditOf"));

    // Starts below the taller block. With a logo and three detail lines the left ends at 66 + 18 +
    // 36 = 120, an issued invoice's right block at 72, so y is 134; using one side alone could
    // print over the other.
    qreal y = qMax(left, right) + 14;
    s.add(label(0, y, 200, LineH, QStringLiteral("Bill to")).size(9).bold().named(QStringLiteral("lblBillTo")));
    s.add(label(RightX, y, RightW, LineH, QStringLiteral("Project")).size(9).bold().named(QStringLiteral("lblProjectCaption")));
    y += LineH;
    // simplified removes the spaces left by empty parts, so a missing suburb gives "NSW 2000" with
    // no leading blank. If all three are empty the text is empty and addLines skips it.
    const QString place = QStringList{inv.clientSuburb, inv.clientState, inv.clientPostCode}.join(QLatin1Char(' ')).simplified();
    const qreal billed = addLines(s, 0, y, RightX - 10, {inv.client, inv.clientAddress, place}, QStringLiteral("lblClient"));
    QString project = inv.jobDesc;
    if (!inv.jobCode.isEmpty())
        project += QStringLiteral(" (") + inv.jobCode + QLatin1Char(')');
    const qreal projected = addLines(s, RightX, y, RightW, {project}, QStringLiteral("lblProject"));
    s.height = qMax(billed, projected) + 12;
    return s;
}

ReportSection pageHeader()
{
    ReportSection s;
    s.name = QStringLiteral("PageHeader");
    addAll(s, headingsOf(lineColumns(), 0));
    s.add(hrule(0, kLine + 3, 0).weight(1));
    s.height = kLine + 7;
    return s;
}

// Subtotal, total, paid and due come from the invoice itself, while the tax rows are worked out
// again from the lines, because the invoice holds only one tax sum and not its split by rate.
ReportSection footer(const Content &c)
{
    const IssuedInvoice &inv = c.invoice;
    ReportSection s;
    s.name = QStringLiteral("ReportFooter");
    s.add(hrule(RightX, 2, 0).weight(1));
    qreal y = 8;
    y = addFigure(s, y, QStringLiteral("Subtotal"), money(inv.net), QStringLiteral("lblSubtotal"));
    QVector<InvoiceMath::Amount> amounts;
    for (const InvoiceLine &l : inv.lines)
        amounts.append({l.amount, l.taxRate});
    const auto totals = InvoiceMath::totals(amounts);
    const QString taxName = inv.taxName.isEmpty() ? QStringLiteral("Tax") : inv.taxName;
    int n = 0;
    // When the totals cannot be worked out the tax rows are left out, and the recorded total still
    // prints.
    if (totals) {
        for (const InvoiceMath::RateTotal &r : totals->byRate) {
            y = addFigure(s, y, QStringLiteral("%1 %2 on %3").arg(taxName, percentText(r.rate), money(r.taxable)),
                          money(r.tax), QStringLiteral("lblTax%1").arg(++n));
        }
    }
    s.add(hrule(RightX, y, 0));
    y += 4;
    y = addFigure(s, y, QStringLiteral("Total"), money(inv.total), QStringLiteral("lblTotal"), true);
    if (!inv.creditNote) {
        y = addFigure(s, y, QStringLiteral("Amount paid"), money(inv.paid), QStringLiteral("lblPaid"));
        y = addFigure(s, y, QStringLiteral("Amount due"), money(inv.outstanding()), QStringLiteral("lblDue"), true);
    }
    // The instructions are 400 wide and reach past RightX at 330, so they must start below the
    // last figure. A credit note gets none, as it asks for no payment.
    qreal instructions = y + 10;
    if (!c.business.paymentInstructions.trimmed().isEmpty() && !inv.creditNote) {
        s.add(label(0, instructions, 300, LineH, QStringLiteral("How to pay")).size(9).bold().named(QStringLiteral("lblHowToPay")));
        instructions = addLines(s, 0, instructions + LineH, 400, c.business.paymentInstructions.split(QLatin1Char('\n')),
                                QStringLiteral("lblPayInstr"));
    }
    s.height = instructions + 4;
    return s;
}

} // namespace

// Fills an invoice from the draft without touching the database; number stays unset, and the draft
// flag keeps the layout from printing it. The tax name and payment terms come from the business
// details, the client and project from the draft.
Content forDraft(const BusinessDetails &business, const InvoiceDraft &draft, const QDate &issueDate)
{
    Content c;
    c.business = business;
    c.draft = true;
    IssuedInvoice &inv = c.invoice;
    inv.jobId = draft.jobId;
    inv.basis = draft.basis;
    inv.issueDate = issueDate;
    // Counted in calendar days from the issue date: with terms of 14 days, 20 March gives 3 April.
    inv.dueDate = issueDate.addDays(business.paymentTermsDays);
    inv.client = draft.client;
    inv.clientAddress = draft.clientAddress;
    inv.clientSuburb = draft.clientSuburb;
    inv.clientState = draft.clientState;
    inv.clientPostCode = draft.clientPostCode;
    inv.jobDesc = draft.jobDesc;
    inv.jobCode = draft.jobCode;
    inv.taxName = business.taxName;
    inv.lines = draft.lines;
    // If the draft has no totals, the three sums keep their initial values, so callers should have
    // checked the draft first.
    if (const auto t = draft.totals()) {
        inv.net = t->net;
        inv.tax = t->tax;
        inv.total = t->total;
    }
    return c;
}

ReportLayout layout(const Content &c)
{
    ReportLayout l;
    l.name = QStringLiteral("dataRepInvoice");
    // The inner parentheses make the number follow either kind of issued document; a draft's title
    // has none.
    l.title = c.draft ? QStringLiteral("Draft invoice")
                      : (c.invoice.creditNote ? QStringLiteral("Credit note ") : QStringLiteral("Invoice ")) + c.invoice.number;
    l.command = QStringLiteral("Lines");
    // Must equal the name that rows gives its set, since this is how the detail section refers to
    // its lines.
    l.detailRowSet = QStringLiteral("Lines");
    l.margin = 36;
    l.reportHeader = header(c);
    l.pageHeader = pageHeader();
    ReportSection detail = detailOf(cellsOf(lineColumns(), 1), kRow + 1);
    // The cells are shrunk after detailOf has made them, so this size applies to every column.
    for (ReportControl &f : detail.controls)
        f.font.size = 8.5;
    l.detail = detail;
    l.reportFooter = footer(c);
    ReportSection pageFoot;
    pageFoot.name = QStringLiteral("PageFooter");
    pageFoot.add(hrule(0, 0, 0));
    // Repeated at the foot of the pages, so a loose sheet of a draft is still marked as one.
    pageFoot.add(label(0, 4, 300, kLine, c.draft ? QStringLiteral("Draft - not an invoice") : c.invoice.number).size(8));
    pageFoot.add(label(-200, 4, 200, kLine, QStringLiteral("Page %p of %P")).size(8).right());
    pageFoot.height = 18;
    l.pageFooter = pageFoot;
    return l;
}

std::shared_ptr<RowSet> rows(const Content &c)
{
    auto set = std::make_shared<RowSet>();
    set->name = QStringLiteral("Lines");
    set->columns = {QStringLiteral("Line_Date"), QStringLiteral("Description"), QStringLiteral("Employee"),
                    QStringLiteral("Quantity"), QStringLiteral("Unit_Price"), QStringLiteral("Tax_Text"),
                    QStringLiteral("Amount")};
    set->types = {LogicalType::Date, LogicalType::Text, LogicalType::Text, LogicalType::Text,
                  LogicalType::Money, LogicalType::Text, LogicalType::Money};
    for (const InvoiceLine &l : c.invoice.lines) {
        Row r;
        // Values are matched to columns and types by position, so all three lists must change
        // together. A line without a valid date gets a null value. The quantity is already
        // formatted, which is why its type is Text, while the money values stay unformatted for
        // the cells to format.
        r.values = {l.date.isValid() ? QVariant(l.date) : QVariant(), l.description, l.employee,
                    Formatting::generalNumber(l.quantity), QVariant::fromValue(l.unitPrice), percentText(l.taxRate),
                    QVariant::fromValue(l.amount)};
        set->rows.append(r);
    }
    return set;
}

ReportDocument build(const Content &c)
{
    const auto set = rows(c);
    // The row set lives only until build returns, which covers this call; the engine is lent a
    // plain pointer and does not own it.
    ReportDocument d = ReportEngine::layOut(layout(c), set.get());
    d.title = layout(c).title;
    return d;
}

QString fileName(const Content &c)
{
    QString name = c.draft ? QStringLiteral("Draft invoice") : c.invoice.number;
    // Replaces the characters that Windows forbids in file names, slashes included, so a number
    // like A/12:3 becomes A_12_3.pdf and cannot be taken for a folder path.
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
    return name + QStringLiteral(".pdf");
}

bool writePdf(const Content &c, const QString &path, QString *error)
{
    return ReportEngine::writePdf(build(c), path, error);
}

ReportPreview *show(QWidget *parent, const Content &c)
{
    // The document is complete before the window exists, so later edits to the draft do not change
    // an open preview. The caller gets the pointer to keep track of the window.
    auto *preview = new ReportPreview(build(c), parent);
    preview->show();
    preview->raise();
    preview->activateWindow();
    return preview;
}

} // namespace InvoiceDocument
