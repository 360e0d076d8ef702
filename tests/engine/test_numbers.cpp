#include "engine/base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
    for (const auto& [text, expected] : cases) {
        const auto got = StrToFloat(QString::fromLatin1(text));
        EXPECT_EQ(got.has_value(), expected.has_value()) << text;
        if (got && expected) {
            EXPECT_DOUBLE_EQ(*got, *expected) << text;
        }
    }
    EXPECT_DOUBLE_EQ(StrToFloatDef(QStringLiteral("x"), 7.0), 7.0);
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
