/*
 * Declares the materials screen, a MasterListScreen that keeps a supplier list beside the main
 * list. Its slots answer the form's signals, while the protected overrides give the base class
 * what is particular to materials.
 */
#pragma once

#include "masters/MasterListScreen.h"

namespace Ui { class FrmMat; }

// Materials: the master list of materials with purchase price, mark-up,
// sale price, supplier and location.
class FrmMat : public MasterListScreen
{
    Q_OBJECT

public:
    explicit FrmMat(QWidget *parent = nullptr);
    ~FrmMat() override;

    // Returns an opened screen, or null when opening fails, in which case the screen has already
    // been deleted.
    static FrmMat *create(QWidget *parent = nullptr);
    Ui::FrmMat *ui() const { return m_ui; }
    RecordSet *supplierList() const { return m_suppliers; }

private slots:
    void txtMat2Changed(const QString &text);
    void entryTextChanged();
    void txtMatPurchaseEdited();
    void txtMatPercentEdited();
    void dbcSupplierClicked();
    void dbcSupplierTextChanged(const QString &text);
    void cmdAddClicked();
    void cmdSaveClicked();
    void cmdEditClicked();
    void cmdDelClicked();
    void cmdPntClicked();
    void cmdCloseClicked();
    void cmdClsEClicked();

protected:
    RecordSet::ColumnValues valuesToAdd() const override;
    QList<QPair<QWidget *, QString>> editBindings() const override;
    QString columnRefusedBeforeWriting() const override;
    void clearEntryFields() override;
    // Hands the supplier list to the base class, which otherwise knows only the main list.
    QList<RecordSet *> otherRecordSets() const override { return {m_suppliers}; }
    void afterOpen() override;
    bool writeEditedValues() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void computeSalePrice();
    void reloadSuppliers();

    Ui::FrmMat *m_ui;
    // Created with this screen as its parent, so the destructor deletes m_ui alone.
    RecordSet *m_suppliers;
};
