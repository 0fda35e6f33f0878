#include "projects/ProjectPrinting.h"

#include "app/Messages.h"
#include "reports/Reports.h"

namespace ProjectPrinting {

namespace {
void notYet(QWidget *parent)
{
    Messages::inform(parent, QStringLiteral("This report is not available yet."), QStringLiteral(" Print"));
}
} // namespace

void printProjectList(QWidget *parent)
{
    // All projects, whatever the list's filter and sort.
    Reports::printListing(parent, QStringLiteral("DataRepProList"));
}
void printProjectWithTasks(QWidget *parent, qint64) { notYet(parent); }
void printProjectWithMaterials(QWidget *parent, qint64) { notYet(parent); }
void printProgressReport(QWidget *parent, qint64, const ProgressTexts &) { notYet(parent); }
void printBillingReport(QWidget *parent, qint64, const QString &) { notYet(parent); }

} // namespace ProjectPrinting
