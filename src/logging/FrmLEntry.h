#pragma once

#include "db/RecordSet.h"

#include <QWidget>
#include <memory>

class Database;
class EntryMaterials;
class QComboBox;
namespace Ui { class FrmLEntry; }

// The task entry screen: logs work done on a project (labourer, task, date,
// hours, note, completion) together with the materials used.  It opens in
// new-entry mode; enterEditMode() turns it to one stored log entry for
// correction (what the completed tasks log does).
//
// Materials logged in new-entry mode are written at once, before their entry
// exists.  Until Add attaches them they carry this screen's own pending key
// in Job_Log_Mat.Task_ID: a negative number unique to the screen that
// encodes when it opened.  Add attaches only those rows and closing the
// screen removes only those, so two screens logging at once (here or on
// another workstation sharing the file) never take each other's materials.
class FrmLEntry : public QWidget
{
    Q_OBJECT

public:
    explicit FrmLEntry(QWidget *parent = nullptr);
    ~FrmLEntry() override;

    // Makes the screen and runs its opening; null when the master file is
    // not available (the reason has been shown).
    static FrmLEntry *create(QWidget *parent = nullptr);
    bool open();

    // Turns the screen to the stored Job_Log row logTaskId for correction:
    // its project (fixed), labourer, task (read-only), date, hours, note,
    // completion and materials.  Closes the completed tasks log.  False, and
    // the screen left as it was, when there is no database or no such entry.
    Q_INVOKABLE bool enterEditMode(qint64 logTaskId);

    // The window's first size (8925 by 8460 twips) or what its controls need.
    QSize sizeHint() const override;

    bool isEditMode() const { return m_editMode; }
    // The Task_ID this screen's not yet attached materials carry.
    qint64 pendingKey() const;
    Ui::FrmLEntry *ui() const { return m_ui; }

private slots:
    void dbcPJobClicked();
    void dbcPJobTextChanged();
    void opEmpClicked();
    void opConClicked();
    void dbcPEmpClicked();
    void dbcPEmpTextChanged();
    void dbcPEmpEClicked();
    void dbcTaskClicked();
    void dbcTaskTextChanged();
    void txtPJHrsTextChanged();
    void txtEmpRateTextChanged();
    void ckbJPEClicked();
    void cmdPJobClicked();
    void cmdSaveClicked();
    void cmdNewProClicked();
    void cmdNewEmpClicked();
    void cmdProClicked();
    void cmdJobLogClicked();
    void cmdJClsClicked();
    void cmdCloseClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // ---- the two modes -------------------------------------------------------
    // Shows the controls of one mode and hides their twins: the one place
    // where the modes differ in what is on screen.
    void showModeControls(bool edit);
    // The twin of each pair that serves the current mode.
    QComboBox *projectBox() const;
    QComboBox *labourBox() const;

    // ---- selection -----------------------------------------------------------
    void updateAddEnabled();
    void updateTaskBoxesEnabled();
    QVariant projectNumber() const;
    void setLabourType(const QString &type);
    void chooseLabourer(QComboBox *box, bool reread);
    void syncProject();
    void identifyTask();
    void recomputeCost();
    void showNoData();
    void refillLabourLists();

    // ---- writing ---------------------------------------------------------------
    bool addEntry(DbError *error);
    bool saveEntry(DbError *error);
    void clearEntry();
    void reportRefusal(const DbError &error, QWidget *field, const QString &title, const QString &otherText);
    QWidget *fieldFor(const QString &column) const;
    void closeForm();
    void showLog();
    void showEntryInLog(qint64 taskId, bool openIfClosed);

    QList<RecordSet *> recordSets() const;

    Ui::FrmLEntry *m_ui;
    std::shared_ptr<Database> m_db;
    RecordSet *dtaJob, *dtaEmp, *dtaJTask, *dtaJTask2, *dtaJLog;
    EntryMaterials *m_materials;

    bool m_editMode = false;
    bool m_placed = false;
    qint64 m_addedEntry = 0;  // the Task_ID the last Add wrote
};
