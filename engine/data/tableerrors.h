#pragma once
// Table errors inside the steps the windows run.
//
// The tables come from outside (the maker's database or a user's copy): a
// text in a number field, a damaged filter value or a missing field makes the
// database layer throw DatabaseError in the middle of a calculation, a fit or
// a search. Each engine entry that a window calls runs its body through one
// of these guards, so such an error becomes the message of that step and
// stops it; it never reaches the event loop.
//
//     RunStatus CalcSomething() { return GuardTableErrors([] { ...; return RunStatus::success(); }); }
#include "engine/base/ratingstate.h"
#include "engine/data/safetable.h"

#include <QString>

#include <utility>

// "The tables cannot be read: " + the database layer's text (which names the
// value and the field).
QString TableErrorMessage(const DatabaseError& e);

// Runs `body` (returning RunStatus); a DatabaseError becomes a failure with
// TableErrorMessage and tableError set.
template <typename Body>
RunStatus GuardTableErrors(Body&& body)
{
    try {
        return std::forward<Body>(body)();
    } catch (const DatabaseError& e) {
        RunStatus st = RunStatus::failure(TableErrorMessage(e));
        st.tableError = true;
        return st;
    }
}
