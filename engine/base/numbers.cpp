#include "engine/base/numbers.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>


namespace {

// The value's decimal digits (15 significant, no sign) and the power of ten
// of the first digit: value = d1.d2d3... * 10^exp10.
struct Decimal {
    std::string digits;   // empty for zero
    int exp10 = 0;
    bool negative = false;
};

Decimal decompose(double value)
{
    Decimal d;
    if (value == 0.0 || !std::isfinite(value))
        return d;
    d.negative = value < 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf looks like "1.23456789012345e+02"
    std::string s(buf);
    const auto e = s.find('e');
    d.exp10 = std::stoi(s.substr(e + 1));
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.digits.push_back(s[i]);
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero; a carry out of
// the first digit raises exp10. keep <= 0 may round up to a single "1".
void roundDigits(Decimal& d, int keep)
{
    if (keep < 0)
        d.digits.clear();
    if (keep < 0 || d.digits.empty())
        return;
    if (keep >= static_cast<int>(d.digits.size())) {
        while (!d.digits.empty() && d.digits.back() == '0')
            d.digits.pop_back();
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            d.exp10 += 1;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

char digitAt(const Decimal& d, int index)
{
    return (index >= 0 && index < static_cast<int>(d.digits.size())) ? d.digits[index] : '0';
}

struct Mask {
    int intZeros = 0;       // '0' before the point (minimum integer digits)
    int decZeros = 0;       // '0' after the point (always shown)
    int decHashes = 0;      // '#' after the point (shown when not zero)
    bool scientific = false;
    bool expAlwaysSign = false;  // "E+" rather than "E-"
    int expDigits = 0;
    QString prefix, suffix;      // literal text around the number
};

Mask parseMask(const QString& full)
{
    Mask m;
    QString mask = full.section(QLatin1Char(';'), 0, 0);
    int i = 0;
    const int n = mask.size();
    while (i < n && mask[i] != QLatin1Char('0') && mask[i] != QLatin1Char('#') && mask[i] != QLatin1Char('.'))
        m.prefix += mask[i++];
    bool afterPoint = false;
    for (; i < n; ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('0')) {
            (afterPoint ? m.decZeros : m.intZeros)++;
        } else if (c == QLatin1Char('#')) {
            if (afterPoint)
                m.decHashes++;
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            // thousands separators are not used by the program's masks
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < n &&
                   (mask[i + 1] == QLatin1Char('+') || mask[i + 1] == QLatin1Char('-'))) {
            m.scientific = true;
            m.expAlwaysSign = mask[i + 1] == QLatin1Char('+');
            i += 2;
            while (i < n && mask[i] == QLatin1Char('0')) {
                m.expDigits++;
                ++i;
            }
            m.suffix = mask.mid(i);
            break;
        } else {
            m.suffix = mask.mid(i);
            break;
        }
    }
    return m;
}

QString formatFixed(const Mask& m, double value)
{
    Decimal d = decompose(value);
    const int decimals = m.decZeros + m.decHashes;
    roundDigits(d, d.exp10 + 1 + decimals);
    QString intPart;
    if (!d.digits.empty() && d.exp10 >= 0)
        for (int k = 0; k <= d.exp10; ++k)
            intPart += QLatin1Char(digitAt(d, k));
    while (intPart.size() < m.intZeros)
        intPart.prepend(QLatin1Char('0'));
    QString frac;
    for (int k = 1; k <= decimals; ++k)
        frac += QLatin1Char(d.digits.empty() ? '0' : digitAt(d, d.exp10 + k));
    while (frac.size() > m.decZeros && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString out = intPart;
    if (!frac.isEmpty())
        out += QLatin1Char('.') + frac;
    if (out.isEmpty())
        out = QStringLiteral("0");
    if (d.negative && !d.digits.empty())
        out.prepend(QLatin1Char('-'));
    return m.prefix + out + m.suffix;
}

QString formatScientific(const Mask& m, double value)
{
    Decimal d = decompose(value);
    const int intDigits = std::max(1, m.intZeros);
    const int decimals = m.decZeros + m.decHashes;
    roundDigits(d, intDigits + decimals);
    const int exponent = d.digits.empty() ? 0 : d.exp10 - (intDigits - 1);
    QString mant;
    for (int k = 0; k < intDigits; ++k)
        mant += QLatin1Char(digitAt(d, k));
    QString frac;
    for (int k = 0; k < decimals; ++k)
        frac += QLatin1Char(digitAt(d, intDigits + k));
    while (frac.size() > m.decZeros && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString out = mant;
    if (!frac.isEmpty())
        out += QLatin1Char('.') + frac;
    QString exp = QString::number(std::abs(exponent));
    while (exp.size() < m.expDigits)
        exp.prepend(QLatin1Char('0'));
    if (exponent < 0)
        exp.prepend(QLatin1Char('-'));
    else if (m.expAlwaysSign)
        exp.prepend(QLatin1Char('+'));
    out += QLatin1Char('E') + exp;
    if (d.negative && !d.digits.empty())
        out.prepend(QLatin1Char('-'));
    return m.prefix + out + m.suffix;
}

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

} // namespace

QString FormatFloat(const QString& mask, double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const Mask m = parseMask(mask);
    return m.scientific ? formatScientific(m, value) : formatFixed(m, value);
}

QString FloatToStr(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    Decimal d = decompose(value);
    if (d.digits.empty())
        return QStringLiteral("0");
    roundDigits(d, 15);  // drops trailing zeros
    QString out;
    if (d.exp10 >= 15 || d.exp10 < -5) {
        out += QLatin1Char(d.digits[0]);
        if (d.digits.size() > 1)
            out += QLatin1Char('.') + QString::fromLatin1(d.digits.substr(1).c_str());
        out += QLatin1Char('E') + QString::number(d.exp10);
    } else if (d.exp10 < 0) {
        out = QStringLiteral("0.") + QString(-d.exp10 - 1, QLatin1Char('0')) +
              QString::fromLatin1(d.digits.c_str());
    } else {
        for (int k = 0; k <= d.exp10; ++k)
            out += QLatin1Char(digitAt(d, k));
        if (static_cast<int>(d.digits.size()) > d.exp10 + 1)
            out += QLatin1Char('.') + QString::fromLatin1(d.digits.substr(d.exp10 + 1).c_str());
    }
    if (d.negative)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString IntToStr(long long value)
{
    return QString::number(value);
}

std::optional<double> StrToFloat(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    std::string s = t.toStdString();
    const char* begin = s.c_str();
    if (*begin == '+')
        ++begin;
    double v = 0;
    const auto r = std::from_chars(begin, s.c_str() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.c_str() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<long long> StrToInt(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d+$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return v;
}

double StrToFloatDef(const QString& text, double fallback)
{
    return StrToFloat(text).value_or(fallback);
}

long long StrToIntDef(const QString& text, long long fallback)
{
    return StrToInt(text).value_or(fallback);
}

namespace {

// A whole-numbered double as long long when it lies in the range: -2^63 is
// exact as a double, 2^63 is the first value above the range.
std::optional<long long> wholeToLongLong(double whole)
{
    constexpr double lo = -9223372036854775808.0;
    constexpr double hi = 9223372036854775808.0;
    if (!(whole >= lo && whole < hi))
        return std::nullopt;
    return static_cast<long long>(whole);
}

long long saturated(double whole)
{
    if (const auto v = wholeToLongLong(whole))
        return *v;
    if (std::isnan(whole))
        return 0;
    return whole < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
}

} // namespace

long long Round(double value)
{
    return saturated(std::nearbyint(value));
}

std::optional<long long> RoundChecked(double value)
{
    return wholeToLongLong(std::nearbyint(value));
}

std::optional<long long> TruncChecked(double value)
{
    return wholeToLongLong(std::trunc(value));
}

std::optional<long long> StrToTruncated(const QString& text)
{
    const auto v = StrToFloat(text);
    return v ? TruncChecked(*v) : std::nullopt;
}

std::optional<int> TruncToInt(double value)
{
    const double whole = std::trunc(value);
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(whole);
}

double RoundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(value * scale) / scale;
}

long long Trunc(double value)
{
    return saturated(std::trunc(value));
}


