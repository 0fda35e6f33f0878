/*
 * Answers every print request with the same notice to the user, whichever report is named.
 */
#include "masters/ListingPrint.h"

#include "app/Messages.h"

void printListing(QWidget *parent, const QString &reportName)
{
    Q_UNUSED(reportName);
    Messages::inform(parent, QStringLiteral("Printing is not available yet."), QStringLiteral(" Print Listing"));
}
