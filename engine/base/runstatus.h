#pragma once
// Outcome of one engine step of a rating run.
#include <QString>

// A failed step carries the text that the caller shows (once, as an error)
// before it stops the run; the engine's numerical steps never show messages
// themselves. The compiler flags a caller that drops an outcome unread.
struct [[nodiscard]] RunStatus {
    bool ok = true;
    QString message;
    // The step failed because the tables hold something it cannot read
    // (engine/data/tableerrors.h): the same failure would stop every other point.
    bool tableError = false;

    static RunStatus success() { return {}; }
    static RunStatus failure(const QString& text) { return {false, text}; }
    explicit operator bool() const { return ok; }
};
