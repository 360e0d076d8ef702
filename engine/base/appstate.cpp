/*
 * Holds the single program-wide AppState and resets it to defaults.
 */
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
