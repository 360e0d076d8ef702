#include "rating/tableprint.h"

#include "engine/appstate.h"
#include "engine/numbers.h"
#include "rating/clrgrid.h"
#include "rating/performance.h"
#include "rating/table.h"
#include "rating/tablereport.h"
#include "shell/programfiles.h"

#include <QFontMetricsF>
#include <QLabel>

#include <memory>

namespace {

std::unique_ptr<TfrmRptTable>& instance()
{
    static std::unique_ptr<TfrmRptTable> rpt;
    return rpt;
}

QFont reportFont(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

ReportItem makeLabel(const QString& name, double left, double top, double width, double height, const QString& text,
                     const QFont& font, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    ReportItem it;
    it.kind = ReportItem::Kind::Label;
    it.name = name;
    it.rect = QRectF(left, top, width, height);
    it.text = text;
    it.font = font;
    it.align = align;
    return it;
}

QString ratingCaption(const char* name, const char* fallback)
{
    TfrmPerformance* f = frmPerformance();
    if (auto* l = f ? f->component<QLabel>(QString::fromLatin1(name)) : nullptr)
        if (!l->text().isEmpty())
            return l->text();
    return QString::fromUtf8(fallback);
}

// Left edges of the coefficient columns.
constexpr int kCoeffLeft[11] = {17, 75, 133, 191, 249, 307, 369, 431, 501, 571, 641};

} // namespace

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
    items.clear();
    const QFont normal = reportFont(13);
    const QFont bold = reportFont(14, true);

    ReportItem logo;
    logo.kind = ReportItem::Kind::Image;
    logo.name = QStringLiteral("imgLogo");
    logo.rect = QRectF(8, 1, 300, 36);
    logo.text = programFile(QStringLiteral("Img\\Logo.jpg"));
    items << logo;
    items << makeLabel(QStringLiteral("qlblVersion"), 320, 9, 385, 17, QString(), normal);
    items << makeLabel(QStringLiteral("lbl13"), 40, 42, 641, 32, QStringLiteral("CORVANE Compressor performance table"),
                       reportFont(24, true), Qt::AlignCenter);
    items << makeLabel(QStringLiteral("QRLabel20"), 24, 87, 130, 19, QStringLiteral("INPUT"), bold);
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
        const double top = 321 + 20 * row;
        for (int col = 0; col <= 8; ++col) {
            if (col == 0 && row != 0 && row != 1 && row != 11 && row != 21)
                continue;
            const QString name = QStringLiteral("lbl_Output_") + IntToStr(col) + QLatin1Char('_') + IntToStr(row);
            if (col == 0)
                items << makeLabel(name, 12, top, 72, 17, QString(), normal, Qt::AlignRight | Qt::AlignVCenter);
            else if (col == 1)
                items << makeLabel(name, 95, top, 80, 17, QString(), normal);
            else
                items << makeLabel(name, 186 + 76 * (col - 2), top, 64, 17, QString(), normal, Qt::AlignCenter);
        }
    }
    items << makeLabel(QStringLiteral("QRLabel36"), 16, 941, 200, 19, QStringLiteral("Cofficients :"), bold);
    const QFont small = reportFont(10);
    for (int row = 0; row <= 4; ++row)
        for (int col = 0; col <= 10; ++col) {
            const double left = kCoeffLeft[col];
            const double width = col < 10 ? kCoeffLeft[col + 1] - left - 2 : 68;
            items << makeLabel(QStringLiteral("lbl_Coff_") + IntToStr(col) + QLatin1Char('_') + IntToStr(row), left,
                               966 + 16 * row, width, 15, QString(), small,
                               col == 0 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
        }
}

void FillPerformanceTableReport(TfrmTable& form)
{
    TfrmRptTable& rpt = frmRptTable();
    auto set = [&rpt](const QString& name, const QString& text) {
        if (ReportItem* it = rpt.label(name))
            it->text = text;
    };
    set(QStringLiteral("qlblVersion"), TableVersionLine());
    set(QStringLiteral("lbl13"), ratingCaption("lbl_reporttitle", "Performance Report"));
    set(QStringLiteral("QRLabel20"), ratingCaption("lbl_input1", "INPUT"));
    set(QStringLiteral("QRLabel24"), ratingCaption("lbl_output1", "OUTPUT"));
    set(QStringLiteral("QRLabel36"), ratingCaption("lbl_Cofficients", "Cofficients :"));
    const TableSpeedLines speed = TableSpeedLinesFor(appState().Serial_Type);
    if (speed.listed) {
        set(QStringLiteral("lblRPM"), speed.first);
        set(QStringLiteral("lblPartLoad"), speed.second);
    }
    TColorStringGrid* input = form.component<TColorStringGrid>(QStringLiteral("grdInput"));
    TColorStringGrid* title = form.component<TColorStringGrid>(QStringLiteral("grdTitle"));
    TColorStringGrid* table = form.component<TColorStringGrid>(QStringLiteral("grdTable"));
    TColorStringGrid* coeffs = form.component<TColorStringGrid>(QStringLiteral("grdCoefficients"));
    if (!input || !title || !table || !coeffs)
        return;
    for (int r = 0; r <= 6; ++r) {
        set(QStringLiteral("lbl_Input_") + IntToStr(r + 1), input->Cells(0, r) + QStringLiteral(" :"));
        set(QStringLiteral("lbl_Input_") + IntToStr(r + 11), input->Cells(1, r));
    }
    for (int c = 0; c <= 8; ++c) {
        const QString prefix = QStringLiteral("lbl_Output_") + IntToStr(c) + QLatin1Char('_');
        set(prefix + QLatin1Char('0'), title->Cells(c, 0));
        for (int n = 1; n <= 30; ++n)
            set(prefix + IntToStr(n), table->Cells(c, n - 1));
    }
    // The coefficients (seven decimals) in a font small enough for their
    // column, so that neighbours do not run into each other.
    for (int c = 0; c <= 10; ++c)
        for (int n = 0; n <= 4; ++n) {
            const QString name = QStringLiteral("lbl_Coff_") + IntToStr(c) + QLatin1Char('_') + IntToStr(n);
            ReportItem* it = rpt.label(name);
            if (!it)
                continue;
            it->text = coeffs->Cells(c, n);
            int size = 10;
            it->font.setPixelSize(size);
            while (size > 6 && QFontMetricsF(it->font).horizontalAdvance(it->text) > it->rect.width()) {
                --size;
                it->font.setPixelSize(size);
            }
        }
    rpt.QuickRep1.title = ratingCaption("lbl_printreporttitle", "Performance table");
}

void PrintPerformanceTable(TfrmTable& form)
{
    FillPerformanceTableReport(form);
    PreviewReportPage(frmRptTable().QuickRep1, &form);
}
