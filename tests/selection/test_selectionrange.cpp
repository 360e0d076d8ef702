// The selection's refrigerant change and application range: property
// tables, model list, envelope choice by speed, limits and labels.
#include "engine/base/messages.h"
#include "support_selection.h"

#include <gtest/gtest.h>

namespace {

class SelectionRange : public ::testing::Test {
protected:
    void SetUp() override { resetSelectionLayerState(); }
    void TearDown() override { resetSelectionLayerState(); }

    // A series with refrigerants R134a (two models) and R22 (none), the
    // envelopes Ref_Range (-20..15 / 25..60), Ref_Range_2 (-10..5 / 30..50),
    // Ref_Range_3, _7, _8, two KJ envelopes for model 7001 and rating points
    // of the KJ groups.
    void open(int serialNo)
    {
        db->add(QStringLiteral("Serial"), {"SerialName", "SerialNo", "MainSerialName", "TE", "TC"},
                {{"S", serialNo, "S", "5", "40"}});
        db->add(
            QStringLiteral("Ref_Kind"), {"SerialNo", "Ref_Kind", "Ref_No", "K_Value", "SH", "SC"},
            {{serialNo, "R134a", 1, 1.1, 5, 5}, {serialNo, "R22", 2, 1.18, 5, 5}, {serialNo, "Rxyz", 3, 1.1, 5, 5}});
        db->add(QStringLiteral("Model"), {"RefNo", "ModelName", "ModelSerial", "ModelNo"},
                {{1, "B", 2, 7002}, {1, "A", 1, 7001}});
        auto envelope = [&](const char* table, double teLo, double teHi, double tcLo, double tcHi) {
            db->add(QString::fromLatin1(table), {"TE", "TC", "Sequence", "Ref_No"},
                    {{teLo, tcLo, 1, 1}, {teLo, tcHi - 5, 2, 1}, {teHi, tcHi, 3, 1}, {teHi, tcLo, 4, 1}});
        };
        envelope("Ref_Range", -20, 15, 25, 60);
        envelope("Ref_Range_2", -10, 5, 30, 50);
        envelope("Ref_Range_3", -12, 7, 28, 52);
        envelope("Ref_Range_7", -18, 12, 26, 58);
        envelope("Ref_Range_8", -16, 10, 27, 56);
        db->add(QStringLiteral("KJ_Range_50"), {"TE", "TC", "Sequence", "Ref_No", "ModelName"},
                {{-5, 22, 1, 1, "A"}, {12, 45, 2, 1, "A"}, {-30, 10, 1, 1, "B"}});
        db->add(QStringLiteral("KJ_Range_100"), {"TE", "TC", "Sequence", "Ref_No", "ModelName"},
                {{-8, 20, 1, 1, "A"}, {18, 50, 2, 1, "A"}});
        db->add(QStringLiteral("Data"), {"Serial_Type", "REFRI", "TE", "TC", "RPM", "CAPACITY", "POWER"},
                {{3, "R134a", -5, 30, 100, 1, 1},
                 {3, "R134a", 10, 45, 100, 1, 1},
                 {3, "R134a", -15, 20, 50, 1, 1},
                 {35, "R134a", -2, 26, 130, 1, 1},
                 {35, "R134a", 8, 70, 225, 1, 1},
                 {34, "R134a", -3, 27, 40, 1, 1},
                 {34, "R134a", 4, 44, 40, 1, 1}});
        ASSERT_TRUE(db->write());
        ASSERT_TRUE(installRefpropTables(db->dir(), {1, 2}));
        ASSERT_TRUE(db->open()) << db->error().toStdString();
        ASSERT_TRUE(makeSeriesCurrent(serialNo));
    }

    static void expectLimits(double teMin, double teMax, double tcMin, double tcMax)
    {
        const SelectionLimits& l = selectionLimits();
        EXPECT_DOUBLE_EQ(l.SelTEMin, teMin);
        EXPECT_DOUBLE_EQ(l.SelTEMax, teMax);
        EXPECT_DOUBLE_EQ(l.SelTCMin, tcMin);
        EXPECT_DOUBLE_EQ(l.SelTCMax, tcMax);
    }

    std::unique_ptr<FixtureDb> db = std::make_unique<FixtureDb>();
};

TEST_F(SelectionRange, RefrigerantChangeOpensTablesListsModelsAndScansTheEnvelope)
{
    open(4);
    ASSERT_TRUE(
        PrepareSelectionRefrigerant(QStringLiteral("R134a"), QStringLiteral("1800"), QStringLiteral("380V-3-60Hz")));
    const SelectionState& s = selectionState();
    EXPECT_EQ(s.SelRefTableNo, 1);
    EXPECT_EQ(propertyResults().OpenTableNo, 1);
    // Models in ModelSerial order; the stores sized to them.
    EXPECT_EQ(s.SelModelNoList, (std::vector<int>{0, 7001, 7002}));
    EXPECT_EQ(s.SelModelCapacityCoeffs.size(), 3u);
    EXPECT_EQ(DMAllData().tbModel.FieldByName(QStringLiteral("ModelNo")).AsInteger(), 7001);
    EXPECT_EQ(s.SelSupplyHz, 60);
    EXPECT_EQ(s.SelRangeTable, &DMAllData().tbRef_Range);
    expectLimits(-20, 15, 25, 60);
    EXPECT_EQ(SelectionSSTRangeLabel(), QStringLiteral("( -20.0 ~ 15.0 Deg. C )"));
    EXPECT_EQ(SelectionSCTRangeLabel(), QStringLiteral("( 25.0 ~ 60.0 Deg. C )"));
    appState().UnitSystem = 1;
    EXPECT_EQ(SelectionSSTRangeLabel(), QStringLiteral("( -4.0 ~ 59.0 Deg. F )"));

    // R22: tables 2, no models, no envelope rows: every SST is out of range.
    // A supply text without "Hz" leaves the frequency as it was.
    ASSERT_TRUE(PrepareSelectionRefrigerant(QStringLiteral("R22"), QStringLiteral("1800"), QStringLiteral("380V")));
    EXPECT_EQ(s.SelRefTableNo, 2);
    EXPECT_EQ(s.SelModelNoList, (std::vector<int>{0}));
    EXPECT_EQ(s.SelSupplyHz, 60);
    expectLimits(9999, -9999, 9999, -9999);

    // A name matching no refrigerant code keeps the previous tables.
    ASSERT_TRUE(PrepareSelectionRefrigerant(QStringLiteral("Rxyz"), QStringLiteral("1800"), QString()));
    EXPECT_EQ(s.SelRefTableNo, 2);

    // A refrigerant the series does not have is refused with a reason.
    const RunStatus r = PrepareSelectionRefrigerant(QStringLiteral("R404A"), QStringLiteral("1800"), QString());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.message.contains(QStringLiteral("\"R404A\" is not a refrigerant of this series")));
    // A name of any length is quoted short.
    const RunStatus longName = PrepareSelectionRefrigerant(QString(100000, QLatin1Char('R')), "1800", QString());
    EXPECT_EQ(longName.message, "The refrigerant \"" + QString(kQuotedTextChars, QLatin1Char('R')) +
                                    "...\" (100000 characters) is not a refrigerant of this series.");
}

TEST_F(SelectionRange, GuideVaneOpeningChoosesTheModelEnvelope)
{
    open(331);  // group 33
    // Both routines choose the 50 % envelope at opening 50.
    ASSERT_TRUE(PrepareSelectionRefrigerant(QStringLiteral("R134a"), QStringLiteral("50"), QString()));
    EXPECT_EQ(appState().VD5V_Type, 15);
    EXPECT_EQ(selectionState().SelRangeTable, &DMAllData().tbKJ_Range_050);
    expectLimits(-5, 12, 22, 45);  // model A's rows only
    ASSERT_TRUE(UpdateSelectionTempRanges(QStringLiteral("50")));
    EXPECT_EQ(selectionState().SelRangeTable, &DMAllData().tbKJ_Range_050);

    // A text that is not a multiple of ten: by decades in the refrigerant
    // change, ignored by the speed change.
    ASSERT_TRUE(PrepareSelectionRefrigerant(QStringLiteral("R134a"), QStringLiteral("57"), QString()));
    EXPECT_EQ(appState().VD5V_Type, 15);
    ASSERT_TRUE(UpdateSelectionTempRanges(QStringLiteral("100")));
    EXPECT_EQ(appState().VD5V_Type, 20);
    ASSERT_TRUE(UpdateSelectionTempRanges(QStringLiteral("57")));
    EXPECT_EQ(appState().VD5V_Type, 20);
    EXPECT_EQ(selectionState().SelRangeTable, &DMAllData().tbKJ_Range_100);
    // Group 33 is narrowed to its rating points at that opening: none here,
    // so the envelope's limits stay.
    expectLimits(-8, 18, 20, 50);
}

TEST_F(SelectionRange, FrequencyChoosesTheEnvelopeOfItsBand)
{
    open(41);  // group 4
    ASSERT_TRUE(PrepareSelectionRefrigerant(QStringLiteral("R134a"), QStringLiteral("60"), QString()));
    struct Case {
        const char* hz;
        TSafeTable* table;
        int vd5v;
    };
    TDMAllData& dm = DMAllData();
    for (const Case& c :
         {Case{"20", &dm.tbRef_Range_2, 4}, Case{"25", &dm.tbRef_Range_3, 5}, Case{"45", &dm.tbRef_Range, 1},
          Case{"65", &dm.tbRef_Range_7, 2}, Case{"75", &dm.tbRef_Range_8, 3}}) {
        ASSERT_TRUE(UpdateSelectionTempRanges(QString::fromLatin1(c.hz))) << c.hz;
        EXPECT_EQ(selectionState().SelRangeTable, c.table) << c.hz;
        EXPECT_EQ(appState().VD5V_Type, c.vd5v) << c.hz;
    }
    ASSERT_TRUE(UpdateSelectionTempRanges(QStringLiteral("20")));
    expectLimits(-10, 5, 30, 50);
    // Above every band: the table chosen last stays. A text that is not a
    // number leaves the limits as they were (no message while typing).
    ASSERT_TRUE(UpdateSelectionTempRanges(QStringLiteral("95")));
    EXPECT_EQ(selectionState().SelRangeTable, &dm.tbRef_Range_2);
    EXPECT_FALSE(UpdateSelectionTempRanges(QStringLiteral("")));
    EXPECT_FALSE(UpdateSelectionTempRanges(QStringLiteral("6x")));
    expectLimits(-10, 5, 30, 50);
}

TEST_F(SelectionRange, KjGroupsAreNarrowedToTheirRatingPoints)
{
    struct Case {
        int serialNo;
        const char* speed;
        double teMin, teMax, tcMin, tcMax;
    };
    // Group 3 at 100: the envelope's box (-20..15 / 25..60) cut to the points
    // at 100 (-5..10 / 30..45). Group 35 ignores the speed (-2..8 / 26..70 ->
    // 26..60). Group 34 at 40: -3..4 / 27..44. Group 3 at 70: no points, the
    // envelope stays.
    for (const Case& c : {Case{31, "100", -5, 10, 30, 45}, Case{351, "130", -2, 8, 26, 60},
                          Case{341, "40", -3, 4, 27, 44}, Case{31, "70", -20, 15, 25, 60}}) {
        SCOPED_TRACE(c.serialNo);
        resetSelectionLayerState();
        db = std::make_unique<FixtureDb>();
        open(c.serialNo);
        ASSERT_TRUE(PrepareSelectionRefrigerant(QStringLiteral("R134a"), QString::fromLatin1(c.speed), QString()));
        ASSERT_TRUE(UpdateSelectionTempRanges(QString::fromLatin1(c.speed)));
        expectLimits(c.teMin, c.teMax, c.tcMin, c.tcMax);
    }
}

// A vertex of the envelope the refrigerant change or the speed entry reads
// that is no finite number (a "nan" text, an infinity): the step fails
// with the tables' error naming the vertex by its refrigerant record, model
// (KJ tables), sequence and table, and the limits stay as they were.
TEST_F(SelectionRange, ADamagedVertexIsNamed)
{
    const struct {
        int serialNo;
        const char* speed;
        bool byRefrigerantChange;
        QString damage;
        QString message;
    } cases[] = {
        {4, "60", true, "update Ref_Range set TE = 'nan' where Sequence = 2",
         "NAN is not a finite number (field 'TE' of the application-range vertex of Ref_No 1, Sequence 2 in "
         "Ref_Range)"},
        {41, "25", false, "update Ref_Range_3 set TC = 9e999 where Sequence = 3",
         "INF is not a finite number (field 'TC' of the application-range vertex of Ref_No 1, Sequence 3 in "
         "Ref_Range_3)"},
        {331, "50", true, "update KJ_Range_50 set TE = -9e999 where ModelName = 'A'",
         "-INF is not a finite number (field 'TE' of the application-range vertex of Ref_No 1, ModelName 'A', "
         "Sequence 1 in KJ_Range_50)"},
        // The KJ limits are cut to the span of the rating points: a damaged
        // point is named as the fits name it.
        {31, "100", false, "update Data set TE = 'nan' where Serial_Type = 3 and RPM = 100 and TC = 45",
         "'nan' is not a valid floating point value (field 'TE' of the rating point of REFRI 'R134a', Serial_Type 3, "
         "at TC 45, RPM 100)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        resetSelectionLayerState();
        db = std::make_unique<FixtureDb>();
        open(c.serialNo);
        const QString speed = QString::fromLatin1(c.speed);
        ASSERT_TRUE(PrepareSelectionRefrigerant(QStringLiteral("R134a"), QStringLiteral("60"), QString()));
        const SelectionLimits before = selectionLimits();
        DMAllData().Query1.ExecSQL(c.damage);
        const RunStatus r = c.byRefrigerantChange
                                ? PrepareSelectionRefrigerant(QStringLiteral("R134a"), speed, QString())
                                : UpdateSelectionTempRanges(speed);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, "The tables cannot be read: " + c.message);
        if (!c.byRefrigerantChange)
            expectLimits(before.SelTEMin, before.SelTEMax, before.SelTCMin, before.SelTCMax);
    }
}

}  // namespace
