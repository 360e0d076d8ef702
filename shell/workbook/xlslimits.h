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
// program takes for any workbook well below 400 MB and any read or refusal
// within a few seconds (bench/bench_xls.cpp gives the figures quoted here).
#include <cstdint>

// The file. The parser reads all of it before anything can be counted (a
// sheet filled to its last row and column, 16.7 million cells in 100 MB,
// took it 2.2 s) and holds each sheet's grid of cells (16 bytes for each
// cell of the sheet's used range, up to 256 MB). A million cells take 6 to
// 18 MB as .xls (by their records), and their texts at most the total
// below; a file of 64 MB is read and refused for its cells in half a second.
constexpr std::int64_t kXlsMaxFileBytes = std::int64_t(64) << 20;

// Cells with content, shared strings and sheets of a workbook, together:
// 1,000,000 is 2.5 times a sheet of 65,536 rows of six columns, as for
// .xlsx. The program holds a number cell in about 110 bytes: a million of
// them grow it by 110 MB, and are read in about 1.5 s.
constexpr std::int64_t kXlsMaxCells = 1000000;

// The texts of all cells and sheet names together, in UTF-8, as the reader
// prints them: a text that many cells show counts once for each, since the
// program holds it for each (in UTF-16, twice its bytes for most texts). 32
// MB is a hundred times the texts of the largest import workbook; a million
// cells that show one text of 33 characters, as much as the limits let
// through, grow the program by about 200 MB.
constexpr std::int64_t kXlsMaxTextBytes = std::int64_t(32) << 20;

// One text, in UTF-8. A text of the workbook holds at most 65,535 UTF-16
// characters (its length has 16 bits; Excel keeps a cell's text to 32,767),
// which take at most 196,605 bytes: no text of a workbook reaches this, and
// a longer one in the reader's output is not the reader's.
constexpr std::int64_t kXlsMaxCellTextBytes = std::int64_t(192) << 10;
