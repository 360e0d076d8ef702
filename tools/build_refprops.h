#pragma once
// The refrigerant property tables' writer, shared by the program-directory
// builder and the test fixtures.
#include "engine/properties/refprops.h"

#include <QList>
#include <QString>

// Reads "Satur"/"Spftr"/"Suphr" + N + ".csv.gz" (or ".csv") from `csvDir`
// for every N of `numbers`, checks them, and writes "Satur"/"Spftr"/"Suphr"
// + N + ".dbf" into `outDir` with the columns stored shifted by `offsets`.
// All files of one N are read and checked before any of them is written,
// and each .dbf is written under a temporary name and then renamed, so a
// refused input leaves the previous tables in place. False (and `error`
// says why) on the first refrigerant that cannot be built.
bool writePropertyTables(const QString& csvDir, const QString& outDir, const QList<int>& numbers,
                         const PropertyColumnOffsets& offsets = PropertyColumnOffset, QString* error = nullptr);
