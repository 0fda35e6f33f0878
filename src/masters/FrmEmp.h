#pragma once

#include "masters/MasterListScreen.h"

namespace Ui { class FrmEmp; }

// Labour: the employees and contractors who do the work, each with an hourly
// charge rate (cost rate plus a percentage for employees, typed for
// contractors).
class FrmEmp : public MasterListScreen
{
    Q_OBJECT

public:
    explicit FrmEmp(QWidget *parent = nullptr);
    ~FrmEmp() override;

    // Makes the screen and runs its opening; null when it must not open.
    static FrmEmp *create(QWidget *parent = nullptr);

    Ui::FrmEmp *ui() const { return m_ui; }

private slots:
    void cmbTypeChanged(const QString &type);
    void txtCRateEdited();
    void txtIncrEdited();
    void entryTextChanged();
    void cmdEAddClicked();
    void cmdSaveClicked();
    void cmdEditClicked();
    void cmdEDelClicked();
    void cmdPntClicked();
    void cmdFieldClicked();
    void cmdCloseClicked();
    void cmdECloseClicked();

protected:
    RecordSet::ColumnValues valuesToAdd() const override;
    QList<QPair<QWidget *, QString>> editBindings() const override;
    QString columnRefusedBeforeWriting() const override;
    void clearEntryFields() override;
    void resetToAddMode() override;
    bool reportRefusedRow(const DbError &error) override;

private:
    void computeChargeRate();

    Ui::FrmEmp *m_ui;
};
