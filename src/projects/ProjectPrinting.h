#pragma once

#include "projects/ProgressStatistics.h"

#include <QtGlobal>

class QWidget;

// The project screens' print buttons.  Each asks the report launcher
// (Reports::show) for its report and shows it in a preview window.
namespace ProjectPrinting {

// "&Print List": every project, whatever the list's filter and sort.
void printProjectList(QWidget *parent);
// "Print Project with &Tasks" / "Print Project with &Materials".
void printProjectWithTasks(QWidget *parent, qint64 jobId);
void printProjectWithMaterials(QWidget *parent, qint64 jobId);
// "&Project Progress Report" / "Project &Billing Report", with the
// statistics texts exactly as the progress screen shows them.
void printProgressReport(QWidget *parent, qint64 jobId, const ProgressTexts &texts);
void printBillingReport(QWidget *parent, qint64 jobId, const ProgressTexts &texts);

} // namespace ProjectPrinting
