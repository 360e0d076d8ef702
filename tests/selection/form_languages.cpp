// The windows of the shell and the selection form in every language: each
// caption has a key in the four shipped language files, and none that the
// user sees stays English under another language. (The rating form and its
// windows: tests/rating/form_languages.cpp.)
#include "rating/captions_fixture.h"
#include "support_selection.h"

#include "selection/selectionform.h"
#include "shell/about.h"
#include "shell/mainwindow.h"
#include "shell/password.h"
#include "shell/startmenu.h"
#include "shell/transfer.h"
#include "shell/translation.h"

#include <QtTest>

#include <memory>

namespace {

struct Language {
    const char* name;
    int language;
};
// Index 0 must stay English: noCaptionLeftInEnglish uses it as the reference, and the _data
// functions address rows by index (1..3 there, 0..3 for the layout test).
const Language Languages[] = {{"English", 0}, {"TRChinese", 1}, {"GBChinese", 1}, {"Russian", 2}};

// Fresh windows with their design captions.
std::vector<std::unique_ptr<QWidget>> makeWindows()
{
    // The unique_ptrs own the windows, so each set is deleted when the caller's vector goes out of
    // scope.
    std::vector<std::unique_ptr<QWidget>> out;
    out.emplace_back(new TfrmMain(appState().AppDir));
    out.emplace_back(new TfrmTitle());
    out.emplace_back(new TfrmAbout());
    out.emplace_back(new TfrmPasswordInput());
    out.emplace_back(new TfrmPasswordChange());
    out.emplace_back(new TfrmTransfer());
    out.emplace_back(new TfrmSelection());
    return out;
}

QString languageFile(const Language& l)
{
    // The name is appended straight to AppDir, so AppDir must end in a separator; "Russian" gives
    // AppDir + "Russian.lng".
    return appState().AppDir + QString::fromLatin1(l.name) + QStringLiteral(".lng");
}

}  // namespace

class ShellLanguages : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests: it opens the demonstration tables and makes series 4 current. A
    // failed open reports its error text.
    void initTestCase()
    {
        QString error;
        QVERIFY2(openDemo(&error), qPrintable(error));
        QVERIFY(makeSeriesCurrent(4));
    }

    void everyCaptionHasAKey()
    {
        MessageCapture messages;
        const auto windows = makeWindows();
        QStringList problems;
        // Every window is checked against every file, 4 × 7 pairs. Gaps are collected first so
        // that one run lists all of them instead of stopping at the first.
        for (const Language& l : Languages)
            for (const auto& w : windows)
                for (const QString& m : captiontest::missingKeys(captiontest::captionKeys(w.get()), languageFile(l)))
                    problems << QString::fromLatin1(l.name) + QStringLiteral(": ") + m;
        for (const QString& p : problems)
            qInfo("missing key: %s", qPrintable(p));
        QVERIFY2(problems.isEmpty(), "keys missing in the language files (listed above)");
    }

    void noCaptionLeftInEnglish_data()
    {
        QTest::addColumn<int>("language");
        // English is left out because it is the reference each other language is compared with.
        for (int l = 1; l < 4; ++l)
            QTest::newRow(Languages[l].name) << l;
    }
    void noCaptionLeftInEnglish()
    {
        QFETCH(int, language);
        MessageCapture messages;
        // Each call builds its own fresh windows, so one language's translation never carries into
        // the next. The result maps each window's object name to its visible captions.
        auto captions = [](int l) {
            QMap<QString, QMap<QString, QString>> out;
            const IniFile file(languageFile(Languages[l]), legacyCodecOf(QString::fromLatin1(Languages[l].name)));
            for (const auto& w : makeWindows()) {
                translateForm(w.get(), file, Languages[l].language);
                out.insert(w->objectName(), captiontest::visibleCaptions(w.get()));
            }
            return out;
        };
        // English also goes through translateForm, so both sides of the comparison are produced
        // the same way.
        const auto english = captions(0);
        const auto translated = captions(language);
        QStringList problems;
        for (auto it = translated.cbegin(); it != translated.cend(); ++it)
            for (const QString& s : captiontest::untranslated(english.value(it.key()), it.value()))
                problems << it.key() + QStringLiteral(": ") + s;
        for (const QString& p : problems)
            qInfo("left in English: %s", qPrintable(p));
        QVERIFY2(problems.isEmpty(), "captions left in English (listed above)");
    }

    // The selection form laid out in each language: every item of the
    // subcooling and superheat lists shows whole in its list's text field.
    void entryListsShowTheirItemsWhole_data()
    {
        QTest::addColumn<int>("language");
        // All four rows, English too, since an English item may also be cut.
        for (int l = 0; l < 4; ++l)
            QTest::newRow(Languages[l].name) << l;
    }
    void entryListsShowTheirItemsWhole()
    {
        QFETCH(int, language);
        MessageCapture messages;
        AppState& app = appState();
        // The shared state is saved here and restored before the verdict, so later tests see the
        // language they expect.
        const int languageBefore = app.Language;
        const QString suffixBefore = app.LangSuffix;
        // The Chinese files by the system locale's sublanguage.
        const SystemLangIdProvider provider =
            setSystemLangIdProvider([language] { return language == 2 ? 0x0804 : 0x0404; });
        // Row 2 gets the first id and every other row the second. The check below confirms,
        // through LangName, that the expected file was chosen.
        app.Language = Languages[language].language;
        TfrmSelection f;
        // f lives on the stack, so a close must not delete it.
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.show();
        f.FormActivate();
        QCOMPARE(app.LangName, QString::fromLatin1(Languages[language].name));
        QStringList cut;
        for (const char* name : {"ComboTLiquid", "ComboTGas"}) {
            auto* combo = f.findChild<QComboBox*>(QString::fromLatin1(name));
            QVERIFY(combo);
            // The option mirrors the combo's own (edit mode and frame) so that subControlRect
            // returns the real text field.
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.editable = combo->isEditable();
            opt.frame = combo->hasFrame();
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i)
                if (combo->fontMetrics().horizontalAdvance(combo->itemText(i)) > field.width())
                    cut << QString::fromLatin1(name) + QStringLiteral(": ") + combo->itemText(i);
        }
        // Restoring comes before QVERIFY2, which returns on failure and would skip it.
        setSystemLangIdProvider(provider);
        app.Language = languageBefore;
        app.LangSuffix = suffixBefore;
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(ShellLanguages)
#include "form_languages.moc"
