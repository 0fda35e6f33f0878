#pragma once

#include "db/RecordSet.h"

#include <QVariantList>
#include <QWidget>
#include <memory>

class Database;
class GridBinding;
class QComboBox;
namespace Ui { class FrmJLog; }

// The completed tasks log: every logged task entry, narrowed by project,
// employee, client and a date range and sorted by any column, with the
// materials used on the selected entry.  From here an entry is opened for
// correction on the task entry screen or deleted with its materials.
//
// It is a window of its own (opened maximised), not a child of the main
// window.
class FrmJLog : public QWidget
{
    Q_OBJECT

public:
    // The texts that stand for "no name filter" in the three filter boxes.
    static const QString AllProjects;
    static const QString AllEmployees;
    static const QString AllClients;

    explicit FrmJLog(QWidget *parent = nullptr);
    ~FrmJLog() override;

    // Makes the window and runs its opening; null when the master file is
    // not available (the reason has been shown).
    static FrmJLog *create();
    bool open();

    Ui::FrmJLog *ui() const { return m_ui; }
    RecordSet *entries() const { return dtaJLog; }
    RecordSet *materialsUsed() const { return dtaJLogMat; }

    // The entries query for the current filter boxes and date range, ordered
    // by orderField (one of the entries grid's fields).  Every value taken
    // from a control is a bound parameter.
    struct Query {
        QString sql;
        QVariantList params;
    };
    Query filterQuery(const QString &orderField) const;

    // Reads the entries again (same filter and order) and selects the entry,
    // scrolled into view; false when the filter leaves it out.
    Q_INVOKABLE bool showEntry(qint64 taskId);

private slots:
    void dbcJLJobClicked();
    void dbcJLEmpClicked();
    void dbcJLClntClicked();
    void cmdSJobClicked();
    void cmdSEmpClicked();
    void cmdSClntClicked();
    void chkbx1Clicked();
    void cmdFiltClicked();
    void headingClicked(const QString &field);
    void selectedEntryChanged();
    void cmdEditClicked();
    void cmdDelClicked();
    void cmdUTasksClicked();
    void cmdClsClicked();

private:
    void setWideDateRange(const QDate &to);
    void readList(QComboBox *box, RecordSet *source, const QString &column);
    void showEntries(const QString &orderField);
    void showMaterialsOf(qint64 taskId);
    void showOriginOf(qint64 taskId);
    bool deleteEntry(qint64 taskId);
    QString describeEntry() const;

    Ui::FrmJLog *m_ui;
    std::shared_ptr<Database> m_db;
    RecordSet *dtaJLog;
    RecordSet *dtaJLogMat;
    RecordSet *dtaJLJob;
    RecordSet *dtaJLEmp;
    RecordSet *dtaJLClnt;
    RecordSet *dtaOrigin;  // the field entry record of the selected entry, when field logging is in use
    GridBinding *m_entriesGrid = nullptr;
};
