#pragma once

#include "invoices/BusinessDetails.h"
#include "invoices/InvoiceDraft.h"
#include "invoices/InvoiceRecords.h"

#include <QWidget>
#include <memory>

class Database;
class ReportPreview;
namespace Ui { class FrmInvoice; }

// Create Invoice: the invoice of one project, made from the work done not
// yet billed, the quote or a progress claim; its lines edited, added and
// removed; previewed as a draft and issued.  Below, the project's issued
// invoices with what is outstanding: shown and printed, credited, paid.
//
// Other screens open it through InvoiceScreens::openFor.
class FrmInvoice : public QWidget
{
    Q_OBJECT

public:
    // The columns of the lines grid.
    enum LineColumn { ColDate, ColEmployee, ColDescription, ColQuantity, ColUnitPrice, ColTaxed, ColAmount, LineColumns };

    explicit FrmInvoice(QWidget *parent = nullptr);
    ~FrmInvoice() override;

    static FrmInvoice *create();
    bool open();
    Ui::FrmInvoice *ui() const { return m_ui; }

    // Shows the project with key jobId: no lines yet, its issued invoices.
    Q_INVOKABLE bool setProject(qint64 jobId);
    qint64 project() const { return m_jobId; }
    // The draft as the grid holds it.
    const InvoiceDraft &draft() const { return m_draft; }
    // The preview of the last Preview or Show Invoice, while it is open.
    ReportPreview *lastPreview() const { return m_preview; }

private slots:
    void cmdMakeClicked();
    void cmdAddLineClicked();
    void cmdRemoveLineClicked();
    void cmdPreviewClicked();
    void cmdIssueClicked();
    void cmdShowInvoiceClicked();
    void cmdCreditClicked();
    void cmdPayClicked();
    void lineEdited(int row, int column);

private:
    void showLines();
    void showTotals();
    void showInvoices();
    void updateButtons();
    // Reads the grid's editable cells into the draft; false (the refusal
    // shown, the cell focused) when one cannot be read.
    bool readGrid();
    // The grid read back and the draft checked; false (and the user told) when it cannot be issued.
    bool readyDraft();
    qint64 chosenInvoice() const;
    void refuse(const QString &text, QWidget *field = nullptr);
    void failed(const DbError &error, const QString &what);

    Ui::FrmInvoice *m_ui;
    std::shared_ptr<Database> m_db;
    BusinessDetails m_business;
    qint64 m_jobId = 0;
    InvoiceDraft m_draft;
    QVector<IssuedInvoice> m_invoices;
    bool m_filling = false;
    ReportPreview *m_preview = nullptr;
};
