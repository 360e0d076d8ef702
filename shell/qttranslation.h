#pragma once
// Qt's own texts in the language of the windows: the file dialog, the
// standard buttons of message boxes and input dialogs, the print preview.
//
// Qt ships translations of its texts (Debian package qt6-translations-l10n):
// qtbase_zh_TW.qm, qtbase_zh_CN.qm and qtbase_ru.qm in Qt's translations
// folder (QLibraryInfo::TranslationsPath). One translator holds the file of
// the windows' language; TranslateActiveForm, which every form and the
// Language menu call, switches it when the language suffix changes. English
// needs no file. When the file of a language is missing, Qt's texts stay in
// English and everything else works as before.
#include <QLocale>
#include <QString>

class QDateTime;

// Qt's translation file of a language suffix: "_TR" traditional Chinese
// (qtbase_zh_TW.qm), "_GB" simplified Chinese (qtbase_zh_CN.qm), "_RUS"
// Russian (qtbase_ru.qm), in Qt's translations folder; empty for "_eng" and
// any other suffix.
QString qtTranslationFile(const QString& langSuffix);

// Puts Qt's translation for the language suffix into effect (nothing is done
// when it is in effect already; "_eng" and unknown suffixes remove it).
// Returns true when Qt's texts are translated afterwards. Needs the
// application object; without one nothing changes.
bool useQtTranslation(const QString& langSuffix);

// The suffix whose Qt translation is in effect; empty when Qt's texts are
// English.
QString qtTranslationSuffix();

// The locale whose dates, sizes and names go with Qt's texts: that of the
// translation in effect (Taiwan for "_TR", China for "_GB", Russia for
// "_RUS"), else the system's.
QLocale qtTextsLocale();

// `format` (a date or time format of QLocale) as this Qt can print it. The
// locale data of this Qt take some formats from CLDR with the flexible day
// period "B" (traditional Chinese: "yyyy/M/d Bh:mm"), a field its formatter
// does not know: it prints a literal "B" ("2026/12/13 B5:17"). Each "B"
// field (outside quoted text) becomes the day period "AP" that the formatter
// knows, which also makes "h" the 12-hour clock the format meant
// ("2026/12/13 上午5:17", "下午5:17").
QString formattableDateTimeFormat(const QString& format);

// A date and time in the short format of qtTextsLocale(), made formattable.
QString shortDateTimeText(const QDateTime& dateTime);
