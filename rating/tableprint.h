#pragma once
// The performance table report ("Print" on the table window): a one-page
// page model (shell/reportpage.h) with the labels named as the report's
// components, filled from the table window's grids and the rating form's
// caption labels at the moment of the print.
//
//   imgLogo, qlblVersion, lbl13 (title), QRLabel20 "INPUT", the input rows
//   lbl_Input_1 .. lbl_Input_7 (captions) and lbl_Input_11 .. lbl_Input_17
//   (values), the speed lines lblRPM and lblPartLoad, QRShape1, QRLabel24
//   "OUTPUT", the table lbl_Output_<col>_<row> (row 0 the TE titles, rows
//   1 .. 30 the first three TC blocks; column 0 only in rows 0, 1, 11, 21),
//   QRLabel36 and the coefficients lbl_Coff_<col>_<row> (11 x 5), printed
//   in two blocks, c1 .. c5 above c6 .. c10, each beside the quantity
//   captions (lbl_Coff_0_<row>, and lbl_Coff_0_<row>_2 for the second
//   block), so that seven decimals fit in a readable font.
#include "shell/reportpage.h"

#include <QString>

class TfrmTable;

// The report form: created once (on first use) and kept for the run; each
// print overwrites the labels it covers.
class TfrmRptTable {
public:
    void FormCreate();
    QString Caption = QStringLiteral("Performance table");
    ReportPage QuickRep1;
    // The label of that name (nullptr when the report has none).
    ReportItem* label(const QString& name) { return QuickRep1.item(name); }
};
TfrmRptTable& frmRptTable();

// Fills the report from the table window (the steps before the preview).
void FillPerformanceTableReport(TfrmTable& form);
// "Print": fills the report and opens its print preview.
void PrintPerformanceTable(TfrmTable& form);
