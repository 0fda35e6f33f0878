#pragma once

#include <QString>

class QWidget;

// Prints a master-list listing report (dataRepEmp, dataRepClients,
// dataRepMat) in its preview window.
void printListing(QWidget *parent, const QString &reportName);
