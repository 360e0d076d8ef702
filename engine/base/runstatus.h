#pragma once
// Outcome of one engine step of a rating run.
#include "engine/base/messages.h"

#include <QString>

// A failed step carries the text that its caller shows, once, before it
// stops the run (unless the run is silent); the engine's steps and checks
// never show a failure themselves, and a failure always has its text, a
// refused point included (its language rule gives one in every language).
// The compiler flags a caller that drops an outcome unread. (The error
// rule: engine/README.md.)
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
    // A refusal with two texts: one said in two languages (the liquid
    // subcooling without economizer, by the message setting and then by the
    // user's language), or the refusal of two entries at once (a speed and
    // a guide-vane opening, each outside its range): the second text, shown
    // after `message` in a box of its own; empty for every other status.
    QString secondMessage = QString();

    static RunStatus success() { return {}; }
    static RunStatus failure(const QString& text) { return {false, text}; }
    static RunStatus refusal(const QString& text, const QString& second = QString())
    {
        return {false, text, false, MsgKind::Warning, second};
    }
    explicit operator bool() const { return ok; }
};
