/*
 * Declares the client screen: private slots receive the form's signals, and the protected
 * overrides supply the base class with client fields.
 */
#pragma once

#include "masters/MasterListScreen.h"

namespace Ui { class FrmClnt; }

// Clients: code, name, contact and address of each client.
class FrmClnt : public MasterListScreen
{
    Q_OBJECT

public:
    explicit FrmClnt(QWidget *parent = nullptr);
    ~FrmClnt() override;

    // Returns nullptr when the list cannot be opened.
    static FrmClnt *create(QWidget *parent = nullptr);
    Ui::FrmClnt *ui() const { return m_ui; }

private slots:
    void entryTextChanged();
    void cmdCAddClicked();
    void cmdSaveClicked();
    void cmdEditClicked();
    void cmdCDelClicked();
    void cmdPntClicked();
    void cmdCClsClicked();
    void cmdEClsClicked();

protected:
    RecordSet::ColumnValues valuesToAdd() const override;
    QList<QPair<QWidget *, QString>> editBindings() const override;
    void clearEntryFields() override;

private:
    // The one pairing of fields and columns behind the overrides.
    QList<QPair<QLineEdit *, QString>> fields() const;

    // Owned here and deleted in the destructor.
    Ui::FrmClnt *m_ui;
};
