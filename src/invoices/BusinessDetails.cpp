/*
 * Loads, checks and saves the billing details as one row of the Business table, and prepares a
 * logo for it. Loading and saving share one column list, and both make sure of the invoicing
 * tables first. A caller changes a loaded or default set, asks refusal whether it may be stored,
 * and then saves; save does not ask again.
 */
#include "invoices/BusinessDetails.h"

#include "db/Database.h"
#include "invoices/InvoiceSchema.h"

#include <QBuffer>
#include <QImage>

namespace InvoiceTexts {
QString noBusinessName() { return QStringLiteral("Please enter the business name: invoices are issued under it."); }
QString logoNotImage() { return QStringLiteral("The logo must be a PNG or JPEG image. The logo was not changed."); }
QString badTaxRate() { return QStringLiteral("The tax rate must be a percentage from 0 to 100 with at most four decimals."); }
QString badTerms() { return QStringLiteral("The payment terms must be a whole number of days from 0 to 365."); }
QString badNextNumber() { return QStringLiteral("The next invoice number must be a whole number from 1 to 999999999."); }
} // namespace InvoiceTexts

namespace {

// The order is shared: load reads these by position, 0 to 12, and save binds 13 values in the same
// order. A column added or moved here must change in both, along with the question marks in the
// INSERT.
const QString Columns = QStringLiteral(
    "Bus_Name, Bus_Address, Bus_Phone, Bus_Email, Tax_Reg_Label, Tax_Reg_No, Logo, Pay_Terms, Pay_Instructions, "
    "Tax_Name, Tax_Rate, Inv_Prefix, Next_Number");

} // namespace

std::optional<BusinessDetails> BusinessDetails::load(Database &db, DbError *error)
{
    if (!InvoiceSchema::ensure(db, error))
        return std::nullopt;
    BusinessDetails d;
    Statement st(db, QStringLiteral("SELECT %1 FROM Business ORDER BY Business_ID").arg(Columns), error);
    if (!st.isValid())
        return std::nullopt;
    DbError e;
    if (st.next(&e)) {
        auto text = [&](int i) { return st.raw(i).toString(); };
        d.name = text(0);
        d.address = text(1);
        d.phone = text(2);
        d.email = text(3);
        d.taxRegLabel = text(4);
        d.taxRegNumber = text(5);
        // Stored as base64 text; an empty column gives an empty array, which means no logo.
        d.logo = QByteArray::fromBase64(text(6).toLatin1());
        d.paymentTermsDays = st.raw(7).toInt();
        d.paymentInstructions = text(8);
        d.taxName = text(9);
        // A stored percentage that cannot be made a rate counts as 0.
        d.taxRate = InvoiceMath::rateFromPercent(st.raw(10).toDouble()).value_or(0);
        d.numberPrefix = text(11);
        // An empty or lower number becomes 1, the least that refusal accepts.
        d.nextNumber = qMax<qint64>(1, st.raw(12).toLongLong());
        // Reads on to the end, so that an error after the first row also fails the load.
        while (st.next(&e)) {
        }
    }
    if (e) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    return d;
}

// The checks run in order and the first that fails is the answer, so field names one fault at a
// time. Both ends of each range are accepted: a rate of 100 * RateScale, which is 100 percent,
// passes.
QString BusinessDetails::refusal(QString *field) const
{
    auto refuse = [&](const QString &which, const QString &text) {
        if (field)
            *field = which;
        return text;
    };
    if (name.trimmed().isEmpty())
        return refuse(QStringLiteral("name"), InvoiceTexts::noBusinessName());
    if (!logo.isEmpty() && QImage::fromData(logo).isNull())
        return refuse(QStringLiteral("logo"), InvoiceTexts::logoNotImage());
    if (taxRate < 0 || taxRate > 100 * InvoiceMath::RateScale)
        return refuse(QStringLiteral("rate"), InvoiceTexts::badTaxRate());
    if (paymentTermsDays < 0 || paymentTermsDays > 365)
        return refuse(QStringLiteral("terms"), InvoiceTexts::badTerms());
    if (nextNumber < 1 || nextNumber > 999999999)
        return refuse(QStringLiteral("next"), InvoiceTexts::badNextNumber());
    return QString();
}

bool BusinessDetails::save(Database &db, DbError *error) const
{
    if (!InvoiceSchema::ensure(db, error))
        return false;
    const QVariantList values{name.trimmed(), address, phone, email, taxRegLabel, taxRegNumber,
                              logo.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(logo.toBase64())),
                              paymentTermsDays, paymentInstructions, taxName, InvoiceMath::percentOf(taxRate),
                              numberPrefix, nextNumber};
    // The old row goes and the new one comes in a single transaction. The whole row is replaced,
    // so a detail left at its default here overwrites the stored one.
    Transaction unit(db, error);
    if (!unit.isActive())
        return false;
    if (!db.exec(QStringLiteral("DELETE FROM Business"), {}, error))
        return false;
    if (!db.exec(QStringLiteral("INSERT INTO Business (%1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)").arg(Columns), values, error))
        return false;
    return unit.commit(error);
}

std::optional<QByteArray> BusinessDetails::scaledLogo(const QByteArray &data)
{
    QImage image = QImage::fromData(data);
    if (image.isNull())
        return std::nullopt;
    // Room for a logo in the invoice's heading, at print resolution.
    const QSize box(600, 240);
    // Only shrinks, keeping the proportions: 1200 x 300 becomes 600 x 150, limited by the width,
    // and 1000 x 800 becomes 300 x 240, limited by the height. A smaller image keeps its size but
    // is still written anew as PNG.
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// No zeros are added: prefix INV- and 7 give INV-7.
QString BusinessDetails::formatNumber(qint64 n) const
{
    return numberPrefix + QString::number(n);
}
