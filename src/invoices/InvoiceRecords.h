#pragma once

#include "db/DbError.h"
#include "db/Money.h"
#include "invoices/InvoiceDraft.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

class Database;

// Issued invoices and credit notes as stored, with what was paid.
struct IssuedInvoice {
    qint64 id = 0;
    QString number;
    qint64 jobId = 0;
    bool creditNote = false;
    InvoiceBasis basis = InvoiceBasis::Work;
    QDate issueDate, dueDate;
    QString client, clientAddress, clientSuburb, clientState, clientPostCode;
    QString jobDesc, jobCode;
    QString taxName;
    double claimPercent = 0;
    Money net, tax, total, paid;
    qint64 creditOf = 0, creditedBy = 0;
    QString creditOfNumber;  // the original's number, for a credit note
    QVector<InvoiceLine> lines;

    // Still to be paid: nothing for a credit note or a credited invoice.
    Money outstanding() const;
    // The invoice as a draft again (its lines, project copies), for a
    // credit note.
    InvoiceDraft asDraft() const;
};

namespace InvoiceRecords {

// One invoice with its lines; nullopt (error empty) when there is none.
std::optional<IssuedInvoice> load(Database &db, qint64 invoiceId, DbError *error);
// Without their lines: a project's invoices (jobId > 0) or every invoice,
// in order of issue.
std::optional<QVector<IssuedInvoice>> list(Database &db, qint64 jobId, DbError *error);

// A project's invoices in sum: invoiced (credit notes counted negative),
// paid, and outstanding (invoiced less paid).
struct Amounts {
    Money invoiced, paid, outstanding;
};
std::optional<Amounts> projectAmounts(Database &db, qint64 jobId, DbError *error);
// Every project's, by Job_ID; empty when the master has no invoicing tables.
std::optional<QHash<qint64, Amounts>> allProjectAmounts(Database &db, DbError *error);

} // namespace InvoiceRecords
