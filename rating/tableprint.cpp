/*
 * Lays out and fills the printed page of the performance table. One report form is created on
 * first use and laid out once, as named labels whose names encode column and row. Before each
 * preview, FillPerformanceTableReport finds the table window's grids by objectName and copies
 * their cells into the labels of the matching names. PrintPerformanceTable runs the fill and then
 * the preview, so the page shows the window's current figures.
 */
#include "rating/tableprint.h"

#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "rating/clrgrid.h"
#include "rating/table.h"
#include "rating/tablereport.h"
#include "shell/programfiles.h"

#include <memory>

namespace {

// The one report form, kept for the program's life; it is empty until frmRptTable first asks for
// it.
std::unique_ptr<TfrmRptTable>& instance()
{
    static std::unique_ptr<TfrmRptTable> rpt;
    return rpt;
}

ReportItem makeLabel(const QString& name, double left, double top, double width, double height, const QString& text,
                     const QFont& font, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    return reportLabel(name, QRectF(left, top, width, height), text, align, font);
}

// The table rows (title row 0 and rows 1 .. 30): pitch and top of row 0.
constexpr double kTableTop = 321;
constexpr double kTablePitch = 17;

// The coefficients in two blocks of five columns (c1 .. c5, c6 .. c10), each
// with the quantity captions, so that seven decimals print in a readable
// font: caption column and the left edges and width of the value columns.
constexpr double kCoeffCaptionLeft = 12;
constexpr double kCoeffCaptionWidth = 100;
constexpr double kCoeffLeft = 120;
constexpr double kCoeffPitch = 118;
constexpr double kCoeffWidth = 114;
constexpr double kCoeffRowPitch = 15;
constexpr int kCoeffFontPx = 12;
// Worked number: 321 + 31 * 17 + 8 = 856, so the title sits just below output row 30, which starts
// at 321 + 30 * 17 = 831 and ends at 847.
constexpr double kCoeffTitleTop = kTableTop + 31 * kTablePitch + 8;
// Block tops are 879 and 879 + 75 + 7 = 961. The first block's fifth row starts at 939 and ends at
// 953, which leaves a gap of 8 before the second block.
constexpr double kCoeffBlockTop[2] = {kCoeffTitleTop + 23, kCoeffTitleTop + 23 + 5 * kCoeffRowPitch + 7};

}  // namespace

// Lays the form out on the first call only; later calls return the same form, still holding the
// texts of its last fill.
TfrmRptTable& frmRptTable()
{
    auto& rpt = instance();
    if (!rpt) {
        rpt = std::make_unique<TfrmRptTable>();
        rpt->FormCreate();
    }
    return *rpt;
}

void TfrmRptTable::FormCreate()
{
    QList<ReportItem>& items = QuickRep1.items;
    // Clearing first means a repeated call rebuilds the layout instead of adding a second copy of
    // every item.
    items.clear();
    const QFont normal = reportTimesFont(13);
    const QFont bold = reportTimesFont(14, true);

    ReportItem logo;
    logo.kind = ReportItem::Kind::Image;
    logo.name = QStringLiteral("imgLogo");
    logo.rect = QRectF(8, 1, 300, 36);
    logo.text = programFile(QStringLiteral("Img\\Logo.jpg"));
    items << logo;
    items << makeLabel(QStringLiteral("qlblVersion"), 320, 9, 385, 17, QString(), normal);
    items << makeLabel(QStringLiteral("lbl13"), 40, 42, 641, 32, QStringLiteral("CORVANE Compressor performance table"),
                       reportTimesFont(24, true), Qt::AlignCenter);
    items << makeLabel(QStringLiteral("QRLabel20"), 24, 87, 130, 19, QStringLiteral("INPUT"), bold);
    // Caption labels lbl_Input_1..7 sit at left 163 and value labels lbl_Input_11..17 at 413. Rows
    // are 21 apart from 87, so the last is at 213, above lblRPM at 235.
    for (int i = 1; i <= 7; ++i) {
        const double top = 87 + 21 * (i - 1);
        items << makeLabel(QStringLiteral("lbl_Input_") + IntToStr(i), 163, top, 240, 19, QString(), normal);
        items << makeLabel(QStringLiteral("lbl_Input_") + IntToStr(10 + i), 413, top, 292, 19, QString(), normal);
    }
    items << makeLabel(QStringLiteral("lblRPM"), 163, 235, 240, 19, QString(), normal);
    items << makeLabel(QStringLiteral("lblPartLoad"), 163, 256, 240, 19, QString(), normal);
    ReportItem line;
    line.kind = ReportItem::Kind::Line;
    line.name = QStringLiteral("QRShape1");
    line.rect = QRectF(16, 286, 681, 1);
    items << line;
    items << makeLabel(QStringLiteral("QRLabel24"), 16, 296, 130, 19, QStringLiteral("OUTPUT"), bold);
    for (int row = 0; row <= 30; ++row) {
        const double top = kTableTop + kTablePitch * row;
        for (int col = 0; col <= 8; ++col) {
            // Column 0 holds the condensing temperatures, which the table window writes only in
            // grid rows 0, 10 and 20 (the first row of each ten-row block). These print as rows 1,
            // 11 and 21; row 0 is the title row.
            if (col == 0 && row != 0 && row != 1 && row != 11 && row != 21)
                continue;
            const QString name = QStringLiteral("lbl_Output_") + IntToStr(col) + QLatin1Char('_') + IntToStr(row);
            if (col == 0)
                items << makeLabel(name, 12, top, 72, 16, QString(), normal, Qt::AlignRight | Qt::AlignVCenter);
            else if (col == 1)
                items << makeLabel(name, 95, top, 80, 16, QString(), normal);
            else
                items << makeLabel(name, 186 + 76 * (col - 2), top, 64, 16, QString(), normal, Qt::AlignCenter);
        }
    }
    items << makeLabel(QStringLiteral("QRLabel36"), 16, kCoeffTitleTop, 200, 19, QStringLiteral("Cofficients :"), bold);
    const QFont coeff = reportTimesFont(kCoeffFontPx);
    for (int row = 0; row <= 4; ++row)
        for (int block = 0; block < 2; ++block) {
            const double top = kCoeffBlockTop[block] + kCoeffRowPitch * row;
            // The quantity captions: lbl_Coff_0_<row> beside c1 .. c5, a
            // copy of them beside c6 .. c10.
            const QString captionName = block == 0
                                            ? QStringLiteral("lbl_Coff_0_") + IntToStr(row)
                                            : QStringLiteral("lbl_Coff_0_") + IntToStr(row) + QStringLiteral("_2");
            items << makeLabel(captionName, kCoeffCaptionLeft, top, kCoeffCaptionWidth, 14, QString(), coeff,
                               Qt::AlignRight | Qt::AlignVCenter);
            for (int k = 0; k < 5; ++k) {
                // Block 0 takes columns 1..5 and block 1 takes columns 6..10. For example, block 1
                // with k = 2 gives lbl_Coff_8_<row> at 120 + 2 * 118 = 356.
                const int col = 5 * block + k + 1;
                items << makeLabel(QStringLiteral("lbl_Coff_") + IntToStr(col) + QLatin1Char('_') + IntToStr(row),
                                   kCoeffLeft + kCoeffPitch * k, top, kCoeffWidth, 14, QString(), coeff,
                                   Qt::AlignCenter);
            }
        }
}

void FillPerformanceTableReport(TfrmTable& form)
{
    TfrmRptTable& rpt = frmRptTable();
    // Names the layout never created, such as lbl_Output_0_5, are passed over, so the loops below
    // can walk whole grid ranges.
    auto set = [&rpt](const QString& name, const QString& text) {
        if (ReportItem* it = rpt.label(name))
            it->text = text;
    };
    set(QStringLiteral("qlblVersion"), TableVersionLine());
    set(QStringLiteral("lbl13"), TableRatingCaption(RatingCaption::ReportTitle, "Performance Report"));
    set(QStringLiteral("QRLabel20"), TableRatingCaption(RatingCaption::Input, "INPUT"));
    set(QStringLiteral("QRLabel24"), TableRatingCaption(RatingCaption::Output, "OUTPUT"));
    set(QStringLiteral("QRLabel36"), TableRatingCaption(RatingCaption::Coefficients, "Cofficients :"));
    const TableSpeedLines speed = TableSpeedLinesFor(form, appState().Serial_Type);
    if (speed.listed) {
        set(QStringLiteral("lblRPM"), speed.first);
        set(QStringLiteral("lblPartLoad"), speed.second);
    }
    TColorStringGrid* input = form.component<TColorStringGrid>(QStringLiteral("grdInput"));
    TColorStringGrid* title = form.component<TColorStringGrid>(QStringLiteral("grdTitle"));
    TColorStringGrid* table = form.component<TColorStringGrid>(QStringLiteral("grdTable"));
    TColorStringGrid* coeffs = form.component<TColorStringGrid>(QStringLiteral("grdCoefficients"));
    // Without all four grids, only the headings above have been written.
    if (!input || !title || !table || !coeffs)
        return;
    // Grid column 0 holds the captions, with " :" added; column 1 holds the values.
    for (int r = 0; r <= 6; ++r) {
        set(QStringLiteral("lbl_Input_") + IntToStr(r + 1), input->Cells(0, r) + QStringLiteral(" :"));
        set(QStringLiteral("lbl_Input_") + IntToStr(r + 11), input->Cells(1, r));
    }
    for (int c = 0; c <= 8; ++c) {
        const QString prefix = QStringLiteral("lbl_Output_") + IntToStr(c) + QLatin1Char('_');
        set(prefix + QLatin1Char('0'), title->Cells(c, 0));
        // Printed row n takes grid row n - 1, because printed row 0 comes from grdTitle.
        for (int n = 1; n <= 30; ++n)
            set(prefix + IntToStr(n), table->Cells(c, n - 1));
    }
    // Column 0 of grdCoefficients fills the first block's captions, and columns 1..10 fill the
    // coefficients; the next loop repeats the captions beside the second block.
    for (int c = 0; c <= 10; ++c)
        for (int n = 0; n <= 4; ++n)
            set(QStringLiteral("lbl_Coff_") + IntToStr(c) + QLatin1Char('_') + IntToStr(n), coeffs->Cells(c, n));
    for (int n = 0; n <= 4; ++n)
        set(QStringLiteral("lbl_Coff_0_") + IntToStr(n) + QStringLiteral("_2"), coeffs->Cells(0, n));
    rpt.QuickRep1.title = TableRatingCaption(RatingCaption::PrintReportTitle, "Performance table");
}

void PrintPerformanceTable(TfrmTable& form)
{
    FillPerformanceTableReport(form);
    // The fill runs first so the preview shows the grids as they stand now; the table window is
    // passed as the preview's parent.
    PreviewReportPage(frmRptTable().QuickRep1, &form);
}
