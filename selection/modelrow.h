#pragma once
// A damaged row of one model met by the model search.
//
// The search rates the models of a series one by one. What belongs to one
// model alone (the fields of its row in the model table, its power-factor
// curve, its stored polynomials, its rating polynomials scaled by its
// P_Times and Q_Times) can be damaged without harm to the others: the search
// leaves such a model out, says so once, and goes on with the other models
// (selection/modelsearch.h). What the models share (the refrigerant's row,
// the rating points and the fit of the series group, the range tables) ends
// the search as any table error does.
#include "engine/data/safetable.h"

#include <utility>

// The current model's own row cannot be read; message() is the database
// layer's text naming the field (or the curve) and the model.
class ModelRowDamage : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
    explicit ModelRowDamage(const DatabaseError& e) : DatabaseError(e.message()) {}
};

// Runs `read`, which reads the current model's own rows only; a value of
// them that cannot be read (RowValueError) becomes ModelRowDamage. Any other
// table error (a table that cannot be read at all, a missing field) passes
// as it is.
template <typename Read>
decltype(auto) ReadModelRow(Read&& read)
{
    try {
        return std::forward<Read>(read)();
    } catch (const RowValueError& e) {
        throw ModelRowDamage(e);
    }
}
