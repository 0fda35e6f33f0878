/*
 * Carries out the invoicing commands: making a draft or issued invoice, crediting one, recording a
 * payment, and exporting the invoices as CSV. run checks the combination of options and the date
 * before it opens the database, then hands over to credit or pay, or goes on to make an invoice
 * itself. Making builds a draft, then either writes it straight to a PDF or issues it, reads the
 * stored invoice back and writes that. The helpers report through the message pointer and an exit
 * status, which the callers pass on.
 */
#include "invoices/InvoiceCommand.h"

#include "db/Availability.h"
#include "db/Csv.h"
#include "db/CommandArguments.h"
#include "db/Database.h"
#include "db/Formatting.h"
#include "db/Settings.h"
#include "invoices/InvoiceDocument.h"
#include "invoices/InvoiceExport.h"
#include "invoices/InvoiceIssuer.h"

#include <QFileInfo>
#include <QSaveFile>

namespace InvoiceCommand {

namespace {

// A --master location wins over the one in Settings, and the password is looked up for whichever
// was chosen. Returns null with message filled in when the database cannot be opened, so callers
// test the pointer and return 1 at once; on success message is left alone.
std::shared_ptr<Database> openMaster(const CommandArguments &a, QString *message)
{
    const QString master = a.value(QStringLiteral("--master"), Settings::location());
    DbError error;
    auto db = Database::open(master, Settings::passwordFor(master), &error);
    if (!db)
        *message = QStringLiteral("%1: %2").arg(master, Availability::messageFor(error, master).text);
    return db;
}

// Sets the message and yields the exit status together, so that a caller can refuse in a single
// return statement.
int failed(QString *message, const QString &text)
{
    *message = text;
    return 1;
}

// The name of the error's kind stands in when there is no detail, so the user is not shown an
// empty message.
QString describe(const DbError &e)
{
    return e.detail.isEmpty() ? DbError::kindName(e.kind) : e.detail;
}

// An absent or empty --date means today. Text that is not a real ISO date gives nullopt, which run
// turns into status 2: 30 February is refused, not moved into March.
std::optional<QDate> dateOf(const CommandArguments &a)
{
    const QString text = a.value(QStringLiteral("--date"));
    if (text.isEmpty())
        return QDate::currentDate();
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Nullopt has two causes, told apart by error: it is set when the query failed and unset when no
// invoice has the number. Callers therefore pass a fresh DbError and test it before saying that
// there is no such invoice.
std::optional<qint64> invoiceByNumber(Database &db, const QString &number, DbError *error)
{
    const QVariant id = db.scalar(QStringLiteral("SELECT Invoice_ID FROM Invoice WHERE Invoice_No = ?"), {number}, error);
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

// Returns an exit status and not a bool, so 0 is success and callers stop on a nonzero result. The
// two-argument arg fills both places in one pass, which leaves a percent sign in the path as it
// was typed.
int writeDocument(const InvoiceDocument::Content &content, const QString &pdf, QString *message)
{
    QString error;
    if (!InvoiceDocument::writePdf(content, pdf, &error))
        return failed(message, QStringLiteral("%1: %2").arg(pdf, error));
    return 0;
}

int credit(Database &db, const BusinessDetails &business, const CommandArguments &a, const QDate &date, QString *message)
{
    DbError e;
    const auto id = invoiceByNumber(db, a.value(QStringLiteral("--credit")), &e);
    if (!id)
        return failed(message, e ? describe(e) : InvoiceTexts::noInvoice());
    const auto o = InvoiceIssuer::credit(db, *id, date);
    // A result that is not ok carries either a refusal, already worded for the user, or an empty
    // refusal and a database error to describe. pay and run read their results in the same way.
    if (!o.ok)
        return failed(message, o.refusal.isEmpty() ? describe(o.error) : o.refusal);
    *message = QStringLiteral("Issued credit note %1").arg(o.number);
    if (a.has(QStringLiteral("--pdf"))) {
        // Here o.invoiceId is the new credit note, while *id is still the invoice it credits;
        // loading by the wrong one would print the original invoice.
        const auto note = InvoiceRecords::load(db, o.invoiceId, &e);
        if (!note)
            return failed(message, describe(e));
        if (writeDocument({business, *note, false}, a.value(QStringLiteral("--pdf")), message))
            return 1;
        *message += QStringLiteral(" and wrote it to %1").arg(QFileInfo(a.value(QStringLiteral("--pdf"))).absoluteFilePath());
    }
    return 0;
}

int pay(Database &db, const CommandArguments &a, const QDate &date, QString *message)
{
    // The amount is parsed before the invoice is looked up, so one that cannot be read is refused
    // without a query.
    const auto amount = Formatting::parseMoney(a.value(QStringLiteral("--amount")));
    if (!amount)
        return failed(message, InvoiceTexts::badPayment());
    DbError e;
    const auto id = invoiceByNumber(db, a.value(QStringLiteral("--pay")), &e);
    if (!id)
        return failed(message, e ? describe(e) : InvoiceTexts::noInvoice());
    const auto o = InvoiceIssuer::recordPayment(db, *id, date, *amount);
    if (!o.ok)
        return failed(message, o.refusal.isEmpty() ? describe(o.error) : o.refusal);
    const auto paid = InvoiceRecords::load(db, *id, &e);
    *message = QStringLiteral("Recorded a payment of %1 against %2; %3 outstanding")
                   .arg(Formatting::currency(*amount), o.number,
                        Formatting::currency(paid ? paid->outstanding() : Money()));
    return 0;
}

} // namespace

int run(const QStringList &args, QString *message)
{
    CommandArguments a;
    // Leftover plain arguments are refused as well, so a value typed without its option is not
    // silently ignored.
    if (!a.parse(args, {{QStringLiteral("--project"), QStringLiteral("--basis"), QStringLiteral("--pdf"), QStringLiteral("--master"),
                         QStringLiteral("--date"), QStringLiteral("--credit"), QStringLiteral("--pay"), QStringLiteral("--amount")},
                        {QStringLiteral("--issue"), QStringLiteral("--by-task")},
                        {}})
        || !a.plain().isEmpty())
        return 2;
    const bool crediting = a.has(QStringLiteral("--credit"));
    const bool paying = a.has(QStringLiteral("--pay"));
    const bool making = a.has(QStringLiteral("--project"));
    // Just one command may be named. The flags count as 0 or 1, so --credit with --pay adds up to
    // 2 and is refused, as is a sum of 0 when none is given. --amount must come with --pay and is
    // wrong without it.
    if (int(crediting) + int(paying) + int(making) != 1 || (paying != a.has(QStringLiteral("--amount"))))
        return 2;
    // --pdf is required here for issued invoices as well as drafts; for a credit note it is
    // optional, and credit tests for it.
    if (making && (!a.has(QStringLiteral("--basis")) || !a.has(QStringLiteral("--pdf"))))
        return 2;
    const auto date = dateOf(a);
    if (!date)
        return 2;
    auto db = openMaster(a, message);
    if (!db)
        return 1;
    DbError e;
    const auto business = BusinessDetails::load(*db, &e);
    if (!business)
        return failed(message, describe(e));
    if (crediting)
        return credit(*db, *business, a, *date, message);
    if (paying)
        return pay(*db, a, *date, message);

    bool idOk = false;
    const qint64 jobId = a.value(QStringLiteral("--project")).toLongLong(&idOk);
    const QString basisText = a.value(QStringLiteral("--basis"));
    InvoiceBuilder::Options options;
    options.groupByTask = a.has(QStringLiteral("--by-task"));
    std::optional<InvoiceBasis> basis = basisFromName(basisText);
    // The prefix is 8 characters long, so percent:25 leaves 25 to be parsed and turned into a
    // rate. Text that is not a number and a percentage that rateFromPercent rejects get the same
    // refusal.
    if (basisText.startsWith(QLatin1String("percent:"))) {
        basis = InvoiceBasis::Percent;
        bool ok = false;
        const double percent = basisText.mid(8).toDouble(&ok);
        const auto rate = ok ? InvoiceMath::rateFromPercent(percent) : std::nullopt;
        if (!rate)
            return failed(message, InvoiceTexts::badPercent());
        options.percent = *rate;
    } else if (basis == InvoiceBasis::Percent) {
        // The percent basis named without a figure is a wrong argument, since there would be no
        // rate to put in the options.
        return 2;
    }
    if (!idOk || !basis)
        return 2;
    const auto built = InvoiceBuilder::build(*db, *business, jobId, *basis, options);
    if (!built.draft)
        return failed(message, built.refusal.isEmpty() ? describe(built.error) : built.refusal);
    const QString pdf = a.value(QStringLiteral("--pdf"));
    // Without --issue nothing is issued, so the issuer's rules are asked for directly; a draft
    // that could not be issued is not written either.
    if (!a.has(QStringLiteral("--issue"))) {
        const QString why = InvoiceIssuer::refusal(*built.draft);
        if (!why.isEmpty())
            return failed(message, why);
        if (writeDocument(InvoiceDocument::forDraft(*business, *built.draft, *date), pdf, message))
            return 1;
        *message = QStringLiteral("Wrote a draft invoice (no number issued) to %1").arg(QFileInfo(pdf).absoluteFilePath());
        return 0;
    }
    // issue is given the draft and not the business details, so a missing business name has to be
    // caught here, before an invoice is issued.
    if (business->name.trimmed().isEmpty())
        return failed(message, InvoiceTexts::noBusiness());
    const auto o = InvoiceIssuer::issue(*db, *built.draft, *date);
    if (!o.ok)
        return failed(message, o.refusal.isEmpty() ? describe(o.error) : o.refusal);
    // The PDF is made from the stored invoice and not from the draft, so it carries the issued
    // number and the figures as recorded.
    const auto issued = InvoiceRecords::load(*db, o.invoiceId, &e);
    if (!issued)
        return failed(message, QStringLiteral("Issued %1, but it could not be read back: %2").arg(o.number, describe(e)));
    if (writeDocument({*business, *issued, false}, pdf, message))
        return 1;
    *message = QStringLiteral("Issued invoice %1 for %2 and wrote it to %3")
                   .arg(o.number, Formatting::currency(issued->total), QFileInfo(pdf).absoluteFilePath());
    return 0;
}

int exportInvoices(const QStringList &args, QString *message)
{
    CommandArguments a;
    if (!a.parse(args, {{QStringLiteral("--master"), QStringLiteral("--csv")}, {QStringLiteral("--bom")}, {}})
        || !a.plain().isEmpty() || !a.has(QStringLiteral("--csv")))
        return 2;
    auto db = openMaster(a, message);
    if (!db)
        return 1;
    const QString csv = a.value(QStringLiteral("--csv"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so returning
    // early after a failed export leaves an existing CSV as it was.
    QSaveFile file(csv);
    if (!file.open(QIODevice::WriteOnly))
        return failed(message, QStringLiteral("%1: %2").arg(csv, file.errorString()));
    CsvOptions options;
    options.byteOrderMark = a.has(QStringLiteral("--bom"));
    DbError e;
    if (!InvoiceExport::write(*db, &file, options, &e))
        return failed(message, describe(e));
    // Errors while writing or renaming can surface as late as this, so success is reported only
    // after commit has returned true.
    if (!file.commit())
        return failed(message, QStringLiteral("%1: %2").arg(csv, file.errorString()));
    *message = QStringLiteral("Wrote Invoices to %1").arg(QFileInfo(csv).absoluteFilePath());
    return 0;
}

} // namespace InvoiceCommand
