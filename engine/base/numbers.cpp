#include "engine/base/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace {

// The value's decimal digits (15 significant, no sign) and the power of ten
// of the first digit: value = d1.d2d3... * 10^exp10.
struct Decimal {
    std::string digits;  // empty for zero
    int exp10 = 0;
    bool negative = false;
};

Decimal decompose(double value)
{
    Decimal d;
    if (value == 0.0 || !std::isfinite(value))
        return d;
    d.negative = value < 0;
    // The digits printf's "%.14e" gives (to_chars with a precision rounds
    // exactly as printf does): "1.23456789012345e+02".
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const char* e = std::find(buf, r.ptr, 'e');
    int exp10 = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), r.ptr, exp10);
    d.exp10 = exp10;
    d.digits.reserve(15);
    for (const char* c = buf; c < e; ++c)
        if (*c != '.')
            d.digits.push_back(*c);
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
    int intZeros = 0;   // '0' before the point (minimum integer digits)
    int decZeros = 0;   // '0' after the point (always shown)
    int decHashes = 0;  // '#' after the point (shown when not zero)
    bool scientific = false;
    bool expAlwaysSign = false;  // "E+" rather than "E-"
    int expDigits = 0;
    QString prefix, suffix;  // literal text around the number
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

// The masks a program uses are few, and a rating formats with two or three
// of them: each is parsed once and kept among the last few used, found again
// by comparing its short text (cheaper than hashing it).
const Mask& cachedMask(const QString& full)
{
    struct Slot {
        QString text;
        Mask mask;
    };
    constexpr int kSlots = 8;
    thread_local std::array<Slot, kSlots> recent;
    thread_local int filled = 0;
    thread_local int next = 0;
    const QChar* const text = full.constData();
    const qsizetype size = full.size();
    for (int i = 0; i < filled; ++i) {
        const Slot& slot = recent[static_cast<size_t>(i)];
        if (slot.text.size() == size && std::equal(text, text + size, slot.text.constData()))
            return slot.mask;
    }
    Slot& slot = recent[static_cast<size_t>(next)];
    slot.text = full;
    slot.mask = parseMask(full);
    next = (next + 1) % kSlots;
    if (filled < kSlots)
        ++filled;
    return slot.mask;
}

// The fixed-point text worked out digit by digit from the value's
// 15-significant-digit form: formatFixed's text where its quick rounding
// proves nothing, and FormatFloatReference's.
QString formatFixedReference(const Mask& m, double value)
{
    Decimal d = decompose(value);
    const int decimals = m.decZeros + m.decHashes;
    roundDigits(d, d.exp10 + 1 + decimals);
    // Sign, integer digits (at least intZeros), point and decimals, built
    // in one buffer.
    std::string out;
    out.reserve(static_cast<size_t>(std::max(0, std::max(d.exp10 + 1, m.intZeros) + decimals + 3)));
    if (d.negative && !d.digits.empty())
        out.push_back('-');
    const int intDigits = (!d.digits.empty() && d.exp10 >= 0) ? d.exp10 + 1 : 0;
    for (int k = intDigits; k < m.intZeros; ++k)
        out.push_back('0');
    for (int k = 0; k < intDigits; ++k)
        out.push_back(digitAt(d, k));
    const size_t point = out.size();
    out.push_back('.');
    for (int k = 1; k <= decimals; ++k)
        out.push_back(d.digits.empty() ? '0' : digitAt(d, d.exp10 + k));
    int shown = decimals;
    while (shown > m.decZeros && out.back() == '0') {
        out.pop_back();
        --shown;
    }
    if (shown == 0)
        out.resize(point);
    if (intDigits == 0 && m.intZeros == 0 && shown == 0)
        out.assign(1, '0');  // (a negative figure that rounds to nothing shows no sign)
    QString text = QString::fromLatin1(out.data(), qsizetype(out.size()));
    if (m.prefix.isEmpty() && m.suffix.isEmpty())
        return text;
    return m.prefix + text + m.suffix;
}

// Powers of ten that are exact as doubles and as 64-bit whole numbers.
constexpr int kMaxQuickDecimals = 18;
constexpr std::array<double, kMaxQuickDecimals + 1> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                                              1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// |value| * 10^decimals rounded half away from zero, as the digits of the
// 15-significant-digit form would round it, worked out from the binary
// product y alone; nothing when that cannot be proved.
//
// The 15-digit form differs from the value by at most 5e-15 of it and y from
// the exact product by at most 2^-53 of it, so the two round alike unless y's
// fraction lies within about 5.2e-15 * y of one half; a margin of 1e-12 * y is
// left. Below 1e11 the whole number has at most 11 digits, so the 15-digit
// form is indeed rounded at that place, and y's fraction is exact.
std::optional<std::uint64_t> quickScaledWhole(double value, int decimals)
{
    if (decimals > kMaxQuickDecimals)
        return std::nullopt;
    const double y = std::fabs(value) * kPow10[static_cast<size_t>(decimals)];
    if (!(y < 1e11))
        return std::nullopt;
    const auto whole = static_cast<std::uint64_t>(y);
    const double fraction = y - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) <= y * 1e-12)
        return std::nullopt;
    return whole + (fraction > 0.5 ? 1 : 0);
}

// The fixed-point text of a rounded figure: `digits` holds its `intDigits`
// whole digits (none when the whole part is zero) and then its `decimals`
// decimals; `negative` only when the figure is not zero.
QString fixedText(const Mask& m, bool negative, const char* digits, int intDigits, int decimals)
{
    int shown = decimals;
    while (shown > m.decZeros && digits[intDigits + shown - 1] == '0')
        --shown;
    const int intWidth = std::max(intDigits, m.intZeros);
    QString text;
    if (intWidth == 0 && shown == 0) {
        text = QStringLiteral("0");
    } else {
        text = QString((negative ? 1 : 0) + intWidth + (shown > 0 ? 1 + shown : 0), Qt::Uninitialized);
        QChar* out = text.data();
        if (negative)
            *out++ = QLatin1Char('-');
        for (int k = intDigits; k < m.intZeros; ++k)
            *out++ = QLatin1Char('0');
        for (int k = 0; k < intDigits; ++k)
            *out++ = QLatin1Char(digits[k]);
        if (shown > 0) {
            *out++ = QLatin1Char('.');
            for (int k = 0; k < shown; ++k)
                *out++ = QLatin1Char(digits[intDigits + k]);
        }
    }
    if (m.prefix.isEmpty() && m.suffix.isEmpty())
        return text;
    return m.prefix + text + m.suffix;
}

QString formatFixed(const Mask& m, double value)
{
    const int decimals = m.decZeros + m.decHashes;
    if (const auto scaled = quickScaledWhole(value, decimals)) {
        // The whole number's digits, with zeros in front up to the decimals.
        char buf[48];
        char* digits = buf + 24;
        int count = 0;
        if (*scaled != 0) {
            const auto r = std::to_chars(digits, buf + sizeof buf, *scaled);
            count = static_cast<int>(r.ptr - digits);
        }
        while (count < decimals) {
            *--digits = '0';
            ++count;
        }
        return fixedText(m, *scaled != 0 && value < 0, digits, count - decimals, decimals);
    }
    // Where the quick rounding proves nothing: digit by digit.
    return formatFixedReference(m, value);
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

}  // namespace

QString FormatFloat(const QString& mask, double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const Mask& m = cachedMask(mask);
    return m.scientific ? formatScientific(m, value) : formatFixed(m, value);
}

QString FormatFloatReference(const QString& mask, double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const Mask& m = cachedMask(mask);
    return m.scientific ? formatScientific(m, value) : formatFixedReference(m, value);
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
        out = QStringLiteral("0.") + QString(-d.exp10 - 1, QLatin1Char('0')) + QString::fromLatin1(d.digits.c_str());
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

namespace {

// The character at `i` of a text or of a byte string, as a UTF-16 unit (a
// byte is taken as Latin-1, so no byte above 0x7F passes for a digit).
char16_t unitAt(QStringView t, qsizetype i)
{
    return t[i].unicode();
}

char16_t unitAt(std::string_view t, qsizetype i)
{
    return static_cast<unsigned char>(t[size_t(i)]);
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Digits from `i` on; the index after them.
template <class View>
qsizetype skipDigits(View t, qsizetype i)
{
    while (i < qsizetype(t.size()) && isDigit(unitAt(t, i)))
        ++i;
    return i;
}

// An optional sign at `i`; the index after it.
template <class View>
qsizetype skipSign(View t, qsizetype i)
{
    return i < qsizetype(t.size()) && (unitAt(t, i) == u'+' || unitAt(t, i) == u'-') ? i + 1 : i;
}

// A decimal number as typed: [+-] (digits [. digits] | . digits) [e [+-] digits],
// ASCII digits only.
template <class View>
bool isDecimalNumber(View t)
{
    const qsizetype size = qsizetype(t.size());
    qsizetype i = skipSign(t, 0);
    const qsizetype intStart = i;
    i = skipDigits(t, i);
    const bool intDigits = i > intStart;
    if (i < size && unitAt(t, i) == u'.') {
        const qsizetype fracStart = ++i;
        i = skipDigits(t, i);
        if (!intDigits && i == fracStart)
            return false;
    } else if (!intDigits) {
        return false;
    }
    if (i < size && (unitAt(t, i) == u'e' || unitAt(t, i) == u'E')) {
        const qsizetype expStart = skipSign(t, i + 1);
        i = skipDigits(t, expStart);
        if (i == expStart)
            return false;
    }
    return i == size;
}

// A whole number as typed: [+-] digits, ASCII digits only.
bool isWholeNumber(QStringView t)
{
    const qsizetype start = skipSign(t, 0);
    const qsizetype end = skipDigits(t, start);
    return end > start && end == t.size();
}

// The value of a text that isDecimalNumber accepted (ASCII only). from_chars
// reads '.' whatever the C library's locale says.
std::optional<double> decimalValue(std::string_view t)
{
    const char* begin = t.data();
    const char* end = begin + t.size();
    if (*begin == '+')
        ++begin;
    double v = 0;
    const auto r = std::from_chars(begin, end, v);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool isAsciiBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::optional<double> StrToFloat(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    if (!isDecimalNumber(t))
        return std::nullopt;
    // The text is ASCII now: narrow it into a buffer for from_chars.
    char small[64];
    std::string large;
    char* buf = small;
    if (t.size() >= qsizetype(sizeof small)) {
        large.resize(size_t(t.size()));
        buf = large.data();
    }
    for (qsizetype i = 0; i < t.size(); ++i)
        buf[i] = char(t[i].unicode());
    return decimalValue(std::string_view(buf, size_t(t.size())));
}

std::optional<double> FileTextToFloat(std::string_view text)
{
    while (!text.empty() && isAsciiBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiBlank(text.back()))
        text.remove_suffix(1);
    if (!isDecimalNumber(text))
        return std::nullopt;
    return decimalValue(text);
}

std::string FileFloatText(double value, int decimals)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp(decimals, 0, 60));
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

std::string FileFloatGeneral(double value, int significantDigits)
{
    char buf[64];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, std::clamp(significantDigits, 1, 17));
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

std::optional<long long> StrToInt(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    if (!isWholeNumber(t))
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

}  // namespace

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
