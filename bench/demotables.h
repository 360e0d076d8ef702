#pragma once
// The demonstration tables a benchmark fixture is made of: every table of
// the program directory's sources (progdir/tables).
#include "fixtures/fixturedb.h"

inline void addDemonstrationTables(FixtureDb& db)
{
    for (const char* t : {"Serial",      "Ref_Kind",    "Model",       "Power",        "Data",        "DataNEW",
                          "Ref_Range",   "Ref_Range_2", "Ref_Range_3", "Ref_Range_7",  "Ref_Range_8", "KJ_Range_00",
                          "KJ_Range_10", "KJ_Range_20", "KJ_Range_30", "KJ_Range_40",  "KJ_Range_50", "KJ_Range_60",
                          "KJ_Range_70", "KJ_Range_80", "KJ_Range_90", "KJ_Range_100", "KJ_motor",    "Param"})
        db.addFromProgdir(QString::fromLatin1(t));
}
