#pragma once
// The settings file "Inform" in the program directory: one 488-byte record.
//
// Load: a missing file is created with the defaults; an existing one is read
// from its first 488 bytes; a file shorter than a record is left as it is
// and the defaults are used until the save writes a whole record. Each field
// of a record read is checked (informRecProblems: finite, and no zero that a
// calculation divides by, no switch or envelope set that does not exist); a
// field that cannot be used is reset to its default, any other value is
// kept as it is. A damaged file (short, or
// with fields reset) is told once, naming the fields, and copied to
// "Inform.damaged" beside it before anything writes over it (an empty file
// is not: an older copy stays). A file that cannot be read is told and
// never written over. The working variables are then filled from the
// record.
// Save: writes the record over the first 488 bytes, keeping any bytes after
// them. Writes go to a temporary file that replaces the old one only when
// every byte is written (replaceWholeFile), so a crash or a full disk
// cannot leave a torn or empty file.
// A directory that cannot be written gives one clear message per run (at
// the start when the file cannot be created, else when the save fails); the
// program goes on with what it has.
#include <QString>

constexpr int InformRecSize = 488;

// Runs the load steps against appDir + "Inform"; returns false when the file
// could not be created or read (the defaults are then in use).
bool loadInformFile(const QString& appDir);
// Writes appState().InformRec back to the file the load used.
bool saveInformFile();
