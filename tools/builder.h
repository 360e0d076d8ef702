#pragma once
// Steps of the program-directory builder. Each step reads its sources below
// `source` (the progdir/ folder) and writes into `out`; it returns false and
// prints why on standard error when it cannot.
#include <QString>

// Maker's tables: CSV files -> the SQLite database.
bool buildDatabase(const QString& source, const QString& out);
// Refrigerant property tables: CSV -> "Satur"/"Spftr"/"Suphr" + N + ".dbf".
bool buildPropertyTables(const QString& source, const QString& out);
// Language files, notes, pictures and templates.
bool buildSupportFiles(const QString& source, const QString& out);
// Export templates (.xlsx workbooks under their ".xls" names).
bool buildTemplates(const QString& source, const QString& out);
