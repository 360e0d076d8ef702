// Refrigerant inquiry of the tool window, on the real property tables of
// R134a (pure) and R407C (glide blend).
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/data/datamodule.h"
#include "engine/properties/refprops.h"
#include "fixtures/fixturedb.h"
#include "fixtures/refpropfixture.h"
#include "shell/transfer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// 100 kcal/kg × K = 418.680 kJ/kg, which is the liquid enthalpy shown at 0 deg C. The property
// calls return kcal values, and the captions show them in kJ.
constexpr double K = 4.18679818795374;         // kcal -> kJ
// The form's pressures are in bar, but the property calls take kgf/cm2. For example, 10 bar ×
// 1.0197 = 10.197 kgf/cm2 is what CalcSaturationByP receives.
constexpr double BarToKgf = 1.01971872686899;  // bar -> kgf/cm2

// The liquid column comes first, then the gas column, each in the order pressure, temperature,
// enthalpy, entropy, volume. shownFigures and the expected strings follow this order.
const char* const SatLabels[] = {"ClblL_C_Pressure", "ClblL_C_Temp", "ClblL_C_H", "ClblL_C_S", "ClblL_C_V",
                                 "ClblG_C_Pressure", "ClblG_C_Temp", "ClblG_C_H", "ClblG_C_S", "ClblG_C_V"};

// Formats a value to two decimals, the format of the temperature and pressure captions.
QString f2(double v)
{
    return FormatFloat(QStringLiteral("0.00"), v);
}
// Formats a value to three decimals, the format of the enthalpy and entropy captions.
QString f3(double v)
{
    return FormatFloat(QStringLiteral("0.000"), v);
}
// Shows the specific volume as a density with one decimal: V = 0.02 m3/kg gives "50.0" kg/m3.
QString d1(double v)
{
    return FormatFloat(QStringLiteral("0.0"), 1.0 / v);
}

}  // namespace

class FormTransferInquiry : public QObject {
    Q_OBJECT
private:
    // Owns the fixture tables. It is reset in cleanup only after the form that reads them is
    // deleted.
    std::unique_ptr<FixtureDb> db;
    QPointer<TfrmTransfer> form;
    QString previousDir;

    // Returns a marker text for a missing label, so a wrong name fails a comparison visibly
    // instead of crashing.
    QString cap(const char* name)
    {
        auto* l = form->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    QGroupBox* region() { return form->findChild<QGroupBox*>("GroupOutput_Region"); }
    QLabel* hot() { return form->findChild<QLabel*>("lbl_SHSC_Hot"); }
    QComboBox* combo() { return form->findChild<QComboBox*>("ComboRefrigerant"); }

    // Selects the refrigerant by its text, then runs the form's change handler directly, so the
    // form reloads that refrigerant's table.
    void choose(const QString& refName)
    {
        combo()->setCurrentIndex(combo()->findText(refName));
        form->ComboRefrigerantChange();
    }

    // An empty string stands for an input the user left blank. Both edits are set before the
    // click, so each inquiry sees exactly this pair.
    void inquire(const QString& pressure, const QString& temperature)
    {
        form->findChild<QLineEdit*>("edtPressure")->setText(pressure);
        form->findChild<QLineEdit*>("edtTemperature")->setText(temperature);
        form->findChild<QPushButton*>("bnInquiry")->click();
    }

private slots:
    void initTestCase() { previousDir = QDir::currentPath(); }

    // Series RC2-A (SerialNo 11) lists R134a, R407C and R999, while R22 belongs only to RC2-B.
    // Only tables 1 and 4 are installed, so R999 has none. tbSerials.First() makes RC2-A current
    // before the form reads it.
    void init()
    {
        resetAppState();
        resetPropertyResults();
        db = std::make_unique<FixtureDb>();
        db->add("Serial", {"SerialName", "SerialNo", "MainSerialName", "TE", "TC"},
                {{"RC2-A", 11, "RC2", "5", "40"}, {"RC2-B", 21, "RC2", "5", "40"}});
        db->add("Ref_Kind", {"SerialNo", "Ref_Kind"}, {{11, "R134a"}, {21, "R22"}, {11, "R407C"}, {11, "R999"}});
        QVERIFY2(db->open(), qPrintable(db->error()));
        QVERIFY(installRefpropTables(db->dir(), {1, 4}));
        // The program runs in its own directory, where the tables are.
        QDir::setCurrent(db->dir());
        DMAllData().tbSerials.First();
        form = new TfrmTransfer;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }

    // The form goes first, because it may still use the tables. The directory is then restored,
    // and the database and property results are cleared for the next case.
    void cleanup()
    {
        delete form;
        QDir::setCurrent(previousDir);
        db.reset();
        resetPropertyResults();
    }

    void listsTheSeriesRefrigerantsAndOpensTheFirst()
    {
        // Only the current series' three refrigerants are listed, in table order, and the first is
        // opened at once. R134a uses table 1 and R407C table 4.
        QCOMPARE(combo()->count(), 3);
        QCOMPARE(combo()->itemText(0), QStringLiteral("R134a"));
        QCOMPARE(combo()->itemText(1), QStringLiteral("R407C"));
        QCOMPARE(combo()->itemText(2), QStringLiteral("R999"));
        QCOMPARE(combo()->currentText(), QStringLiteral("R134a"));
        QCOMPARE(propertyResults().RefTableNo, 1);
        choose(QStringLiteral("R407C"));
        QCOMPARE(propertyResults().RefTableNo, 4);
    }

    void pressureOnlyShowsTheSaturationAtThatPressure()
    {
        MessageCapture capture;
        inquire("10", "");
        // Repeats the form's own calculation on the same kgf/cm2 pressure, so that
        // propertyResults() holds exactly the figures the captions must show.
        CalcSaturationByP(10 * BarToKgf);
        const TSatByPResult s = propertyResults().SatByP;
        // STC is the liquid-side temperature and STC2 the vapour-side one. Entropy is scaled by K
        // just as enthalpy is, and volumes are shown as densities.
        QCOMPARE(cap("ClblL_C_Temp"), f2(s.STC));
        QCOMPARE(cap("ClblG_C_Temp"), f2(s.STC2));
        QCOMPARE(cap("ClblL_C_H"), f3(s.H1 * K));
        QCOMPARE(cap("ClblG_C_H"), f3(s.H2 * K));
        QCOMPARE(cap("ClblL_C_S"), f3(s.S1 * K));
        QCOMPARE(cap("ClblG_C_S"), f3(s.S2 * K));
        QCOMPARE(cap("ClblL_C_V"), d1(s.V1));
        QCOMPARE(cap("ClblG_C_V"), d1(s.V2));
        // The pressure captions stay empty because the pressure was the input.
        QVERIFY(cap("ClblL_C_Pressure").isEmpty());
        QVERIFY(cap("ClblG_C_Pressure").isEmpty());
        // R134a boils at about 39.4 deg C under 10 bar(a); its liquid weighs
        // about 1147 kg/m3 and its vapour about 49 kg/m3.
        const double t = StrToFloat(cap("ClblL_C_Temp")).value_or(0);
        QVERIFY2(t > 39.2 && t < 39.6, qPrintable(cap("ClblL_C_Temp")));
        QVERIFY(std::abs(StrToFloat(cap("ClblL_C_V")).value_or(0) - 1147) < 5);
        QVERIFY(std::abs(StrToFloat(cap("ClblG_C_V")).value_or(0) - 48.8) < 1.5);
        QVERIFY(region()->isHidden());
        QVERIFY(capture.texts().isEmpty());
    }

    void temperatureOnlyShowsTheSaturationPressures()
    {
        // For a temperature alone, the saturation pressures are converted back to bar by dividing
        // by BarToKgf, and the temperature captions stay empty. Neither the region group nor the
        // hot label is shown.
        inquire("", "0");
        // Reference state: saturated liquid at 0 deg C is 100 kcal/kg, 1 kcal/(kg K).
        QCOMPARE(cap("ClblL_C_H"), QStringLiteral("418.680"));
        QCOMPARE(cap("ClblL_C_S"), QStringLiteral("4.187"));
        CalcSaturationByT(0);
        const TSatByTResult s = propertyResults().SatByT;
        QCOMPARE(cap("ClblL_C_Pressure"), f2(s.ABSPRESS1 / BarToKgf));
        QCOMPARE(cap("ClblG_C_Pressure"), f2(s.ABSPRESS2 / BarToKgf));
        QCOMPARE(cap("ClblG_C_H"), f3(s.H2 * K));
        QCOMPARE(cap("ClblG_C_V"), d1(s.V2));
        QCOMPARE(cap("ClblL_C_Pressure"), QStringLiteral("2.93"));  // R134a at 0 deg C
        QVERIFY(cap("ClblL_C_Temp").isEmpty());
        QVERIFY(cap("ClblG_C_Temp").isEmpty());
        QVERIFY(region()->isHidden());
        QVERIFY(hot()->isHidden());
    }

    void subcooledAndSuperheatedStates_data()
    {
        // A nonzero MessageLangID decides the language whatever the suffix is, as in 1033 with
        // "_TR", which is English. With 0, the suffix decides: "_eng" and "_RUS" give English,
        // "_TR" traditional and "_GB" simplified.
        QTest::addColumn<int>("langId");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("subGroup");
        QTest::addColumn<QString>("subLabel");
        QTest::addColumn<QString>("supGroup");
        QTest::addColumn<QString>("supLabel");
        const QString english[] = {QStringLiteral(" Subcooling region character "), QStringLiteral("Subcooling"),
                                   TfrmTransfer::superheatGroupCaptionEnglish(),
                                   TfrmTransfer::superheatLabelCaptionEnglish()};
        const char* traditional[] = {" 過冷區特性 ", "過冷度", " 過熱區特性 ", "過熱度"};
        const char* simplified[] = {" 过冷区特性 ", "过冷度", " 过热区特性 ", "过热度"};
        QTest::newRow("1033") << 1033 << "_TR" << english[0] << english[1] << english[2] << english[3];
        QTest::newRow("1028") << 1028 << "_eng" << traditional[0] << traditional[1] << traditional[2] << traditional[3];
        QTest::newRow("2052") << 2052 << "_eng" << simplified[0] << simplified[1] << simplified[2] << simplified[3];
        // MessageLangID 0 (a new settings file): the language the user chose,
        // English for the Russian files.
        QTest::newRow("0 _eng") << 0 << "_eng" << english[0] << english[1] << english[2] << english[3];
        QTest::newRow("0 _RUS") << 0 << "_RUS" << english[0] << english[1] << english[2] << english[3];
        QTest::newRow("0 _TR") << 0 << "_TR" << traditional[0] << traditional[1] << traditional[2] << traditional[3];
        QTest::newRow("0 _GB") << 0 << "_GB" << simplified[0] << simplified[1] << simplified[2] << simplified[3];
    }
    void subcooledAndSuperheatedStates()
    {
        QFETCH(int, langId);
        QFETCH(QString, suffix);
        QFETCH(QString, subGroup);
        QFETCH(QString, subLabel);
        QFETCH(QString, supGroup);
        QFETCH(QString, supLabel);
        appState().MessageLangID = langId;
        appState().LangSuffix = suffix;
        // The same 10 bar is passed to CalcStatePT in kgf/cm2, so the expected figures come from
        // the call the form makes.
        const double p = 10 * BarToKgf;

        // Superheated first, then subcooled: the superheat caption goes away.
        inquire("10", "60");
        CalcStatePT(p, 60);
        TStateResult st = propertyResults().StatePT;
        QVERIFY(region()->isVisible());
        QCOMPARE(region()->title(), supGroup);
        QCOMPARE(cap("lbl_SHSC"), supLabel);
        // Superheat is the typed temperature minus the dew temperature: 60 − 39.39 = 20.61 for
        // R134a at 10 bar.
        QCOMPARE(cap("Clbl_SHSC"), f2(60 - st.STC2));
        QCOMPARE(cap("Clbl_Real_H"), f3(st.H * K));
        QCOMPARE(cap("Clbl_Real_S"), f3(st.S * K));
        QCOMPARE(cap("Clbl_Real_V"), d1(st.V));
        QCOMPARE(cap("ClblG_C_Temp"), f2(st.STC2));
        QCOMPARE(cap("ClblL_C_H"), f3(st.H1 * K));
        QVERIFY(cap("ClblL_C_Pressure").isEmpty());
        QVERIFY(hot()->isVisible());
        // The hot label is shown only for a superheated state and hides again for the subcooled
        // one below.
        QCOMPARE(hot()->text(), QStringLiteral("Sperheat"));

        inquire("10", "20");
        CalcStatePT(p, 20);
        st = propertyResults().StatePT;
        QVERIFY(region()->isVisible());
        QCOMPARE(region()->title(), subGroup);
        QCOMPARE(cap("lbl_SHSC"), subLabel);
        // Subcooling is the bubble temperature minus the typed one: 39.39 − 20 = 19.39.
        QCOMPARE(cap("Clbl_SHSC"), f2(st.STC - 20));
        QCOMPARE(cap("Clbl_Real_V"), d1(st.V));
        // Liquid R134a at 20 deg C: about 1225 kg/m3.
        QVERIFY(std::abs(StrToFloat(cap("Clbl_Real_V")).value_or(0) - 1225) < 5);
        QVERIFY(hot()->isHidden());
    }

    void glideBlendBetweenBubbleAndDewHidesTheRegion()
    {
        // For a blend, the bubble temperature (STC) lies below the dew temperature (STC2) at the
        // same pressure. Five kelvin above the rounded dew point is superheated. The midpoint,
        // formatted to one decimal, lies between bubble and dew and must hide the region.
        choose(QStringLiteral("R407C"));
        const double p = 10 * BarToKgf;
        CalcSaturationByP(p);
        const double bubble = propertyResults().SatByP.STC;
        const double dew = propertyResults().SatByP.STC2;
        QVERIFY2(dew - bubble > 3, "R407C glides by several kelvin");
        // Visible after a superheated state, hidden again in the two-phase zone.
        inquire("10", FloatToStr(Round(dew) + 5));
        QVERIFY(region()->isVisible());
        inquire("10", FormatFloat(QStringLiteral("0.0"), (bubble + dew) / 2));
        QVERIFY(region()->isHidden());
        QCOMPARE(cap("ClblL_C_Temp"), f2(bubble));
        QCOMPARE(cap("ClblG_C_Temp"), f2(dew));
        // Two-phase: no single-phase volume.
        QVERIFY(cap("Clbl_Real_V").isEmpty());
    }

    // At 13 bar, R134a boils near 49.5 deg C, so 10 deg C is subcooled liquid. The figures shown
    // are those of the saturated liquid at 10 deg C. The volume is given as a specific volume in
    // m3/kg with five decimals, and the next ordinary inquiry switches the unit label back to
    // kg/m3.
    void coldLiquidUnderHighPressureTakesTheSaturatedLiquid()
    {
        inquire("13", "10");
        CalcSaturationByT(10);
        const TSatByTResult s = propertyResults().SatByT;
        QCOMPARE(cap("Clbl_Real_H"), f3(s.H1 * K));
        QCOMPARE(cap("Clbl_Real_S"), f3(s.S1 * K));
        QCOMPARE(cap("Clbl_Real_V"), FormatFloat(QStringLiteral("0.00000"), s.V1));
        QCOMPARE(form->findChild<QLabel*>("lblRealVUnit")->text(), QStringLiteral("m3/kg"));
        QVERIFY(region()->isVisible());  // subcooled
        inquire("10", "20");
        QCOMPARE(form->findChild<QLabel*>("lblRealVUnit")->text(), QStringLiteral("kg/m3"));
    }

    // Unreadable input never raises a message. A bad pressure is cleared and a good temperature is
    // still answered, while two bad inputs leave every caption empty.
    void inputsThatAreNoNumbers()
    {
        MessageCapture capture;
        // Both missing: nothing happens.
        inquire("", "");
        for (const char* n : SatLabels)
            QVERIFY(cap(n).isEmpty());
        // A pressure that is no number is emptied and the inquiry runs on
        // the temperature alone.
        inquire("ten", "0");
        QVERIFY(form->findChild<QLineEdit*>("edtPressure")->text().isEmpty());
        QCOMPARE(cap("ClblL_C_H"), QStringLiteral("418.680"));
        QVERIFY(cap("ClblL_C_Temp").isEmpty());
        inquire("abc", "x");
        for (const char* n : SatLabels)
            QVERIFY(cap(n).isEmpty());
        QVERIFY(capture.texts().isEmpty());
    }

    // Every result caption in one text: the ten saturation captions, then
    // the state's enthalpy, entropy, density and subcooling or superheat.
    QString shownFigures()
    {
        // Fourteen fields joined by '|'. All-empty results therefore read as thirteen bars, and a
        // blank figure shows as nothing between two bars.
        QStringList all;
        for (const char* n : SatLabels)
            all << cap(n);
        for (const char* n : {"Clbl_Real_H", "Clbl_Real_S", "Clbl_Real_V", "Clbl_SHSC"})
            all << cap(n);
        return all.join(QLatin1Char('|'));
    }

    // R134a's tables hold 0.10 to 39.50 kgf/cm2 (0.098 to 38.736 bar(a)) and
    // -70 to 99 deg C; its state rows -70 to 180 deg C at every pressure.
    // A pressure or temperature beyond the lookup's table is refused with one
    // message naming the range, the ends shown so that typing them is taken.
    // Inside, the figures are those the inquiry always showed.
    void inquiryOutsideTheTablesIsRefused_data()
    {
        // Each row gives the refrigerant and the typed pressure and temperature, then either the
        // single expected message or, when the message is empty, the expected shownFigures() text.
        QTest::addColumn<QString>("refrigerant");
        QTest::addColumn<QString>("pressure");
        QTest::addColumn<QString>("temperature");
        QTest::addColumn<QString>("message");  // empty: taken
        QTest::addColumn<QString>("figures");  // when taken: shownFigures()
        const QString R134a = QStringLiteral("R134a");
        // The upper end of 39.50 kgf/cm2 is 39.50 / 1.0197 = 38.736 bar(a), shown as 38.73. So
        // 38.73 is taken while 38.74 is refused, and the lower end 0.10 bar(a) is taken as well.
        const QString pressures = QStringLiteral(" is outside the property tables of R134a (0.10 to 38.73 bar(a)).");
        const QString temperatures =
            QStringLiteral(" is outside the property tables of R134a (-70.00 to 99.00 deg. C).");
        auto states = [](const char* p) {
            return QStringLiteral(" is outside the property tables of R134a at %1 bar(a) (-70.00 to 180.00 deg. C).")
                .arg(QLatin1String(p));
        };
        // When the pressure is out of range, its message is the one given, even if the temperature
        // is also out of range, as in "P 100 T 1000". A temperature that fits the saturation range
        // can still be refused by the state rows at that pressure, and that message names the
        // pressure.
        const QString pT = QStringLiteral("The pressure ");
        const QString tT = QStringLiteral("The temperature ");
        QTest::newRow("P -1") << R134a << "-1"
                              << "" << pT + "-1 bar(a)" + pressures << "";
        QTest::newRow("P 1000") << R134a << "1000"
                                << "" << pT + "1000 bar(a)" + pressures << "";
        QTest::newRow("P 0.05") << R134a << "0.05"
                                << "" << pT + "0.05 bar(a)" + pressures << "";
        QTest::newRow("P 38.74") << R134a << "38.74"
                                 << "" << pT + "38.74 bar(a)" + pressures << "";
        QTest::newRow("T -999") << R134a << ""
                                << "-999" << tT + "-999 deg. C" + temperatures << "";
        QTest::newRow("T 1000") << R134a << ""
                                << "1000" << tT + "1000 deg. C" + temperatures << "";
        QTest::newRow("T -70.01") << R134a << ""
                                  << "-70.01" << tT + "-70.01 deg. C" + temperatures << "";
        QTest::newRow("T 99.01") << R134a << ""
                                 << "99.01" << tT + "99.01 deg. C" + temperatures << "";
        QTest::newRow("P 100 T 20") << R134a << "100"
                                    << "20" << pT + "100 bar(a)" + pressures << "";
        QTest::newRow("P 100 T 1000") << R134a << "100"
                                      << "1000" << pT + "100 bar(a)" + pressures << "";
        QTest::newRow("P 5 T -75") << R134a << "5"
                                   << "-75" << tT + "-75 deg. C" + states("5") << "";
        QTest::newRow("P 5 T 200") << R134a << "5"
                                   << "200" << tT + "200 deg. C" + states("5") << "";
        QTest::newRow("P 13 T -72") << R134a << "13"
                                    << "-72" << tT + "-72 deg. C" + states("13") << "";
        // Inside, up to the ends as the messages state them.
        QTest::newRow("P 10") << R134a << "10"
                              << ""
                              << ""
                              << "|39.39|474.174|4.374|1149.3||39.39|637.841|4.898|49.2||||";
        QTest::newRow("P 0.10") << R134a << "0.10"
                                << ""
                                << ""
                                << "|-66.90|333.638|3.831|1493.4||-66.90|575.644|5.005|0.6||||";
        QTest::newRow("P 38.73") << R134a << "38.73"
                                 << ""
                                 << ""
                                 << "|98.75|585.971|4.690|696.1||98.75|631.689|4.813|332.2||||";
        QTest::newRow("T 0") << R134a << ""
                             << "0"
                             << ""
                             << "2.93||418.680|4.187|1294.8|2.93||617.283|4.914|14.4||||";
        QTest::newRow("T -70") << R134a << ""
                               << "-70"
                               << ""
                               << "0.08||329.879|3.813|1501.9|0.08||573.701|5.013|0.5||||";
        QTest::newRow("T 99") << R134a << ""
                              << "99"
                              << ""
                              << "38.93||587.022|4.693|688.6|38.93||630.838|4.810|338.8||||";
        // The last four fields are the state's enthalpy, entropy, density and superheat: 60 −
        // 39.39 = 20.61.
        QTest::newRow("P 10 T 60") << R134a << "10"
                                   << "60"
                                   << ""
                                   << "|39.39|474.174|4.374|1149.3||39.39|637.841|4.898|49.2|660.209|4.967|43.3|20.61";
        // Subcooled liquid at 13 bar takes the saturated liquid at 10 deg C, so its volume is
        // shown in m3/kg (0.00079) and its subcooling is 49.46 − 10 = 39.46.
        QTest::newRow("P 13 T 10")
            << R134a << "13"
            << "10"
            << ""
            << "|49.46|489.461|4.422|1104.8||49.46|641.918|4.894|65.3|432.257|4.235|0.00079|39.46";
        QTest::newRow("P 0.1 T -70")
            << R134a << "0.1"
            << "-70"
            << ""
            << "|-66.90|333.638|3.831|1493.4||-66.90|575.644|5.005|0.6|329.880|3.813|1501.9|3.10";
        QTest::newRow("P 38.7 T 180")
            << R134a << "38.7"
            << "180"
            << ""
            << "|98.71|585.823|4.689|697.1||98.71|631.801|4.813|331.2|768.011|5.150|127.1|81.29";
        // R407C at 0.15 bar(a): no liquid rows below -72.79 deg C at the
        // upper tabulated pressure, so no liquid state; the two-phase
        // temperatures come from the saturation rows and are taken.
        const QString R407C = QStringLiteral("R407C");
        // Bubble −76.80 and dew −69.25 at 0.15 bar(a). In the two-phase zone, enthalpy and entropy
        // show 0.000, while density and subcooling or superheat stay empty.
        const QString twoPhase = QStringLiteral("|-76.80|316.402|3.750|1479.2||-69.25|588.851|5.112|0.8|0.000|0.000||");
        QTest::newRow("R407C P 0.15 T -78")
            << R407C << "0.15"
            << "-78"
            << "The temperature -78 deg. C is outside the property tables of R407C at 0.15 bar(a) (-76.80 to 180.00 "
               "deg. C)."
            << "";
        QTest::newRow("R407C P 0.15 T -76.80") << R407C << "0.15"
                                               << "-76.80"
                                               << "" << twoPhase;
        QTest::newRow("R407C P 0.15 T -75") << R407C << "0.15"
                                            << "-75"
                                            << "" << twoPhase;
    }
    void inquiryOutsideTheTablesIsRefused()
    {
        QFETCH(QString, refrigerant);
        QFETCH(QString, pressure);
        QFETCH(QString, temperature);
        QFETCH(QString, message);
        QFETCH(QString, figures);
        choose(refrigerant);
        // A state shown before: a refusal leaves nothing of it.
        inquire("10", "60");
        QVERIFY(region()->isVisible());
        MessageCapture capture;
        inquire(pressure, temperature);
        if (message.isEmpty()) {
            QCOMPARE(capture.texts(), QStringList());
            QCOMPARE(shownFigures(), figures);
            return;
        }
        QCOMPARE(capture.texts(), QStringList{message});
        QCOMPARE(shownFigures(), QStringLiteral("|||||||||||||"));
        QVERIFY(region()->isHidden());
        // What was typed stays for the user to mend.
        QCOMPARE(form->findChild<QLineEdit*>("edtPressure")->text(), pressure);
        QCOMPARE(form->findChild<QLineEdit*>("edtTemperature")->text(), temperature);
    }

    // The refusal speaks the window's message language (MessageLangID, or
    // the language the user chose), as the region captions do.
    void refusalSpeaksTheMessageLanguage_data()
    {
        QTest::addColumn<int>("langId");
        QTest::addColumn<QString>("suffix");
        // Each row holds the three expected messages, in the order the three inquiries below raise
        // them. The language rules are the same as for the region captions.
        QTest::addColumn<QStringList>("messages");  // P -1; T -999; P 5 with T 200
        const QStringList english{
            QStringLiteral("The pressure -1 bar(a) is outside the property tables of R134a (0.10 to 38.73 bar(a))."),
            QStringLiteral(
                "The temperature -999 deg. C is outside the property tables of R134a (-70.00 to 99.00 deg. C)."),
            QStringLiteral("The temperature 200 deg. C is outside the property tables of R134a at 5 bar(a) (-70.00 "
                           "to 180.00 deg. C).")};
        const QStringList traditional{
            QStringLiteral("壓力 -1 bar(a) 超出冷媒「R134a」物性表的範圍（0.10 至 38.73 bar(a)）。"),
            QStringLiteral("溫度 -999 deg. C 超出冷媒「R134a」物性表的範圍（-70.00 至 99.00 deg. C）。"),
            QStringLiteral("溫度 200 deg. C 超出冷媒「R134a」在 5 bar(a) 時物性表的範圍（-70.00 至 180.00 deg. C）。")};
        const QStringList simplified{
            QStringLiteral("压力 -1 bar(a) 超出冷媒「R134a」物性表的范围（0.10 至 38.73 bar(a)）。"),
            QStringLiteral("温度 -999 deg. C 超出冷媒「R134a」物性表的范围（-70.00 至 99.00 deg. C）。"),
            QStringLiteral("温度 200 deg. C 超出冷媒「R134a」在 5 bar(a) 时物性表的范围（-70.00 至 180.00 deg. C）。")};
        QTest::newRow("1033") << 1033 << "_TR" << english;
        QTest::newRow("1028") << 1028 << "_eng" << traditional;
        QTest::newRow("2052") << 2052 << "_eng" << simplified;
        QTest::newRow("0 _eng") << 0 << "_eng" << english;
        QTest::newRow("0 _RUS") << 0 << "_RUS" << english;
        QTest::newRow("0 _TR") << 0 << "_TR" << traditional;
        QTest::newRow("0 _GB") << 0 << "_GB" << simplified;
    }
    void refusalSpeaksTheMessageLanguage()
    {
        QFETCH(int, langId);
        QFETCH(QString, suffix);
        QFETCH(QStringList, messages);
        appState().MessageLangID = langId;
        appState().LangSuffix = suffix;
        MessageCapture capture;
        inquire("-1", "");
        inquire("", "-999");
        // Each of the three refused inquiries raises exactly one message.
        inquire("5", "200");
        QCOMPARE(capture.texts(), messages);
    }

    // Clear empties every result caption but keeps the typed inputs. The region group and the hot
    // label keep their visibility.
    void clearEmptiesTheResultsOnly()
    {
        inquire("10", "60");
        form->findChild<QPushButton*>("bnClear")->click();
        for (const char* n : SatLabels)
            QVERIFY(cap(n).isEmpty());
        QVERIFY(cap("Clbl_SHSC").isEmpty());
        QVERIFY(cap("Clbl_Real_H").isEmpty());
        QCOMPARE(form->findChild<QLineEdit*>("edtPressure")->text(), QStringLiteral("10"));
        QVERIFY(region()->isVisible());
        QVERIFY(hot()->isVisible());
    }

    // Another refrigerant chosen from the list after an inquiry, each way a
    // user chooses one: no figure of the refrigerant left stays beside the
    // new one; the inputs stay, and Inquiry answers for the new one. (The
    // figures of the refrigerant left stayed under the new name.)
    void choosingAnotherRefrigerantClearsTheFigures_data()
    {
        // Each row names the way R407C is chosen and the inputs answered before the change. The
        // four rows cover a temperature alone, superheated and subcooled states, and a pressure
        // alone.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("pressure");
        QTest::addColumn<QString>("temperature");
        QTest::newRow("a click in the list, after a temperature") << "click"
                                                                  << ""
                                                                  << "0";
        QTest::newRow("the wheel, after a superheated state") << "wheel"
                                                              << "10"
                                                              << "60";
        QTest::newRow("the Down key, after a subcooled state") << "Down"
                                                               << "10"
                                                               << "20";
        QTest::newRow("the wheel, after a pressure") << "wheel"
                                                     << "10"
                                                     << "";
    }
    void choosingAnotherRefrigerantClearsTheFigures()
    {
        QFETCH(QString, way);
        QFETCH(QString, pressure);
        QFETCH(QString, temperature);
        inquire(pressure, temperature);
        // (A figure that differs between the two: the saturated liquid's
        // enthalpy at 0 deg C is the reference state of both.)
        const char* figure = temperature.isEmpty() ? "ClblL_C_Temp"
                             : pressure.isEmpty()  ? "ClblL_C_Pressure"
                                                   : "ClblL_C_H";
        const QString shownBefore = cap(figure);
        QVERIFY(!shownBefore.isEmpty());
        QComboBox* c = combo();
        // Item 1 in the list is R407C. The click goes to that item's rectangle inside the open
        // popup, and the test waits for the popup to close.
        if (way == "click") {
            c->showPopup();
            QAbstractItemView* list = c->view();
            QTRY_VERIFY(list->isVisible());
            const QRect item = list->visualRect(list->model()->index(1, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
            QTRY_VERIFY(!list->isVisible());
        } else if (way == "wheel") {
            // One wheel notch downward, with an angle delta of −120, moves the combo to the next
            // item.
            const QPoint at = c->rect().center();
            QWheelEvent wheel(at, c->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(c, &wheel);
        } else {
            c->setFocus();
            QTest::keyClick(c, Qt::Key_Down);
        }
        QCOMPARE(c->currentText(), QStringLiteral("R407C"));
        // After the change, table 4 must be loaded, every figure must be empty and the inputs must
        // be kept. A fresh Inquiry must then give a non-empty figure that differs from the one
        // shown before.
        QCOMPARE(propertyResults().RefTableNo, 4);
        for (const char* n : SatLabels)
            QVERIFY2(cap(n).isEmpty(), n);
        for (const char* n : {"Clbl_SHSC", "Clbl_Real_H", "Clbl_Real_S", "Clbl_Real_V"})
            QVERIFY2(cap(n).isEmpty(), n);
        QCOMPARE(form->findChild<QLineEdit*>("edtPressure")->text(), pressure);
        QCOMPARE(form->findChild<QLineEdit*>("edtTemperature")->text(), temperature);
        form->findChild<QPushButton*>("bnInquiry")->click();
        const QString shownAfter = cap(figure);
        QVERIFY(!shownAfter.isEmpty());
        QVERIFY(shownAfter != shownBefore);
    }

    void refrigerantWithoutTablesIsNotAnsweredByAnother()
    {
        // R999 is listed for the series but has no installed table. The inquiry must raise exactly
        // one message naming R999 and fill no figure.
        choose(QStringLiteral("R999"));
        MessageCapture capture;
        inquire("10", "");
        QCOMPARE(capture.count(), 1);
        QVERIFY(capture.last().contains(QStringLiteral("R999")));
        for (const char* n : SatLabels)
            QVERIFY(cap(n).isEmpty());
    }
};

QTEST_MAIN(FormTransferInquiry)
#include "form_transfer_inquiry.moc"
