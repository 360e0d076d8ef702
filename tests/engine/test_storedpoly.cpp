/*
 * Tests how stored polynomial rows are chosen and evaluated. The filter tests call
 * StoredPoly15Filter and StoredPolyModelFilter with key texts alone and compare the filter text
 * each builds for DataNEW, including which keys must be numbers and how a quantity code is quoted.
 * PartLoadText, StoredPolyNormalises and the term order of Poly15Sum and Poly35Sum are checked
 * directly. The StoredPoly fixture fills a small tables database and opens it; its tests set
 * appState().SerialNo, put tbRef_Kind and tbModel on a model with positionOn, and then call
 * EvalPoly15, EvalPoly15Pm or EvalPoly35, whose result depends on that current model row as well
 * as on the keys. Each fixture row carries its own C0, so a value read back names the row chosen.
 */
#include "engine/fitting/storedpoly.h"

#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/data/datamodule.h"
#include "fixtures/fixturedb.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// Column order of the DataNEW rows the fixture writes; values() emits a Row's members in exactly
// this order, so a column added here needs its member and its place there too.
const QStringList kDataNewFields = {"Ref_No", "ModelNo", "Performance", "RPMIGV", "partload", "ECO", "C0",  "C1", "C2",
                                    "C10",    "C13",     "C34",         "Tem",    "Tes",      "Tcm", "Tcs", "amp"};

// One DataNEW row; every member after c0 defaults to 0, so an entry of kRows that stops at C0 is a
// constant polynomial worth C0 / 1000 at any temperature.
struct Row {
    int ref, model;
    const char* perf;
    int rpm, partload, eco;
    // By the order Poly35Sum checks below, C1 and C2 multiply x and y, and C10, C13 and C34
    // multiply z, z·z and z⁴.
    double c0, c1 = 0, c2 = 0, c10 = 0, c13 = 0, c34 = 0;
    // Where a row is normalised, TE becomes (TE − Tem) / Tes and TC becomes (TC − Tcm) / Tcs; amp
    // scales the 35-term sum.
    double tem = 0, tes = 0, tcm = 0, tcs = 0, amp = 0;
};

// Turns a Row into the variant list FixtureDb::add takes, in kDataNewFields order; the quantity
// code becomes a QString, the numbers stay int or double.
QVariantList values(const Row& r)
{
    return {r.ref, r.model,    QString::fromLatin1(r.perf),
            r.rpm, r.partload, r.eco,
            r.c0,  r.c1,       r.c2,
            r.c10, r.c13,      r.c34,
            r.tem, r.tes,      r.tcm,
            r.tcs, r.amp};
}

// Each row's constant term C0 names it: the value read back (C0 / 1000 at
// TE = TC = 0, times the multiplier) tells which row was chosen.
const Row kRows[] = {
    // Rule 1 by Ref_No 36: the model's own row, whatever ECO and part load.
    {36, 5, "P", 50, 57, 1, 1000},
    {36, 0, "P", 50, 100, 0, 9000},   // generic row: not for this kind
    {36, 5, "P", 60, 100, 0, 7000},   // other speed
    {36, 5, "Pm", 50, 100, 0, 8000},  // other quantity
    {36, 5, "Q", 50, 100, 0, 2000},
    {36, 5, "V", 50, 100, 0, 3000},
    // Ref_No 650 sorts inside "65".."69": rule 1.
    {650, 0, "P", 50, 100, 0, 9100},
    {650, 6, "P", 50, 100, 0, 1100},
    // Ref_No 10 (no rule of its own): the series decides.
    {10, 0, "P", 50, 100, 0, 4000},  // generic row (rule 4)
    {10, 7, "P", 50, 100, 0, 4100},  // model row, any ECO / part load (rule 1)
    {10, 7, "P", 50, 100, 1, 4200},
    {10, 7, "P", 50, 57, 1, 4300},
    {10, 7, "P", 50, 57, 0, 4400},
    // Ref_No 212: rule 3 in every series.
    {212, 9, "P", 50, 100, 0, 5100},
    {212, 9, "P", 50, 57, 0, 5200},
    {212, 0, "P", 50, 57, 0, 5900},
    // Ref_No 95: normalised temperatures in EvalPoly15 (rule 4: generic row),
    // rule 1 in EvalPoly15Pm.
    {95, 0, "P", 50, 100, 0, 500, 2000, 300, 0, 0, 0, -5, 10, 40, 20},
    {95, 8, "P", 50, 100, 0, 500, 2000, 300, 0, 0, 0, -5, 10, 40, 20},
    {95, 8, "Pm", 50, 100, 0, 500, 2000, 300, 0, 0, 0, -5, 10, 40, 20},
    {95, 0, "Q", 50, 100, 0, 500, 0, 0, 0, 0, 0, -5, 0, 40, 20},  // no spread
    // A polynomial that is negative everywhere near (0, 0).
    {36, 5, "Pe", 50, 100, 0, -5000, 0, 0, 0, 0, 0, 0, 1, 0, 1, 2},
    // 35-term rows of the KJ family.
    {36, 5, "P", 30, 100, 0, 100, 10, 20, 30, 0, 40, 10, 5, 40, 10, 1.5},
    {36, 5, "Q", 30, 100, 0, 100, 0, 0, 0, 0, 0, 10, 0, 40, 10, 1.5},
};

// One series (11), five refrigerants whose Ref_No each lead to a different rule, a model for each,
// and the rows of kRows; it also owns the FixtureDb the data module reads.
class StoredPoly : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the global application state first, so a SerialNo set by an earlier test cannot
        // change which rule applies here.
        resetAppState();
        db.add("Serial", {"SerialName", "SerialNo", "MainSerialName"}, {{"S11", 11, "S1"}});
        // Series 11 links to Ref_No 36, 650, 10, 212 and 95: rule 1 by number, rule 1 by text
        // range, no rule of its own, rule 3, and a normalised kind.
        db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No"},
               {{11, "R134a", 36}, {11, "R22", 650}, {11, "R410A", 10}, {11, "R407C", 212}, {11, "R513A", 95}});
        // P_Times and Q_Times are the multipliers the evaluators apply: 1.25 and 0.8 on model 5 of
        // Ref_No 36, 2.0 on model 8 of Ref_No 95, and 1 on model 7 of Ref_No 10, so that
        // RowChoiceByRule reads C0 unscaled.
        db.add("Model", {"RefNo", "ModelName", "ModelSerial", "ModelNo", "P_Times", "Q_Times"},
               {{36, "M36", 1, 5, 1.25, 0.8},
                {650, "M650", 1, 6, 1.0, 1.0},
                {10, "M10", 1, 7, 1.0, 1.0},
                {212, "M212", 1, 9, 1.0, 1.0},
                {95, "M95", 1, 8, 2.0, 1.0}});
        QList<QVariantList> rows;
        for (const Row& r : kRows)
            rows.push_back(values(r));
        db.add("DataNEW", kDataNewFields, rows);
        // An ASSERT in SetUp ends the test before its body runs, so no test evaluates against a
        // database that failed to open.
        ASSERT_TRUE(db.open()) << db.error().toStdString();
    }

    // Puts tbModel on a model of a refrigerant, as the rating form does.
    static void positionOn(int refNo, int modelNo)
    {
        auto& dm = DMAllData();
        // EvalPoly15Pm and EvalPoly35 leave tbModel filtered to one ModelNo; unless that filter is
        // switched off, the Locate below cannot reach another model.
        dm.tbModel.SetFiltered(false);
        // The refrigerant goes first: tbModel is a detail of tbRef_Kind, so a model is only found
        // inside its refrigerant's scope.
        ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_No", refNo));
        ASSERT_TRUE(dm.tbModel.Locate("ModelNo", modelNo));
    }

    // EvalPoly15 at (0, 0) for a quantity with multiplier 1: C0 / 1000.
    static double chosen(int serialNo, const char* ref, const char* model, const char* perf, const char* rpm,
                         const char* load, const char* eco)
    {
        // The series steers the rule choice and is read from the application state, not passed to
        // EvalPoly15.
        appState().SerialNo = serialNo;
        bool ok = false;
        // At TE = TC = 0 only the constant term remains, so with multiplier 1 the value is C0 /
        // 1000; the row with C0 4100 gives 4.1.
        const double v = EvalPoly15(ref, model, perf, rpm, load, eco, 0, 0, &ok);
        // Scaled back to C0, so 4.1 becomes 4100; a failed evaluation maps to -1, the value the
        // cases use for no row.
        return ok ? v * 1000 : -1;
    }

    FixtureDb db;
};

}  // namespace

// Filter text under each rule with model "5", part load "57" and ECO "1": rule 1 keeps Ref_No,
// ModelNo, Performance and RPMIGV, rule 2 adds ECO, rule 3 adds ECO and partload, rule 4 uses
// ModelNo=0. The ranges compare Ref_No as text: "650" lies between "65" and "69", "2241" between
// "222" and "225", "23" between "227" and "230" since '3' beats '2' at the second character, while
// "226" falls between the ranges and takes rule 4.
TEST(StoredPolyFilter, TextsOfTheRowChoice)
{
    struct Case {
        const char* name;
        int serial;
        const char* ref;
        const char* expected;
    };
    const Case cases[] = {
        {"rule 1 by Ref_No 36", 11, "36", "Ref_no=36 and ModelNo=5 and Performance='P' and RPMIGV=50"},
        {"rule 1 by text range 65..69", 11, "650", "Ref_no=650 and ModelNo=5 and Performance='P' and RPMIGV=50"},
        {"rule 1 by text range 222..225", 11, "2241", "Ref_no=2241 and ModelNo=5 and Performance='P' and RPMIGV=50"},
        {"226 lies between the ranges", 11, "226", "Ref_no=226 and ModelNo=0 and Performance='P' and RPMIGV=50"},
        {"rule 1 by text range 227..230", 11, "23", "Ref_no=23 and ModelNo=5 and Performance='P' and RPMIGV=50"},
        {"rule 1 by Ref_No 219", 11, "219", "Ref_no=219 and ModelNo=5 and Performance='P' and RPMIGV=50"},
        {"rule 1 by series 95 before ECO", 95, "10", "Ref_no=10 and ModelNo=5 and Performance='P' and RPMIGV=50"},
        {"rule 1 by series 21", 21, "10", "Ref_no=10 and ModelNo=5 and Performance='P' and RPMIGV=50"},
        {"rule 1 by series 151", 151, "10", "Ref_no=10 and ModelNo=5 and Performance='P' and RPMIGV=50"},
        {"rule 1 wins over series 22", 22, "36", "Ref_no=36 and ModelNo=5 and Performance='P' and RPMIGV=50"},
        {"rule 2 by series 22", 22, "10", "Ref_no=10 and ModelNo=5 and Performance='P' and RPMIGV=50 and ECO= 1"},
        {"rule 3 by series 8", 8, "10",
         "Ref_no=10 and ModelNo=5 and Performance='P' and RPMIGV=50 and ECO= 1 and partload= 57"},
        {"rule 3 by series 132", 132, "10",
         "Ref_no=10 and ModelNo=5 and Performance='P' and RPMIGV=50 and ECO= 1 and partload= 57"},
        {"rule 3 by Ref_No 212", 11, "212",
         "Ref_no=212 and ModelNo=5 and Performance='P' and RPMIGV=50 and ECO= 1 and partload= 57"},
        {"rule 4", 11, "10", "Ref_no=10 and ModelNo=0 and Performance='P' and RPMIGV=50"},
        {"rule 4 for a normalised kind", 11, "95", "Ref_no=95 and ModelNo=0 and Performance='P' and RPMIGV=50"},
    };
    // Every case passes the same other keys, so a change in the text can only come from the series
    // or the Ref_No.
    for (const auto& c : cases) {
        const auto f = StoredPoly15Filter(c.ref, "5", "P", "50", "57", "1", c.serial);
        // The result is optional; an empty one means the keys could not be turned into a filter.
        ASSERT_TRUE(f.has_value()) << c.name;
        EXPECT_EQ(f->toStdString(), c.expected) << c.name;
    }
    // The model filter always has the rule 1 form; it takes no series, part load or ECO.
    EXPECT_EQ(StoredPolyModelFilter("95", "8", "Pm", "50")->toStdString(),
              "Ref_no=95 and ModelNo=8 and Performance='Pm' and RPMIGV=50");

    // Keys that are not plain numbers give no filter at all; a quantity code
    // is always one quoted literal.
    EXPECT_FALSE(StoredPoly15Filter("36 or Ref_no>0", "5", "P", "50", "100", "0", 11));
    // An empty speed is not a number, so no filter is built although the rule uses the speed.
    EXPECT_FALSE(StoredPoly15Filter("10", "5", "P", "", "100", "0", 11));
    // Series 8 puts the part load into the text, so "1,5" with a comma refuses the whole filter.
    EXPECT_FALSE(StoredPoly15Filter("10", "5", "P", "50", "1,5", "0", 8));
    // Series 22 keeps the model in the text, so a model key "x" refuses it.
    EXPECT_FALSE(StoredPoly15Filter("10", "x", "P", "50", "100", "0", 22));
    // Refused spellings: a lone or doubled sign, a dot with no digit on one side, a trailing or
    // plus sign, an inner space, an exponent, and a digit outside ASCII.
    for (const char* key : {"-", "5.", ".5", "--5", "5-", "+5", "5 5", "1e3", "\u0665"})
        EXPECT_FALSE(StoredPolyModelFilter("95", key, "Pm", "50")) << key;
    // Accepted: spaces around the key are trimmed, a leading minus and a decimal part kept, and
    // leading zeros stay as written.
    EXPECT_EQ(StoredPolyModelFilter(" -95 ", "8.25", "Pm", "050")->toStdString(),
              "Ref_no=-95 and ModelNo=8.25 and Performance='Pm' and RPMIGV=050");
    // Series 11 with Ref_No 10 gives rule 4, hence ModelNo=0; the quotes in the quantity code are
    // doubled, so it stays one literal.
    EXPECT_EQ(StoredPoly15Filter("10", "5", "P' or 'a'='a", "50", "100", "0", 11)->toStdString(),
              "Ref_no=10 and ModelNo=0 and Performance='P'' or ''a''=''a' and RPMIGV=50");
}

TEST(StoredPolyFilter, TheSameKeysGiveTheSameTextInAnyOrder)
{
    // More keys than are kept, asked in turns and again in reverse.
    QList<std::array<QString, 4>> keys;
    // Four quantity codes times three models give twelve keys; the ones with model "x" must give
    // no filter every time they are asked.
    for (const char* performance : {"P", "Q", "Pm", "Pte"})
        for (const char* model : {"8", "12", "x"})
            keys.append({QStringLiteral("95"), QString::fromLatin1(model), QString::fromLatin1(performance),
                         QStringLiteral("50")});
    // Differs from a key above only by a leading space, which the text must not keep.
    keys.append({QStringLiteral(" 95"), QStringLiteral("8"), QStringLiteral("P"), QStringLiteral("50")});
    // Differs from a key above only in speed.
    keys.append({QStringLiteral("95"), QStringLiteral("8"), QStringLiteral("P"), QStringLiteral("60")});
    // The text each key must give, built by hand; it trims the Ref_No as the filter does.
    auto expected = [](const std::array<QString, 4>& k) -> std::optional<QString> {
        if (k[1] == QLatin1String("x"))
            return std::nullopt;
        return QStringLiteral("Ref_no=") + k[0].trimmed() + QStringLiteral(" and ModelNo=") + k[1] +
               QStringLiteral(" and Performance='") + k[2] + QStringLiteral("' and RPMIGV=") + k[3];
    };
    // Rounds 0 and 2 walk the keys forward and round 1 backward, so each key is asked after
    // different neighbours.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < keys.size(); ++i) {
            const auto& k = keys.at(round == 1 ? keys.size() - 1 - i : i);
            EXPECT_EQ(StoredPolyModelFilter(k[0], k[1], k[2], k[3]), expected(k))
                << k[0].toStdString() << " " << k[1].toStdString() << " " << k[2].toStdString();
        }
}

TEST(StoredPolyFilter, EveryKeyOfTheRowChoiceTellsTheTextsApart)
{
    // Keys that differ from the first in one key each, more than are kept,
    // asked in turns, again in reverse and once more. Every key that a rule
    // puts into the text gives its own text; a key that is not a number
    // gives none, where its rule needs it.
    struct Key {
        const char *ref, *model, *performance, *rpm, *load, *eco;
        int serial;
    };
    // Eighteen keys; each differs from the first ("10", "5", "P", "50", "57", "1" in series 8) in
    // one key, or pairs a series with a key that is not a number.
    const Key keys[] = {
        {"10", "5", "P", "50", "57", "1", 8},  {"212", "5", "P", "50", "57", "1", 8},
        {"10", "6", "P", "50", "57", "1", 8},  {"10", "5", "Q", "50", "57", "1", 8},
        {"10", "5", "P", "60", "57", "1", 8},  {"10", "5", "P", "50", "100", "1", 8},
        {"10", "5", "P", "50", "57", "0", 8},  {"10", "5", "P", "50", "57", "1", 132},
        {"10", "5", "P", "50", "57", "1", 22}, {"10", "5", "P", "50", "57", "0", 22},
        {"10", "5", "P", "50", "x", "1", 22},  {"10", "5", "P", "50", "x", "1", 8},
        {"10", "5", "P", "50", "57", "1", 11}, {"212", "5", "P", "50", "57", "1", 11},
        {"10", "5", "P", "50", "57", "1", 21}, {"36", "5", "P", "50", "57", "1", 22},
        {"10", "5", "P", "50", "57", "x", 21}, {"10", "5", "P", "50", "57", "x", 22},
    };
    // The rules rewritten for these keys: Ref_No 36 or series 21 take rule 1, series 11 takes rule
    // 4 unless the Ref_No is 212, and the rest need a numeric ECO and, outside series 22, a
    // numeric part load too.
    auto expected = [](const Key& k) -> std::optional<std::string> {
        const std::string ref = k.ref,
                          rest = std::string(" and Performance='") + k.performance + "' and RPMIGV=" + k.rpm;
        const bool isNumber[] = {std::string(k.load) != "x", std::string(k.eco) != "x"};
        if (ref == "36" || k.serial == 21)
            return "Ref_no=" + ref + " and ModelNo=" + k.model + rest;
        // Rule 4 puts neither ECO nor part load into the text, so it needs no check of them.
        if (k.serial == 11 && ref != "212")
            return "Ref_no=" + ref + " and ModelNo=0" + rest;
        // {"10","5","P","50","x","1",22} still gives a text, since series 22 leaves the part load
        // out; the same keys in series 8 give none.
        if (!isNumber[1] || (k.serial != 22 && !isNumber[0]))
            return std::nullopt;
        std::string text = "Ref_no=" + ref + " and ModelNo=" + k.model + rest + " and ECO= " + k.eco;
        // Series 22 stops after ECO; the other series go on with the part load.
        if (k.serial != 22)
            text += std::string(" and partload= ") + k.load;
        return text;
    };
    const int n = int(std::size(keys));
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < n; ++i) {
            const Key& k = keys[round == 1 ? n - 1 - i : i];
            const auto f = StoredPoly15Filter(k.ref, k.model, k.performance, k.rpm, k.load, k.eco, k.serial);
            // Made into std::optional<std::string> so it compares with expected() directly.
            const auto text = f ? std::optional<std::string>(f->toStdString()) : std::nullopt;
            EXPECT_EQ(text, expected(k)) << "round " << round << ": " << k.ref << " " << k.model << " " << k.performance
                                         << " " << k.rpm << " " << k.load << " " << k.eco << " " << k.serial;
        }
}

// PartLoadText must equal FloatToStr of the percentage for a repeated value, a changed one, a
// return to the first, and both signed zeros.
TEST(StoredPolyFilter, PartLoadTextIsTheTextOfEachPartLoadInTurn)
{
    // The same part load again, another, and the first back; both zeros.
    for (const double load : {0.57, 0.57, 1.0, 0.57, 0.255, 0.0, -0.0, 0.0, -0.0, 0.57})
        EXPECT_EQ(PartLoadText(load), FloatToStr(load * 100)) << load;
}

TEST(StoredPolyFilter, PartLoadTextAndNormalisedKinds)
{
    EXPECT_EQ(PartLoadText(0.57).toStdString(), "57");
    EXPECT_EQ(PartLoadText(1.0).toStdString(), "100");
    // 0.255 gives "25.5", so the percentage is not rounded to a whole number.
    EXPECT_EQ(PartLoadText(0.255).toStdString(), "25.5");
    for (const char* k : {"63", "64", "80", "81", "82", "86", "91", "92", "95", "219"})
        EXPECT_TRUE(StoredPolyNormalises(k)) << k;
    // The match is on the whole key: "950" and "9" are not normalised although "95" is, and an
    // empty key is not.
    for (const char* k : {"36", "100", "950", "9", ""})
        EXPECT_FALSE(StoredPolyNormalises(k)) << k;
}

TEST(StoredPolyFilter, QuarticTermOrder)
{
    // With x 2, y 3 and z 5 all 15 and all 35 terms have different values, so two terms taken in
    // the wrong order change the result.
    const double x = 2, y = 3, z = 5;
    // 15-term order: constant, x, y, then the quadratic, cubic and quartic terms, each degree in
    // falling powers of x.
    const double t15[15] = {1,
                            x,
                            y,
                            x * x,
                            x * y,
                            y * y,
                            x * x * x,
                            x * x * y,
                            x * y * y,
                            y * y * y,
                            x * x * x * x,
                            x * x * x * y,
                            x * x * y * y,
                            x * y * y * y,
                            y * y * y * y};
    for (int k = 0; k < 15; ++k) {
        std::array<double, 15> c{};
        // One coefficient at 1 and the rest 0 make the sum exactly term k.
        c[k] = 1;
        EXPECT_EQ(Poly15Sum(c, x, y), t15[k]) << "C" << k;
    }
    // 35-term order: the ten cubic x-y terms, then the ten terms with z up to degree 3 at 10 to
    // 19, the five quartic x-y terms at 20 to 24, and the quartic terms with z at 25 to 34.
    const double t35[35] = {1,
                            x,
                            y,
                            x * x,
                            x * y,
                            y * y,
                            x * x * x,
                            x * x * y,
                            x * y * y,
                            y * y * y,
                            z,
                            z * x,
                            z * y,
                            z * z,
                            z * x * x,
                            z * x * y,
                            z * y * y,
                            z * z * x,
                            z * z * y,
                            z * z * z,
                            x * x * x * x,
                            x * x * x * y,
                            x * x * y * y,
                            x * y * y * y,
                            y * y * y * y,
                            z * x * x * x,
                            z * x * x * y,
                            z * x * y * y,
                            z * y * y * y,
                            z * z * x * x,
                            z * z * x * y,
                            z * z * y * y,
                            z * z * z * x,
                            z * z * z * y,
                            z * z * z * z};
    for (int k = 0; k < 35; ++k) {
        std::array<double, 35> c{};
        c[k] = 1;
        EXPECT_EQ(Poly35Sum(c, x, y, z), t35[k]) << "C" << k;
    }
}

// For each rule, the fixture row of that rule is found and the rows that only
// another rule would take are not.
TEST_F(StoredPoly, RowChoiceByRule)
{
    struct Case {
        const char* name;
        int serial;
        const char* ref;
        const char* model;
        const char* perf;
        const char* rpm;
        const char* load;
        const char* eco;
        double expectedC0;  // -1: no row
    };
    // Where several rows match, the row stored first is expected: series 22 with ECO 1 matches C0
    // 4200 and 4300 and expects 4200, with ECO 0 matches 4100 and 4400 and expects 4100. Model 12
    // under Ref_No 212 finds nothing although a generic row at part load 57 exists, since rule 3
    // never uses ModelNo 0; model 12345 in series 11 is ignored by rule 4.
    const Case cases[] = {
        {"Ref_No 36: model row, ECO and part load ignored", 11, "36", "5", "P", "50", "100", "0", 1000},
        {"Ref_No 36: quantity code is exact", 11, "36", "5", "V", "50", "100", "0", 3000},
        {"Ref_No 36: speed", 11, "36", "5", "Pm", "60", "100", "0", -1},
        {"Ref_No 650 as text", 11, "650", "6", "P", "50", "100", "0", 1100},
        {"Series 95: model row, no ECO, no part load", 95, "10", "7", "P", "50", "57", "1", 4100},
        {"Series 22: ECO 1 chosen, part load ignored", 22, "10", "7", "P", "50", "100", "1", 4200},
        {"Series 22: ECO 0", 22, "10", "7", "P", "50", "57", "0", 4100},
        {"Series 8: ECO and part load", 8, "10", "7", "P", "50", "57", "1", 4300},
        {"Series 8: ECO 0 at 57 %", 8, "10", "7", "P", "50", "57", "0", 4400},
        {"Series 8: no row at 80 %", 8, "10", "7", "P", "50", "80", "0", -1},
        {"Ref_No 212 in series 11: part load", 11, "212", "9", "P", "50", "57", "0", 5200},
        {"Ref_No 212: full load", 11, "212", "9", "P", "50", "100", "0", 5100},
        {"Ref_No 212: never the generic row", 11, "212", "12", "P", "50", "57", "0", -1},
        {"Series 11: generic row", 11, "10", "7", "P", "50", "57", "1", 4000},
        {"Series 11: generic row only", 11, "10", "12345", "P", "50", "100", "0", 4000},
        {"Key that is not a number", 11, "36 or Ref_no>0", "5", "Q", "50", "100", "0", -1},
    };
    // Every case starts from the same model row, so the multiplier is always 1.
    for (const auto& c : cases) {
        // Multiplier 1: tbModel on a model whose P_Times / Q_Times are 1.
        positionOn(10, 7);
        EXPECT_DOUBLE_EQ(chosen(c.serial, c.ref, c.model, c.perf, c.rpm, c.load, c.eco), c.expectedC0) << c.name;
    }
}

TEST_F(StoredPoly, MultipliersAndTheStateLeftBehind)
{
    appState().SerialNo = 11;
    positionOn(36, 5);
    // C0 1000 gives 1.0, times P_Times 1.25 of model 5.
    EXPECT_DOUBLE_EQ(EvalPoly15("36", "5", "P", "50", "100", "0", 0, 0), 1.0 * 1.25);
    // C0 2000 gives 2.0, times Q_Times 0.8.
    EXPECT_DOUBLE_EQ(EvalPoly15("36", "5", "Q", "50", "100", "0", 0, 0), 2.0 * 0.8);
    // Pm and V rows take no model multiplier: C0 8000 and 3000 give 8.0 and 3.0.
    EXPECT_DOUBLE_EQ(EvalPoly15("36", "5", "Pm", "50", "100", "0", 0, 0), 8.0);
    EXPECT_DOUBLE_EQ(EvalPoly15("36", "5", "V", "50", "100", "0", 0, 0), 3.0);
    auto& dm = DMAllData();
    // The last call's filter stays on tbDataNEW with its row current, so code after an evaluation
    // sees the V row of Ref_No 36.
    EXPECT_TRUE(dm.tbDataNEW.Filtered());
    EXPECT_EQ(dm.tbDataNEW.Filter().toStdString(), "Ref_no=36 and ModelNo=5 and Performance='V' and RPMIGV=50");
    EXPECT_DOUBLE_EQ(dm.tbDataNEW.FieldByName("C0").AsFloat(), 3000);
    EXPECT_FALSE(dm.tbModel.Filtered());  // EvalPoly15 leaves the model table alone

    // EvalPoly15Pm multiplies a Pm value by the factor written here, and P and Q by the model's
    // own multipliers as EvalPoly15 does.
    EXPECT_DOUBLE_EQ(EvalPoly15Pm("36", "5", "Pm", "50", 0, 0), 8.0 * 1.019718726868986);
    EXPECT_DOUBLE_EQ(EvalPoly15Pm("36", "5", "P", "50", 0, 0), 1.0 * 1.25);
    EXPECT_DOUBLE_EQ(EvalPoly15Pm("36", "5", "Q", "50", 0, 0), 2.0 * 0.8);
    // Unlike EvalPoly15, EvalPoly15Pm leaves tbModel filtered on the model, which is why
    // positionOn switches that filter off.
    EXPECT_TRUE(dm.tbModel.Filtered());
    EXPECT_EQ(dm.tbModel.Filter().toStdString(), "ModelNo=5");
    EXPECT_EQ(dm.tbModel.FieldByName("ModelNo").AsInteger(), 5);

    // A key that is not a number chooses no row: the row of the call before
    // is not left in view.
    positionOn(36, 5);
    // Starts true so that the false below can only come from the call.
    bool ok = true;
    EXPECT_EQ(EvalPoly15("36", "", "V", "50", "100", "0", 0, 0, &ok), 0.0);
    EXPECT_FALSE(ok);
    // The table stays filtered, on a filter that matches nothing, rather than keeping the V row of
    // the call before.
    EXPECT_TRUE(dm.tbDataNEW.Filtered());
    EXPECT_EQ(dm.tbDataNEW.RecordCount(), 0);
    EXPECT_TRUE(dm.tbDataNEW.FieldByName("C0").IsNull());
}

TEST_F(StoredPoly, NormalisedAndPlainEvaluation)
{
    appState().SerialNo = 11;
    // Model 8 of Ref_No 95 has P_Times 2.0; in series 11 EvalPoly15 takes the generic row and
    // EvalPoly15Pm the model's row, both with Tem -5, Tes 10, Tcm 40, Tcs 20.
    positionOn(95, 8);
    // Row: 500 + 2000·x + 300·y with Tem -5, Tes 10, Tcm 40, Tcs 20.
    const double te = 5, tc = 50;
    // TE 5 gives x = (5 + 5) / 10 = 1 and TC 50 gives y = (50 − 40) / 20 = 0.5.
    const double xs = (te + 5) / 10, ys = (tc - 40) / 20;
    bool ok = false;
    // Worked: 500 + 2000 + 150 = 2650, / 1000 = 2.65, times 2.0 = 5.3.
    EXPECT_DOUBLE_EQ(EvalPoly15("95", "8", "P", "50", "100", "0", te, tc, &ok),
                     (500 + 2000 * xs + 300 * ys) / 1000 * 2.0);
    EXPECT_TRUE(ok);
    // EvalPoly15Pm takes the model's row and never normalises.
    EXPECT_DOUBLE_EQ(EvalPoly15Pm("95", "8", "P", "50", te, tc, &ok), (500 + 2000 * te + 300 * tc) / 1000 * 2.0);
    // The Pm value above, worked: 500 + 2000·5 + 300·50 = 25500, / 1000 = 25.5, times 2.0 = 51.
    EXPECT_TRUE(ok);
    // A plain kind evaluates at the temperatures themselves.
    positionOn(10, 7);
    // The generic row of Ref_No 10 has only C0 4000, so any temperatures give 4.0 at multiplier 1.
    EXPECT_DOUBLE_EQ(EvalPoly15("10", "7", "P", "50", "100", "0", te, tc), 4.0);

    // A normalised row without spread: 0, reported as not evaluated.
    EXPECT_EQ(EvalPoly15("95", "8", "Q", "50", "100", "0", te, tc, &ok), 0.0);
    // The Q row has Tes 0; the evaluation gives 0 and ok false rather than dividing by it.
    EXPECT_FALSE(ok);
    // No row: 0 both for a normalised and for a plain kind.
    EXPECT_EQ(EvalPoly15("95", "8", "P", "45", "100", "0", te, tc, &ok), 0.0);
    // No row is stored at speed 45.
    EXPECT_FALSE(ok);
    EXPECT_EQ(EvalPoly15Pm("95", "8", "V", "50", te, tc, &ok), 0.0);
    // Model 8 of Ref_No 95 has no V row.
    EXPECT_FALSE(ok);
}

TEST_F(StoredPoly, NegativeValuesClampedOnlyByEvalPoly15)
{
    appState().SerialNo = 11;
    positionOn(36, 5);
    bool ok = false;
    // C0 -5000 gives -5 at (0, 0), which EvalPoly15 turns into 0.
    EXPECT_EQ(EvalPoly15("36", "5", "Pe", "50", "100", "0", 0, 0, &ok), 0.0);
    EXPECT_TRUE(ok);  // a row was found: the 0 is the clamp
    // EvalPoly15Pm returns the negative value as it is, and a Pe row takes no P_Times.
    EXPECT_DOUBLE_EQ(EvalPoly15Pm("36", "5", "Pe", "50", 0, 0), -5.0);
    // 35-term: amp 2, normalised by Tem 0, Tes 1, Tcm 0, Tcs 1.
    EXPECT_DOUBLE_EQ(EvalPoly35("36", "5", "Pe", "50", 0, 0, 40), 2 * -5000.0 / 1000);
}

TEST_F(StoredPoly, ThirtyFiveTermQuartic)
{
    appState().SerialNo = 11;
    positionOn(36, 5);
    // C0 100, C1 10 (x), C2 20 (y), C10 30 (z), C34 40 (z⁴); amp 1.5;
    // x = (TE - 10) / 5, y = (TC - 40) / 10, z the speed unscaled.
    const double te = 0, tc = 45, z = 2;
    // x = (0 − 10) / 5 = −2 and y = (45 − 40) / 10 = 0.5.
    const double x = (te - 10) / 5, y = (tc - 40) / 10;
    // Worked: 100 − 20 + 10 + 60 + 640 = 790, so the expected value is 1.5 · 790 / 1000 = 1.185.
    const double sum = 100 + 10 * x + 20 * y + 30 * z + 40 * z * z * z * z;
    bool ok = false;
    EXPECT_DOUBLE_EQ(EvalPoly35("36", "5", "P", "30", te, tc, z, &ok), 1.5 * sum / 1000);
    EXPECT_TRUE(ok);
    // No model multiplier (P_Times is 1.25 here), tbModel left on the model.
    EXPECT_EQ(DMAllData().tbModel.Filter().toStdString(), "ModelNo=5");
    // Tes 0: 0 instead of a division by zero.
    EXPECT_EQ(EvalPoly35("36", "5", "Q", "30", te, tc, z, &ok), 0.0);
    EXPECT_FALSE(ok);
    // Missing row (speed step 40 not stored).
    EXPECT_EQ(EvalPoly35("36", "5", "P", "40", te, tc, z, &ok), 0.0);
    EXPECT_FALSE(ok);
}
