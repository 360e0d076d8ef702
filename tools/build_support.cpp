// Language files, notes and pictures of the program directory.
//
// - progdir/lang/*.lng  -> <out>/*.lng          (language files, copied)
// - progdir/Tdata/*     -> <out>/Tdata/*        (notes texts, copied)
// - pictures            -> <out>/Img/*.jpg      (drawn here: logos, the main
//   window's and the start menu's pictures, model drawings; progdir/Img/*,
//   when present, replaces or adds to them)
// - <out>/output, <out>/Temp                    (working directories)
//
// The pictures are drawn with shapes and a small built-in 5x7 bitmap font, so
// the builder needs no font engine and the files are the same on every run.
#include "tools/builder.h"

#include "engine/base/informrec.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <map>

namespace {

bool copyDir(const QString& from, const QString& to, const QStringList& filters)
{
    QDir src(from);
    if (!src.exists())
        return true;
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& fi : src.entryInfoList(filters, QDir::Files, QDir::Name)) {
        const QString dest = to + QLatin1Char('/') + fi.fileName();
        QFile::remove(dest);
        if (!QFile::copy(fi.absoluteFilePath(), dest)) {
            std::fprintf(stderr, "progdir-builder: cannot copy %s\n", qPrintable(fi.absoluteFilePath()));
            return false;
        }
    }
    for (const QFileInfo& fi : src.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (!copyDir(fi.absoluteFilePath(), to + QLatin1Char('/') + fi.fileName(), filters))
            return false;
    return true;
}

// 5x7 glyphs, one byte per row, bit 4 = leftmost column.
const std::map<QChar, std::array<unsigned char, 7>>& glyphs()
{
    static const std::map<QChar, std::array<unsigned char, 7>> g = {
        {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
        {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
        {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
        {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
        {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
        {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
        {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
        {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
        {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
        {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
        {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
        {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
        {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
        {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
        {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
        {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
        {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
        {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
        {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
        {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
        {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
        {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
        {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
        {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
        {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
        {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
        {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
        {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
        {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
        {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
        {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
        {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
        {' ', {0, 0, 0, 0, 0, 0, 0}},
    };
    return g;
}

// Writes text in the bitmap font with its top-left corner at (x, y); each
// font pixel is a square of `px` pixels.
void drawText(QPainter& p, int x, int y, int px, const QString& text, const QColor& color)
{
    for (const QChar ch : text.toUpper()) {
        const auto it = glyphs().find(ch);
        if (it != glyphs().end())
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c)
                    if (it->second[r] & (0x10 >> c))
                        p.fillRect(x + c * px, y + r * px, px, px, color);
        x += 6 * px;
    }
}

int textWidth(const QString& text, int px)
{
    return text.size() * 6 * px - px;
}

const QColor kBlue(18, 64, 128);
const QColor kSteel(120, 135, 150);

// Side view of a semi-hermetic screw compressor: motor housing, rotor
// housing, suction and discharge flanges.
void drawScrewCompressor(QPainter& p, const QRectF& r)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double w = r.width(), h = r.height();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(170, 182, 195));
    g.setColorAt(0.5, QColor(225, 230, 236));
    g.setColorAt(1, QColor(120, 132, 146));
    p.setPen(QPen(QColor(60, 70, 80), 2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(r.left(), r.top() + 0.25 * h, 0.45 * w, 0.5 * h), 10, 10);           // motor
    p.drawRoundedRect(QRectF(r.left() + 0.43 * w, r.top() + 0.18 * h, 0.4 * w, 0.64 * h), 8, 8);  // rotors
    p.drawRect(QRectF(r.left() + 0.83 * w, r.top() + 0.3 * h, 0.12 * w, 0.4 * h));                // discharge end
    p.setBrush(QColor(90, 100, 112));
    p.drawRect(QRectF(r.left() + 0.55 * w, r.top() + 0.05 * h, 0.14 * w, 0.13 * h));  // suction flange
    p.drawRect(QRectF(r.left() + 0.86 * w, r.top() + 0.7 * h, 0.07 * w, 0.18 * h));   // discharge flange
    p.setPen(QPen(QColor(80, 90, 100), 1));
    for (int i = 1; i < 8; ++i) {
        const double x = r.left() + 0.05 * w + i * 0.045 * w;
        p.drawLine(QPointF(x, r.top() + 0.28 * h), QPointF(x, r.top() + 0.72 * h));  // cooling ribs
    }
}

// Front view of a centrifugal compressor: volute and motor.
void drawCentrifugal(QPainter& p, const QRectF& r)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double w = r.width(), h = r.height();
    p.setPen(QPen(QColor(60, 70, 80), 2));
    p.setBrush(QColor(200, 208, 216));
    p.drawEllipse(QRectF(r.left() + 0.05 * w, r.top() + 0.1 * h, 0.5 * w, 0.8 * h));
    p.setBrush(QColor(150, 160, 172));
    p.drawEllipse(QRectF(r.left() + 0.18 * w, r.top() + 0.3 * h, 0.24 * w, 0.4 * h));
    p.setBrush(QColor(180, 190, 200));
    p.drawRoundedRect(QRectF(r.left() + 0.5 * w, r.top() + 0.3 * h, 0.45 * w, 0.4 * h), 8, 8);
}

void drawLogo(QPainter& p, int x, int y, int px)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(x, y, 7 * px, 7 * px));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x + 2 * px, y + 2 * px, 3 * px, 3 * px));
    drawText(p, x + 9 * px, y, px, QStringLiteral("CORVANE"), kBlue);
}

bool save(const QImage& img, const QString& path)
{
    if (!img.save(path, "JPG", 90)) {
        std::fprintf(stderr, "progdir-builder: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage canvas(int w, int h, const QColor& fill = Qt::white)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

bool buildPictures(const QString& dir)
{
    if (!QDir().mkpath(dir))
        return false;
    {
        // Main window background, 886 x 608.
        QImage img = canvas(886, 608);
        QPainter p(&img);
        QLinearGradient g(0, 0, 0, 608);
        g.setColorAt(0, QColor(235, 241, 248));
        g.setColorAt(1, QColor(196, 212, 230));
        p.fillRect(img.rect(), g);
        drawLogo(p, 30, 24, 6);
        drawScrewCompressor(p, QRectF(250, 170, 420, 260));
        drawText(p, 30, 520, 3, QStringLiteral("SCREW AND CENTRIFUGAL COMPRESSORS"), kSteel);
        drawText(p, 30, 560, 3, QStringLiteral("DEMONSTRATION DATA"), QColor(170, 40, 40));
        p.end();
        if (!save(img, dir + QStringLiteral("/corvane_main1.jpg")))
            return false;
    }
    {
        QImage img = canvas(160, 48);
        QPainter p(&img);
        drawLogo(p, 6, 10, 3);
        p.end();
        if (!save(img, dir + QStringLiteral("/corvane_icon.jpg")))
            return false;
    }
    {
        // Report logo, 300 x 36.
        QImage img = canvas(300, 36);
        QPainter p(&img);
        drawLogo(p, 4, 4, 4);
        p.end();
        if (!save(img, dir + QStringLiteral("/Logo.jpg")))
            return false;
    }
    {
        // Start menu picture, 650 x 633.
        QImage img = canvas(650, 633);
        QPainter p(&img);
        QLinearGradient g(0, 0, 650, 633);
        g.setColorAt(0, QColor(240, 244, 250));
        g.setColorAt(1, QColor(205, 218, 232));
        p.fillRect(img.rect(), g);
        drawLogo(p, 40, 40, 6);
        drawScrewCompressor(p, QRectF(60, 170, 530, 250));
        drawCentrifugal(p, QRectF(200, 440, 260, 160));
        p.end();
        if (!save(img, dir + QStringLiteral("/corvane_title.jpg")))
            return false;
    }
    // Model pictures of the YD series.
    for (const char* name : {"YD-56B-20M", "YD-85B-30M", "YD-152C-50M"}) {
        QImage img = canvas(320, 200);
        QPainter p(&img);
        drawScrewCompressor(p, QRectF(20, 20, 280, 130));
        const QString t = QString::fromLatin1(name);
        drawText(p, (320 - textWidth(t, 3)) / 2, 165, 3, t, kBlue);
        p.end();
        if (!save(img, dir + QLatin1Char('/') + t + QStringLiteral(".jpg")))
            return false;
    }
    return true;
}

// The settings file "Inform" of the demonstration directory: the defaults of
// a new file, with the Vi change's factors at the magnitudes of a screw (a
// new file's 1.0 makes the capacity fall by the whole relative change of the
// built-in pressure ratio: 40 % for one Vi off by two steps). A Vi one step
// off the recommended one costs a few per cent of power (Vi_Power) and one
// or two per cent of capacity (SuperComp above it, LessComp below it).
bool writeDemoSettings(const QString& out)
{
    TInformRec rec = defaultInformRec();
    rec.Vi_Power = 0.25;
    rec.SuperComp = 0.10;
    rec.LessComp = 0.08;
    QFile f(out + QStringLiteral("/Inform"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(&rec), sizeof rec) != qint64(sizeof rec)) {
        std::fprintf(stderr, "progdir-builder: cannot write %s\n", qPrintable(f.fileName()));
        return false;
    }
    return true;
}

}  // namespace

bool buildSupportFiles(const QString& source, const QString& out)
{
    if (!writeDemoSettings(out))
        return false;
    if (!copyDir(source + QStringLiteral("/lang"), out, {QStringLiteral("*.lng")}))
        return false;
    if (!copyDir(source + QStringLiteral("/Tdata"), out + QStringLiteral("/Tdata"), {QStringLiteral("*")}))
        return false;
    // The drawn pictures stand in for the maker's: a picture of the same
    // name under progdir/Img replaces the drawn one.
    if (!buildPictures(out + QStringLiteral("/Img")) ||
        !copyDir(source + QStringLiteral("/Img"), out + QStringLiteral("/Img"), {QStringLiteral("*")}))
        return false;
    for (const char* d : {"output", "Temp"})
        if (!QDir().mkpath(out + QLatin1Char('/') + QString::fromLatin1(d)))
            return false;
    return true;
}
