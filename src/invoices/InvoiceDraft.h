#pragma once

#include "db/DbError.h"
#include "db/Money.h"
#include "invoices/InvoiceMath.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

class Database;
struct BusinessDetails;

// What an invoice is made from.
enum class InvoiceBasis {
    Work,     // logged entries and materials used not yet billed
    Quote,    // the project's estimate
    Percent,  // a progress claim: a percentage of the quote
};
QString basisName(InvoiceBasis basis);  // "work", "quote", "percent"
std::optional<InvoiceBasis> basisFromName(const QString &name);

// An item of the work log an invoice line bills: a log entry ("Log", its
// Task_ID) or a material used ("Mat", its ID).
struct BilledItem {
    QString kind;
    qint64 id = 0;
    bool operator==(const BilledItem &) const = default;
};

struct InvoiceLine {
    QDate date;
    QString employee;
    QString description;
    double quantity = 1;
    Money unitPrice;
    Money amount;  // to the cent (see InvoiceMath)
    InvoiceMath::Rate taxRate = 0;
    QString kind;  // "work", "material", "task", "estimate", "claim", "adjustment", "" for a line typed in
    QVector<BilledItem> billed;

    // Sets the amount from quantity and unit price; false beyond the limits.
    bool recompute();
};

// An invoice before it is issued: its lines may still be edited, added and
// removed.  Issuing (InvoiceIssuer) gives it a number and stores it.
struct InvoiceDraft {
    qint64 jobId = 0;
    InvoiceBasis basis = InvoiceBasis::Work;
    InvoiceMath::Rate claimPercent = 0;  // a progress claim's percentage
    QVector<InvoiceLine> lines;
    // The project's details, copied onto the invoice.
    QString client, clientAddress, clientSuburb, clientState, clientPostCode;
    QString jobDesc, jobCode;

    std::optional<InvoiceMath::Totals> totals() const;
};

namespace InvoiceTexts {
QString nothingLeft();  // "Nothing left to invoice for this project"
QString noProject();
QString percentOverLeft(double percent, Money claim, Money left);
QString badPercent();
} // namespace InvoiceTexts

// Makes the draft of an invoice for a project on one of the three bases.
namespace InvoiceBuilder {

struct Options {
    bool groupByTask = false;          // work done: one line per task
    InvoiceMath::Rate percent = 0;     // progress claim: this percentage of the quote
};

struct Outcome {
    std::optional<InvoiceDraft> draft;
    QString refusal;  // why there is no draft (with error empty)
    DbError error;
};

Outcome build(Database &db, const BusinessDetails &business, qint64 jobId, InvoiceBasis basis, const Options &options);

// The quote's total (the estimate's lines to the cent) and what issued
// invoices on the quote and progress claims, not credited, billed of it.
struct QuoteState {
    Money quote;
    Money billed;
};
std::optional<QuoteState> quoteState(Database &db, qint64 jobId, DbError *error);

} // namespace InvoiceBuilder
