#include "app/ScreenRegistry.h"

void registerMasterScreens()
{
}
