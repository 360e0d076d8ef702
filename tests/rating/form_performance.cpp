// The rating form on the demonstration data: the layout per series group,
// the refrigerant, model and supply lists, Calculate through the engine,
// refused entries, and the withdrawal of results when an input changes.
#include "performanceform_fixture.h"

#include "rating/performancelayout.h"
#include "rating/table.h"
#include "shell/documents.h"
#include "shell/reportpage.h"
#include "shell/startmenu.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <QWindow>

using perftest::Form;

class PerformanceForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TSafeTable first;  // table registry before the data module's tables
        QVERIFY2(!perftest::demoDir().isEmpty(), "the demonstration program directory was not built");
    }
    void cleanupTestCase() { resetDMAllData(); }
    void init()
    {
        setSystemLangIdProvider([] { return 0x0409; });
    }

    // ---- Layout per series group ------------------------------------------------

    // Every component the layout rules name exists on the form (a misspelt
    // name would silently do nothing).
    void layoutRulesNameRealComponents()
    {
        if (!perftest::openDemoData())
            QFAIL("no demonstration data");
        MessageCapture messages;
        TfrmPerformance form;
        QStringList missing;
        for (const auto* table : {&perflayout::formShowLayoutRules(), &perflayout::formActivateLayoutRules()})
            for (const perflayout::Rule& rule : *table)
                for (const perflayout::Action& a : rule.actions) {
                    QStringList names = a.names + a.other;
                    if (a.op == perflayout::Op::CaptionOf)
                        names << a.text;
                    for (const QString& name : names)
                        if (!form.component(name))
                            missing << rule.step + ": " + name;
                }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        // The unit arrays: the two names that do not exist stay empty.
        QVERIFY(form.hasResultLabel(1) && form.hasResultLabel(26) && !form.hasResultLabel(27));
        QVERIFY(!form.component("lbl_Capa_2") && !form.component("lbl_EER_2"));
    }

    // The typed controls other windows drive the form by are its own
    // components: each caption is a label of the form, an entry set through
    // them runs the entry's handler, a list choice fires nothing.
    // The rating layer's reset leaves no state of a window behind: the Vi
    // change, the rating report, and below it the data input window's unit
    // choices and the spreadsheet link.
    void layerResetCoversEveryWindowsState()
    {
        resetRatingLayerState();
        changeViState().SelectedVi = 3.2;
        frmRptPerformance().Caption = QStringLiteral("left over");
        dataInputUnitState().CopySerialNo = 4;
        dataInputUnitState().CopySourceChosen = true;
        excelApplication().setAvailable(false);
        resetRatingLayerState();
        QCOMPARE(changeViState().SelectedVi, 0.0);
        QCOMPARE(dataInputUnitState().CopySerialNo, 0);
        QVERIFY(!dataInputUnitState().CopySourceChosen);
        QVERIFY(excelApplication().available());
        // A fresh report form (the kept one was freed).
        QCOMPARE(frmRptPerformance().Caption, QStringLiteral("Compressor performance report"));
    }

    // The default entries per series and unit system: one point shown in
    // SI or converted to Imperial, and the rules that differ between the two
    // (Imperial series 3 and 103, group 10's refrigerant records and
    // subcooling, group 15's series point in SI only).
    void defaultEntriesPerSeriesAndUnits()
    {
        resetRatingLayerState();
        using D = TfrmPerformance::DefaultEntries;
        auto texts = [](const D& d) {
            QStringList out;
            for (const auto* t : {&d.te, &d.tc, &d.liquid, &d.suctionSH, &d.usefulSH, &d.usefulSH2, &d.discharge})
                out << (*t ? **t : QStringLiteral("-"));
            return out.join(QLatin1Char(' '));
        };
        auto at = [&](int units, int group, int serial, const char* ref = "1", const char* te = "5",
                      const char* tc = "40") {
            return texts(TfrmPerformance::defaultEntries(units, group, serial, QString::fromLatin1(ref),
                                                         QString::fromLatin1(te), QString::fromLatin1(tc)));
        };
        // Fixed-speed screw: TC stays as it is in SI.
        QCOMPARE(at(0, 0, 4), QStringLiteral("5 - 5 5 5 - 80"));
        QCOMPARE(at(1, 0, 4), QStringLiteral("41 104 9 9 9 - 176"));
        QCOMPARE(at(0, 0, 3), QStringLiteral("5 - 5 5 5 - 80"));
        QCOMPARE(at(1, 0, 3), QStringLiteral("14 104 9 9 9 - 176"));
        // Group 8: the lowest subcooling the rating accepts in either unit.
        QCOMPARE(at(0, 8, 82), QStringLiteral("-10 - 0.1 10 10 - 80"));
        QCOMPARE(at(1, 8, 82), QStringLiteral("14 104 0.2 18 18 - 176"));
        QCOMPARE(at(1, 8, 81), QStringLiteral("-22 104 0.2 18 18 - 176"));
        // Series of their own points.
        QCOMPARE(at(0, 0, 8), QStringLiteral("30 80 5 5 5 - 95"));
        QCOMPARE(at(1, 0, 8), QStringLiteral("86 176 9 9 9 - 203"));
        QCOMPARE(at(0, 0, 9), QStringLiteral("50 100 5 5 5 - 130"));
        QCOMPARE(at(1, 0, 9), QStringLiteral("122 212 9 9 9 - 266"));
        QCOMPARE(at(0, 10, 102), QStringLiteral("5 85 0.1 10 10 - 95"));
        QCOMPARE(at(1, 10, 102), QStringLiteral("41 185 9 9 9 - 203"));
        // Group 10: the low-temperature records (compared as texts) in SI.
        QCOMPARE(at(0, 10, 101, "1"), QStringLiteral("-40 40 0.1 10 10 - 80"));
        QCOMPARE(at(0, 10, 101, "1400"), QStringLiteral("-30 60 0.1 10 10 - 80"));
        QCOMPARE(at(1, 10, 101, "1400"), QStringLiteral("-40 104 9 9 9 - 176"));
        QCOMPARE(at(1, 10, 103, "1"), QStringLiteral("-22 104 9 9 9 - 176"));
        // The series' own TE and TC: texts in SI, converted in Imperial (a
        // text that is no number leaves the entry); group 15 in SI only.
        QCOMPARE(at(0, 14, 141, "1", "15", "65"), QStringLiteral("15 65 0.1 10 10 - 80"));
        QCOMPARE(at(1, 14, 141, "1", "15", "65"), QStringLiteral("59 149 9 9 9 - 176"));
        QCOMPARE(at(1, 14, 141, "1", "x", "65"), QStringLiteral("41 149 9 9 9 - 176"));
        QCOMPARE(at(0, 15, 151, "1", "7", "42"), QStringLiteral("7 42 0.1 10 10 - 80"));
        QCOMPARE(at(1, 15, 151, "1", "7", "42"), QStringLiteral("41 104 9 9 9 - 176"));
        // The KJ family from the settings; the second superheat in Imperial only.
        AppState& app = appState();
        app.ST_SST = 6;
        app.ST_SCT = 38;
        app.CT_SubCooling = 2;
        app.ST_Superheat_Suction = 0.1;
        app.ST_Superheat_Useful = 0.1;
        QCOMPARE(at(0, 3, 31), QStringLiteral("6 38 2 0.1 0.1 - 80"));
        QCOMPARE(at(1, 3, 31), QStringLiteral("42.8 100.4 3.6 0.18 0.18 1.8 176"));
        QCOMPARE(at(1, 34, 341), QStringLiteral("42.8 100.4 3.6 0.18 0.18 3.6 176"));
        resetRatingLayerState();
    }

    void controlsOtherWindowsDriveAreTheForms()
    {
        Form w(4);  // VD5, group 0
        TfrmPerformance& f = *w.f;
        const std::pair<RatingCaption, const char*> captions[] = {
            {RatingCaption::Model, "lbl_model"},
            {RatingCaption::Refrigerant, "lbl_Refrigerant"},
            {RatingCaption::OperatingMode, "lbl_Operatingmode"},
            {RatingCaption::PowerSupply, "lbl_Powersupply"},
            {RatingCaption::Frequency, "lbl_Frequency"},
            {RatingCaption::RpmUnit, "lblRpm_Unit"},
            {RatingCaption::UsefulSuperheat, "lbl_Usefulsuperheat"},
            {RatingCaption::Temp3, "lbl_Temp_3"},
            {RatingCaption::Temp4, "lbl_Temp_4"},
            {RatingCaption::Temp5, "lbl_Temp_5"},
            {RatingCaption::KJOption, "lbl_KJ_option"},
            {RatingCaption::PartLoad, "lblPartLoad"},
            {RatingCaption::KJ1, "lbl_KJ1"},
            {RatingCaption::CapacityUnit, "lbl_Capa_1"},
            {RatingCaption::Coefficients, "lbl_Cofficients"},
            {RatingCaption::Input, "lbl_input1"},
            {RatingCaption::Output, "lbl_output1"},
            {RatingCaption::PrintReportTitle, "lbl_printreporttitle"},
            {RatingCaption::ReportTitle, "lbl_reporttitle"},
            {RatingCaption::Base, "lbl_Base"},
            {RatingCaption::Speed, "lbl_RPM"},
            {RatingCaption::Date, "lbl_date"},
            {RatingCaption::Version, "lbl_version"},
        };
        for (const auto& [caption, name] : captions) {
            const auto* l = f.component<QLabel>(QString::fromLatin1(name));
            QVERIFY2(l, name);
            QCOMPARE(f.captionText(caption), l->text());
        }
        QCOMPARE(f.captionText(RatingCaption::CapacityUnit), QStringLiteral("kW"));

        // An entry set from outside withdraws the results, as typing does.
        w.calculate();
        QVERIFY(!f.resultLabelCaption(1).isEmpty());
        f.setEntryText(RatingEdit::TE, QStringLiteral("0"));
        QCOMPARE(w.text("EditTE"), QStringLiteral("0"));
        QCOMPARE(f.entryText(RatingEdit::TE), QStringLiteral("0"));
        QVERIFY(f.resultLabelCaption(1).isEmpty());

        // A list's choice from outside fires nothing; the same choice is no change.
        const int refrigerants = f.listCount(RatingList::Refrigerant);
        QVERIFY(refrigerants > 1);
        const QString model = f.listText(RatingList::CompType);
        QVERIFY(!f.setListIndex(RatingList::Refrigerant, f.listIndex(RatingList::Refrigerant)));
        QVERIFY(f.setListIndex(RatingList::Refrigerant, 0));
        QCOMPARE(w.text("ComboRefrigerant"), f.listItem(RatingList::Refrigerant, 0));
        QCOMPARE(f.listText(RatingList::CompType), model);

        // The economizer tick: its click handler runs unless quiet.
        QCOMPARE(f.isTicked(RatingTick::Economiser), w.c<QCheckBox>("chkIsEconomiser")->isChecked());
        f.setTicked(RatingTick::VFD, true, true);
        QVERIFY(w.c<QCheckBox>("chkIsVFD")->isChecked());
        f.setButtonEnabled(RatingButton::Print, false);
        QVERIFY(!w.c<QPushButton>("bnPrint")->isEnabled());
    }

    void fixedSpeedScrewLayout()
    {
        Form w(4);  // VD5, group 0
        QVERIFY(!w.shown("lbl_Rotation"));
        QVERIFY(!w.shown("EditRPM"));
        QVERIFY(!w.shown("lblRpm_Range"));
        QVERIFY(w.shown("EditPartLoad"));
        QVERIFY(w.shown("chkIsEconomiser"));
        QVERIFY(!w.shown("chkIsHeatPump"));
        QVERIFY(w.shown("ComboEcoKind"));
        QCOMPARE(w.items("ComboEcoKind"),
                 (QStringList{"L.I. to Motor & Chamber", "L.I. to Motor, Oil Cooler", "External Oil Cooler"}));
        QCOMPARE(w.combo("ComboEcoKind")->currentIndex(), 1);
        QVERIFY(w.shown("lbl_Vi") && w.shown("Edit_20"));
        QVERIFY(w.shown("lbl_Pm_Flow") && w.shown("lblPm_Capa") && w.shown("lbl_DT"));
        // Series 3 to 7 choose their Vi on the form.
        QVERIFY(w.shown("ComboSelectionVi"));
        QCOMPARE(w.text("ComboSelectionVi"), QStringLiteral("Auto"));
        // SI defaults of the group.
        QCOMPARE(w.text("EditTE"), QStringLiteral("5"));
        QCOMPARE(w.text("EditTC"), QStringLiteral("40"));
        QCOMPARE(w.text("EditDischTemp"), QStringLiteral("80"));
        QCOMPARE(w.text("lbl_Temp_1"), QStringLiteral("Deg. C"));
        QCOMPARE(w.text("lbl_Capa_1"), QStringLiteral("kW"));
        QCOMPARE(w.text("lbl_Pressure"), QStringLiteral("bar(a)"));
        QCOMPARE(w.f->windowTitle(), QStringLiteral("Compressor Performance(") + appState().Version + ")");
        // The series opens on its third refrigerant, R407C, a blend.
        QCOMPARE(w.text("ComboRefrigerant"), QStringLiteral("R407C"));
        QCOMPARE(w.messages.texts(), QStringList{"Calculation Based on Dew Point!"});
    }

    void variableFrequencyLayout()
    {
        Form w(41);  // VD5-AV, group 4
        QVERIFY(w.shown("lbl_Rotation") && w.shown("EditRPM") && w.shown("UpDownRPM") && w.shown("lblRpm_Range"));
        QCOMPARE(w.text("lbl_Rotation"), QStringLiteral("Frequency"));
        QCOMPARE(w.text("lblRpm_Unit"), QStringLiteral("Hz"));
        QVERIFY(!w.shown("EditPartLoad"));
        QVERIFY(w.shown("lbl_Powerinput_AV") && w.shown("lbl_Powersupply_AV") && w.shown("lbl_AVI_note"));
        QCOMPARE(w.top("lbl_AVI_note"), 300);
        QCOMPARE(w.top("lbl_AVI_note3"), 340);
        QCOMPARE(w.items("ComboEcoKind").size(), 2);
        // The supply's frequency is the speed entry and the upper limit.
        QCOMPARE(w.text("ComboPower"), QStringLiteral("380V-3-50Hz"));
        QCOMPARE(w.text("EditRPM"), QStringLiteral("50"));
        QCOMPARE(w.c<TUpDown>("UpDownRPM")->Max(), 50);
        QCOMPARE(w.text("lblRpm_Range"), QStringLiteral("( 20 ~ 50 Hz )"));
        w.pick("ComboPower", "460V-3-60Hz");
        QCOMPARE(w.text("EditRPM"), QStringLiteral("60"));
        QCOMPARE(w.text("lblRpm_Range"), QStringLiteral("( 20 ~ 60 Hz )"));
    }

    void lowTemperatureGroupLayout()
    {
        Form w(101);  // GQ, group 10
        QVERIFY(w.c<QCheckBox>("chkIsEconomiser")->isChecked());
        QVERIFY(!w.c<QCheckBox>("chkIsEconomiser")->isEnabled());
        QVERIFY(!w.shown("ComboEcoKind"));
        QVERIFY(!w.shown("lbl_Pm_Flow") && !w.shown("lbl_Additonal_power_input") && !w.shown("lbl_Vi"));
        // The DT row stands where the additional-power row was.
        QCOMPARE(w.top("lbl_DT"), w.f->designGeometry("lbl_Additonal_power_input").top());
        QCOMPARE(w.top("Edit_19"), w.f->designGeometry("Edit_7").top());
        QVERIFY(w.edit("EditLiquidTemp")->isReadOnly());
        QCOMPARE(w.text("EditTE"), QStringLiteral("-40"));
        QCOMPARE(w.text("EditTC"), QStringLiteral("40"));
        QCOMPARE(w.text("lbl_Rotation"), QStringLiteral("Frequency"));
    }

    void twoStageGroupLayout()
    {
        Form w(21);  // JZ, group 2
        QVERIFY(w.shown("EditRPM"));
        QVERIFY(w.edit("EditRPM")->isReadOnly());
        QVERIFY(!w.shown("UpDownRPM") && !w.shown("lblRpm_Range"));
        QCOMPARE(w.text("EditRPM"), QStringLiteral("2950"));  // 50 Hz supply
        QCOMPARE(w.c("lblRpm_Unit")->x(), w.c("EditRPM")->x() + w.c("EditRPM")->width() + 5);
        QVERIFY(!w.shown("lbl_Ps_Flow") && !w.shown("lbl_Motor_Load"));
        // The chamber-capacity row takes the motor-flow row's place.
        QCOMPARE(w.top("lblPm_Capa"), w.f->designGeometry("lbl_Ps_Flow").top());
        QCOMPARE(w.c("lblPm_Capa")->x(), w.f->designGeometry("lbl_Ps_Flow").left());
        QCOMPARE(w.items("ComboEcoKind"), (QStringList{"L.I. to Chamber", "External Oil Cooler"}));
        w.pick("ComboPower", "460V-3-60Hz");
        QCOMPARE(w.text("EditRPM"), QStringLiteral("3550"));
    }

    void centrifugalLayout()
    {
        Form w(31);  // KJ, group 3
        QVERIFY(!w.shown("lbl_Vi"));
        QVERIFY(w.shown("lbl_Vi2") && w.shown("Edit_27") && w.shown("lbl_max_vi"));
        QVERIFY(!w.shown("EditPartLoad") && !w.shown("chkIsEconomiser") && !w.shown("ComboEcoKind"));
        QVERIFY(w.c<QCheckBox>("chkIsEconomiser")->isChecked());
        QVERIFY(w.edit("EditSuctionSH")->isReadOnly());
        QCOMPARE(w.text("lbl_Rotation"), QStringLiteral("IGV opening"));
        QCOMPARE(w.text("lblRpm_Range"), QStringLiteral("10~100 %"));
        QCOMPARE(w.text("lbl_Liquidtemp"), QStringLiteral("Flash tank liquid temp."));
        // The pressure ratio covers the cooling-capacity row; the rows of
        // column 1 move down one row.
        QCOMPARE(w.top("Edit_20"), w.f->designGeometry("Edit_1").top());
        QCOMPARE(w.top("lbl_max_vi"), w.f->designGeometry("lbl_Evaporatorcapacity").top());
        QCOMPARE(w.top("Edit_9"), w.f->designGeometry("Edit_20").top());
        QCOMPARE(w.top("Panel1"), 264);
        // KJ defaults from the settings.
        QCOMPARE(w.text("EditTE"), FloatToStr(appState().ST_SST));
        QCOMPARE(w.text("EditTC"), FloatToStr(appState().ST_SCT));
        QVERIFY(!w.button("bnViSelection")->isEnabled());

        // A second show of the same form does not move the rows again.
        const int before = w.top("Edit_9");
        w.f->hide();
        w.f->show();
        Form::settle();
        QCOMPARE(w.top("Edit_9"), before);
    }

    void variableSpeedCentrifugalLayout()
    {
        Form w(341);  // KJ-V, group 34
        QCOMPARE(w.text("EditRPM"), QStringLiteral("50"));
        QCOMPARE(w.text("lblRpm_Range"), QStringLiteral("( 30 ~ 50 Hz )"));
        QCOMPARE(w.c<TUpDown>("UpDownRPM")->Min(), 30);
        QCOMPARE(w.c<TUpDown>("UpDownRPM")->Max(), 50);
        QVERIFY(w.shown("EditRPM2") && w.shown("lbl_IGV1") && w.shown("ComboEcoMode"));
        QCOMPARE(w.text("EditSuctionSH2_KJM"), QStringLiteral("Auto"));
        QCOMPARE(w.top("ComboTGas"), 119);
        QCOMPARE(w.text("lbl_Rotation"), QStringLiteral("Frequency"));
        QCOMPARE(w.text("EditUsefulSH2"), FloatToStr(appState().CT_SubCooling));
    }

    void imperialUnits()
    {
        Form w(91, false, 1);
        QCOMPARE(w.text("EditTE"), QStringLiteral("41"));
        QCOMPARE(w.text("EditTC"), QStringLiteral("104"));
        QCOMPARE(w.text("EditDischTemp"), QStringLiteral("176"));
        QCOMPARE(w.text("lbl_Temp_1"), QStringLiteral("Deg. F"));
        QCOMPARE(w.text("lbl_Capa_1"), QStringLiteral("kBTU"));
        QCOMPARE(w.text("lbl_Capa_6"), QStringLiteral("kW"));
        QCOMPARE(w.text("lbl_Flow_1"), QStringLiteral("lb/h"));
        QCOMPARE(w.text("lbl_Flow_5"), QStringLiteral("lb/h"));  // the motor-injection flow is in lb/h too
        QCOMPARE(w.text("lbl_EER_1"), QStringLiteral("kBTU/kWh"));
        QCOMPARE(w.text("lbl_Pressure"), QStringLiteral("psia"));
        // The range in deg F.
        const RatingState& s = ratingState();
        QCOMPARE(w.text("lblSST_Range"), "( " + FormatFloat("0.0", s.RangeTEMin * 1.8 + 32) + " ~ " +
                                             FormatFloat("0.0", s.RangeTEMax * 1.8 + 32) + " Deg. F )");
        w.messages.clear();
        w.calculate();
        QVERIFY2(StrToFloat(w.text("Edit_1")).has_value(), qPrintable(w.messages.texts().join(" | ")));
    }

    void translatedWithTheLanguage()
    {
        setSystemLangIdProvider([] { return 0x0404; });
        Form w(4, true, 0, 1);
        QCOMPARE(w.text("lbl_Refrigerant"), QStringLiteral("冷媒"));
        QCOMPARE(w.f->windowTitle(), QStringLiteral("壓縮機性能(") + appState().Version + ")");
        QCOMPARE(w.items("ComboTLiquid").first(), w.text("lbl_ComboTLiquid1"));
        QCOMPARE(w.items("ComboTLiquid").first(), QStringLiteral("液態過冷度"));
        QCOMPARE(appState().LangSuffix, QStringLiteral("_TR"));
        // A second activation neither changes the caption nor the lists' choices.
        w.f->FormActivate();
        QCOMPARE(w.f->windowTitle(), QStringLiteral("壓縮機性能(") + appState().Version + ")");
    }

    void openedByTheStartMenu()
    {
        if (!perftest::openDemoData() || !perftest::selectSeries(91))
            QFAIL("no demonstration data");
        MessageCapture messages;
        registerStartMenuChild(StartMenuChild::Performance,
                               [](QWidget* parent) -> QWidget* { return new TfrmPerformance(parent); });
        appState().MainSerialName = QStringLiteral("ZF");
        auto* menu = new TfrmTitle();
        QPointer<TfrmTitle> guard(menu);
        menu->show();
        Form::settle();
        QString rated;
        QTimer::singleShot(0, [&rated] {
            TfrmPerformance* f = frmPerformance();
            QVERIFY(f);
            QCOMPARE(ratingForm(), static_cast<RatingFormPort*>(f));
            f->bnCalculateClick(nullptr);
            rated = f->resultLabelCaption(1);
            f->bnCloseClick();
        });
        menu->bnPerformanceClick();
        Form::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(StrToFloat(rated).has_value(), qPrintable(messages.texts().join(" | ")));
        QVERIFY(appState().CloseAllRequested);
        QVERIFY(!frmPerformance());
        QVERIFY(!ratingForm());
        QVERIFY(!guard || !guard->isVisible());  // Close closes the start menu too
        registerStartMenuChild(StartMenuChild::Performance, {});
        delete guard.data();
    }

    // ---- Refrigerant, model and supply ----------------------------------------------

    void refrigerantAndModelFillTheLists()
    {
        Form w(91, false);  // ZF-A: R134a, R22, R717
        QCOMPARE(w.items("ComboRefrigerant"), (QStringList{"R134a", "R22", "R717"}));
        // The series opens on its third refrigerant.
        QCOMPARE(w.text("ComboRefrigerant"), QStringLiteral("R717"));
        QCOMPARE(propertyResults().RefTableNo, 6);
        QCOMPARE(w.items("ComboCompType"), (QStringList{"ZF-A160", "ZF-A250", "ZF-A400"}));
        // The second model is shown, and it is the one the tables stand on.
        QCOMPARE(w.text("ComboCompType"), QStringLiteral("ZF-A250"));
        QCOMPARE(DMAllData().tbModel.FieldByName("ModelName").AsString(), QStringLiteral("ZF-A250"));
        QCOMPARE(performanceState().CurModelName, QStringLiteral("ZF-A250"));
        QVERIFY(w.items("ComboPower").contains("380V-3-50Hz"));
        QVERIFY(w.text("lblSST_Range").startsWith("( ") && w.text("lblSST_Range").endsWith(" Deg. C )"));

        // Another refrigerant: its tables, the same place in the model list,
        // the supply kept, the refrigerant's record current.
        w.pick("ComboPower", "460V-3-60Hz");
        w.pick("ComboRefrigerant", "R22");
        QCOMPARE(propertyResults().RefTableNo, 2);
        QCOMPARE(DMAllData().tbRef_Kind.FieldByName("Ref_Kind").AsString(), QStringLiteral("R22"));
        QCOMPARE(ratingState().CurRefNo, DMAllData().tbRef_Kind.FieldByName("Ref_No").AsString());
        QCOMPARE(w.combo("ComboCompType")->currentIndex(), 1);
        QCOMPARE(ratingState().RefK_Value, 1.18);
        QCOMPARE(w.text("ComboPower"), QStringLiteral("460V-3-60Hz"));
        QVERIFY(w.button("bnCalculate")->isEnabled());

        // Another model: its constants and supplies.
        w.pick("ComboCompType", "ZF-A400");
        TSafeTable& model = DMAllData().tbModel;
        QCOMPARE(model.FieldByName("ModelName").AsString(), QStringLiteral("ZF-A400"));
        QCOMPARE(ratingState().CurModelNoInt, model.FieldByName("ModelNo").AsInteger());
        QCOMPARE(ratingState().ModelV_Ratio, model.FieldByName("V_Ratio").AsFloat());
        QCOMPARE(ratingState().PartLoadPosition, model.FieldByName("Part_Limit").AsInteger() / 100.0);
        QCOMPARE(w.c<TUpDown>("UpDownPartLoad")->Min(), model.FieldByName("Part_Limit").AsInteger());
        QVERIFY(w.messages.texts().isEmpty());
    }

    void blendsAreRatedAtTheirDewPoints()
    {
        Form w(4, false);
        w.messages.clear();
        w.pick("ComboRefrigerant", "R134a");
        QVERIFY(w.messages.texts().isEmpty());
        w.pick("ComboRefrigerant", "R404A");
        QCOMPARE(w.messages.texts(), QStringList{"Calculation Based on Dew Point!"});
        // Table runs and the first change of a run show nothing.
        ratingState().SilentMode = 1;
        w.pick("ComboRefrigerant", "R407C");
        QCOMPARE(w.messages.count(), 1);
    }

    // ---- Calculate ---------------------------------------------------------------------

    void calculateRatesAFixedSpeedScrew()
    {
        Form w(4);
        w.messages.clear();
        QVERIFY(w.results().join("").isEmpty());
        QVERIFY(!w.button("bnPrint")->isEnabled());
        w.calculate();
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        const QStringList r = w.results();
        for (int i : {1, 3, 4, 5, 6, 8, 9, 20, 24, 25, 26}) {
            QVERIFY2(StrToFloat(r[i]).has_value(), qPrintable(QStringLiteral("Edit_%1 = \"%2\"").arg(i).arg(r[i])));
        }
        const double capacity = *StrToFloat(r[1]);
        const double power = *StrToFloat(r[4]);
        QVERIFY(capacity > 0 && power > 0);
        // COP at 5/40 °C of an R407C screw.
        QVERIFY2(capacity / power > 2.5 && capacity / power < 7, qPrintable(r[1] + " / " + r[4]));
        QCOMPARE(r[10], w.text("lbl_Cal_Operate2"));  // without economizer
        QVERIFY(w.button("bnPrint")->isEnabled() && w.button("bnExport")->isEnabled());
        QVERIFY(w.button("bnTable")->isEnabled());

        // Ticking the economizer rates again at once.
        w.c<QCheckBox>("chkIsEconomiser")->setChecked(true);
        Form::settle();
        QCOMPARE(w.text("EditLiquidTemp"), QStringLiteral("Auto"));
        QCOMPARE(w.text("Edit_10"), w.text("lbl_Cal_Operate1"));
        for (int i : {1, 4, 12, 14, 15})  // with the economizer's flow, temperature and pressure
            QVERIFY2(StrToFloat(w.text(qPrintable("Edit_" + IntToStr(i)))).has_value(),
                     qPrintable(w.results().join(";")));
        QVERIFY(w.messages.texts().isEmpty());

        perftest::saveShot(w.f, QStringLiteral("rform_vd5"));
    }

    void calculateRatesACentrifugal()
    {
        Form w(31);
        w.calculate();
        const QStringList r = w.results();
        for (int i : {1, 3, 4, 5, 6, 20, 26})
            QVERIFY2(StrToFloat(r[i]).has_value(), qPrintable(QStringLiteral("Edit_%1 = \"%2\"").arg(i).arg(r[i])));
        QVERIFY(*StrToFloat(r[1]) > 0);
        QVERIFY(StrToFloat(w.text("Edit_27")).has_value());  // maximum allowed pressure ratio
        QCOMPARE(r[10], w.text("lbl_Cal_Operate3"));
        // The motor-current note against the maximum continuous current.
        QVERIFY(w.shown("lbl_TE_M1") != w.shown("lbl_TE_M2"));
        QVERIFY(!w.button("bnTable")->isEnabled() && !w.button("bnViSelection")->isEnabled());
        QVERIFY(w.button("bnPrint")->isEnabled());
        perftest::saveShot(w.f, QStringLiteral("rform_kj"));
    }

    void calculateRatesAVariableFrequencyScrewWithinItsLimits()
    {
        // The limit the user sees: the top of the entry, the supply's 50 Hz.
        Form w(41);
        w.type("EditRPM", "90");
        w.calculate();
        QCOMPARE(w.messages.last(), QStringLiteral("Frequency is too high!\r\nFrequency high limit : 50 Hz"));
        QCOMPARE(w.text("EditRPM"), QStringLiteral("50"));
        QVERIFY(w.results().join("").isEmpty());
        w.messages.clear();
        w.calculate();
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        QVERIFY(StrToFloat(w.text("Edit_1")).has_value());
    }

    // Every series of the demonstration data opens, lays itself out and
    // rates at the form's own defaults.
    void everySeriesRatesAtItsDefaults_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<int>("unitSystem");
        for (int unitSystem : {0, 1})
            for (int serialNo : {4, 41, 51, 91, 92, 21, 22, 101, 105, 81, 31, 331, 341, 351, 131, 121, 122, 141, 151})
                QTest::newRow(qPrintable(IntToStr(serialNo) + (unitSystem ? " Imperial" : " SI")))
                    << serialNo << unitSystem;
    }
    void everySeriesRatesAtItsDefaults()
    {
        QFETCH(int, serialNo);
        QFETCH(int, unitSystem);
        Form w(serialNo, true, unitSystem);
        w.messages.clear();
        w.calculate();
        QVERIFY2(StrToFloat(w.text("Edit_1")).has_value() || StrToFloat(w.text("Edit_3")).has_value(),
                 qPrintable(
                     QStringLiteral("TE %1, TC %2, %3 %4: ")
                         .arg(w.text("EditTE"), w.text("EditTC"), w.text("ComboRefrigerant"), w.text("ComboCompType")) +
                     w.messages.texts().join(" | ")));
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        QVERIFY(w.button("bnPrint")->isEnabled());
        perftest::saveShot(w.f, QStringLiteral("rform_") + IntToStr(serialNo) + (unitSystem ? "_imp" : ""));
    }

    // ---- The user's entries after the form's own windows -------------------------------

    // Back from ReMark, T. Data, the table window, the print preview and
    // the save dialog the form shows what the user chose, entered and rated.
    void entriesAndResultsStayAfterItsWindows_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* w : {"ReMark", "T. Data", "Tables", "Print", "Output", "message box"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void entriesAndResultsStayAfterItsWindows()
    {
        QFETCH(QString, window);
        Form w(4, false);
        w.pick("ComboRefrigerant", "R407C");
        w.type("EditTC", "45");
        w.c<QCheckBox>("chkIsEconomiser")->setChecked(true);  // rates at once
        Form::settle();
        w.calculate();
        const QStringList rated = w.results();
        QVERIFY2(StrToFloat(rated[1]).has_value(), qPrintable(w.messages.texts().join(" | ")));
        w.messages.clear();

        const UrlOpener urls = setUrlOpener([](const QUrl&) { return true; });
        const ReportPreviewer preview = setReportPreviewer([](const ReportPage&) {
            // A modal window of the form's in place of the preview.
            QDialog d;
            QTimer::singleShot(0, &d, &QDialog::reject);
            d.exec();
        });
        if (window == "Tables") {
            w.button("bnTable")->click();
            Form::settle();
            QPointer<TfrmTable> t = frmTable();
            QVERIFY(t);
            // The table window builds a table: it drives the form's entries.
            t->component<QPushButton>(QStringLiteral("bnCalculate"))->click();
            Form::settle();
            t->close();
            Form::settle();
        } else if (window == "message box") {
            showMessage(QStringLiteral("a message of the form's"));
            Form::settle();
        } else {
            closeNextModal(window == "Output" ? 20 : 50);
            if (window == "ReMark")
                w.f->bnPerformanceNoteClick();
            else if (window == "T. Data")
                w.f->bnTDataClick();
            else if (window == "Print")
                w.f->bnPrintClick();
            else
                w.f->bnExportClick();
            for (int i = 0; i < 60; ++i)
                QCoreApplication::processEvents();
        }
        setUrlOpener(urls);
        setReportPreviewer(preview);

        QVERIFY(w.f->isVisible());
        QCOMPARE(w.text("ComboRefrigerant"), QStringLiteral("R407C"));
        QCOMPARE(w.text("EditTC"), QStringLiteral("45"));
        QVERIFY(w.c<QCheckBox>("chkIsEconomiser")->isChecked());
        QCOMPARE(w.results(), rated);
        QVERIFY(w.button("bnPrint")->isEnabled());
        QVERIFY2(!w.messages.texts().join("").contains("Dew Point"), qPrintable(w.messages.texts().join(" | ")));
        QCOMPARE(ratingState().SilentMode, 0);
        QVERIFY(!ratingState().TableMode);
    }

    // Messages and notes that opening the form asks for come once the form
    // is on screen, in the order asked.
    void openingMessagesWaitForTheForm()
    {
        if (!perftest::openDemoData() || !perftest::selectSeries(101))
            QFAIL("no demonstration data");
        appState().FirstRefrigerantChange = false;  // the dew-point notice of R404A
        QList<bool> onScreen;
        const MessageSink previous = setMessageSink([&onScreen](const QString& text, MsgKind, const QString&) {
            TfrmPerformance* f = frmPerformance();
            if (text.contains(QLatin1String("Dew Point")))
                onScreen << (f && f->isVisible() && f->windowHandle() && f->windowHandle()->isExposed());
            return MsgAnswer::Ok;
        });
        QPointer<TfrmPerformance> f = new TfrmPerformance();
        f->show();
        QVERIFY(onScreen.isEmpty());  // not while the form is being shown
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        setMessageSink(previous);
        QCOMPARE(onScreen, QList<bool>{true});
        delete f.data();
    }

    // ---- Ranges ------------------------------------------------------------------------

    // An envelope without points: the range texts show the empty box as the
    // refrigerant change computes it.
    void emptyApplicationRange()
    {
        Form w(4);
        TDMAllData& dm = DMAllData();
        const QString refNo = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString();
        // The refrigerant's envelope points set aside for the test (and put
        // back however it ends).
        struct SetAside {
            TDMAllData& dm;
            QString refNo;
            ~SetAside()
            {
                dm.Query1.ExecSQL(QStringLiteral("update Ref_Range set Ref_No = Ref_No - 100000 where Ref_No = ?"),
                                  {StrToInt(refNo).value_or(0) + 100000});
            }
        } aside{dm, refNo};
        QVERIFY(dm.Query1.ExecSQL(QStringLiteral("update Ref_Range set Ref_No = Ref_No + 100000 where Ref_No = ?"),
                                  {refNo}) > 0);
        w.pick("ComboRefrigerant", w.combo("ComboRefrigerant")->currentIndex());
        QCOMPARE(w.text("lblSST_Range"), QStringLiteral("( 9999.0 ~ -9999.0 Deg. C )"));
        QCOMPARE(w.text("lblSCT_Range"), QStringLiteral("( 9999.0 ~ -9999.0 Deg. C )"));
        // No point lies in an empty envelope.
        w.messages.clear();
        w.calculate();
        QCOMPARE(w.messages.texts(), QStringList{"Refer to suggestion in Application Limits !"});
    }

    // Under the Russian windows a point outside the application range is
    // refused with its reason (English: the checks have no Russian texts),
    // never with empty figures and nothing said.
    void refusedPointSaysWhyUnderRussianWindows()
    {
        Form w(4, true, 0, 2);
        QCOMPARE(appState().LangSuffix, QStringLiteral("_RUS"));
        w.pick("ComboCompType", QStringLiteral("VD5-140"));
        w.type("EditTE", QStringLiteral("20"));
        w.messages.clear();
        w.calculate();
        QCOMPARE(w.messages.texts(), QStringList{"Refer to suggestion in Application Limits !"});
        QCOMPARE(w.messages.entries().first().kind, MsgKind::Warning);
        QVERIFY(w.results().join("").isEmpty());
    }

    // The envelope table chosen for the entered speed or load.
    void speedAndLoadBands_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("before");  // key before the change
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("table");
        // Group 4, frequency bands (Hz).
        QTest::newRow("41 20 Hz") << 41 << "EditRPM"
                                  << "20" << 1 << 4 << "Ref_Range_2";
        QTest::newRow("41 21 Hz") << 41 << "EditRPM"
                                  << "21" << 1 << 5 << "Ref_Range_3";
        QTest::newRow("41 30.9 Hz") << 41 << "EditRPM"
                                    << "30.9" << 1 << 5 << "Ref_Range_3";
        QTest::newRow("41 31 Hz") << 41 << "EditRPM"
                                  << "31" << 2 << 1 << "Ref_Range";
        QTest::newRow("41 60 Hz") << 41 << "EditRPM"
                                  << "60" << 2 << 1 << "Ref_Range";
        QTest::newRow("41 61 Hz") << 41 << "EditRPM"
                                  << "61" << 1 << 2 << "Ref_Range_7";
        QTest::newRow("41 80 Hz") << 41 << "EditRPM"
                                  << "80" << 1 << 3 << "Ref_Range_8";
        QTest::newRow("41 81 Hz keeps") << 41 << "EditRPM"
                                        << "81" << 2 << 2 << "Ref_Range_7";
        // Group 10, part load (%).
        QTest::newRow("101 50 %") << 101 << "EditPartLoad"
                                  << "50" << 1 << 2 << "Ref_Range_7";
        QTest::newRow("101 51 %") << 101 << "EditPartLoad"
                                  << "51" << 1 << 5 << "Ref_Range_3";
        QTest::newRow("101 99 %") << 101 << "EditPartLoad"
                                  << "99" << 1 << 5 << "Ref_Range_3";
        QTest::newRow("101 100 %") << 101 << "EditPartLoad"
                                   << "100" << 2 << 1 << "Ref_Range";
        // Group 33, guide-vane opening (%).
        QTest::newRow("331 0 %") << 331 << "EditRPM"
                                 << "0" << 20 << 10 << "KJ_Range_00";
        QTest::newRow("331 5 % keeps") << 331 << "EditRPM"
                                       << "5" << 13 << 13 << "KJ_Range_30";
        QTest::newRow("331 45.7 %") << 331 << "EditRPM"
                                    << "45.7" << 20 << 14 << "KJ_Range_40";
        QTest::newRow("331 100 %") << 331 << "EditRPM"
                                   << "100" << 10 << 20 << "KJ_Range_100";
        QTest::newRow("331 1800") << 331 << "EditRPM"
                                  << "1800" << 10 << 20 << "KJ_Range_100";
        // Group 35, load (%).
        QTest::newRow("351 15 % keeps") << 351 << "EditRPM2"
                                        << "15" << 16 << 16 << "KJ_Range_60";
        QTest::newRow("351 20 %") << 351 << "EditRPM2"
                                  << "20" << 20 << 12 << "KJ_Range_20";
        QTest::newRow("351 100 %") << 351 << "EditRPM2"
                                   << "100" << 12 << 20 << "KJ_Range_100";
    }
    void speedAndLoadBands()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, entry);
        QFETCH(QString, text);
        QFETCH(int, before);
        QFETCH(int, key);
        QFETCH(QString, table);
        Form w(serialNo);
        appState().VD5V_Type = before;
        {
            const QSignalBlocker block(w.edit(qPrintable(entry)));
            w.edit(qPrintable(entry))->setText(text);
        }
        w.f->UpdatePerformanceRanges();
        QCOMPARE(appState().VD5V_Type, key);
        TSafeTable* chosen = performanceState().ActiveRangeTable;
        QVERIFY(chosen);
        QCOMPARE(chosen->TableName().section(QLatin1Char('.'), 0, 0), table);
    }

    // The refrigerant change takes the envelope key of group 35 from the
    // entered load; a load of 0 (as one of 1 .. 19) leaves the key as it was.
    void refrigerantChangeKeyOfTheLoad_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("key");
        QTest::newRow("351 0 % keeps") << 351 << "EditRPM2"
                                       << "0" << 16 << 16;
        QTest::newRow("351 15 % keeps") << 351 << "EditRPM2"
                                        << "15" << 16 << 16;
        QTest::newRow("351 20 %") << 351 << "EditRPM2"
                                  << "20" << 16 << 12;
    }
    void refrigerantChangeKeyOfTheLoad()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, entry);
        QFETCH(QString, text);
        QFETCH(int, before);
        QFETCH(int, key);
        Form w(serialNo);
        {
            const QSignalBlocker block(w.edit(qPrintable(entry)));
            w.edit(qPrintable(entry))->setText(text);
        }
        appState().VD5V_Type = before;
        w.f->ComboRefrigerantChange(nullptr);
        QCOMPARE(appState().VD5V_Type, key);
    }

    // The load that belongs to a guide-vane opening, by the model's serial.
    void loadPercentOfTheVaneOpening_data()
    {
        QTest::addColumn<QString>("opening");
        for (const char* x : {"10", "30", "50", "69", "70", "100"})
            QTest::newRow(x) << QString::fromLatin1(x);
    }
    void loadPercentOfTheVaneOpening()
    {
        QFETCH(QString, opening);
        Form w(31);
        const int m = DMAllData().tbModel.FieldByName(QStringLiteral("ModelSerial")).AsInteger();
        const double x = *StrToFloat(opening);
        double load = m <= 140 ? (x >= 70 ? 100 : 2.32 * x + 7.849 - 0.0144 * x * x)
                      : m == 221
                          ? 1.969 * x + 5.5 - 0.0102 * x * x
                          : 3.317 * x + 5.464 - 0.05588 * x * x + 0.0005023 * x * x * x - 1.808e-06 * x * x * x * x;
        load = std::min(load, 100.0);
        {
            const QSignalBlocker block(w.edit("EditRPM"));
            w.edit("EditRPM")->setText(opening);
        }
        w.f->UpdateLoadPercent();
        QCOMPARE(w.text("EditRPM2"), FormatFloat(QStringLiteral("0"), load));
        if (m <= 140 && opening == "10")
            QCOMPARE(w.text("EditRPM2"), QStringLiteral("30"));
        if (m <= 140 && opening == "70")
            QCOMPARE(w.text("EditRPM2"), QStringLiteral("100"));
    }

    // ---- Refused entries -------------------------------------------------------------------

    void badEntriesGiveAMessageAndKeepTheResults()
    {
        Form w(4);
        w.messages.clear();
        w.type("EditTE", "5x");
        w.calculate();
        QCOMPARE(w.messages.count(), 1);
        QVERIFY2(w.messages.last().contains("5x"), qPrintable(w.messages.last()));
        QVERIFY(w.results().join("").isEmpty());
        QVERIFY(!w.button("bnPrint")->isEnabled());

        // A useful superheat above the suction superheat.
        w.type("EditTE", "5");
        w.type("EditSuctionSH", "5");
        w.type("EditUsefulSH", "8");
        w.messages.clear();
        w.calculate();
        QCOMPARE(w.messages.texts(),
                 QStringList{"Useful superheat is too high!\r\nCan not higher than Suction gas superheat"});
        QVERIFY(w.results().join("").isEmpty());

        // A liquid subcooling below the minimum, when the field is left.
        w.type("EditLiquidTemp", "0.05");
        w.messages.clear();
        QVERIFY(!w.f->EditLiquidTempExit(nullptr));
        QCOMPARE(w.messages.texts(),
                 QStringList{"Liquid subcooling is too low!\r\nMin. subcooling : 0.1 deg.C / 0.1 deg.F"});
        // The Russian files have no text of their own: English.
        appState().LangSuffix = "_RUS";
        QVERIFY(!w.f->EditLiquidTempExit(nullptr));
        QCOMPARE(w.messages.texts(),
                 QStringList(2, "Liquid subcooling is too low!\r\nMin. subcooling : 0.1 deg.C / 0.1 deg.F"));
        w.type("EditLiquidTemp", "Auto");
        QVERIFY(w.f->EditLiquidTempExit(nullptr));
    }

    void leavingAFieldChecksItsMinimum()
    {
        Form w(91, false);
        w.f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.f));
        QLineEdit* liquid = w.edit("EditLiquidTemp");
        liquid->setFocus(Qt::OtherFocusReason);
        w.type("EditLiquidTemp", "0.05");
        w.messages.clear();
        w.edit("EditDischTemp")->setFocus(Qt::TabFocusReason);
        Form::settle();
        QCOMPARE(w.messages.texts(),
                 QStringList{"Liquid subcooling is too low!\r\nMin. subcooling : 0.1 deg.C / 0.1 deg.F"});
        QTRY_VERIFY(liquid->hasFocus());
        // A valid entry leaves quietly.
        w.type("EditLiquidTemp", "3");
        w.edit("EditDischTemp")->setFocus(Qt::TabFocusReason);
        Form::settle();
        QCOMPARE(w.messages.count(), 1);
        QVERIFY(w.edit("EditDischTemp")->hasFocus());
    }

    // Under the Russian windows a suction superheat refused when it is left
    // says why, once, in English (the check has no Russian text), and the
    // focus goes back into the entry.
    void refusedEntrySaysWhyUnderRussianWindows()
    {
        Form w(41, true, 0, 2);
        QCOMPARE(appState().LangSuffix, QStringLiteral("_RUS"));
        w.pick("ComboCompType", QStringLiteral("VD5-140AV"));
        w.f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.f));
        QLineEdit* suction = w.edit("EditSuctionSH");
        suction->setFocus(Qt::OtherFocusReason);
        w.type("EditSuctionSH", "0.05");
        w.messages.clear();
        QTest::keyClick(suction, Qt::Key_Tab);
        Form::settle();
        QCOMPARE(w.messages.texts(),
                 QStringList{"Suction gas superheat is too low!\r\nMin. superheat : 0.1 deg.C / 0.1 deg.F"});
        QCOMPARE(w.messages.entries().first().kind, MsgKind::Warning);
        QTRY_VERIFY(suction->hasFocus());
    }

    // Every minimum check of an entry left by the user says why in every
    // language: the traditional-Chinese text under the traditional-Chinese
    // windows, else English, the Russian windows included.
    void everyEntryRefusedWhenLeftSaysWhy_data()
    {
        QTest::addColumn<int>("language");  // 0 English, 1 traditional Chinese, 2 Russian
        QTest::newRow("English") << 0;
        QTest::newRow("traditional Chinese") << 1;
        QTest::newRow("Russian") << 2;
    }
    void everyEntryRefusedWhenLeftSaysWhy()
    {
        QFETCH(int, language);
        const QString subcooling = "Liquid subcooling is too low!\r\nMin. subcooling : 0.1 deg.C / 0.1 deg.F";
        const QString subcoolingTR = "實際使用過冷溫度過低!\r\n最小過冷溫度 : 0.1 deg.C / 0.1 deg.F";
        const QString superheatTR = "實際使用過熱溫度過低!\r\n最小過熱溫度 : 0.1 deg.C / 0.1 deg.F";
        const QString useful = "Useful superheat is too low!\r\nMin. superheat : 0.1 deg.C / 0.1 deg.F";
        struct Case {
            int serialNo;
            const char* entry;
            const char* text;
            bool subcooler;  // the economizer as a subcooler (KJM outlet entry editable)
            QString english;
            QString traditional;
        };
        const Case cases[] = {
            {41, "EditLiquidTemp", "0.05", false, subcooling, subcoolingTR},
            {41, "EditSuctionSH", "0.05", false,
             "Suction gas superheat is too low!\r\nMin. superheat : 0.1 deg.C / 0.1 deg.F", superheatTR},
            {41, "EditUsefulSH", "0.05", false, useful, superheatTR},
            {31, "EditUsefulSH2", "0.05", false, useful, superheatTR},
            // The economizer outlet subcooling not above the condenser one.
            {351, "EditSuctionSH2_KJM", "4", true, subcooling, subcoolingTR},
        };
        QStringList problems;
        for (const Case& c : cases) {
            const QString name = QString::number(c.serialNo) + QLatin1Char(' ') + QLatin1String(c.entry);
            Form w(c.serialNo, true, 0, language);
            QCOMPARE(appState().LangSuffix, QString::fromLatin1(language == 1   ? "_TR"
                                                                : language == 2 ? "_RUS"
                                                                                : "_eng"));
            if (c.subcooler) {
                w.pick("ComboEcoMode", 1);
                w.type("EditUsefulSH2", "5");
            }
            w.f->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.f));
            QLineEdit* edit = w.edit(c.entry);
            QVERIFY2(edit->isVisible() && !edit->isReadOnly(), qPrintable(name));
            edit->setFocus(Qt::OtherFocusReason);
            w.type(c.entry, QString::fromLatin1(c.text));
            w.messages.clear();
            w.button("bnCalculate")->setFocus(Qt::TabFocusReason);
            Form::settle();
            if (w.messages.texts() != QStringList{language == 1 ? c.traditional : c.english})
                problems << name + QStringLiteral(" said: [") + w.messages.texts().join(" | ") + QLatin1Char(']');
            if (!QTest::qWaitFor([edit] { return edit->hasFocus(); }))
                problems << name + QStringLiteral(": the focus did not come back");
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    }

    // ---- Withdrawal ---------------------------------------------------------------------------

    void changedInputsWithdrawTheResults()
    {
        Form w(4);
        w.messages.clear();
        w.calculate();
        QVERIFY(!w.text("Edit_1").isEmpty());
        // The suction superheat only disables the buttons.
        w.type("EditSuctionSH", "6");
        QVERIFY(!w.text("Edit_1").isEmpty());
        QVERIFY(!w.button("bnPrint")->isEnabled());
        for (const char* entry : {"EditTC", "EditLiquidTemp", "EditDischTemp", "EditUsefulSH", "EditPartLoad"}) {
            w.messages.clear();
            w.calculate();
            QVERIFY2(!w.text("Edit_1").isEmpty(),
                     qPrintable(QString::fromLatin1(entry) + ": " + w.messages.texts().join(" | ")));
            QVERIFY(w.button("bnPrint")->isEnabled());
            const double now = *StrToFloat(w.text(entry));
            w.type(entry, FloatToStr(entry == QLatin1String("EditPartLoad") ? now - 10 : now + 1));
            QVERIFY2(w.results().join("").isEmpty(), entry);
            QVERIFY(ratingState().ResultTexts[1].isEmpty());
            QVERIFY(!w.button("bnPrint")->isEnabled() && !w.button("bnExport")->isEnabled());
        }
        // A minus sign being typed withdraws without converting.
        w.calculate();
        w.type("EditTE", "-");
        QVERIFY(w.text("Edit_1").isEmpty());
        QVERIFY(w.messages.texts().isEmpty());
        // A new refrigerant too.
        w.type("EditTE", "5");
        w.calculate();
        w.pick("ComboRefrigerant", "R22");
        QVERIFY(w.text("Edit_1").isEmpty());
    }

    void entryModesConvertTheirEntries()
    {
        Form w(4);
        w.type("EditTE", "5");
        w.type("EditSuctionSH", "10");
        w.pick("ComboTGas", 1);
        QCOMPARE(w.text("EditSuctionSH"), QStringLiteral("15"));
        QVERIFY(!ratingState().SuperheatMode);
        w.pick("ComboTGas", 0);
        QCOMPARE(w.text("EditSuctionSH"), QStringLiteral("10"));
        QVERIFY(ratingState().SuperheatMode);

        // A subcooling as a liquid temperature and back.
        w.type("EditTC", "40");
        w.type("EditLiquidTemp", "5");
        w.pick("ComboTLiquid", 1);
        QVERIFY(!ratingState().SubcoolingMode);
        const double bubble = ratingState().CondBubbleTemp;
        QCOMPARE(w.text("EditLiquidTemp"), FormatFloat("0.0", bubble - 5));
        // The activation keeps the chosen mode: the entry stays a temperature.
        w.f->FormActivate();
        QCOMPARE(w.combo("ComboTLiquid")->currentIndex(), 1);
        w.pick("ComboTLiquid", 0);
        QVERIFY(ratingState().SubcoolingMode);
        QCOMPARE(w.text("EditLiquidTemp"), FormatFloat("0.0", bubble - *StrToFloat(FormatFloat("0.0", bubble - 5))));

        // A TE that is not a number: message, the mode stays.
        w.type("EditTE", "abc");
        w.messages.clear();
        w.pick("ComboTGas", 1);
        QCOMPARE(w.messages.count(), 1);
        QCOMPARE(w.combo("ComboTGas")->currentIndex(), 0);
        QVERIFY(ratingState().SuperheatMode);
    }

    // A point entered as a suction gas temperature rates as the same point
    // entered as the superheat it stands for (over the SST), in every
    // calculation: the screws rated from stored polynomials and the
    // centrifugals, whose calculations took the entry itself as the
    // superheat, and a screw at an SST below zero, whose useful-superheat
    // check compared the useful superheat with the gas temperature.
    void aSuctionGasTemperatureRatesAsItsSuperheat_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("refrigerant");  // empty: the form's first
        QTest::addColumn<QString>("te");
        QTest::addColumn<QString>("tc");
        QTest::addColumn<QString>("superheat");  // empty: the entry as the form has it (read-only)
        QTest::addColumn<QString>("useful");     // empty: as the form has it
        QTest::addColumn<int>("unitSystem");
        QTest::newRow("GQ R404A -8/40, 18 K") << 101 << "R404A"
                                              << "-8"
                                              << "40"
                                              << "18"
                                              << "2" << 0;
        QTest::newRow("GQ-V -30/40, 15 K") << 105 << ""
                                           << "-30"
                                           << "40"
                                           << "15"
                                           << "" << 0;
        QTest::newRow("GQII -10/40, 12 K") << 121 << ""
                                           << "-10"
                                           << "40"
                                           << "12"
                                           << "" << 0;
        QTest::newRow("GQ R404A Imperial") << 101 << "R404A"
                                           << "14"
                                           << "104"
                                           << "30"
                                           << "5" << 1;
        QTest::newRow("KJ") << 31 << ""
                            << "6"
                            << "38"
                            << ""
                            << "" << 0;
        QTest::newRow("KJM") << 351 << ""
                             << "6"
                             << "38"
                             << ""
                             << "" << 0;
        QTest::newRow("VD5 -10/40, 5 K") << 4 << ""
                                         << "-10"
                                         << "40"
                                         << "5"
                                         << "5" << 0;
        QTest::newRow("VD5 Imperial 14/104, 9 F") << 4 << ""
                                                  << "14"
                                                  << "104"
                                                  << "9"
                                                  << "9" << 1;
        QTest::newRow("JZ -10/40, 8 K") << 21 << ""
                                        << "-10"
                                        << "40"
                                        << "8"
                                        << "8" << 0;
    }
    void aSuctionGasTemperatureRatesAsItsSuperheat()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, refrigerant);
        QFETCH(QString, te);
        QFETCH(QString, tc);
        QFETCH(QString, superheat);
        QFETCH(QString, useful);
        QFETCH(int, unitSystem);
        Form w(serialNo, true, unitSystem);
        if (!refrigerant.isEmpty())
            w.pick("ComboRefrigerant", refrigerant);
        w.type("EditTE", te);
        w.type("EditTC", tc);
        if (!useful.isEmpty())
            w.type("EditUsefulSH", useful);
        if (!superheat.isEmpty())
            w.type("EditSuctionSH", superheat);
        const QString entry = w.text("EditSuctionSH");
        w.messages.clear();
        w.calculate();
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        const QStringList asSuperheat = w.results();
        QVERIFY2(StrToFloat(asSuperheat[1]).has_value(), qPrintable(asSuperheat.join(";")));

        w.pick("ComboTGas", 1);
        QCOMPARE(w.text("EditSuctionSH"), FloatToStr(*StrToFloat(entry) + *StrToFloat(te)));
        w.calculate();
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        QCOMPARE(w.results(), asSuperheat);
    }

    // The useful superheat at Calculate and the suction entry when it is
    // left are checked against the superheat a suction gas temperature
    // stands for.
    void aSuctionGasTemperatureIsCheckedAsItsSuperheat()
    {
        const QString tooHigh = "Useful superheat is too high!\r\nCan not higher than Suction gas superheat";
        const QString tooLow = "Suction gas superheat is too low!\r\nMin. superheat : 0.1 deg.C / 0.1 deg.F";
        Form w(4);
        w.type("EditTE", "-10");
        w.pick("ComboTGas", 1);
        w.f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.f));
        struct Case {
            const char* gas;     // suction gas temperature at SST -10
            const char* useful;  // useful superheat
            QStringList leaving;
            QStringList calculate;
        };
        const Case cases[] = {
            {"-5", "5", {}, {}},           // 5 K: equal to the useful superheat
            {"-5", "5.5", {}, {tooHigh}},  // 5 K below 5.5 K
            {"0", "9.9", {}, {}},
            {"-9.95", "0.05", {tooLow}, {tooLow}},  // 0.05 K
        };
        QLineEdit* gas = w.edit("EditSuctionSH");
        for (const Case& c : cases) {
            const QString name = QString::fromLatin1(c.gas) + QStringLiteral(" / ") + QString::fromLatin1(c.useful);
            w.type("EditUsefulSH", QString::fromLatin1(c.useful));
            gas->setFocus(Qt::OtherFocusReason);
            w.type("EditSuctionSH", QString::fromLatin1(c.gas));
            Form::settle();
            w.messages.clear();
            w.edit("EditDischTemp")->setFocus(Qt::TabFocusReason);
            Form::settle();
            QVERIFY2(w.messages.texts() == c.leaving, qPrintable(name + ": " + w.messages.texts().join(" | ")));
            if (!c.leaving.isEmpty())
                QTRY_VERIFY(gas->hasFocus());
            w.messages.clear();
            w.f->bnCalculateClick(nullptr);
            Form::settle();
            QVERIFY2(w.messages.texts() == c.calculate, qPrintable(name + ": " + w.messages.texts().join(" | ")));
            QCOMPARE(w.results().join("").isEmpty(), !c.calculate.isEmpty());
            w.f->ClearPerformanceResults();
        }
    }

    void closeAndBack()
    {
        {
            Form w(4);
            appState().CloseAllRequested = false;
            w.button("bnClose")->click();
            Form::settle();
            QVERIFY(appState().CloseAllRequested);
            QVERIFY(!DMAllData().tbModel.Filtered());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!w.f);  // freed when closed
            QVERIFY(ratingForm() == nullptr);
        }
        {
            Form w(4);
            appState().CloseAllRequested = true;
            w.button("bnBack")->click();
            Form::settle();
            QVERIFY(!appState().CloseAllRequested);
        }
    }

private:
    // Closes the modal window that opens within the next `tries` turns of
    // the event loop (dialogs, notes, the save dialog).
    static void closeNextModal(int tries)
    {
        QTimer::singleShot(0, [tries] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                if (auto* d = qobject_cast<QDialog*>(m))
                    d->reject();
                else
                    m->close();
            } else if (tries > 1) {
                closeNextModal(tries - 1);
            }
        });
    }
};

QTEST_MAIN(PerformanceForm)
#include "form_performance.moc"
