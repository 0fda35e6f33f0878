/*
 * Runs every subsystem's screen registration once, behind one function.
 */
#include "app/ScreenRegistry.h"

// Each subsystem's registration function; add one line per subsystem.
void registerMasterScreens();
void registerProjectScreens();
void registerLoggingScreens();
void registerLogScreens();
void registerReportScreens();
void registerShellScreens();
void registerInvoiceScreens();
void registerFieldScreens();

void registerAllScreens()
{
    static bool done = false;
    if (done)
        return;
    // Set before the calls, so a registration function that called back here would return at once
    // rather than register screens twice.
    done = true;
    registerMasterScreens();
    registerProjectScreens();
    registerLoggingScreens();
    registerLogScreens();
    registerReportScreens();
    registerShellScreens();
    registerInvoiceScreens();
    registerFieldScreens();
}
