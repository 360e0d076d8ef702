/*
 * Maps classic Windows face names to free metric-compatible families with a CJK family appended,
 * and registers those mappings as Qt font substitutions.
 */
#include "shell/uifonts.h"

QStringList freeFontFamilies(const QString& windowsFace)
{
    // The name is trimmed and compared case-insensitively, so " arial" maps like "Arial". A face
    // not listed, such as "Verdana", stays first, giving {"Verdana", CjkFontFamily}.
    const QString face = windowsFace.trimmed();
    QString free = face;
    if (face.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        free = QStringLiteral("Liberation Serif");
    else if (face.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
             face.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0 ||
             face.compare(QLatin1String("Microsoft Sans Serif"), Qt::CaseInsensitive) == 0 ||
             face.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0)
        free = QStringLiteral("Liberation Sans");
    else if (face.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        free = QStringLiteral("Liberation Mono");
    return {free, QString::fromLatin1(CjkFontFamily)};
}

QString freeFontFamily(const QString& windowsFace)
{
    return freeFontFamilies(windowsFace).front();
}

void applyFontFace(QFont& font, const QString& windowsFace)
{
    font.setFamilies(freeFontFamilies(windowsFace));
}

QFont formFont(const QString& windowsFace, int pointSize)
{
    QFont f;
    applyFontFace(f, windowsFace);
    // A size of zero or below keeps the default QFont size.
    if (pointSize > 0)
        f.setPointSize(pointSize);
    return f;
}

void installFontSubstitutions()
{
    for (const char* face :
         {"Times New Roman", "Arial", "MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Courier New"}) {
        const QString name = QString::fromLatin1(face);
        // The old list is removed first because insertSubstitutions adds to any list already
        // there. A second call therefore leaves the same two-entry list.
        QFont::removeSubstitutions(name);
        QFont::insertSubstitutions(name, freeFontFamilies(name));
    }
}
