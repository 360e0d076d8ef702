/*
 * Moves values between the plain TInformRec record and InformWorking, field by field through the
 * INFORM_WORKING_FIELDS list, in both directions.
 */
#include "engine/informrec.h"

#include <cstring>

TInformRec defaultInformRec()
{
    TInformRec r;
    // Zeroing first leaves every record field outside the list at zero.
    std::memset(&r, 0, sizeof r);
    const InformWorking d;  // the working variables start at the defaults
#define X(type, name, def) r.name = d.name;
    INFORM_WORKING_FIELDS(X)
#undef X
    return r;
}

void InformWorking::loadFrom(const TInformRec& rec)
{
#define X(type, name, def) name = static_cast<type>(rec.name);
    INFORM_WORKING_FIELDS(X)
#undef X
}
