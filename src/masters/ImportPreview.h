#pragma once

#include "app/Dialogs.h"
#include "masters/ListImport.h"

#include <QDialog>

namespace Ui { class ImportPreview; }
class QPushButton;

// The preview of an import before anything is written: the columns the
// file's headings go to (each may be changed, or left out), the rows to add,
// to update, unchanged and refused with their lines and reasons, and the
// options to update stored rows and to skip refused ones.  Import is
// offered only when the plan can be written.
class ImportPreview : public QDialog
{
    Q_OBJECT

public:
    ImportPreview(QWidget *parent, ListImport &import, const ImportPlanner &plan);
    ~ImportPreview() override;

    // Shows the preview; true with the options chosen when the user chose
    // Import.
    static bool exec(QWidget *parent, ListImport &import, const ImportPlanner &plan, ImportOptions *options);

    Ui::ImportPreview *ui() const { return m_ui; }
    ImportOptions options() const;
    const ImportPlan &shownPlan() const { return m_plan; }
    QPushButton *importButton() const { return m_import; }

private:
    void fillColumns();
    void showMapping();
    void replan();
    void showRows();

    Ui::ImportPreview *m_ui;
    ListImport &m_importFile;
    ImportPlanner m_planner;
    ImportPlan m_plan;
    QPushButton *m_import;
};
