#include "engine/fitting/storedpoly.h"

#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/seriesgroup.h"
#include "engine/data/datamodule.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// Key texts go into the filter only as plain decimal numbers, so that no key
// can change the filter's meaning.
// ([-] digits [. digits], ASCII digits.)
std::optional<QString> numberKey(const QString& text)
{
    const QString t = text.trimmed();
    auto digits = [&t](qsizetype i) {
        while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
            ++i;
        return i;
    };
    const qsizetype start = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype i = digits(start);
    if (i == start)
        return std::nullopt;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        const qsizetype fraction = i + 1;
        i = digits(fraction);
        if (i == fraction)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    return t;
}

// Text comparison by character codes, both bounds included.
bool inTextRange(const QString& s, const char* lo, const char* hi)
{
    return QString::compare(s, QLatin1String(lo), Qt::CaseSensitive) >= 0 &&
           QString::compare(s, QLatin1String(hi), Qt::CaseSensitive) <= 0;
}

// "Ref_no=" + RefNo + " and ModelNo=" + ModelNo + " and Performance='..'"
// + " and RPMIGV=" + RPMIGV.
std::optional<QString> modelRowFilter(const QString& RefNo, const QString& ModelNo, const QString& Performance,
                                      const QString& RPMIGV)
{
    const auto ref = numberKey(RefNo);
    const auto model = numberKey(ModelNo);
    const auto speed = numberKey(RPMIGV);
    if (!ref || !model || !speed)
        return std::nullopt;
    return QStringLiteral("Ref_no=") + *ref + QStringLiteral(" and ModelNo=") + *model +
           QStringLiteral(" and Performance=") + QuotedStr(Performance) + QStringLiteral(" and RPMIGV=") + *speed;
}

// The text of StoredPoly15Filter (the rules are told in storedpoly.h).
std::optional<QString> poly15Filter(const QString& RefNo, const QString& ModelNo, const QString& Performance,
                                    const QString& RPMIGV, const QString& PartLoad, const QString& ECO, int serialNo)
{
    const bool modelRow = RefNo == QLatin1String("36") || inTextRange(RefNo, "65", "69") ||
                          inTextRange(RefNo, "222", "225") || inTextRange(RefNo, "227", "230") ||
                          RefNo == QLatin1String("219") || (serialNo >= 91 && serialNo <= 97) || serialNo == 21 ||
                          serialNo == 151;
    if (modelRow)
        return modelRowFilter(RefNo, ModelNo, Performance, RPMIGV);

    if (serialNo == 22 || inAny(serialNo, {2, 8, 9, 14, 15, 131, 132}) || RefNo == QLatin1String("212")) {
        auto text = modelRowFilter(RefNo, ModelNo, Performance, RPMIGV);
        const auto eco = numberKey(ECO);
        if (!text || !eco)
            return std::nullopt;
        *text += QStringLiteral(" and ECO= ") + *eco;
        if (serialNo == 22)
            return text;
        const auto load = numberKey(PartLoad);
        if (!load)
            return std::nullopt;
        *text += QStringLiteral(" and partload= ") + *load;
        return text;
    }

    const auto ref = numberKey(RefNo);
    const auto speed = numberKey(RPMIGV);
    if (!ref || !speed)
        return std::nullopt;
    return QStringLiteral("Ref_no=") + *ref + QStringLiteral(" and ModelNo=0 and Performance=") +
           QuotedStr(Performance) + QStringLiteral(" and RPMIGV=") + *speed;
}

// Filters tbDataNEW and goes to its first row; false when no row matches or
// there is no filter (a key that is not a number). Without a filter the table
// is left showing no row, so that nobody reads the row of an earlier call as
// if it had been chosen now.
bool chooseRow(const std::optional<QString>& filter)
{
    TSafeTable& tb = DMAllData().tbDataNEW;
    tb.FilterTo(filter ? *filter : QStringLiteral("Ref_no<0 and Ref_no>0"));
    tb.First();
    return filter && tb.RecordCount() > 0;
}

// Filters tbModel to the model and goes to its first row.
void filterModel(const QString& ModelNo)
{
    TSafeTable& tb = DMAllData().tbModel;
    const auto model = numberKey(ModelNo);
    // A model key that is not a number selects no model ("ModelNo=-1").
    tb.FilterTo(QStringLiteral("ModelNo=") + (model ? *model : QStringLiteral("-1")));
    tb.First();
}

double fieldFloat(TSafeTable& tb, const QString& name)
{
    return tb.FieldByName(name).AsFloat();
}

// The coefficient fields C0 .. C34, written as literals (a table finds a
// name written so again without comparing it with its fields).
const QString& coefficientName(int k)
{
#define CS_C(i) QStringLiteral("C" #i)
    static const std::array<QString, 35> names = {CS_C(0),  CS_C(1),  CS_C(2),  CS_C(3),  CS_C(4),  CS_C(5),  CS_C(6),
                                                  CS_C(7),  CS_C(8),  CS_C(9),  CS_C(10), CS_C(11), CS_C(12), CS_C(13),
                                                  CS_C(14), CS_C(15), CS_C(16), CS_C(17), CS_C(18), CS_C(19), CS_C(20),
                                                  CS_C(21), CS_C(22), CS_C(23), CS_C(24), CS_C(25), CS_C(26), CS_C(27),
                                                  CS_C(28), CS_C(29), CS_C(30), CS_C(31), CS_C(32), CS_C(33), CS_C(34)};
#undef CS_C
    return names[size_t(k)];
}

template <size_t N>
std::array<double, N> coefficients(TSafeTable& tb)
{
    std::array<double, N> c{};
    for (size_t k = 0; k < N; ++k)
        c[k] = fieldFloat(tb, coefficientName(int(k)));
    return c;
}

std::array<double, 15> coeffs15(TSafeTable& tb)
{
    return coefficients<15>(tb);
}

std::array<double, 35> coeffs35(TSafeTable& tb)
{
    return coefficients<35>(tb);
}

// Model multiplier of the current tbModel row for "P" and "Q".
double modelTimes(const QString& Performance)
{
    TSafeTable& model = DMAllData().tbModel;
    if (Performance == QLatin1String("P"))
        return fieldFloat(model, QStringLiteral("P_Times"));
    if (Performance == QLatin1String("Q"))
        return fieldFloat(model, QStringLiteral("Q_Times"));
    return 1.0;
}

struct Scaled {
    double x = 0, y = 0;
    bool ok = false;
};

// (TE - Tem) / Tes and (TC - Tcm) / Tcs of the current DataNEW row.
Scaled normalised(TSafeTable& tb, double TE, double TC)
{
    const double tes = fieldFloat(tb, QStringLiteral("Tes"));
    const double tcs = fieldFloat(tb, QStringLiteral("Tcs"));
    if (tes == 0.0 || tcs == 0.0)
        return {};
    return {(TE - fieldFloat(tb, QStringLiteral("Tem"))) / tes, (TC - fieldFloat(tb, QStringLiteral("Tcm"))) / tcs,
            true};
}

double finish(double value, bool usable, bool* evaluated)
{
    if (!usable || !std::isfinite(value)) {
        if (evaluated)
            *evaluated = false;
        return 0.0;
    }
    if (evaluated)
        *evaluated = true;
    return value;
}

// The filter texts of the last keys asked for. A text is a pure function of
// its keys (N texts and a number), so a kept text is returned as it is. A
// rating asks for the rows of a few quantities of one model, and a table asks
// again at every point. The keys are compared in the order given: those that
// tell a rating's requests apart (the quantity) first.
template <size_t N>
class KeptFilters {
public:
    template <typename Make>
    std::optional<QString> find(const std::array<const QString*, N>& keys, int number, Make make)
    {
        for (const Kept& k : m_kept)
            if (k.used && k.number == number && sameKeys(k, keys))
                return k.filter;
        Kept& k = m_kept[m_next++ % m_kept.size()];
        k.used = false;
        for (size_t i = 0; i < N; ++i)
            k.keys[i] = *keys[i];
        k.number = number;
        k.filter = make();
        k.used = true;
        return k.filter;
    }

private:
    struct Kept {
        bool used = false;
        std::array<QString, N> keys;
        int number = 0;
        std::optional<QString> filter;
    };

    static bool sameKeys(const Kept& k, const std::array<const QString*, N>& keys)
    {
        for (size_t i = 0; i < N; ++i)
            if (k.keys[i] != *keys[i])
                return false;
        return true;
    }

    std::array<Kept, 8> m_kept;
    size_t m_next = 0;
};

}  // namespace

QString PartLoadText(double partLoad)
{
    // The same part load is asked for at every stored-polynomial evaluation
    // of a rating; the text of the last one is kept (its value compared bit
    // for bit: == never holds for a NaN).
    thread_local std::uint64_t lastBits = 0;
    thread_local QString lastText;
    const auto bits = std::bit_cast<std::uint64_t>(partLoad);
    if (lastText.isNull() || bits != lastBits) {
        lastText = FloatToStr(partLoad * 100);
        lastBits = bits;
    }
    return lastText;
}

bool StoredPolyNormalises(const QString& RefNo)
{
    static const char* const kinds[] = {"63", "64", "80", "81", "82", "86", "91", "92", "95", "219"};
    for (const char* k : kinds)
        if (RefNo == QLatin1String(k))
            return true;
    return false;
}

std::optional<QString> StoredPolyModelFilter(const QString& RefNo, const QString& ModelNo, const QString& Performance,
                                             const QString& RPMIGV)
{
    thread_local KeptFilters<4> kept;
    return kept.find({&Performance, &RPMIGV, &ModelNo, &RefNo}, 0,
                     [&] { return modelRowFilter(RefNo, ModelNo, Performance, RPMIGV); });
}

std::optional<QString> StoredPoly15Filter(const QString& RefNo, const QString& ModelNo, const QString& Performance,
                                          const QString& RPMIGV, const QString& PartLoad, const QString& ECO,
                                          int serialNo)
{
    thread_local KeptFilters<6> kept;
    return kept.find({&Performance, &ECO, &RPMIGV, &PartLoad, &ModelNo, &RefNo}, serialNo,
                     [&] { return poly15Filter(RefNo, ModelNo, Performance, RPMIGV, PartLoad, ECO, serialNo); });
}

double Poly15Sum(const std::array<double, 15>& C, double x, double y)
{
    double s = C[0];
    s += C[1] * x;
    s += C[2] * y;
    s += C[3] * x * x;
    s += C[4] * x * y;
    s += C[5] * y * y;
    s += C[6] * x * x * x;
    s += C[7] * x * x * y;
    s += C[8] * x * y * y;
    s += C[9] * y * y * y;
    s += C[10] * x * x * x * x;
    s += C[11] * x * x * x * y;
    s += C[12] * x * x * y * y;
    s += C[13] * x * y * y * y;
    s += C[14] * y * y * y * y;
    return s;
}

double Poly35Sum(const std::array<double, 35>& C, double x, double y, double z)
{
    const double t[35] = {
        1.0,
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
        z * z * z * z,
    };
    double s = 0.0;
    for (int k = 0; k < 35; ++k)
        s += C[k] * t[k];
    return s;
}

double EvalPoly15(const QString& RefNo, const QString& ModelNo, const QString& Performance, const QString& RPMIGV,
                  const QString& PartLoad, const QString& ECO, double TE, double TC, bool* evaluated)
{
    const double times = modelTimes(Performance);
    const bool found =
        chooseRow(StoredPoly15Filter(RefNo, ModelNo, Performance, RPMIGV, PartLoad, ECO, appState().SerialNo));
    if (!found)
        return finish(0.0, false, evaluated);
    TSafeTable& tb = DMAllData().tbDataNEW;
    double x = TE, y = TC;
    if (StoredPolyNormalises(RefNo)) {
        const Scaled s = normalised(tb, TE, TC);
        if (!s.ok)
            return finish(0.0, false, evaluated);
        x = s.x;
        y = s.y;
    }
    double v = Poly15Sum(coeffs15(tb), x, y) / 1000.0 * times;
    if (v < 0)
        v = 0.0;
    return finish(v, true, evaluated);
}

double EvalPoly15Pm(const QString& RefNo, const QString& ModelNo, const QString& Performance, const QString& RPMIGV,
                    double TE, double TC, bool* evaluated)
{
    filterModel(ModelNo);
    double times = 1.0;
    if (Performance == QLatin1String("Pm"))
        times = 1.019718726868986;
    else
        times = modelTimes(Performance);
    if (!chooseRow(StoredPolyModelFilter(RefNo, ModelNo, Performance, RPMIGV)))
        return finish(0.0, false, evaluated);
    const double v = Poly15Sum(coeffs15(DMAllData().tbDataNEW), TE, TC) / 1000.0 * times;
    return finish(v, true, evaluated);
}

double EvalPoly35(const QString& RefNo, const QString& ModelNo, const QString& Performance, const QString& RPMIGV,
                  double TE, double TC, double Speed, bool* evaluated)
{
    filterModel(ModelNo);
    if (!chooseRow(StoredPolyModelFilter(RefNo, ModelNo, Performance, RPMIGV)))
        return finish(0.0, false, evaluated);
    TSafeTable& tb = DMAllData().tbDataNEW;
    const Scaled s = normalised(tb, TE, TC);
    if (!s.ok)
        return finish(0.0, false, evaluated);
    const double amp = fieldFloat(tb, QStringLiteral("amp"));
    const double v = amp * Poly35Sum(coeffs35(tb), s.x, s.y, Speed) / 1000.0;
    return finish(v, true, evaluated);
}
