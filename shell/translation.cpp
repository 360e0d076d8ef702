/*
 * Translates the captions of a form and its named children from a language file chosen by the
 * language setting and the system language. TranslateActiveForm picks the language, stores its
 * name and suffix in the app state and switches Qt's own translation. It then opens the program
 * directory's .lng file and hands it to translateForm, which walks every named child. Each text is
 * read from the Translations section under "<form>.<object>.<property>", with the current text as
 * the default. The system language id comes from a replaceable provider, or else from the system
 * locale.
 */
#include "shell/translation.h"

#include "engine/base/appstate.h"
#include "shell/formwidgets.h"
#include "shell/programfiles.h"
#include "shell/qttranslation.h"
#include "shell/uifonts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <optional>

namespace {

// Every key is read from this one section of the language file.
const QString Section = QStringLiteral("Translations");

constexpr int LangChinese = 0x04;
constexpr int SubLangTraditional = 1;

// A function-local static, so it exists on first use; it stays empty until setSystemLangIdProvider
// stores one.
SystemLangIdProvider& provider()
{
    static SystemLangIdProvider p;
    return p;
}

// Walks the parents for the colour a label stands on: its own background
// when it fills it, else that of the nearest parent that does, else the
// window colour of its window.
QColor labelColour(const QLabel* label)
{
    // The walk starts at the label itself, so a label that fills its own background uses its own
    // colour.
    const QWidget* w = label;
    while (w) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
        w = w->parentWidget();
    }
    return label->palette().color(QPalette::Window);
}

bool isWhiteOrWindowColour(const QColor& c)
{
    // The alpha byte is masked off, so only the RGB value is compared.
    const QRgb rgb = c.rgb() & 0xFFFFFF;
    return rgb == 0xFFFFFF || rgb == (QApplication::palette().color(QPalette::Base).rgb() & 0xFFFFFF);
}

void applyLabelFont(QLabel* label, int lang)
{
    QFont f = label->font();
    // lang 2 (Russian in chooseLanguage) always gets a 7-point face; the other languages pick a
    // face by whether the label stands on white or the application's Base colour.
    if (lang == 2) {
        applyFontFace(f, QStringLiteral("Arial"));
        f.setPointSize(7);
    } else if (isWhiteOrWindowColour(labelColour(label))) {
        applyFontFace(f, QStringLiteral("Times New Roman"));
    } else {
        applyFontFace(f, QStringLiteral("MS Sans Serif"));
    }
    label->setFont(f);
}

QAbstractAxis* axisAt(QChart* chart, Qt::Orientation orientation, Qt::Alignment alignment)
{
    // This prefers the axis with the asked alignment, else the first of that orientation, and
    // gives null when the chart has none.
    const QList<QAbstractAxis*> axes = chart->axes(orientation);
    for (QAbstractAxis* a : axes)
        if (a->alignment() == alignment)
            return a;
    return axes.isEmpty() ? nullptr : axes.front();
}

// The file's text of `key` for a text Qt reads as HTML (chartText,
// plainToolTip); nothing when the file has no such key (the text stays).
std::optional<QString> htmlTextOf(const IniFile& file, const QString& key, QString (*asWritten)(const QString&))
{
    // A missing key gives nullopt rather than an empty string, so the caller leaves the current
    // text alone.
    if (!file.hasKey(Section, key))
        return std::nullopt;
    return asWritten(file.readString(Section, key, QString()));
}

void translateChart(QChart* chart, const IniFile& file, const QString& prefix)
{
    if (const auto t = htmlTextOf(file, prefix + QStringLiteral(".Title.Text.Text"), chartText))
        chart->setTitle(*t);
    if (QAbstractAxis* bottom = axisAt(chart, Qt::Horizontal, Qt::AlignBottom))
        if (const auto t = htmlTextOf(file, prefix + QStringLiteral(".BottomAxis.Title.Caption"), chartText))
            bottom->setTitleText(*t);
    if (QAbstractAxis* left = axisAt(chart, Qt::Vertical, Qt::AlignLeft))
        if (const auto t = htmlTextOf(file, prefix + QStringLiteral(".LeftAxis.Title.Caption"), chartText))
            left->setTitleText(*t);
}

// The tab widget whose page `w` is, and the page's index; null when `w` is
// not a tab page.
QTabWidget* tabOfPage(QWidget* w, int* index)
{
    // A QTabWidget keeps its pages in an internal QStackedWidget, so going up two parents reaches
    // the tab widget.
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    if (!stack)
        return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    if (!tabs)
        return nullptr;
    *index = tabs->indexOf(w);
    // indexOf gives -1 for a widget in the stack that is not a page.
    return *index >= 0 ? tabs : nullptr;
}

void translateComponent(QObject* c, const IniFile& file, const QString& formName, int lang)
{
    // Example: form "frmMain" and object "bnOK" give the key "frmMain.bnOK.Caption".
    const QString prefix = formName + QLatin1Char('.') + c->objectName();
    const QString captionKey = prefix + QStringLiteral(".Caption");
    // The current text is the default, so a key the file lacks leaves that caption unchanged.
    auto caption = [&](const QString& current) { return file.readString(Section, captionKey, current); };

    if (auto* view = qobject_cast<QChartView*>(c)) {
        if (view->chart())
            translateChart(view->chart(), file, prefix);
    } else if (auto* chart = qobject_cast<QChart*>(c)) {
        translateChart(chart, file, prefix);
    }

    // Labels that show a pixmap keep their content.
    if (auto* label = qobject_cast<QLabel*>(c); label && label->pixmap().isNull()) {
        // A caption shows as written, never as HTML (a label the form made
        // rich text on purpose keeps its format); its '&' still marks the
        // shortcut of a buddy.
        if (label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
        label->setText(caption(label->text()));
        // The font is chosen after the text, and for every label handled here.
        applyLabelFont(label, lang);
    }

    if (auto* check = qobject_cast<QCheckBox*>(c))
        check->setText(caption(check->text()));

    if (auto* button = qobject_cast<QPushButton*>(c)) {
        button->setText(caption(button->text()));
        if (const auto hint = htmlTextOf(file, prefix + QStringLiteral(".Hint"), plainToolTip))
            button->setToolTip(*hint);
        // In Russian the buttons also drop to 7 points.
        if (lang == 2) {
            QFont f = button->font();
            f.setPointSize(7);
            button->setFont(f);
        }
    }

    if (auto* action = qobject_cast<QAction*>(c))
        action->setText(caption(action->text()));
    if (auto* menu = qobject_cast<QMenu*>(c))
        menu->setTitle(caption(menu->title()));

    // Any widget can be a tab page, so the tab text is read from the same Caption key as the
    // widget's own caption.
    if (auto* w = qobject_cast<QWidget*>(c)) {
        int index = -1;
        if (QTabWidget* tabs = tabOfPage(w, &index))
            tabs->setTabText(index, caption(tabs->tabText(index)));
    }

    if (auto* group = qobject_cast<QGroupBox*>(c))
        group->setTitle(caption(group->title()));

    // Panels, report labels and whatever else carries a caption property.
    const QVariant own = c->property("caption");
    // property() also finds dynamic properties, so any object given a string "caption" is
    // translated.
    if (own.isValid() && own.canConvert<QString>())
        c->setProperty("caption", caption(own.toString()));
}

}  // namespace

int langIdOfLocale(const QLocale& locale)
{
    // The id holds the primary language in the low ten bits and the sublanguage from bit 10 up.
    // For Taiwan it is 0x04 | (1 << 10) = 0x404, which chooseLanguage splits back into primary 4
    // and sub 1.
    switch (locale.language()) {
    case QLocale::Chinese: {
        int sub = 2;  // mainland China
        switch (locale.territory()) {
        case QLocale::Taiwan: sub = 1; break;
        case QLocale::HongKong: sub = 3; break;
        case QLocale::Singapore: sub = 4; break;
        case QLocale::Macau: sub = 5; break;
        default: break;
        }
        return LangChinese | (sub << 10);
    }
    case QLocale::English: return 0x09 | (1 << 10);
    case QLocale::Russian: return 0x19 | (1 << 10);
    case QLocale::German: return 0x07 | (1 << 10);
    case QLocale::French: return 0x0C | (1 << 10);
    case QLocale::Japanese: return 0x11 | (1 << 10);
    case QLocale::Korean: return 0x12 | (1 << 10);
    default: return 0;  // neutral: no locale the table tests for
    }
}

int systemDefaultLangId()
{
    // A non-empty provider takes precedence over the locale.
    if (provider())
        return provider()();
    return langIdOfLocale(QLocale::system());
}

SystemLangIdProvider setSystemLangIdProvider(SystemLangIdProvider p)
{
    // The old provider is returned so the caller can restore it; storing an empty one brings back
    // the locale lookup.
    SystemLangIdProvider previous = provider();
    provider() = std::move(p);
    return previous;
}

LanguageChoice chooseLanguage(int lang, int systemLangId)
{
    // 0 is English, 1 is Chinese as the system id decides, and 2 is Russian; any other value gives
    // a default-constructed choice.
    switch (lang) {
    case 0: return {QStringLiteral("English"), QStringLiteral("_eng"), true};
    case 1: {
        // Example: 0x804 gives primary 4 and sub 2, so GBChinese; every Chinese sublanguage except
        // 1 ends there.
        const int primary = systemLangId & 0x3FF;
        const int sub = (systemLangId >> 10) & 0x3F;
        // Asking for Chinese on a system that is not Chinese gives no language name, and so no
        // language file.
        if (primary != LangChinese)
            return {};
        if (sub == SubLangTraditional)
            return {QStringLiteral("TRChinese"), QStringLiteral("_TR"), true};
        return {QStringLiteral("GBChinese"), QStringLiteral("_GB"), true};
    }
    case 2: return {QStringLiteral("Russian"), QStringLiteral("_RUS"), true};
    default: return {};
    }
}

QString languageFilePath(const QString& langName)
{
    if (langName.isEmpty())
        return QString();  // there is no language file without a name
    return QDir::cleanPath(programDirWithSlash() + langName + QStringLiteral(".lng"));
}

QByteArray legacyCodecOf(const QString& langName)
{
    if (langName == QLatin1String("TRChinese"))
        return "Big5";
    if (langName == QLatin1String("GBChinese"))
        return "GB18030";
    if (langName == QLatin1String("Russian"))
        return "windows-1251";
    // Any other name, English included, is read with this codec.
    return "windows-1252";
}

void translateForm(QWidget* form, const IniFile& file, int lang)
{
    // Keys are built from the form's object name, so an unnamed form has none and is left as it
    // is.
    if (!form || form->objectName().isEmpty())
        return;
    const QString formName = form->objectName();
    form->setWindowTitle(file.readString(Section, formName + QStringLiteral(".Caption"), form->windowTitle()));

    // findChildren searches recursively, so nested widgets, actions and menus are reached too.
    const QList<QObject*> components = form->findChildren<QObject*>();
    for (QObject* c : components) {
        const QString name = c->objectName();
        // Unnamed objects and Qt's internal "qt_" children have no keys.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        translateComponent(c, file, formName, lang);
    }
}

void readLanguageFileAhead(int lang)
{
    // This makes the same choice and builds the same path as TranslateActiveForm.
    const QString langName = chooseLanguage(lang, systemDefaultLangId()).langName;
    const QString path = languageFilePath(langName);
    if (!path.isEmpty())
        IniFile::readAhead(path, legacyCodecOf(langName));
}

void TranslateActiveForm(int lang, QWidget* form)
{
    AppState& st = appState();
    const LanguageChoice choice = chooseLanguage(lang, systemDefaultLangId());
    st.LangName = choice.langName;
    // When suffixChanges is false the earlier suffix stays, even though LangName was just
    // replaced.
    if (choice.suffixChanges)
        st.LangSuffix = choice.langSuffix;
    // Qt's own dialogs and buttons speak the language of the windows.
    useQtTranslation(st.LangSuffix);

    // Without a form the active window is translated, and nothing happens if there is none.
    if (!form)
        form = QApplication::activeWindow();
    if (!form)
        return;
    const QString path = languageFilePath(st.LangName);
    // With no language name, translateForm runs with an empty IniFile.
    const IniFile file = path.isEmpty() ? IniFile() : IniFile::readKept(path, legacyCodecOf(st.LangName));
    translateForm(form, file, lang);
}
