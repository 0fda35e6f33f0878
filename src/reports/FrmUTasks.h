#pragma once

#include "reports/ReportDefinition.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class Database;
class QComboBox;
class RecordSet;
class ReportPreview;
namespace Ui { class FrmUTasks; }

// Tasks Not Completed: the estimated tasks of every project still open, by
// due date, narrowed by project, employee, client and a range of due dates,
// and printed exactly as listed.  The filter in the controls is one report
// request (filterRequest); the grid and the printed report both run the
// launcher's query of incomplete tasks for it.  The screen only reads.
class FrmUTasks : public QWidget
{
    Q_OBJECT

public:
    // The texts that stand for "no filter" in the three boxes.
    static const QString AllProjects;
    static const QString AllEmployees;
    static const QString AllClients;

    explicit FrmUTasks(QWidget *parent = nullptr);
    ~FrmUTasks() override;

    // Makes the screen and runs its opening; null when the master file is
    // not available (the reason has been shown).
    static FrmUTasks *create();
    bool open();

    Ui::FrmUTasks *ui() const { return m_ui; }
    RecordSet *tasks() const { return dtaJTask; }
    // The incomplete tasks report for the filter now in the controls: a box
    // filters whenever its text is not exactly its no-filter text; the dates
    // count only while the date range box is ticked.
    ReportRequest filterRequest() const;
    // The preview of the last Print, while it is open.
    ReportPreview *preview() const;

private slots:
    void dbcProjectClicked();
    void dbcEmpClicked();
    void dbcClntClicked();
    void listEnteredByKeyboard(QComboBox *box);
    void cmdSJobClicked();
    void cmdSEmpClicked();
    void cmdSClntClicked();
    void chkbx1Clicked();
    void cmdFiltClicked();
    void cmdPrntClicked();
    void cmdClsClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool showTasks();
    void readList(QComboBox *box, RecordSet *source, const QString &column);

    Ui::FrmUTasks *m_ui;
    std::shared_ptr<Database> m_db;
    RecordSet *dtaJTask;
    RecordSet *dtaTProj;
    RecordSet *dtaTEmp;
    RecordSet *dtaTClnt;
    QPointer<ReportPreview> m_preview;
    bool m_maximised = false;
};
