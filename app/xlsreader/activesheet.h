#pragma once
// The sheet an Excel 97-2003 workbook opens on.
//
// freexl does not tell which sheet was active when the workbook was saved,
// and an import reads "the active sheet". The workbook stream of the
// compound file holds it: the WINDOW1 record's itabCur indexes the
// BOUNDSHEET records, which carry the sheet names. The file is untrusted:
// every read is checked against the bytes there are, every chain of sectors
// is followed at most once per sector, and every table built is bounded by
// the size of the file. Any doubt gives nothing (and the caller takes the
// first sheet).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The bytes of the named stream ("Workbook", "Book", any letter case) of a
// compound file; nothing when there is none or the container is damaged.
std::optional<std::vector<unsigned char>> compoundFileStream(const unsigned char* file, std::size_t size,
                                                             const std::vector<std::string>& names);

// Name (UTF-8) of the sheet the workbook opens on; nothing when it cannot be
// told.
std::optional<std::string> xlsActiveSheetName(const unsigned char* file, std::size_t size);
