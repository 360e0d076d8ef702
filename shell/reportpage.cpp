/*
 * Draws a one-page report of labels, pictures and lines with QPainter, scaling report pixels so
 * that the page's printable width fills whatever target it is given. WriteReportPdf,
 * RenderReportImage and PreviewReportPage each set up their own device and pass its printable area
 * to RenderReportPage. A previewer held in a function-local static can take the preview dialog's
 * place, and setReportPreviewer swaps it. The item lookups find an item by name.
 */
#include "shell/reportpage.h"

#include "shell/programfiles.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// Built on first use. An empty function here means PreviewReportPage opens the real dialog.
ReportPreviewer& previewer()
{
    static ReportPreviewer p;
    return p;
}

}  // namespace

// Linear search. With duplicate names, the first item in list order wins. The pointer points into
// items, so it holds only while the list is not changed.
const ReportItem* ReportPage::item(const QString& name) const
{
    for (const ReportItem& it : items)
        if (it.name == name)
            return &it;
    return nullptr;
}

ReportItem* ReportPage::item(const QString& name)
{
    for (ReportItem& it : items)
        if (it.name == name)
            return &it;
    return nullptr;
}

void RenderReportPage(QPainter& painter, const ReportPage& page, const QRectF& target)
{
    // save/restore keeps the translation, scale, pen and font set below from reaching the caller's
    // painter.
    painter.save();
    painter.translate(target.topLeft());
    // Only the width sets the scale, and the scale is the same on both axes. Example: at image
    // scale 2 the width is qRound(718.11 * 2) = 1436, so the scale is 1436 / 718.11 ≈ 1.9997.
    const double scale = target.width() / kReportPageWidthPx;
    painter.scale(scale, scale);
    for (const ReportItem& it : page.items) {
        switch (it.kind) {
        case ReportItem::Kind::Image: {
            // For an image item, text is a file path, and the picture is read again on each
            // render. A picture that cannot be read gives a null image and is skipped.
            const QImage img = readPictureFile(it.text);
            if (!img.isNull()) {
                // The picture fits the rect with its aspect ratio kept and is anchored at the
                // rect's top-left corner. Example: a 400x200 picture in a 100x100 rect is drawn at
                // 100x50.
                QSizeF size = img.size().scaled(it.rect.size().toSize(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(it.rect.topLeft(), size), img);
            }
            break;
        }
        case ReportItem::Kind::Line:
            painter.setPen(QPen(Qt::black, 1));
            // Only the rect's top edge is drawn, so a line item's height has no effect. The
            // 1-pixel pen is in report pixels, so it scales with the page.
            painter.drawLine(it.rect.topLeft(), it.rect.topRight());
            break;
        case ReportItem::Kind::Label:
            // A zero or negative width hides the label, which is how a report hides a row.
            if (it.rect.width() <= 0)
                break;
            painter.setPen(it.color);
            painter.setFont(it.font);
            // Texts wider than their label run on, as the report's labels do.
            painter.drawText(it.rect, static_cast<int>(it.align) | Qt::TextDontClip, it.text);
            break;
        }
    }
    painter.restore();
}

bool WriteReportPdf(const ReportPage& page, const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    writer.setTitle(page.title);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    // This is the printable area in device pixels at the writer's resolution. The target starts at
    // the origin and only its width is used.
    const QRect paint = writer.pageLayout().paintRectPixels(writer.resolution());
    RenderReportPage(painter, page, QRectF(0, 0, paint.width(), paint.height()));
    // end() can fail while finishing the file, so its result is the return value.
    return painter.end();
}

QImage RenderReportImage(const ReportPage& page, double scale)
{
    // An RGB32 image has no alpha channel, so it is filled white before anything is drawn.
    QImage img(qRound(kReportPageWidthPx * scale), qRound(kReportPageHeightPx * scale), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    RenderReportPage(painter, page, QRectF(0, 0, img.width(), img.height()));
    painter.end();
    return img;
}

void PreviewReportPage(const ReportPage& page, QWidget* parent)
{
    // An installed previewer gets the page in place of the dialog. It does not print.
    if (previewer()) {
        previewer()(page);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printer.setDocName(page.title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(page.title);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    // The lambda holds page by reference. It runs only while exec() below blocks inside this call.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&page](QPrinter* p) {
        QPainter painter(p);
        const QRectF paint = p->pageRect(QPrinter::DevicePixel);
        RenderReportPage(painter, page, QRectF(0, 0, paint.width(), paint.height()));
    });
    preview.exec();
}

ReportPreviewer setReportPreviewer(ReportPreviewer p)
{
    // The old previewer is moved out first so that it can be returned, letting the caller put it
    // back later.
    ReportPreviewer old = std::move(previewer());
    previewer() = std::move(p);
    return old;
}

QFont reportTimesFont(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

ReportItem reportLabel(const QString& name, const QRectF& rect, const QString& text, Qt::Alignment align,
                       const QFont& font)
{
    ReportItem it;
    it.kind = ReportItem::Kind::Label;
    it.name = name;
    it.rect = rect;
    it.text = text;
    it.align = align;
    it.font = font;
    return it;
}
