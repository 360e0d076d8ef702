// The application-range polygon and the data envelope of the rating points.
#include "engine/base/appstate.h"
#include "engine/base/ratingstate.h"
#include "engine/data/datamodule.h"
#include "engine/point/rangetest.h"
#include "fixtures/fakeratingform.h"
#include "fixtures/fixturedb.h"

#include <gtest/gtest.h>

namespace {

class RangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        resetRatingState();
        resetSelectionLimits();
        appState().Serial_Type = 1;
        db.add("Serial", {"SerialName", "SerialNo", "MainSerialName"}, {{"RC-A", 11, "RC"}});
        db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No"},
               {{11, "R134a", 1}, {11, "R22", 22}, {11, "R4'07C", 145}});
        db.add("Model", {"RefNo", "ModelName", "ModelSerial", "ModelNo"}, {{22, "M1", 1, 1}, {22, "M2", 2, 2}});
        // R22: rising top (-40,30) -> (-10,55) -> (10,60), a vertical edge
        // down to (10,20), a horizontal bottom back to (-40,20).
        db.add("Ref_Range", {"Ref_No", "Sequence", "TE", "TC"},
               {{22, 1, -40, 30},
                {22, 2, -10, 55},
                {22, 3, 10, 60},
                {22, 4, 10, 20},
                {22, 5, -40, 20},
                {1, 1, -20, 25},
                {1, 2, 15, 70},
                {1, 3, 15, 25}});
        db.add("Ref_Range_7", {"Ref_No", "Sequence", "TE", "TC"}, {{22, 1, -5, 30}, {22, 2, 5, 40}, {22, 3, 5, 30}});
        db.add("KJ_Range_50", {"Ref_No", "ModelName", "Sequence", "TE", "TC"},
               {{22, "M1", 1, -1, 21}, {22, "M1", 2, 1, 23}, {22, "M2", 1, -3, 31}, {22, "M2", 2, 3, 33}});
        // Rating points of group 1: R22 at 50 and 60 Hz (60 Hz has no
        // point at TE 10), and points the scope must leave out.
        QList<QVariantList> data;
        auto band = [&](int group, const QString& ref, double rpm, double te, std::initializer_list<double> tcs) {
            for (double tc : tcs)
                data.append({group, ref, te, tc, rpm, 100.0, 10.0, "0"});
        };
        band(1, "R22", 50, -10, {30, 40, 50});
        band(1, "R22", 50, 0, {30, 45, 60});
        band(1, "R22", 50, 10, {35, 60});
        band(1, "R22", 60, -10, {30, 40});
        band(1, "R22", 60, 0, {30, 50});
        band(1, "R4'07C", 50, 0, {20, 70});
        band(2, "R22", 55, 0, {0, 90});
        band(3, "R134a", 70, 0, {0, 90});
        db.add("Data", {"Serial_Type", "REFRI", "TE", "TC", "RPM", "CAPACITY", "POWER", "Flag"}, data);
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        form.ComboRefrigerant = "R22";
        form.ComboCompType = "M1";
    }

    FixtureDb db;
    FakeRatingForm form;
};

TEST_F(RangeTest, PolygonCases)
{
    struct Case {
        double te, tc;
        bool inside;
        int border;
    } cases[] = {
        // The box is that of the whole polygon whatever the point.
        {0, 50, true, 0},                          // well inside
        {0, 58, false, 0},                         // above the top edge (57.5 at TE 0)
        {0, 57.5, true, 1},                        // on the top edge
        {-25, 42.5, true, 1},                      // on the first top edge
        {-25, 42.6, false, 0}, {10, 40, true, 1},  // vertical edge skipped: on the box
        {0, 20, true, 1},                          // horizontal bottom skipped: on the box
        {0, 19.9, false, 0},                       // below the box
        {-40, 25, true, 1},                        // first vertex's TE
        {-45, 25, false, 0},                       // beyond the TE span, no edge spans it
        {12, 40, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "TE " << c.te << " TC " << c.tc);
        ratingState().OnRangeBorder = 1 - c.border;  // cleared or set by the call
        EXPECT_EQ(InApplicationRange(1, c.te, c.tc), c.inside);
        if (c.inside) {
            EXPECT_EQ(ratingState().OnRangeBorder, c.border);
        }
        const SelectionLimits& box = selectionLimits();
        EXPECT_EQ(box.SelTEMin, -40);
        EXPECT_EQ(box.SelTEMax, 10);
        EXPECT_EQ(box.SelTCMin, 20);
        EXPECT_EQ(box.SelTCMax, 60);
    }
}

TEST_F(RangeTest, KeyChoosesTheTableAndTheFormTheScope)
{
    // Keys 0 and 7 take Ref_Range; key 2 Ref_Range_7.
    EXPECT_TRUE(InApplicationRange(0, 0, 50));
    EXPECT_TRUE(InApplicationRange(7, 0, 50));
    EXPECT_FALSE(InApplicationRange(2, 0, 50));
    EXPECT_EQ(selectionLimits().SelTEMin, -5);
    EXPECT_TRUE(InApplicationRange(2, 0, 34));

    // Key 15: the 50 % load table of the model chosen on the form.
    EXPECT_TRUE(InApplicationRange(15, 0, 22));
    EXPECT_EQ(selectionLimits().SelTCMax, 23);
    form.ComboCompType = "M2";
    EXPECT_FALSE(InApplicationRange(15, 0, 22));
    EXPECT_TRUE(InApplicationRange(15, 0, 32));
    EXPECT_EQ(DMAllData().tbModel.FieldByName("ModelName").AsString(), "M2");

    // Another refrigerant on the form: its own polygon.
    form.ComboRefrigerant = "R134a";
    EXPECT_TRUE(InApplicationRange(1, 12, 60));
    EXPECT_EQ(selectionLimits().SelTEMax, 15);
    // A refrigerant that is not in the table leaves the table where it stood.
    form.ComboRefrigerant = "R999";
    EXPECT_TRUE(InApplicationRange(1, 12, 60));

    // Group 10 takes VD5V_Type in place of the key.
    form.ComboRefrigerant = "R22";
    appState().Serial_Type = 10;
    appState().VD5V_Type = 2;
    EXPECT_FALSE(InApplicationRange(1, 0, 50));
    EXPECT_TRUE(InApplicationRange(1, 0, 34));
}

TEST_F(RangeTest, EmptyScopeIsTheOriginOnly)
{
    form.ComboRefrigerant = "R4'07C";  // has no range rows
    EXPECT_FALSE(InApplicationRange(1, -5, 40));
    EXPECT_TRUE(InApplicationRange(1, 0, 0));
    EXPECT_EQ(ratingState().OnRangeBorder, 1);
}

TEST_F(RangeTest, DataEnvelope)
{
    DMAllData().tbRef_Kind.Locate("Ref_Kind", QString("R22"));
    struct Case {
        int rpm;
        double te, tc;
        bool inside;
        int border;
    } cases[] = {
        // At a stored speed and TE: the measured TC band, no border flag.
        {50, 0, 60, true, 0},
        {50, 0, 30, true, 0},
        {50, -10, 55, false, 0},
        // Between stored TEs: the band interpolated (30..55 at TE -5).
        {50, -5, 45, true, 0},
        {50, -5, 55, true, 1},
        {50, -5, 55.5, false, 0},
        {50, -15, 40, false, 0},  // beyond the TE span
        {50, 0, 61, false, 0},    // beyond the TC span
        // Between stored speeds, TE stored: 30..60 and 30..50 halfway.
        {55, 0, 55, true, 0},
        {55, 0, 56, false, 0},
        // Between stored speeds, TE between: the lower speed's band.
        {55, -5, 55, true, 0},
        {55, -5, 56, false, 0},
        // TE 10 is not measured at 60: the band of 50 stands alone.
        {55, 10, 58, true, 0},
        // Outside the stored speeds: no measurement covers them.
        {40, 0, 45, false, 0},
        {70, 0, 45, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rpm " << c.rpm << " TE " << c.te << " TC " << c.tc);
        ratingState().OnRangeBorder = 1;
        EXPECT_EQ(IsInsideDataEnvelope(c.rpm, c.te, c.tc), c.inside);
        if (c.inside) {
            EXPECT_EQ(ratingState().OnRangeBorder, c.border);
        }
    }
}

TEST_F(RangeTest, DataEnvelopeScopeAndBoundTexts)
{
    TDMAllData& dm = DMAllData();
    // A name with a quote is matched as it stands.
    dm.tbRef_Kind.Locate("Ref_Kind", QString("R4'07C"));
    EXPECT_TRUE(IsInsideDataEnvelope(50, 0, 65));
    EXPECT_FALSE(IsInsideDataEnvelope(50, 0, 75));
    // No points of the refrigerant at the speed.
    dm.tbRef_Kind.Locate("Ref_Kind", QString("R134a"));
    EXPECT_FALSE(IsInsideDataEnvelope(50, 0, 40));
    // Another series group has no points at all.
    appState().Serial_Type = 7;
    EXPECT_FALSE(IsInsideDataEnvelope(50, 0, 40));
}

}  // namespace
