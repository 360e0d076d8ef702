#pragma once
// Form translation: puts the user-interface language into effect on a form.
//
// The language number (0 English, 1 Chinese, 2 Russian) chooses the language
// file and the language suffix (chooseLanguage). The file is an INI file in
// the program directory named LangName + ".lng" with one section
// "Translations"; its keys are the form's objectName + ".Caption" for the
// window title, and objectName of the form + "." + objectName of a component
// + a property suffix for the components:
//   ".Caption"                   QLabel text, QCheckBox text, QPushButton text,
//                                QAction text, QMenu title, tab page title,
//                                QGroupBox title, and the "caption" property
//                                of any other object that has one (panels,
//                                report labels)
//   ".Hint"                      QPushButton tool tip
//   ".Title.Text.Text"           chart title (QChartView or QChart)
//   ".BottomAxis.Title.Caption"  title of the chart's bottom axis
//   ".LeftAxis.Title.Caption"    title of the chart's left axis
// The texts built into the forms are the defaults: a key the file does not
// hold (or a missing file) leaves the text as it is; a key with an empty
// value empties it. Objects without a name or with a "qt_" name (parts of
// Qt's own widgets), labels that show a picture, edits, combo boxes, grids,
// radio buttons and tool buttons are left alone.
//
// A language file is a file like any other a user may hand the program: its
// captions show as written, never as HTML. A translated label shows plain
// text (unless its form made it rich text on purpose; '&' still marks a
// buddy's shortcut), and hints and chart titles, which Qt reads as HTML, are
// given escaped (plainToolTip, chartText).
//
// Fonts: every translated label gets its font face again: for Russian
// "Arial" at 7 points; otherwise "Times New Roman" when the label stands on
// white or on the window (edit) colour, else "MS Sans Serif" (both keep their
// size). Push buttons get 7 points for Russian. The faces map to free
// metric-compatible fonts (uifonts.h). Font changes are not undone when the
// language changes back.
//
// Every form calls TranslateActiveForm(appState().Language, this) when it is
// shown or activated:
//     void TfrmX::showEvent(QShowEvent* e) { ...; TranslateActiveForm(appState().Language, this); }
// and the language menu calls it after changing Language.
#include "shell/inifile.h"

#include <QString>
#include <functional>

class QLocale;
class QWidget;

// ---- Language table ------------------------------------------------------

// Windows-style language identifier of the system locale: primary language
// in bits 0..9 (Chinese 0x04), sublanguage from bit 10 (1 Taiwan,
// 2 mainland China, 3 Hong Kong, 4 Singapore, 5 Macao): zh_TW is 0x0404,
// zh_CN 0x0804, zh_HK 0x0C04.
using SystemLangIdProvider = std::function<int()>;
int langIdOfLocale(const QLocale& locale);
// The system locale's identifier, through the installed provider (by default
// the identifier of QLocale::system()).
int systemDefaultLangId();
// Replaces the provider (tests); an empty function restores the default.
// Returns the previous provider.
SystemLangIdProvider setSystemLangIdProvider(SystemLangIdProvider provider);

struct LanguageChoice {
    QString langName;    // stem of the language file; empty: no file
    QString langSuffix;  // meaningful only when suffixChanges
    bool suffixChanges = false;
};
// 0 "English"/"_eng"; 1 on a Chinese locale with sublanguage 1
// "TRChinese"/"_TR", on any other Chinese locale "GBChinese"/"_GB", on a
// non-Chinese locale no file and the suffix unchanged; 2 "Russian"/"_RUS";
// any other number: no file, suffix unchanged.
LanguageChoice chooseLanguage(int lang, int systemLangId);

// AppDir + langName + ".lng"; empty for an empty langName.
QString languageFilePath(const QString& langName);
// Legacy code page of a language file that is not UTF-8 ("Big5" for
// TRChinese, "GB18030" for GBChinese, "windows-1251" for Russian,
// "windows-1252" otherwise).
QByteArray legacyCodecOf(const QString& langName);

// ---- Translation -----------------------------------------------------------

// Sets appState().LangName and LangSuffix from `lang` and puts Qt's own
// translation for that suffix into effect (qttranslation.h), then translates
// `form` (the front window, QApplication::activeWindow(), when null) from
// the language file. The file is read afresh on every call (its parse is
// reused while its bytes stay the same). No message on a missing file,
// section or key.
void TranslateActiveForm(int lang, QWidget* form = nullptr);
// Starts reading the language file of `lang` on a worker thread, for the
// next TranslateActiveForm (the main window's, as it is first shown).
void readLanguageFileAhead(int lang);

// Applies the section "Translations" of `file` to `form` and its components
// (the caption, component and font rules above). Does not touch LangName or
// LangSuffix.
void translateForm(QWidget* form, const IniFile& file, int lang);
