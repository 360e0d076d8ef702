#include "engine/base/appstate.h"

AppState& appState()
{
    static AppState state;
    return state;
}

void resetAppState()
{
    appState() = AppState();
}

int serialTypeOf(int serialNo)
{
    if (serialNo == 14 || serialNo == 15 || serialNo == 16)
        return 0;
    return serialNo / 10;
}
