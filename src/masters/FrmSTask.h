#pragma once

#include "masters/MasterListScreen.h"

namespace Ui { class FrmSTask; }

// Standard tasks: the task names offered when an estimate is built.  Names
// are only added and deleted, never edited.
class FrmSTask : public MasterListScreen
{
    Q_OBJECT

public:
    explicit FrmSTask(QWidget *parent = nullptr);
    ~FrmSTask() override;

    static FrmSTask *create(QWidget *parent = nullptr);
    Ui::FrmSTask *ui() const { return m_ui; }

private slots:
    void txtSTChanged(const QString &text);
    void cmdSTAddClicked();
    void cmdSTDelClicked();
    void cmdCloseClicked();

protected:
    RecordSet::ColumnValues valuesToAdd() const override;
    QList<QPair<QWidget *, QString>> editBindings() const override { return {}; }
    void clearEntryFields() override;

private:
    Ui::FrmSTask *m_ui;
};
