#pragma once
// Number parsing and formatting shared by the whole program.
//
// The rules are those the users' figures are written with:
//  - FormatFloat(value, mask): masks such as "0", "0.0", "0.00", "##0.00",
//    "0.000000E+00". Digits are rounded half away from zero on the value's
//    15-significant-digit decimal form, so 0.125 -> "0.13" and 2.675 -> "2.68".
//  - FloatToStr: shortest general form with up to 15 significant digits,
//    scientific ("3.861021585424E-7") below 1e-5 or at 1e15 and above.
//  - StrToFloat / StrToInt: the whole text (blanks around it allowed), '.' as
//    the decimal point; anything else is an error value, never an exception.
//  - FileTextToFloat / FileFloatText / FileFloatGeneral: numbers in files
//    (tables, the tools' outputs), read and written with '.' whatever locale
//    the C library was given: the toolkit sets the user's at start, and a
//    Russian or German desktop uses a decimal comma.
//  - Round: half to even (Round(2.5) = 2, Round(3.5) = 4). Trunc: toward zero.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

QString FormatFloat(const QString& mask, double value);
// The same text, always worked out digit by digit from the 15-significant-
// digit form. FormatFloat takes a quicker road where it can prove that the
// text is the same; this one is kept to check that it is.
QString FormatFloatReference(const QString& mask, double value);
QString FloatToStr(double value);
QString IntToStr(long long value);

std::optional<double> StrToFloat(const QString& text);
std::optional<long long> StrToInt(const QString& text);
// Parses like StrToFloat; returns `fallback` when the text is not a number.
double StrToFloatDef(const QString& text, double fallback);
long long StrToIntDef(const QString& text, long long fallback);

// A number stored in a file as bytes, by StrToFloat's rule (the whole text,
// ASCII blanks around it allowed, '.' as the decimal point); nothing when it
// is not a finite number.
std::optional<double> FileTextToFloat(std::string_view text);
// "%.*f" and "%.*g" of the C locale: `decimals` places (0 to 60), or
// `significantDigits` (1 to 17) in the shortest of fixed and scientific form.
std::string FileFloatText(double value, int decimals);
std::string FileFloatGeneral(double value, int significantDigits);

// Round and Trunc of a value outside the range of long long (or not a
// number) would be undefined; they give the nearest end of the range (0 for
// NaN) instead. Where such a value can come from outside (the tables, an
// entry), convert with RoundChecked / TruncChecked and refuse it.
long long Round(double value);
// Round to `decimals` places, half to even on the binary value
// (the rounding applied to superheat and liquid entries, Vi, ...).
double RoundTo(double value, int decimals);
long long Trunc(double value);
// Nothing when the value is not finite or its rounded or truncated whole
// number lies outside the range of long long.
std::optional<long long> RoundChecked(double value);
std::optional<long long> TruncChecked(double value);
// The same for int: the whole number within the range of int.
std::optional<int> TruncToInt(double value);
// A text as StrToFloat reads it, truncated toward zero; nothing when it is
// not a number or its whole part lies outside the range of long long.
std::optional<long long> StrToTruncated(const QString& text);
