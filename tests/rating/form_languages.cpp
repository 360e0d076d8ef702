// The rating form and its windows in every language and unit system: every
// caption the user sees is translated by the shipped language files, every
// label's text fits its width and no two controls overlap.
#include "captions_fixture.h"
#include "performanceform_fixture.h"

#include "rating/changevi.h"
#include "rating/notes.h"
#include "rating/table.h"
#include "shell/modalwindow.h"

#include <QApplication>
#include <QTimer>

using perftest::Form;

namespace {

// One row of the language table: `name` labels the test rows and screenshots, `language` goes to
// the form as its language, and `systemLangId` is both passed to the form and returned by the
// locale provider; the two Chinese rows share language 1 and differ only in that locale id.
struct Language {
    const char* name;  // language file stem
    int language;      // Language global
    int systemLangId;  // locale of the system (chooses the Chinese file)
};
// Indexed 0 to 3 by the data functions; row 0, English, is the reference that every other
// language's captions are compared against.
const Language Languages[] = {
    {"English", 0, 0x0409},
    {"TRChinese", 1, 0x0404},
    {"GBChinese", 1, 0x0804},
    {"Russian", 2, 0x0409},
};

// Every series of the demonstration data.
const int AllSeries[] = {4, 41, 51, 91, 92, 21, 22, 101, 105, 81, 31, 331, 341, 351, 131, 121, 122, 141, 151};

// Lists of the rating form whose items are captions.
const QStringList RatingCaptionLists{"ComboTLiquid",   "ComboTGas",    "ComboEcoKind", "ComboApplication",
                                     "ComboKJ_option", "ComboEcoMode", "ComboEcoMode2"};

// Each test calls this before it builds a Form with the same row, so the locale provider and the
// form's arguments name the same language.
void useLanguage(const Language& l)
{
    // The id is captured by value, so the provider keeps working after the row reference `l` is
    // gone.
    setSystemLangIdProvider([id = l.systemLangId] { return id; });
}

// Controls of the rating form that share their place by design: on the
// guide-vane series the pressure ratio's value lies on the cooling
// capacity's, which the report still prints.
const QSet<QString> RatingOverlapsAllowed{"Edit_20|Edit_1"};

}  // namespace

// Each slot builds fresh forms per row and language; nothing is shared between slots except the
// English captions cached in the static map of ratingFormInEveryLanguage.
class LanguageForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TSafeTable first;  // table registry before the data module's tables
        QVERIFY2(!perftest::demoDir().isEmpty(), "the demonstration program directory was not built");
    }
    void cleanupTestCase()
    {
        // Clears the provider useLanguage installed, so that later code does not keep the locale
        // of the last row that ran.
        setSystemLangIdProvider({});
        resetDMAllData();
    }

    // The rating form of every series in every language and unit system.
    void ratingFormInEveryLanguage_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("unitSystem");
        // 19 series x 4 languages x 2 unit systems gives 152 rows, named like "4 English SI" or
        // "351 Russian Imperial".
        for (int serialNo : AllSeries)
            for (int l = 0; l < 4; ++l)
                for (int unitSystem : {0, 1})
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3")
                                                 .arg(serialNo)
                                                 .arg(QString::fromLatin1(Languages[l].name))
                                                 .arg(unitSystem ? "Imperial" : "SI")))
                        << serialNo << l << unitSystem;
    }
    void ratingFormInEveryLanguage()
    {
        QFETCH(int, serialNo);
        QFETCH(int, language);
        QFETCH(int, unitSystem);
        // Static, so it outlives a single data row: the English SI captions of a series are built
        // once, by whichever row of that series runs first, and reused by its other seven rows.
        static QMap<int, QMap<QString, QString>> english;  // by series, SI
        // Builds a new form for language row `l` in SI (0) or imperial (1) units, rates it, and
        // returns its visible captions together with its layout faults.
        auto captionsOf = [&](int l, int units) {
            useLanguage(Languages[l]);
            Form w(serialNo, true, units, Languages[l].language, Languages[l].systemLangId);
            w.calculate();
            // One series of each kind on request.
            if (serialNo == 4 || serialNo == 51 || serialNo == 101 || serialNo == 341 ||
                qEnvironmentVariableIsSet("RFORM_ALL_SHOTS"))
                perftest::saveShot(w.f, QStringLiteral("rform_%1_%2%3")
                                            .arg(serialNo)
                                            .arg(QString::fromLatin1(Languages[l].name))
                                            .arg(units ? "_imp" : ""));
            return std::pair{captiontest::visibleCaptions(w.f, RatingCaptionLists),
                             captiontest::layoutFaults(w.f, RatingOverlapsAllowed)};
        };
        if (!english.contains(serialNo))
            english.insert(serialNo, captionsOf(0, 0).first);

        // Layout faults are checked for every row, English included.
        const auto [captions, faults] = captionsOf(language, unitSystem);
        QStringList problems = faults;
        // Captions are compared with English only for non-English SI rows: the cached reference is
        // SI, so imperial rows, whose unit captions differ, are checked for layout alone.
        if (language != 0 && unitSystem == 0)
            for (const QString& s : captiontest::untranslated(english.value(serialNo), captions))
                problems << QStringLiteral("left in English: ") + s;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    }

    // The inverter note of every speed-controlled series reads the same in
    // each language, three lines that explain the marker "(*)" once, and
    // each power input and current caption the series shows carries the
    // marker.
    void inverterNotesExplainTheMarkerOnce_data()
    {
        QTest::addColumn<int>("language");
        for (int l = 0; l < 4; ++l)
            QTest::newRow(Languages[l].name) << l;
    }
    void inverterNotesExplainTheMarkerOnce()
    {
        QFETCH(int, language);
        useLanguage(Languages[language]);
        QMap<int, QStringList> notes;
        for (int serialNo : {41, 51, 105, 122, 341}) {
            Form w(serialNo, true, 0, Languages[language].language, Languages[language].systemLangId);
            QStringList lines;
            for (const char* name : {"lbl_AVI_note", "lbl_AVI_note2", "lbl_AVI_note2_2", "lbl_AVI_note3"})
                if (w.shown(name))
                    lines << w.text(name);
            // Exactly three of the four note labels must be shown, whichever three the series
            // uses.
            QCOMPARE(lines.size(), 3);
            // The three lines are joined first, so a marker explained on two different lines is
            // counted twice and fails.
            QVERIFY2(lines.join(QLatin1Char(' ')).count(QStringLiteral("(*)")) == 1, qPrintable(lines.join(" / ")));
            notes.insert(serialNo, lines);
            // Each inner list holds the alternatives for one caption; exactly one of each group
            // must be shown, and it must end with the marker.
            for (const QStringList& row : {QStringList{"lbl_Powerinput", "lbl_Powerinput_AV", "lbl_Powerinput_JZII"},
                                           QStringList{"lbl_Current2", "lbl_Current_AV", "lbl_Current_AV_2"}}) {
                QStringList shown;
                for (const QString& name : row)
                    if (w.shown(name.toLatin1().constData()))
                        shown << w.text(name.toLatin1().constData());
                QVERIFY2(shown.size() == 1 && shown.first().endsWith(QStringLiteral("(*)")),
                         qPrintable(QStringLiteral("series %1: %2").arg(serialNo).arg(shown.join(" / "))));
            }
        }
        // QMap iterates in key order, so every series is compared with series 41, the lowest
        // serial in the list.
        for (auto it = notes.cbegin(); it != notes.cend(); ++it)
            QVERIFY2(it.value() == notes.first(), qPrintable(QStringLiteral("series %1: %2; series %3: %4")
                                                                 .arg(it.key())
                                                                 .arg(it.value().join(" / "))
                                                                 .arg(notes.firstKey())
                                                                 .arg(notes.first().join(" / "))));
    }

    // The windows the rating form opens: the table window, the Vi change
    // and the notes windows.
    void windowsOfTheRatingForm_data()
    {
        QTest::addColumn<int>("language");
        // Languages 1 to 3 only, because each row collects English itself as its reference.
        for (int l = 1; l < 4; ++l)
            QTest::newRow(Languages[l].name) << l;
    }
    void windowsOfTheRatingForm()
    {
        QFETCH(int, language);
        // Opens the table window, the Vi change window and the three notes windows in language
        // `l`, each from a fresh form, and returns captions keyed by window plus the layout faults
        // of the first two.
        auto collect = [&](int l) {
            QMap<QString, QMap<QString, QString>> out;
            QMap<QString, QStringList> faults;
            useLanguage(Languages[l]);
            {
                Form w(4, true, 0, Languages[l].language, Languages[l].systemLangId);
                w.calculate();
                w.messages.clear();
                w.button("bnTable")->click();
                Form::settle();
                // A guarded pointer, so a table window that was never opened or already deleted is
                // skipped instead of read. A skipped window leaves fewer than five entries, which
                // fails the count at the end.
                QPointer<TfrmTable> t = frmTable();
                if (t) {
                    out.insert(QStringLiteral("frmTable"),
                               captiontest::visibleCaptions(t, {"ComboTLiquid", "ComboTGas"}));
                    faults.insert(QStringLiteral("frmTable"), captiontest::layoutFaults(t));
                    perftest::saveShot(t, QStringLiteral("table_") + QString::fromLatin1(Languages[l].name));
                    // Deleted here, before the form `w` goes out of scope at the end of the block.
                    delete t.data();
                }
            }
            {
                Form w(4, true, 0, Languages[l].language, Languages[l].systemLangId);
                w.calculate();
                // Built with the form as parent, and deleted explicitly before the form is.
                auto* vi = new TfrmChangeVi(w.f);
                vi->show();
                Form::settle();
                out.insert(QStringLiteral("frmChangeVi"), captiontest::visibleCaptions(vi));
                faults.insert(QStringLiteral("frmChangeVi"), captiontest::layoutFaults(vi));
                perftest::saveShot(vi, QStringLiteral("changevi_") + QString::fromLatin1(Languages[l].name));
                delete vi;
            }
            // The notes windows are built without a form, and only their captions are collected;
            // layout faults are not gathered for them.
            for (TNotesWindow* n : std::initializer_list<TNotesWindow*>{new TfrmTDataNote(), new TfrmPerformanceNote(),
                                                                        new TfrmPerformanceNote2()}) {
                // With delete-on-close switched off, nothing but the explicit delete below
                // destroys the window, so the pointer `n` stays valid until then.
                n->setAttribute(Qt::WA_DeleteOnClose, false);
                n->show();
                Form::settle();
                // Keyed by object name, so two notes windows that shared a name would collapse
                // into one entry and fail the count of five.
                out.insert(n->objectName(), captiontest::visibleCaptions(n));
                delete n;
            }
            return std::pair{out, faults};
        };
        const auto english = collect(0).first;
        const auto [translated, faults] = collect(language);
        QStringList problems;
        for (auto it = translated.cbegin(); it != translated.cend(); ++it) {
            // Windows missing from the English map are compared with an empty map.
            for (const QString& s : captiontest::untranslated(english.value(it.key()), it.value()))
                problems << it.key() + QStringLiteral(": left in English: ") + s;
            for (const QString& s : faults.value(it.key()))
                problems << it.key() + QStringLiteral(": ") + s;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
        // Five entries: the table, the Vi change window and the three notes windows; a window that
        // did not open, or a repeated object name, brings the count below five.
        QCOMPARE(translated.size(), 5);
    }
};

QTEST_MAIN(LanguageForms)
#include "form_languages.moc"
