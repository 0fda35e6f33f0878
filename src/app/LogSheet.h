#pragma once

class QWidget;

// Prints the blank out-of-office log sheet: a paper form on which work done
// away from the office is written by hand and entered later.  Landscape, all
// pages, with the printer dialog first.
void printOutOfOfficeLogSheet(QWidget *parent);
