/*
 * Two frames that paint their own content (a caption or a pixmap) over the frame QFrame draws,
 * plus helpers that keep a caption from being read as HTML.
 */
#include "shell/formwidgets.h"

#include "shell/programfiles.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>

QString chartText(const QString& caption)
{
    return caption.toHtmlEscaped();
}

QString plainToolTip(const QString& text)
{
    // Converting the text to HTML escapes its markup, so Qt shows it as written; text the check
    // does not flag as rich is returned as is.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

CaptionPanel::CaptionPanel(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void CaptionPanel::setCaption(const QString& caption)
{
    // An unchanged caption costs no repaint.
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void CaptionPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // Drawn inside contentsRect, after the base class has drawn the frame, so the text never
    // covers the border and wraps within it.
    p.drawText(contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, m_caption);
}

PictureBox::PictureBox(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::NoFrame);
}

void PictureBox::setPicture(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    update();
}

void PictureBox::setStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

bool PictureBox::loadFromFile(const QString& path)
{
    // An empty path is never read; any null image clears the picture, so hasPicture() is false
    // afterwards.
    const QImage image = path.isEmpty() ? QImage() : readPictureFile(path);
    setPicture(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    return !image.isNull();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_pixmap.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretching fills the contents rect without keeping the aspect ratio; otherwise the pixmap is
    // drawn at its own size from the top-left corner.
    if (m_stretch)
        p.drawPixmap(contentsRect(), m_pixmap);
    else
        p.drawPixmap(contentsRect().topLeft(), m_pixmap);
}
