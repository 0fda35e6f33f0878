#pragma once

#include "reports/ReportDefinition.h"

#include <QList>
#include <QWidget>
#include <memory>

class Database;
class QComboBox;
class QPushButton;
class QRadioButton;
class RecordSet;
namespace Ui { class FrmReport; }

// The Reporting Module: the one place from which any of twelve reports is
// chosen, its options set and printed.  Choosing a report resets the right
// half and shows only that report's pickers and print button; every print
// button hands a request to the report launcher (Reports::show).  The screen
// only reads.
class FrmReport : public QWidget
{
    Q_OBJECT

public:
    static const QString SelectProject;
    static const QString SelectLabour;
    static const QString AllLabour;
    static const QString AllClients;

    explicit FrmReport(QWidget *parent = nullptr);
    ~FrmReport() override;

    // Makes the screen and runs its opening; null when the master file is
    // not available (the reason has been shown).
    static FrmReport *create();
    bool open();

    Ui::FrmReport *ui() const { return m_ui; }
    // The chosen project (its Job_ID; empty when the file holds none or the
    // text picked matches none).
    QString chosenProject() const;

private slots:
    void dbcJLJobChanged(const QString &text);
    void dbcTPClicked();
    void dbcTEClicked();
    void dbcJLClntClicked();
    void chbDateClicked();
    void cmdSEmpClicked();
    void cmdSClntClicked();
    void cmdProListClicked();
    void cmdPTasksClicked();
    void cmdProCardClicked();
    void cmdPTNVClicked();
    void cmdPENVClicked();
    void cmdIPTClicked();
    void cmdIETClicked();
    void cmdEmpRClicked();
    void cmdClntRClicked();
    void cmdProClicked();
    void cmdChrgClicked();
    void cmdInvClicked();
    void cmdClsClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // One report of the left half: its heading, the controls it shows, its
    // print button and whether it needs a project in the file.
    struct Option {
        QRadioButton *button;
        QString heading;
        QList<QWidget *> shows;
        QPushButton *print;
        bool needsProject = true;
        bool completedProjectsOnly = false;
    };

    bool runOpening();
    void choose(const Option &option);
    void listProjects(bool completedOnly);
    void readList(QComboBox *box, RecordSet *source, const QString &column);
    QList<QWidget *> rightHalf() const;
    void print(ReportRequest request);
    ReportRequest projectRequest(const QString &report) const;
    ReportRequest incompleteTasksRequest() const;
    ReportRequest workDoneRequest(const QString &report) const;

    Ui::FrmReport *m_ui;
    std::shared_ptr<Database> m_db;
    RecordSet *dtaJob;
    RecordSet *dtaJobTask;
    RecordSet *dtaEmp;
    RecordSet *dtaJLClnt;
    QList<Option> m_options;
    bool m_completedProjectsOnly = false;
    bool m_placed = false;
};
