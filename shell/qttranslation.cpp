/*
 * Puts Qt's own translation for the windows' language into effect and supplies the locale and date
 * format that match it. One shared state holds the installed translator and the suffix it was
 * loaded for. useQtTranslation is the only function that changes that state, and
 * qtTranslationSuffix and qtTextsLocale read it, so the locale follows whichever translation
 * actually loaded. qtFileStem maps three known suffixes to file stems, and an empty stem means
 * English from there on. formattableDateTimeFormat rewrites a locale's format before
 * shortDateTimeText prints with it.
 */
#include "shell/qttranslation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// Qt 6 looks up some texts of its file dialog (the type "Folder", "Drive",
// "Shortcut", ...) under the context of the file icon provider, while the
// shipped translations still hold them under the file dialog's context: a
// text missing under the first is taken from the second.
class QtTextsTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        // The fallback happens only on an empty result, so a text the file does hold under the
        // icon provider's context is kept.
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
        return text;
    }
};

// suffix is non-empty exactly while translator is installed in the application; the two are set
// and cleared together.
struct QtTranslationState {
    std::unique_ptr<QtTextsTranslator> translator;
    QString suffix;
};

QtTranslationState& state()
{
    static QtTranslationState s;
    return s;
}

QString qtFileStem(const QString& langSuffix)
{
    if (langSuffix == QLatin1String("_TR"))
        return QStringLiteral("qtbase_zh_TW");
    if (langSuffix == QLatin1String("_GB"))
        return QStringLiteral("qtbase_zh_CN");
    if (langSuffix == QLatin1String("_RUS"))
        return QStringLiteral("qtbase_ru");
    return QString();
}

}  // namespace

QString qtTranslationFile(const QString& langSuffix)
{
    const QString stem = qtFileStem(langSuffix);
    if (stem.isEmpty())
        return QString();
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(stem + QStringLiteral(".qm"));
}

bool useQtTranslation(const QString& langSuffix)
{
    QtTranslationState& s = state();
    const QString file = qtTranslationFile(langSuffix);
    // A suffix with no known file counts as English, so "_eng" and "_xyz" both give an empty
    // wanted and compare equal to an empty state.
    const QString wanted = file.isEmpty() ? QString() : langSuffix;
    if (wanted == s.suffix)
        return !s.suffix.isEmpty();
    if (!QCoreApplication::instance())
        return !s.suffix.isEmpty();
    // The old translator is removed from the application before its object is freed, so the
    // application never keeps a pointer to a deleted translator.
    if (s.translator) {
        QCoreApplication::removeTranslator(s.translator.get());
        s.translator.reset();
        s.suffix.clear();
    }
    if (wanted.isEmpty())
        return false;
    auto translator = std::make_unique<QtTextsTranslator>();
    // A missing or unreadable file leaves Qt's texts in English.
    if (!translator->load(file) || !QCoreApplication::installTranslator(translator.get()))
        return false;
    // The state changes only after both the load and the install succeed. After a failure it stays
    // empty, so a later call with the same suffix tries again.
    s.translator = std::move(translator);
    s.suffix = wanted;
    return true;
}

QString qtTranslationSuffix()
{
    return state().suffix;
}

QLocale qtTextsLocale()
{
    const QString& suffix = state().suffix;
    if (suffix == QLatin1String("_TR"))
        return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    if (suffix == QLatin1String("_GB"))
        return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    if (suffix == QLatin1String("_RUS"))
        return QLocale(QLocale::Russian, QLocale::Russia);
    return QLocale::system();
}

QString formattableDateTimeFormat(const QString& format)
{
    QString out;
    // Each "B" field becomes the two characters "AP", so a format with one single-letter "B" grows
    // by one character; the extra 2 leaves room for two such fields.
    out.reserve(format.size() + 2);
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
        } else if (!quoted && c == QLatin1Char('B')) {
            // "B", "BBBB" and "BBBBB" are one field each.
            while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('B'))
                ++i;
            // Trace: "yyyy/M/d Bh:mm" becomes "yyyy/M/d APh:mm". A "B" inside quotes, as in "'B'",
            // is copied unchanged.
            out += QStringLiteral("AP");
        } else {
            out += c;
        }
    }
    return out;
}

QString shortDateTimeText(const QDateTime& dateTime)
{
    const QLocale locale = qtTextsLocale();
    return locale.toString(dateTime, formattableDateTimeFormat(locale.dateTimeFormat(QLocale::ShortFormat)));
}
