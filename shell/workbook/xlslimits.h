#pragma once
// Limits of an .xls workbook, kept by the reader program (app/xlsreader)
// before it prints anything, and again by the program when it parses the
// reader's output (shell/workbook/xlsprocess.h), which it takes as untrusted
// too. A workbook over one of them is refused with one message, as an .xlsx
// workbook over the limits of shell/workbook/xlsxpackage.h is. Plain C++: the
// reader program includes it without Qt.
//
// The workbooks the program reads are the import workbooks of data
// maintenance: one holding every rating point of the demonstration tables
// (5,655 rows of six columns) is about 300 KB as .xls, and one filled to the
// last row an Excel 97-2003 sheet has (65,536 rows of six number columns)
// 5 to 8 MB, with 393,216 cells and texts of a few characters. The limits lie
// far above that, of the same order as the .xlsx reader's, and keep what the
// program takes for any workbook well below 400 MB and the whole read within
// a few seconds (bench/bench_xls.cpp).
#include <cstdint>

// The file: the parser reads the whole of it before anything can be counted,
// about 2 s for 100 MB here, and holds every sheet's grid of cells (16
// bytes a cell of the used range, up to 256 MB a sheet). A million cells
// take 6 to 18 MB as .xls (by their records), their texts at most the total
// below.
constexpr std::int64_t kXlsMaxFileBytes = std::int64_t(64) << 20;

// Cells with content, shared strings and sheets of a workbook, together:
// 1,000,000 is 2.5 times a sheet of 65,536 rows of six columns, as for
// .xlsx. The program holds a cell in about 150 bytes (its place and value
// as the reader told it, then in the workbook's sheet).
constexpr std::int64_t kXlsMaxCells = 1000000;

// The texts of all cells and sheet names together, in UTF-8, as the reader
// prints them: a text shared by many cells counts once for each, since the
// program holds it for each (in UTF-16, twice its bytes for the usual
// texts). 32 MB is a hundred times the texts of the largest import workbook.
constexpr std::int64_t kXlsMaxTextBytes = std::int64_t(32) << 20;

// One text, in UTF-8: a text of the workbook holds at most 65,535 UTF-16
// characters (its length has 16 bits; Excel keeps a cell's text to 32,767),
// which take at most 196,605 bytes. So no text of a workbook reaches this;
// a longer one in the reader's output is not the reader's.
constexpr std::int64_t kXlsMaxCellTextBytes = std::int64_t(192) << 10;
