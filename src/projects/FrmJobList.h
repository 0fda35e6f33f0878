#pragma once

#include "db/RecordSet.h"

#include <QWidget>
#include <memory>

class Database;
class GridBinding;
class OverBudgetFilter;
namespace Ui { class FrmJobList; }

// The Project List: every project with its estimate, the selected project's
// estimated tasks and materials, and the way to edit, delete, print and view
// the progress of a project.
class FrmJobList : public QWidget
{
    Q_OBJECT

public:
    explicit FrmJobList(QWidget *parent = nullptr);
    ~FrmJobList() override;

    static FrmJobList *create(QWidget *parent = nullptr);
    bool open();

    Ui::FrmJobList *ui() const { return m_ui; }
    RecordSet *projects() const { return dtaJob; }

public slots:
    // Re-reads the projects with the current filter and sort (the project
    // card asks for this after saving an edited project).
    void reloadProjects();
    // Re-reads the projects and selects the project jobId, scrolled into
    // view; false when the filter leaves it out.
    Q_INVOKABLE bool showProject(qint64 jobId);

private slots:
    void optCompClicked();
    void optIncompClicked();
    void optBothClicked();
    void headingClicked(const QString &field);
    void projectChanged();
    void cmdPrntLClicked();
    void cmdPrnProClicked();
    void cmdJCardClicked();
    void cmdEditClicked();
    void cmdJLDelClicked();
    void cmdProgClicked();
    void cmdJLClsClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Filter { Both, Completed, Incomplete };
    void applyFilter(Filter filter);
    QString projectQuery() const;
    qint64 selectedJobId() const;
    bool deleteProject(qint64 jobId);

    Ui::FrmJobList *m_ui;
    std::shared_ptr<Database> m_db;
    RecordSet *dtaJob;
    RecordSet *dtaJTask;
    RecordSet *dtaJobMat;
    OverBudgetFilter *m_overBudget = nullptr;
    Filter m_filter = Filter::Both;
    QString m_order = QStringLiteral("Job_Desc");
    bool m_maximised = false;
};
