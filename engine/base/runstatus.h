#pragma once
// Outcome of one engine step of a rating run.
#include "engine/base/messages.h"

#include <QString>

// A failed step carries the text that its caller shows, once, before it
// stops the run (unless the run is silent); the engine's steps and checks
// never show a failure themselves, and a failure always has its text (only
// a refusal whose language rule gives no text has none: nothing is shown
// then). The compiler flags a caller that drops an outcome unread. (The
// error rule: engine/README.md.)
struct [[nodiscard]] RunStatus {
    bool ok = true;
    QString message;
    // The step failed because the tables hold something it cannot read
    // (engine/data/tableerrors.h): the same failure would stop every other point.
    bool tableError = false;
    // How the caller shows the message: an error, or a warning for an entry
    // the rating refuses (a liquid temperature outside the economizer's
    // window, a point outside the limit checks).
    MsgKind kind = MsgKind::Error;

    static RunStatus success() { return {}; }
    static RunStatus failure(const QString& text) { return {false, text}; }
    static RunStatus refusal(const QString& text) { return {false, text, false, MsgKind::Warning}; }
    explicit operator bool() const { return ok; }
};
