#include "engine/base/numbers.h"
#include "fixtures/decimalcomma.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

struct FormatCase {
    const char* mask;
    double value;
    const char* expected;
};

TEST(Numbers, FormatFloatMasks)
{
    const FormatCase cases[] = {
        {"0.00", 0.125, "0.13"},  // a tie rounds away from zero
        {"0.00", 2.675, "2.68"},  // decided on the 15-digit decimal form
        {"0.00", -0.125, "-0.13"},
        {"0.00", -0.001, "0.00"},  // no negative zero
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"0.0", 99.95, "100.0"},
        {"0.0", 45.0, "45.0"},
        {"0.000", 1.0005, "1.001"},
        {"0.0000", 3.14159265, "3.1416"},
        {"0.0000000", 1.0 / 3.0, "0.3333333"},
        {"0.00", 1234567.891, "1234567.89"},
        {"##0.00", 5.5, "5.50"},
        {"##0.00", 0.5, "0.50"},
        {"##0.00", 12345.678, "12345.68"},
        {"0.000000E+00", 1234.5, "1.234500E+03"},
        {"0.000000E+00", -0.00012345678, "-1.234568E-04"},
        {"0.000000E+00", 0.0, "0.000000E+00"},
        {"0.000000E+00", 9.9999999, "1.000000E+01"},
        {"0.000000E+00", 1e-120, "1.000000E-120"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.mask), c.value).toStdString(), c.expected)
            << c.mask << " " << c.value;
}

namespace {

// Compares FormatFloat with the reference path over values and masks; the
// first few differences are kept for the failure message.
struct Agreement {
    long long compared = 0;
    long long differing = 0;
    std::string firstDifferences;

    void check(const QString& mask, double value)
    {
        ++compared;
        const QString quick = FormatFloat(mask, value);
        const QString reference = FormatFloatReference(mask, value);
        if (quick == reference)
            return;
        if (++differing <= 10) {
            char v[40];
            std::snprintf(v, sizeof v, "%.17g", value);
            firstDifferences += "\n  \"" + mask.toStdString() + "\" " + v + ": " + quick.toStdString() +
                                " instead of " + reference.toStdString();
        }
    }
    void check(const std::vector<QString>& masks, double value)
    {
        for (const QString& mask : masks) {
            check(mask, value);
            check(mask, -value);
        }
    }
};

// The value and its neighbours `ulps` steps below and above.
std::vector<double> withNeighbours(double value, int ulps)
{
    std::vector<double> out{value};
    double below = value, above = value;
    for (int i = 0; i < ulps; ++i) {
        below = std::nextafter(below, -DBL_MAX);
        above = std::nextafter(above, DBL_MAX);
        out.push_back(below);
        out.push_back(above);
    }
    return out;
}

}  // namespace

// FormatFloat takes a quicker road than the reference path where it can show
// that the text comes out the same; these are the values where it could go
// wrong: ties of every decimal place and the values right around them, values
// a hair from a tie in relative terms, figures that round to zero (no sign),
// the largest values of that road and beyond, and random values of every size,
// under every mask the program uses and a few more shapes of mask.
TEST(Numbers, FormatFloatGivesTheReferenceTextForAnyValue)
{
    const std::vector<QString> programMasks = {
        QStringLiteral("0"),           QStringLiteral("0.0"),       QStringLiteral("0.00"),
        QStringLiteral("0.000"),       QStringLiteral("0.0000"),    QStringLiteral("0.00000"),
        QStringLiteral("0.000000"),    QStringLiteral("0.0000000"), QStringLiteral("##0.00"),
        QStringLiteral("##0.0"),       QStringLiteral("#0.0"),      QString(),
        QStringLiteral("0.000000E+00")};
    const std::vector<QString> otherMasks = {QStringLiteral("#.##"),
                                             QStringLiteral("0.0#"),
                                             QStringLiteral("000.00"),
                                             QStringLiteral("#"),
                                             QStringLiteral("(0.00 kW)"),
                                             QStringLiteral("0.00;(0.00)"),
                                             QStringLiteral("0,000.0"),
                                             QStringLiteral("0.") + QString(17, u'0'),
                                             QStringLiteral("0.") + QString(18, u'0'),
                                             QStringLiteral("0.") + QString(19, u'0'),
                                             QStringLiteral("0.") + QString(24, u'0')};
    std::vector<QString> allMasks = programMasks;
    allMasks.insert(allMasks.end(), otherMasks.begin(), otherMasks.end());

    Agreement a;
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    // Values with a story: ties decided on the 15-digit form (2.675 is
    // 2.67499999... in binary), figures that round to nothing, the smallest
    // and largest doubles, the edges of exact whole numbers.
    for (const double v : {0.0,
                           0.125,
                           2.675,
                           1.005,
                           0.04,
                           0.05,
                           0.049999999999999996,
                           99.95,
                           0.5,
                           1.5,
                           2.5,
                           1e-300,
                           5e-324,
                           DBL_MAX,
                           9007199254740992.0,
                           9007199254740993.0,
                           4503599627370495.5,
                           1e13,
                           1e15,
                           1e16,
                           1e22,
                           1e23,
                           123456789012345.67,
                           0.57 * 100,
                           1.0 / 3,
                           2.0 / 3})
        for (const double w : withNeighbours(v, 2))
            a.check(allMasks, w);

    // Ties of 0 to 8 decimals, (k + 1/2) / 10^d, with whole parts k of every
    // size up to and past the end of the quick road; each
    // with its neighbours and with values off by a few parts in 10^15 to 10^11.
    const double relative[] = {1e-15, 3e-15, 5e-15, 6e-15, 1e-14, 5e-14, 1e-13, 1e-12, 2e-12, 1e-11};
    for (int d = 0; d <= 8; ++d) {
        const double scale = std::pow(10.0, d);
        std::vector<double> wholes = {0, 1, 2, 9, 10, 99, 100, 123, 999, 1234, 99999, 12345678};
        for (int i = 0; i < 150; ++i)
            wholes.push_back(std::floor(std::pow(10.0, unit(random) * 16) / scale * (1 + unit(random))));
        for (const double top : {1e11, 1e13, 9007199254740992.0})
            for (const double k : {top / scale - 1, top / scale, top / scale + 1})
                wholes.push_back(std::floor(k));
        for (const double k : wholes) {
            const double tie = (k + 0.5) / scale;
            for (const double w : withNeighbours(tie, 3))
                a.check(programMasks, w);
            for (const double r : relative) {
                a.check(programMasks, tie * (1 + r));
                a.check(programMasks, tie * (1 - r));
            }
            // The decimal figures themselves, k / 10^d.
            for (const double w : withNeighbours(k / scale, 1))
                a.check(programMasks, w);
        }
    }
    // Around the end of the quick road and beyond: 10^11, 10^13 and 2^53, each
    // over 10^d.
    for (int d = 0; d <= 19; ++d)
        for (const double top : {1e11, 1e13, 9007199254740992.0})
            for (const double w : withNeighbours(top / std::pow(10.0, d), 4))
                a.check(allMasks, w);

    // Random values of every size from 1e-20 to 1e20 (each under the
    // program's masks in turn, and the other masks now and then), and random
    // bit patterns.
    for (int e = -20; e <= 20; ++e) {
        for (int i = 0; i < 6000; ++i) {
            const double v = (1 + 9 * unit(random)) * std::pow(10.0, e);
            a.check(programMasks[static_cast<size_t>(i) % programMasks.size()], v);
            a.check(programMasks[static_cast<size_t>(i + 3) % programMasks.size()], -v);
            if (i % 8 == 0)
                a.check(otherMasks[static_cast<size_t>(i / 8) % otherMasks.size()], v);
        }
    }
    for (int i = 0; i < 20000; ++i) {
        const auto bits = random();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            a.check(allMasks[static_cast<size_t>(i) % allMasks.size()], v);
    }

    EXPECT_GT(a.compared, 1500000);
    EXPECT_EQ(a.differing, 0) << a.differing << " of " << a.compared << " texts differ:" << a.firstDifferences;
}

TEST(Numbers, FloatToStrShortestGeneral)
{
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {57.0, "57"},
        {0.57 * 100, "57"},  // 56.99999999999999 at 15 digits
        {-12.5, "-12.5"},
        {0.1, "0.1"},
        {3.861021585424e-7, "3.861021585424E-7"},
        {0.00001, "0.00001"},
        {0.000012, "0.000012"},
        {0.0000012, "1.2E-6"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
    };
    for (const auto& [v, expected] : cases)
        EXPECT_EQ(FloatToStr(v).toStdString(), expected) << v;
}

TEST(Numbers, StrToFloatIsStrict)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12.5", 12.5},
        {" 12.5 ", 12.5},
        {"-3", -3.0},
        {"+4.", 4.0},
        {".5", 0.5},
        {"2E-1", 0.2},
        {"1e3", 1000.0},
        {"1,5", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12.5x", std::nullopt},
        {"1.2.3", std::nullopt},
        {"Auto", std::nullopt},
        {"-", std::nullopt},
        {"1e", std::nullopt},
        {"1e999", std::nullopt},
        {".", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"1e+", std::nullopt},
        {"e5", std::nullopt},
        {"1 2", std::nullopt},
        {"1.e2", 100.0},
        {" -.5 ", -0.5},
        {"+1.5E+2", 150.0},
        {"0012", 12.0},
    };
    // A number in a file reads by the same rule, also on a desktop whose
    // numbers use a decimal comma.
    auto check = [&] {
        for (const auto& [text, expected] : cases) {
            for (const auto& got : {StrToFloat(QString::fromLatin1(text)), FileTextToFloat(text)}) {
                EXPECT_EQ(got.has_value(), expected.has_value()) << text;
                if (got && expected) {
                    EXPECT_DOUBLE_EQ(*got, *expected) << text;
                }
            }
        }
    };
    check();
    {
        const DecimalCommaLocale comma(kDecimalCommaLocales[0]);
        ASSERT_TRUE(comma.active()) << comma.why().toStdString();
        check();
    }
    EXPECT_DOUBLE_EQ(StrToFloatDef(QStringLiteral("x"), 7.0), 7.0);
    EXPECT_EQ(FileTextToFloat(std::string_view("12.5\0", 5)), std::nullopt);
}

// Numbers written into files: printf's "%.*f" and "%.*g" of the C locale,
// whatever locale the C library was given.
TEST(Numbers, FileNumbersAreWrittenWithADecimalPoint)
{
    const DecimalCommaLocale comma(kDecimalCommaLocales[1]);
    ASSERT_TRUE(comma.active()) << comma.why().toStdString();
    EXPECT_EQ(FileFloatText(-50.0, 2), "-50.00");
    EXPECT_EQ(FileFloatText(10.104999, 3), "10.105");
    EXPECT_EQ(FileFloatText(0.5, 0), "0");
    EXPECT_EQ(FileFloatGeneral(1234.5678, 6), "1234.57");
    EXPECT_EQ(FileFloatGeneral(1e-7, 10), "1e-07");
    EXPECT_EQ(FileFloatGeneral(0.1, 17), "0.10000000000000001");
}

TEST(Numbers, StrToIntIsStrict)
{
    EXPECT_EQ(StrToInt(QStringLiteral("42")), 42);
    EXPECT_EQ(StrToInt(QStringLiteral("-7")), -7);
    EXPECT_EQ(StrToInt(QStringLiteral(" 3 ")), 3);
    EXPECT_FALSE(StrToInt(QStringLiteral("3.0")));
    EXPECT_FALSE(StrToInt(QStringLiteral("")));
    EXPECT_FALSE(StrToInt(QStringLiteral("12a")));
    EXPECT_FALSE(StrToInt(QStringLiteral("99999999999")));
    EXPECT_EQ(StrToInt(QStringLiteral("+5")), 5);
    EXPECT_FALSE(StrToInt(QStringLiteral("+")));
    EXPECT_FALSE(StrToInt(QStringLiteral("-")));
    EXPECT_FALSE(StrToInt(QStringLiteral("1 2")));
    // Digits of other scripts are no number here.
    EXPECT_FALSE(StrToInt(QString::fromUtf8("\u0663")));
    EXPECT_FALSE(StrToFloat(QString::fromUtf8("\u0663.5")));
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 5), 5);
}

TEST(Numbers, RoundHalfToEvenAndTruncTowardZero)
{
    const std::pair<double, long long> rounds[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2},  {-3.5, -4},
                                                   {0.5, 0}, {1.5, 2}, {2.4999, 2}, {-0.6, -1}};
    for (const auto& [v, r] : rounds)
        EXPECT_EQ(Round(v), r) << v;
    const std::pair<double, long long> truncs[] = {{2.9, 2}, {-2.9, -2}, {0.0, 0}, {-0.1, 0}};
    for (const auto& [v, r] : truncs)
        EXPECT_EQ(Trunc(v), r) << v;
    EXPECT_DOUBLE_EQ(RoundTo(3.25, 1), 3.2);    // 32.5 -> 32
    EXPECT_DOUBLE_EQ(RoundTo(3.75, 1), 3.8);    // 37.5 -> 38
    EXPECT_DOUBLE_EQ(RoundTo(5.0005, 3), 5.0);  // 5000.4999... -> 5000
}

// Values beyond the range of long long (a table holding -1e300, "1e308"
// typed as a speed): the checked conversions refuse them, Round and Trunc
// stay defined and give the end of the range (0 for NaN). Under the
// sanitizer build a conversion out of range would abort here.
TEST(Numbers, OutOfRangeValuesAreRefusedBeforeConversion)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr long long lo = std::numeric_limits<long long>::min();
    constexpr long long hi = std::numeric_limits<long long>::max();
    struct Case {
        double v;
        long long saturated;
    } outside[] = {{-1e300, lo},
                   {1e300, hi},
                   {1e308, hi},
                   {inf, hi},
                   {-inf, lo},
                   {nan, 0},
                   {9223372036854775808.0, hi},
                   {-9223372036854777856.0, lo}};
    for (const Case& c : outside) {
        SCOPED_TRACE(c.v);
        EXPECT_FALSE(RoundChecked(c.v));
        EXPECT_FALSE(TruncChecked(c.v));
        EXPECT_FALSE(TruncToInt(c.v));
        EXPECT_EQ(Round(c.v), c.saturated);
        EXPECT_EQ(Trunc(c.v), c.saturated);
    }
    EXPECT_EQ(RoundChecked(-9223372036854775808.0), lo);
    EXPECT_EQ(TruncChecked(-2.9), -2);
    EXPECT_EQ(RoundChecked(2.5), 2);
    EXPECT_EQ(TruncToInt(2147483647.9), 2147483647);
    EXPECT_EQ(TruncToInt(-2147483648.9), -2147483647 - 1);
    EXPECT_FALSE(TruncToInt(2147483648.0));

    // Texts: an entry beyond the range counts as no number.
    for (const char* text : {"1e308", "-1e300", "1e19", "x", ""})
        EXPECT_FALSE(StrToTruncated(QString::fromLatin1(text))) << text;
    EXPECT_EQ(StrToTruncated(QStringLiteral("59.9")), 59);
    EXPECT_EQ(StrToTruncated(QStringLiteral("-1e18")), -1000000000000000000LL);
}
