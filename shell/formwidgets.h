#pragma once
// Small widgets the forms are built from where Qt has no direct match.
#include <QFrame>
#include <QPixmap>
#include <QString>

// Texts that Qt would read as HTML, given so that they show as written: a
// caption may come from a language file, and a "<h1>" or "<img src=...>" in
// it must stay those characters, never a heading or a picture loaded from
// a file.
// A chart draws its title and its axis titles as HTML: the caption escaped.
QString chartText(const QString& caption);
// A tool tip is read as HTML when it looks like it (Qt::mightBeRichText):
// such a text as HTML that shows it as written, any other as it is.
QString plainToolTip(const QString& text);

// A panel: a raised frame that can show a caption centred in it and holds
// other widgets. The translation sets its "caption" property.
class CaptionPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    explicit CaptionPanel(QWidget* parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
};

// A picture: shows a pixmap, stretched to the widget or at its own size.
// An empty picture draws nothing.
class PictureBox : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setPicture(const QPixmap& pixmap);
    const QPixmap& picture() const { return m_pixmap; }
    bool hasPicture() const { return !m_pixmap.isNull(); }
    void setStretch(bool stretch);
    bool stretch() const { return m_stretch; }
    // Loads a picture file (readPictureFile); false (and the picture
    // cleared) when the file is missing, unreadable or no regular file.
    bool loadFromFile(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    bool m_stretch = true;
};
