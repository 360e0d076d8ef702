#pragma once
// The application envelope of the guide-vane (KJ) compressors as a grid of
// evaporating temperatures, each with an upper and a lower condensing
// limit, and the test of an operating point against it.
//
// The envelope is the closed figure: the upper curve from the first to the
// last grid row, the vertical line down to the last row's lower limit, the
// lower curve back to the first row and the vertical line up again. Between
// two grid rows each curve is the straight piece joining them.
#include <QList>

struct EnvelopeGridRow {
    double TE = 0;       // grid evaporating temperature
    double UpperTC = 0;  // highest condensing temperature at TE
    double LowerTC = 0;  // lowest condensing temperature at TE
};

struct EnvelopeVerdict {
    // The point lies outside the envelope.
    bool Outside = false;
    // The point lies on one of the envelope's lines (also set when a line
    // was met before the point was found outside).
    bool OnLine = false;
};

// Tests the point (x = TE, y = TC) against a grid of at least two rows
// whose TE starts at `origin` and rises by `step` per row (all in the unit
// shown). A point beyond the last row's TE or above / below a curve is
// outside; a point left of the first row is outside. Differences within a
// few billionths of a degree count as equal, so a point placed on a line by
// arithmetic is found on it.
EnvelopeVerdict JudgeEnvelopePoint(const QList<EnvelopeGridRow>& grid, double origin, double step, double x, double y);
