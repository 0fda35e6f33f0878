#include "app/LogSheet.h"

void printOutOfOfficeLogSheet(QWidget *parent)
{
    // Printing arrives with the report engine; until then the menu item and
    // the toolbar's Mobile Log button do nothing.
    (void)parent;
}
