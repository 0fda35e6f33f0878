#pragma once

#include "db/RecordSet.h"
#include "projects/ProjectPrinting.h"

#include <QWidget>
#include <memory>

class Database;
class ProgressCharts;
namespace Ui { class FrmJobProg; }

// Project Progress: what a project was quoted against what has been logged
// so far, with over-runs in red, and the work logged against it.
class FrmJobProg : public QWidget
{
    Q_OBJECT

public:
    explicit FrmJobProg(QWidget *parent = nullptr);
    ~FrmJobProg() override;

    static FrmJobProg *create(QWidget *parent = nullptr);
    bool open();

    // Fills the window for the project jobId (the Project List and the
    // Reporting module call this before showing or printing).
    Q_INVOKABLE bool setUpForProject(qint64 jobId);
    qint64 jobId() const { return m_jobId; }
    // The five statistics texts exactly as shown.
    ProgressTexts progressTexts() const;

    Ui::FrmJobProg *ui() const { return m_ui; }
    ProgressCharts *charts() const { return m_charts; }

private slots:
    void txtATotEdited();
    void cmdETaskClicked();
    void cmdUTaskClicked();
    void cmdAssMatClicked();
    void cmdUMatClicked();
    void tasksHeadingClicked(const QString &field);
    void materialsHeadingClicked(const QString &field);
    void estimatedMaterialsHeadingClicked(const QString &field);
    void cmdEditClicked();
    void cmdPrnProgClicked();
    void cmdProBillClicked();
    void cmdJLClsClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addCharts();
    void showFigures();
    void applyStatisticsRule();
    void showCompletedTasks(bool completed);
    void showUsedMaterials(bool used);

    Ui::FrmJobProg *m_ui;
    std::shared_ptr<Database> m_db;
    RecordSet *dtaJob, *dtaJobLog, *dtaJLogMat, *dtaJTask, *dtaJobMat, *dtaJhrs, *dtaAMats;
    ProgressCharts *m_charts = nullptr;
    qint64 m_jobId = 0;
    bool m_maximised = false;
};
