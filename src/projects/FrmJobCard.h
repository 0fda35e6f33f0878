#pragma once

#include "db/RecordSet.h"
#include "db/Money.h"

#include <QWidget>
#include <memory>
#include <optional>

class Database;
class CardMaterials;
class GridBinding;
class QComboBox;
namespace Ui { class FrmJobCard; }

// The project card: a project's header, its estimate of labour (tasks) and
// materials, and later its completion and invoice details.  Opened plainly
// it is in new mode; setUpForEdit() turns it to one stored project.
class FrmJobCard : public QWidget
{
    Q_OBJECT

public:
    explicit FrmJobCard(QWidget *parent = nullptr);
    ~FrmJobCard() override;

    // Makes the card and runs its opening; null when it must not open.
    static FrmJobCard *create(QWidget *parent = nullptr);
    bool open();

    // Turns the card to the stored project jobId (what the Project List and
    // Project Progress do before showing it).  A new card holding unsaved
    // estimate rows asks first; on No, or when the project is gone, the card
    // stays as it was and false is returned.
    Q_INVOKABLE bool setUpForEdit(qint64 jobId);
    // The Yes/No question asked then (title "Unsaved Project Card").
    static QString unsavedRowsQuestion();

    bool isEditMode() const { return m_editMode; }
    // The key the card's estimate rows carry: provisional in new mode, the
    // project's Job_ID in edit mode.
    qint64 cardKey() const { return m_editMode ? m_jobId : m_provisionalKey; }
    std::optional<double> quotedHours() const { return m_quotedHours; }
    Ui::FrmJobCard *ui() const { return m_ui; }

    // Removes the estimate rows of cards that ended without Save long ago.
    static void removeOrphanedProvisionalRows(Database &db);

private slots:
    void headerChanged();
    void dbcClientTextChanged(const QString &text);
    void dbcProLeadTextChanged(const QString &text);
    void opEmpClicked();
    void opConClicked();
    void dbcEEmpTextChanged(const QString &text);
    void taskEntryChanged();
    void cmdTAddClicked();
    void cmdTAdd2Clicked();
    void cmdDelTaskClicked();
    void cmdDelTask2Clicked();
    void taskRowChanged();
    void totalsChanged();
    void chkCompClicked(bool ticked);
    void cmdNewClntClicked();
    void cmdNewMatClicked();
    void cmdJAddClicked();
    void cmdSaveClicked();
    void cmdJLClsClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void reloadClients();
    void reloadLeaders();
    void setLabourType(const QString &type);
    void addTask();
    void deleteTask();
    void showTasks();
    void rereadTaskSums();
    void failWithInvalidData();
    bool cardTotalsCanTake(Money amount, bool labour) const;
    void reportRefusal(const DbError &error, const QString &title, const QString &otherText);
    void refuseTypedValue(QWidget *field);
    QWidget *fieldFor(const QString &column) const;
    bool holdsUnsavedRows() const;
    bool saveNewProject(DbError *error);
    bool saveEditedProject(DbError *error);
    void discardProvisionalRows();
    void closeCard();
    static void showInProjectList(qint64 jobId, bool openIfClosed);
    QList<RecordSet *> recordSets() const;

    Ui::FrmJobCard *m_ui;
    std::shared_ptr<Database> m_db;
    RecordSet *dtaJob, *dtaClient, *dtaEmp2, *dtaST, *dtaEmp;
    RecordSet *dtaJobTask, *dtaJobTask2;
    GridBinding *m_taskGrid = nullptr;
    CardMaterials *m_materials;

    bool m_editMode = false;
    bool m_saved = false;
    bool m_placed = false;
    qint64 m_provisionalKey = 0;
    QString m_labourType;  // "Employee" or "Contractor": whose names the labour list shows
    qint64 m_jobId = 0;
    std::optional<double> m_quotedHours;
    bool m_leaderListSorted = false;
};
