#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

// The project screens' print buttons.  Each runs its report command and
// shows the report in a preview window; the project-card, progress and
// billing layouts are not built yet, and their buttons say so plainly.
namespace ProjectPrinting {

void printProjectList(QWidget *parent);
void printProjectWithTasks(QWidget *parent, qint64 jobId);
void printProjectWithMaterials(QWidget *parent, qint64 jobId);

// The five texts the progress report shows exactly as the screen does.
struct ProgressTexts {
    QString hoursDifference;
    QString labourDifference;
    QString materialsDifference;
    QString totalDifference;
    QString completedTotal;
};
void printProgressReport(QWidget *parent, qint64 jobId, const ProgressTexts &texts);
void printBillingReport(QWidget *parent, qint64 jobId, const QString &completedTotal);

} // namespace ProjectPrinting
