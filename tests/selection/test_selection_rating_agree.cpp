// The selection and the rating form rate a model alike: on the
// demonstration program directory, for a fixed-speed, an inverter and a
// guide-vane series, a table of operating points is rated once through the
// selection's search (its first and its last model) and once through the
// rating engine's Calculate for the same model and entries.
//
// What may differ, and by how much:
//  - fixed speed and inverter: the selection fits capacities already taken
//    to the entered superheat and subcooling, the rating form converts the
//    fitted rated capacity at the point; the two agree to the fits'
//    smoothing (1e-4);
//  - screw series: the rating form with the "External Oil Cooler" kind of
//    discharge cooling, the selection's; with liquid injection the rating
//    form adds the injection's power and motor heat;
//  - guide vanes: the selection fits the rating points of table Data, the
//    rating form evaluates the stored polynomials of DataNEW; the two
//    descriptions of a model agree to 1e-3 on the demonstration data.
// Inverter points lie on rated speeds: between them the selection follows a
// polynomial in the speed, the rating form a straight line.
#include "engine/run/calculate.h"
#include "engine/test_calculate_support.h"
#include "support_selection.h"

#include <gtest/gtest.h>

namespace {

class SelectionAgreesWithRating : public calctest::DemoDirectoryTest {
protected:
    struct Point {
        const char* te;
        const char* tc;
        const char* speed;
        const char* liquid;   // subcooling, K
        const char* suction;  // superheat, K
        const char* useful;
    };
    struct Rated {
        QString model;
        double capacity = 0;  // W
        double power = 0;     // kW
    };

    // The first (column 2 for a tiny requirement) and the last model (column
    // 1 for a huge one) as the selection rates them.
    QList<Rated> selectionRates(int serialNo, const QString& refrigerant, const Point& p)
    {
        resetSelectionState();
        resetSelectionLimits();
        EXPECT_TRUE(makeSeriesCurrent(serialNo));
        EXPECT_TRUE(LoadSelectionSpeedLimits(appState().Serial_Type));
        appState().MessageLangID = 1033;
        FakeSelectionForm f;
        f.refrigerant = refrigerant;
        f.te = p.te;
        f.tc = p.tc;
        f.rpm = p.speed;
        f.liquid = p.liquid;
        f.suction = p.suction;
        f.useful = p.useful;
        f.disch = QStringLiteral("80");
        TDMAllData& dm = DMAllData();
        EXPECT_TRUE(dm.tbRef_Kind.Locate(QStringLiteral("Ref_Kind"), refrigerant));
        dm.tbModel.First();
        dm.tbHz_Volt.First();
        f.power = calctest::supplyText(serialNo, appState().Serial_Type, dm.tbHz_Volt.FieldByName("Volt").AsString(),
                                       dm.tbHz_Volt.FieldByName("Hz").AsString());
        QList<Rated> out;
        for (auto [requirement, column] : {std::pair{"0.001", 2}, std::pair{"1000000", 1}}) {
            f.coolCapac = QString::fromLatin1(requirement);
            MessageCapture msgs;
            const SelectionOutcome o = SelectionCalculate(f);
            EXPECT_EQ(o.end, SelectionEnd::Done) << msgs.texts().join('|').toStdString();
            EXPECT_EQ(msgs.count(), 0) << msgs.texts().join('|').toStdString();
            const SelectionState& s = selectionState();
            // The state holds the model the walk rated last: the one shown.
            out.append({s.SelResultTexts[column][0], s.SelCoolingCapacity, s.SelPower});
            EXPECT_EQ(s.SelModelName.isEmpty() ? s.SelResultTexts[column][0] : s.SelModelName,
                      s.SelResultTexts[column][0]);
        }
        return out;
    }

    // The same model and entries through the rating engine.
    Rated ratingRates(int serialNo, int refIndex, const QString& model, const Point& p)
    {
        resetRatingState();
        FakeRatingForm form;
        QString error;
        for (int i = 0;; ++i) {
            if (!calctest::selectSeries(form, serialNo, refIndex, false, &error, i)) {
                ADD_FAILURE() << error.toStdString();
                return {};
            }
            if (form.ComboCompType == model)
                break;
        }
        form.EditTE = p.te;
        form.EditTC = p.tc;
        form.EditRPM = p.speed;
        form.EditSuctionSH = p.suction;
        form.EditUsefulSH = p.useful;
        form.EditDischTemp = "80";
        if (!isKJGroup(appState().Serial_Type))
            form.EditLiquidTemp = p.liquid;
        // "External Oil Cooler": the screw's discharge is cooled by an oil
        // cooler as the selection's per-model rating has it (the liquid
        // injection kinds add motor heat and injection power the selection
        // does not work out).
        form.ComboEcoKind = 2;
        MessageCapture msgs;
        const CalculateResult r = Calculate();
        EXPECT_TRUE(r.formatted) << r.message.toStdString() << msgs.texts().join('|').toStdString();
        return {model, ratingState().CoolingCapacity, ratingState().PowerInput};
    }

    void expectAgreement(int serialNo, int refIndex, const QList<Point>& points, double tolerance)
    {
        TDMAllData& dm = DMAllData();
        ASSERT_TRUE(makeSeriesCurrent(serialNo));
        dm.tbRef_Kind.First();
        ASSERT_EQ(dm.tbRef_Kind.MoveBy(refIndex), refIndex);
        const QString refrigerant = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_Kind")).AsString();
        for (const Point& p : points) {
            SCOPED_TRACE(testing::Message()
                         << "series " << serialNo << " " << refrigerant.toStdString() << " at " << p.te << "/" << p.tc
                         << " speed " << p.speed << ", subcooling " << p.liquid << ", superheat " << p.suction);
            for (const Rated& sel : selectionRates(serialNo, refrigerant, p)) {
                ASSERT_FALSE(sel.model.isEmpty());
                const Rated rat = ratingRates(serialNo, refIndex, sel.model, p);
                SCOPED_TRACE(sel.model.toStdString());
                EXPECT_NEAR(sel.capacity, rat.capacity, tolerance * rat.capacity);
                EXPECT_NEAR(sel.power, rat.power, tolerance * rat.power);
                EXPECT_GT(rat.capacity, 0);
            }
        }
    }
};

TEST_F(SelectionAgreesWithRating, FixedSpeedSeries)
{
    // VD5: the blend R407C (the liquid state below the bubble temperature at
    // the condensing pressure) and R134a.
    const QList<Point> points = {{"5", "40", "2950", "5", "5", "5"},
                                 {"0", "45", "2950", "3", "8", "4"},
                                 {"-5", "35", "2950", "5", "10", "10"},
                                 {"10", "50", "2950", "8", "5", "2"}};
    expectAgreement(4, 2, points, 1e-4);
    expectAgreement(4, 0, points, 1e-4);
}

TEST_F(SelectionAgreesWithRating, InverterSeriesAtRatedSpeeds)
{
    // (At the speeds the rating form keeps on the 50 Hz supply: up to 50 Hz.)
    expectAgreement(41, 0,
                    {{"5", "40", "50", "5", "5", "5"},
                     {"5", "40", "30", "5", "5", "5"},
                     {"0", "45", "30", "3", "8", "4"},
                     {"-5", "35", "40", "5", "10", "10"}},
                    1e-4);
}

TEST_F(SelectionAgreesWithRating, GuideVaneSeriesAtAndBetweenOpenings)
{
    // KJ at its rating superheat and subcooling (the flash tank of the
    // rating form fixes the liquid at the tank's saturation; the selection's
    // cycle takes the entered subcooling).
    const QString sh = FloatToStr(appState().ST_Superheat_Suction);
    const QString sc = FloatToStr(appState().CT_SubCooling);
    const QByteArray shText = sh.toLatin1(), scText = sc.toLatin1();
    expectAgreement(31, 0,
                    {{"6", "38", "100", scText.constData(), shText.constData(), shText.constData()},
                     {"6", "38", "60", scText.constData(), shText.constData(), shText.constData()},
                     {"6", "38", "65", scText.constData(), shText.constData(), shText.constData()},
                     {"4", "36", "83", scText.constData(), shText.constData(), shText.constData()}},
                    1e-3);
}

}  // namespace
