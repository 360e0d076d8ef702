/*
 * Keeps one function-local SelectionState; resetting assigns a default-constructed instance.
 */
#include "selection/selectionstate.h"

SelectionState& selectionState()
{
    static SelectionState state;
    return state;
}

void resetSelectionState()
{
    selectionState() = SelectionState{};
}
