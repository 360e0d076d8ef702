#pragma once
// One-page printed reports as a page model: named items (labels, pictures,
// lines) placed in report pixels (1/96 inch) from the top-left corner of the
// printable area of an A4 page with 10 mm margins. The same page is drawn
// with QPainter into the print preview, into PDF files and into images.
//
// A label whose width is 0 is not drawn (that is how a report hides a row
// whose text it still writes).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

struct ReportItem {
    enum class Kind { Label, Image, Line };
    Kind kind = Kind::Label;
    QString name;  // component name (lbl21, lbl_Input_1, imgLogo, ...)
    QRectF rect;   // report pixels
    QString text;  // label text; image: file path
    QFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
};

struct ReportPage {
    QString title;  // the print job's title
    QList<ReportItem> items;
    // The item of that name (nullptr when there is none).
    const ReportItem* item(const QString& name) const;
    ReportItem* item(const QString& name);
};

// Times New Roman of `pixelSize` report pixels, the reports' face.
QFont reportTimesFont(int pixelSize, bool bold = false);

// A label item: `text` in `rect`, aligned and drawn in `font`.
ReportItem reportLabel(const QString& name, const QRectF& rect, const QString& text, Qt::Alignment align,
                       const QFont& font);

// Width and height of the printable area of A4 with 10 mm margins, report
// pixels.
constexpr double kReportPageWidthPx = 190.0 / 25.4 * 96.0;
constexpr double kReportPageHeightPx = 277.0 / 25.4 * 96.0;

// Draws `page` with `painter` into `target` (device pixels of the
// printable area, whose width stands for 190 mm).
void RenderReportPage(QPainter& painter, const ReportPage& page, const QRectF& target);

// Writes the page to a PDF file (A4, 10 mm margins); false when the file
// cannot be written.
bool WriteReportPdf(const ReportPage& page, const QString& path);

// The printable area drawn on a white image, `scale` image pixels per
// report pixel.
QImage RenderReportImage(const ReportPage& page, double scale = 1.0);

// The print preview of `page` (modal; prints on request), or, when a
// previewer is installed, that previewer in its place.
void PreviewReportPage(const ReportPage& page, QWidget* parent);
// Replaces the print preview (tests record the page); an empty function
// restores it. Returns the previous previewer.
using ReportPreviewer = std::function<void(const ReportPage&)>;
ReportPreviewer setReportPreviewer(ReportPreviewer previewer);
