#pragma once
// Fonts of the forms. The forms name the classic Windows faces; on this
// platform each maps to a metric-compatible free face (Liberation), so texts
// keep their widths, followed by a CJK face so that Chinese texts show.
#include <QFont>
#include <QString>
#include <QStringList>

// The CJK face put after every Latin face.
inline constexpr const char* CjkFontFamily = "WenQuanYi Micro Hei";

// Families to use for a Windows face name: "Times New Roman" -> Liberation
// Serif, "Arial" and "MS Sans Serif" -> Liberation Sans, "Courier New" ->
// Liberation Mono; any other name is kept. The CJK face follows.
QStringList freeFontFamilies(const QString& windowsFace);
// The first of those families (what QFont::family() then reports).
QString freeFontFamily(const QString& windowsFace);

// Sets `font`'s families for the Windows face, keeping its size and style.
void applyFontFace(QFont& font, const QString& windowsFace);
// A font for the face at a point size (-1 keeps the application's size).
QFont formFont(const QString& windowsFace, int pointSize = -1);

// Registers the Windows face names as substitutions of the free faces, so a
// font set by its Windows name anywhere still finds a face (call once).
void installFontSubstitutions();
