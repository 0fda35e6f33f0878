#pragma once

#include "db/DbError.h"
#include "invoices/InvoiceMath.h"

#include <QByteArray>
#include <QString>
#include <optional>

class Database;

// The business's own details, once per master project (the Business
// table's one row): what an invoice says about who is billing, the tax it
// charges and the number the next invoice gets.
struct BusinessDetails
{
    QString name;
    QString address;
    QString phone;
    QString email;
    QString taxRegLabel = QStringLiteral("ABN");
    QString taxRegNumber;
    QByteArray logo;  // PNG, already scaled (see scaledLogo); empty for none
    int paymentTermsDays = 14;
    QString paymentInstructions;
    QString taxName = QStringLiteral("GST");
    InvoiceMath::Rate taxRate = 10 * InvoiceMath::RateScale;
    QString numberPrefix = QStringLiteral("INV-");
    qint64 nextNumber = 1;

    // The details stored, or the defaults above when none are (a new
    // master).  Makes the invoicing tables when they are missing.
    static std::optional<BusinessDetails> load(Database &db, DbError *error);

    // Why these details may not be stored, or empty when they may; field is
    // set to the name of the field at fault ("name", "logo", "rate",
    // "terms", "next").
    QString refusal(QString *field = nullptr) const;
    // Stores them (after refusal() is empty), replacing what was stored.
    bool save(Database &db, DbError *error) const;

    // The image in data (PNG or JPEG) scaled to fit a logo's box, as PNG;
    // nullopt when data is not an image.
    static std::optional<QByteArray> scaledLogo(const QByteArray &data);

    // The number issuing gives for number n: prefix and number.
    QString formatNumber(qint64 n) const;
};

namespace InvoiceTexts {
QString noBusinessName();      // a business without a name
QString logoNotImage();
QString badTaxRate();
QString badTerms();
QString badNextNumber();
} // namespace InvoiceTexts
