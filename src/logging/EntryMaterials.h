#pragma once

#include <QObject>
#include <QVariant>
#include <functional>

class Database;
class GridBinding;
class QComboBox;
class QPushButton;
class QWidget;
class RecordSet;
namespace Ui { class FrmLEntry; }

// The materials used part of the task entry screen: the choice between the
// project's assigned materials and the master list, the number, the Add and
// Remove buttons and the grid of materials.
//
// In new-entry mode the grid shows the project's materials of the day and a
// material added is written at once under the screen's pending key (a
// negative Task_ID unique to the screen); the entry's Add attaches those
// rows, and the screen's closing removes them when it never added its
// entry.  In edit mode the grid shows the stored entry's materials and a
// material added belongs to the entry at once.
class EntryMaterials : public QObject
{
    Q_OBJECT

public:
    // project gives the Job_Num of the project chosen on the screen (null
    // when none).
    EntryMaterials(QWidget *screen, Ui::FrmLEntry *ui, std::function<QVariant()> project);
    ~EntryMaterials() override;

    RecordSet *usedMaterials() const { return m_used; }
    QList<RecordSet *> recordSets() const;

    // After the screen's record sets are connected: clears pending rows that
    // screens left behind long ago, takes a pending key and shows no rows.
    void open(const Database &db);
    // The Task_ID materials not yet attached carry.
    qint64 pendingKey() const { return m_pendingKey; }
    // After the entry was added: a new pending key, an empty grid and the
    // number back at 1.
    void startNextEntry();
    // Edit mode for the stored entry logTaskId: its materials in the grid,
    // chosen from the project's assigned materials.
    void showEntry(qint64 logTaskId);
    // Removes this screen's pending rows (the entry was never added).
    void removePending();
    // Material chosen from the master list or the project's assigned
    // materials (the check boxes).
    void chooseList(bool masterList);
    // The Add buttons follow the number and the chosen material.
    void updateAddEnabled();

private:
    bool editMode() const { return m_entryKey != 0; }
    QPushButton *assignedAddButton() const;
    QPushButton *masterAddButton() const;
    void readAssigned();
    void assignedListClicked();
    void add(bool fromMasterList);
    void remove();
    void showMaterialsOfTheDay(bool reread);
    void removeOrphaned(const Database &db);

    QWidget *m_screen;
    Ui::FrmLEntry *m_ui;
    std::function<QVariant()> m_project;
    RecordSet *m_used;      // Job_Log_Mat rows shown in the grid
    RecordSet *m_assigned;  // the project's Job_Materials
    RecordSet *m_master;    // the Materials list
    GridBinding *m_grid = nullptr;
    bool m_connected = false;
    qint64 m_pendingKey = 0;
    qint64 m_entryKey = 0;  // the entry being corrected (edit mode)
};
