// The rating form's refrigerant, model and power-supply choices, and the
// application ranges that follow them.
#include "rating/performance.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/base/units.h"
#include "engine/checks/formatresults.h"
#include "engine/data/datamodule.h"
#include "engine/data/tableerrors.h"
#include "engine/point/rangetest.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"
#include "rating/updown.h"
#include "shell/formwidgets.h"
#include "shell/programfiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include <cmath>
#include <optional>
#include <utility>

namespace {

bool containsAny(const QString& text, std::initializer_list<const char*> parts)
{
    for (const char* p : parts)
        if (text.contains(QLatin1String(p)))
            return true;
    return false;
}

class ChainScope {
public:
    explicit ChainScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~ChainScope() { --m_depth; }

private:
    int& m_depth;
};

// Envelope key of a load or IGV opening v (%) for the KJ tables: 0 -> 10
// (unless `withZero` is false), 10..99 -> 11..19 by tens, 100 and 1800 -> 20.
// Groups 35 have no 10..19 band.
std::optional<int> kjLoadKey(long long v, bool withTenBand, bool withZero = true)
{
    if (v == 0)
        return withZero ? std::optional<int>(10) : std::nullopt;
    if (v == 100 || v == 1800)
        return 20;
    if (v >= 10 && v <= 99) {
        if (v < 20 && !withTenBand)
            return std::nullopt;
        return static_cast<int>(10 + v / 10);
    }
    return std::nullopt;
}

// The two characters just before "Hz" of a supply text, as a number.
std::optional<int> twoBeforeHz(const QString& text)
{
    return supplyHzOf(text);
}

// The series whose speed entry and its range follow the supply's frequency
// (ComboPowerChange).
bool speedRangeFollowsSupply(int group)
{
    return isFrequencyScrewGroup(group) || group == 34;
}

// The largest magnitude a coefficient of the KJ family's pressure-ratio
// curve is taken at. The curve gives a ratio of a few units from terms
// that are powers of the opening (at most 100 %) or, for the
// variable-speed groups, of the load and speed scaled to about 1 to 10; so
// its fitted coefficients are small (those of the demonstration models
// below 3). A coefficient of 1e15 would make its term alone at least a
// hundred billion times the ratio, which no fit gives; a coefficient
// below it keeps every term finite for any opening and speed the form
// takes (1e15 * 100^4 = 1e23), so only impossible values are refused.
constexpr double kMaxRangeCoefficient = 1e15;

// The KJ family draws the application envelope from the model's
// coefficients and limits: one of them left empty, or a coefficient beyond
// any fit (an overflow to infinity or a ratio that is all rounding), would
// leave no envelope to rate in (every point outside, "Calculate" off,
// nothing said). The message naming the first such field; "" when there is
// none or the series is of another family.
QString kjRangeFieldProblem(TSafeTable& model, int group, const QString& modelName)
{
    if (!isKJGroup(group))
        return {};
    QStringList fields;
    // The curves of groups 34 and 35 take ten coefficients (nine for the
    // KJM-051 models), those of groups 3 and 33 five.
    const int last = !isVariableSpeedKJGroup(group) ? 4 : modelName.startsWith(QLatin1String("KJM-051")) ? 8 : 9;
    for (int i = 0; i <= last; ++i)
        fields << QStringLiteral("PF_X") + IntToStr(i);
    const qsizetype coefficients = fields.size();
    if (group == 33 || group == 35)
        fields << QStringLiteral("RPM_Limit_Hi");
    if (group == 35)
        fields << QStringLiteral("RPM_Limit_Lo");
    const QString quotedModel = quotedText(modelName, QLatin1Char('"'));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const TField f = model.FieldByName(fields[i]);
        if (f.IsNull())
            return QStringLiteral(
                       "The model %1 has no value in field '%2' of the model table: its application "
                       "range cannot be worked out and no rating can be made.")
                .arg(quotedModel, fields[i]);
        if (i >= coefficients)
            continue;
        // (NaN fails the comparison too.)
        const double value = f.AsFloat();
        if (!(std::abs(value) < kMaxRangeCoefficient))
            return QStringLiteral(
                       "The model %1 has the value %2 in field '%3' of the model table, far beyond any "
                       "coefficient of an application range: its application range cannot be worked "
                       "out and no rating can be made.")
                .arg(quotedModel, QString::number(value, 'g', 6), fields[i]);
    }
    return {};
}

}  // namespace

// ---- Range helpers ----------------------------------------------------------------

void TfrmPerformance::scanRangeTable(TSafeTable& table)
{
    RatingState& s = ratingState();
    for (const QPointF& row : rangeTableRows(table)) {
        const double te = row.x();
        const double tc = row.y();
        if (te > s.RangeTEMax)
            s.RangeTEMax = te;
        if (te < s.RangeTEMin)
            s.RangeTEMin = te;
        if (tc > s.RangeTCMax)
            s.RangeTCMax = tc;
        if (tc < s.RangeTCMin)
            s.RangeTCMin = tc;
    }
}

// Intersects the box with the four figures min(TE), max(TE), min(TC),
// max(TC) of a query. A figure the query does not give (no row matched)
// leaves that bound as it is.
void TfrmPerformance::narrowRange(const QString& sql, const QVariantList& params)
{
    RatingState& s = ratingState();
    const EnvelopeFigures box = ReadEnvelopeFigures(DMAllData().Query1, sql, params);
    if (box.teMin && *box.teMin > s.RangeTEMin)
        s.RangeTEMin = *box.teMin;
    if (box.teMax && *box.teMax < s.RangeTEMax)
        s.RangeTEMax = *box.teMax;
    if (box.tcMin && *box.tcMin > s.RangeTCMin)
        s.RangeTCMin = *box.tcMin;
    if (box.tcMax && *box.tcMax < s.RangeTCMax)
        s.RangeTCMax = *box.tcMax;
}

// Replaces the box by the four figures of a query (when it gives them).
void TfrmPerformance::replaceRange(const QString& sql, const QVariantList& params)
{
    RatingState& s = ratingState();
    const EnvelopeFigures box = ReadEnvelopeFigures(DMAllData().Query1, sql, params);
    if (!box.teMin || !box.teMax || !box.tcMin || !box.tcMax)
        return;
    s.RangeTEMin = *box.teMin;
    s.RangeTEMax = *box.teMax;
    s.RangeTCMin = *box.tcMin;
    s.RangeTCMax = *box.tcMax;
}

// The SST and SCT range texts from the box; empty while no envelope was
// found (the reset values are no range).
void TfrmPerformance::refreshRangeLabels(bool sstOnly)
{
    const RatingState& s = ratingState();
    const bool imperial = isImperial();
    // An envelope without points leaves the reset box, and the texts show
    // it as it stands ("( 9999.0 ~ -9999.0 Deg. C )"): no range.
    auto text = [&](double lo, double hi) {
        if (imperial)
            return QStringLiteral("( ") + FormatFloat(QStringLiteral("0.0"), CelsiusToFahrenheit(lo)) +
                   QStringLiteral(" ~ ") + FormatFloat(QStringLiteral("0.0"), CelsiusToFahrenheit(hi)) +
                   QStringLiteral(" Deg. F )");
        return QStringLiteral("( ") + FormatFloat(QStringLiteral("0.0"), lo) + QStringLiteral(" ~ ") +
               FormatFloat(QStringLiteral("0.0"), hi) + QStringLiteral(" Deg. C )");
    };
    lblSST_Range->setText(text(s.RangeTEMin, s.RangeTEMax));
    if (!sstOnly)
        lblSCT_Range->setText(text(s.RangeTCMin, s.RangeTCMax));
}

bool TfrmPerformance::convertsTEandTC() const
{
    return StrToFloat(EditTE->text()).has_value() && StrToFloat(EditTC->text()).has_value();
}

bool TfrmPerformance::supplyListShowsFrequency() const
{
    // The list shows the voltage alone on the series whose rating reads no
    // frequency from the supply.
    return seriesReadsSupplyFrequency(appState().SerialNo, appState().Serial_Type);
}

QString TfrmPerformance::supplyEntryText(const QString& volt, const QString& hz) const
{
    return supplyListShowsFrequency() ? volt + QStringLiteral("V-3-") + hz + QStringLiteral("Hz")
                                      : volt + QStringLiteral("V");
}

std::optional<QString> TfrmPerformance::supplyProblem(const QString& text) const
{
    return supplyTextProblem(text, appState().SerialNo, appState().Serial_Type);
}

// ---- Refrigerant ----------------------------------------------------------------------

void TfrmPerformance::ComboRefrigerantChange(QObject* sender)
{
    ChainScope chain(m_chainDepth);
    AppState& app = appState();
    RatingState& s = ratingState();
    TDMAllData& dm = DMAllData();
    const int group = app.Serial_Type;
    bool ratable = true;

    if (group == 3)
        EditRPM2->setText(FormatFloat(QStringLiteral("0"), 100));
    if (isStoredPolyGroup(group))
        chkIsEconomiser->setChecked(true);

    // Blends are rated at their dew points.
    const QString chosen = ComboRefrigerant->currentText();
    if (s.SilentMode == 0 && !app.FirstRefrigerantChange && group != 15 &&
        containsAny(chosen, {"404", "407", "507", "448", "449"}))
        showMessage(QStringLiteral("Calculation Based on Dew Point!"), MsgKind::Information);
    app.FirstRefrigerantChange = false;

    try {
        TSafeTable& rk = dm.tbRef_Kind;
        rk.Locate(QStringLiteral("Ref_Kind"), chosen);
        const QString kind = rk.FieldByName(QStringLiteral("Ref_Kind")).AsString();

        // The refrigerant's property tables.
        PropertyResults& props = propertyResults();
        const int number = SelectRefTableNo(kind);
        if (number != 0)
            props.RefTableNo = number;
        QString error;
        if (number == 0) {
            ratable = false;
            showMessage(QStringLiteral("The program has no property tables for the refrigerant ") +
                            quotedText(kind, QLatin1Char('"')) + QStringLiteral(": it cannot be rated."),
                        MsgKind::Warning);
        } else if (!OpenPropertyTables(props.RefTableNo, &error)) {
            ratable = false;
            showMessage(QStringLiteral("The property tables of the refrigerant ") + quotedText(kind, QLatin1Char('"')) +
                            QStringLiteral(" cannot be opened: ") + error,
                        MsgKind::Error);
        } else {
            for (auto [ref, stem] : {std::pair{&dm.tbSatur, "Satur"}, {&dm.tbSpftr, "Spftr"}, {&dm.tbSuphr, "Suphr"}}) {
                ref->TableName = QString::fromLatin1(stem) + IntToStr(props.RefTableNo) + QStringLiteral(".dbf");
                ref->IndexName = QStringLiteral("AA");
                ref->Active = true;
            }
        }

        // A refrigerant row whose constants cannot be read is said here; its
        // models, envelope and supplies are still set up as for any other,
        // so that the form stays whole for the next refrigerant or model the
        // user picks (the model change keeps the reason: nothing is rated on
        // the damaged row).
        try {
            s.RefK_Value = rk.FieldByName(QStringLiteral("K_Value")).AsFloat();
            s.RefRatingSC = rk.FieldByName(QStringLiteral("SC")).AsFloat();
            s.RefRatingSH = rk.FieldByName(QStringLiteral("SH")).AsFloat();
        } catch (const RowValueError& e) {
            showTableError(e);
        }
        s.RangeTEMin = 9999;
        s.RangeTEMax = -9999;
        s.RangeTCMin = 9999;
        s.RangeTCMax = -9999;

        TSafeTable& model = dm.tbModel;
        model.SetFiltered(false);
        model.Locate(QStringLiteral("ModelName"), ComboCompType->currentText());

        // Groups 33 and 35 take the envelope of the entered opening or load
        // (a load of 0 leaves group 35's key as it was).
        if (group == 33 || group == 35) {
            const QString text = group == 33 ? EditRPM->text() : EditRPM2->text();
            if (const auto v = StrToTruncated(text)) {
                if (const auto key = kjLoadKey(*v, group == 33, group == 33))
                    app.VD5V_Type = *key;
            } else {
                showMessage(notAFloatMessage(text), MsgKind::Warning);
            }
        }

        TSafeTable& range = applicationRangeTable(app.VD5V_Type);
        performanceState().ActiveRangeTable = &range;
        scanRangeTable(range);

        if (isFixedSpeedKJGroup(group)) {
            if (const auto rpm = StrToFloat(EditRPM->text()))
                narrowRange(QStringLiteral("select min(TE),max(TE),min(TC),max(TC) from Data where Serial_Type=? "
                                           "and REFRI=? and rpm=?"),
                            {group, kind, *rpm});
        }
        if (group == 35)
            narrowRange(QStringLiteral("select min(TE),max(TE),min(TC),max(TC) from KJ_Range_100 where Ref_No=? and "
                                       "ModelName=?"),
                        {rk.FieldByName(QStringLiteral("Ref_No")).AsString(), ComboCompType->currentText()});
        refreshRangeLabels();

        // The models of the refrigerant, keeping the position in the list.
        const int remembered = ComboCompType->currentIndex();
        {
            const QSignalBlocker block(ComboCompType);
            ComboCompType->clear();
            model.First();
            const int count = model.RecordCount();
            for (int i = 0; i < count; ++i) {
                ComboCompType->addItem(model.FieldByName(QStringLiteral("ModelName")).AsString());
                model.Next();
            }
        }
        if (remembered >= 0 && remembered < ComboCompType->count())
            setComboIndex(ComboCompType, remembered);
        else if (ComboCompType->count() > 1)
            setComboIndex(ComboCompType, 1);
        else
            setComboIndex(ComboCompType, 0);

        // The supply frequency of the supply shown.
        int hz = twoBeforeHz(ComboPower->currentText()).value_or(0);
        if (hz == 0)
            hz = 50;
        if (group == 35)
            hz = 225;
        s.SupplyHz = hz;
    } catch (const DatabaseError& e) {
        showTableError(e);
    }

    ComboCompTypeChange(nullptr);
    if (group != 10 && group != 12)
        chkIsEconomiser->setChecked(false);
    if (group == 10) {
        UpdatePerformanceRanges();
        PlotApplication(sender);
    }
    ::ClearPerformanceResults();
    bnCalculate->setEnabled(ratable);
    disableResultButtons();
    if (convertsTEandTC())
        PlotApplication(sender);
    if (s.CurRefNo == QLatin1String("212")) {
        setComboIndex(ComboSelectionVi, 0);
        ComboSelectionVi->setEnabled(false);
    } else {
        ComboSelectionVi->setEnabled(true);
    }
}

// ---- Model ---------------------------------------------------------------------------------

void TfrmPerformance::ComboCompTypeChange(QObject* sender)
{
    ChainScope chain(m_chainDepth);
    AppState& app = appState();
    RatingState& s = ratingState();
    TDMAllData& dm = DMAllData();
    const int group = app.Serial_Type;
    const int serial = app.SerialNo;
    const bool imperial = isImperial();
    // A table point needs the model's figures, not the texts and lists that
    // only show them (finishPointRun brings those up to date at the end).
    const bool screen = !m_pointOnly;
    if (screen)
        m_pointRunPending = false;

    if (group == 5)
        UpdatePerformanceRanges();
    if (s.RangeTEMax == -9999)
        UpdatePerformanceRanges();
    if (sender && group != 10 && group != 12)
        chkIsEconomiser->setChecked(false);
    if (group == 10) {
        EditPartLoadChange(sender);
        PlotApplication(sender);
    }
    const QString rememberedSupply = ComboPower->currentText();

    // Models whose plain calculation skips the injection step.
    const QString modelText = ComboCompType->currentText();
    s.SpecialModel = false;
    if (group == 0) {
        if (serial == 1 && containsAny(modelText, {"22", "23", "24"}))
            s.SpecialModel = true;
        if (serial >= 3 && serial <= 7 && containsAny(modelText, {"1090", "1280", "1520"}))
            s.SpecialModel = true;
    }

    m_modelProblem.clear();
    m_modelProblemIsTableError = false;
    try {
        TSafeTable& rk = dm.tbRef_Kind;
        TSafeTable& model = dm.tbModel;

        // Default entries when one of them is empty.
        if (EditLiquidTemp->text().isEmpty() || EditSuctionSH->text().isEmpty() || EditUsefulSH->text().isEmpty()) {
            const QString sc = rk.FieldByName(QStringLiteral("SC")).AsString();
            const QString sh = rk.FieldByName(QStringLiteral("SH")).AsString();
            const double scValue = rk.FieldByName(QStringLiteral("SC")).AsFloat();
            const double shValue = rk.FieldByName(QStringLiteral("SH")).AsFloat();
            if (!imperial && isKJGroup(group)) {
                EditLiquidTemp->setText(EditUsefulSH2->text());
                EditSuctionSH->setText(FloatToStr(app.ST_Superheat_Suction));
                EditUsefulSH->setText(FloatToStr(app.ST_Superheat_Useful));
            } else if (!imperial) {
                EditLiquidTemp->setText(sc);
                EditSuctionSH->setText(sh);
                EditUsefulSH->setText(sh);
            } else if (isKJGroup(group)) {
                EditLiquidTemp->setText(FloatToStr(KelvinToFahrenheitDifference(app.CT_SubCooling)));
                EditSuctionSH->setText(FloatToStr(KelvinToFahrenheitDifference(app.ST_Superheat_Suction)));
                EditUsefulSH->setText(FloatToStr(KelvinToFahrenheitDifference(app.ST_Superheat_Useful)));
            } else {
                EditLiquidTemp->setText(FormatFloat(QStringLiteral("0.0"), KelvinToFahrenheitDifference(scValue)));
                EditSuctionSH->setText(FormatFloat(QStringLiteral("0.0"), KelvinToFahrenheitDifference(shValue)));
                EditUsefulSH->setText(FormatFloat(QStringLiteral("0.0"), KelvinToFahrenheitDifference(shValue)));
            }
        }

        // The model and its constants.
        model.SetFiltered(false);
        model.Locate(QStringLiteral("ModelName"), modelText);
        if (model.IsEmpty())
            m_modelProblem = QStringLiteral(
                                 "The model table lists no model of %1 for series %2: no rating can be "
                                 "made.")
                                 .arg(ComboRefrigerant->currentText(), IntToStr(serial));
        auto orDefault = [&](const QString& field, double fallback) {
            const TField f = model.FieldByName(field);
            return f.IsNull() ? fallback : f.AsFloat();
        };
        performanceState().CurModelName = model.FieldByName(QStringLiteral("ModelName")).AsString();
        // The list shows the model the table stands on (a name the table
        // does not hold leaves it on another row).
        if (ComboCompType->currentText() != performanceState().CurModelName) {
            const int index = ComboCompType->findText(performanceState().CurModelName);
            if (index >= 0)
                setComboIndex(ComboCompType, index);
        }
        s.CurModelNo = model.FieldByName(QStringLiteral("ModelNo")).AsString();
        s.ModelV_Ratio = orDefault(QStringLiteral("V_Ratio"), 1.2);
        s.ModelM_Ratio = orDefault(QStringLiteral("M_Ratio"), 1.2);
        s.RefRatingSH = rk.FieldByName(QStringLiteral("SH")).AsFloat();
        s.RefRatingSC = rk.FieldByName(QStringLiteral("SC")).AsFloat();
        s.Part_Q_RATIO = orDefault(QStringLiteral("Part_Q_RATIO"), 0);
        s.Part_P_RATIO = orDefault(QStringLiteral("Part_P_RATIO"), 0);
        s.RangeTEMin = 9999;
        s.RangeTCMin = 9999;
        s.RangeTEMax = -9999;
        s.RangeTCMax = -9999;
        static const QString pfX[] = {QStringLiteral("PF_X0"), QStringLiteral("PF_X1"), QStringLiteral("PF_X2"),
                                      QStringLiteral("PF_X3"), QStringLiteral("PF_X4"), QStringLiteral("PF_X5"),
                                      QStringLiteral("PF_X6"), QStringLiteral("PF_X7"), QStringLiteral("PF_X8"),
                                      QStringLiteral("PF_X9")};
        for (size_t i = 0; i < std::size(pfX); ++i)
            s.PF_X[i] = orDefault(pfX[i], 0);
        s.PF_m = orDefault(QStringLiteral("PF_m"), 0);
        s.PF_s = orDefault(QStringLiteral("PF_s"), 1.0);
        if (m_modelProblem.isEmpty())
            m_modelProblem = kjRangeFieldProblem(model, group, performanceState().CurModelName);
        s.RpmLimitLo = model.FieldByName(QStringLiteral("RPM_Limit_Lo")).AsInteger();
        s.RpmLimitHi = model.FieldByName(QStringLiteral("RPM_Limit_Hi")).AsInteger();

        // Speed limits.
        UpDownRPM->setMin(s.RpmLimitLo);
        if (group != 4 && group != 5)
            UpDownRPM->setMax(s.RpmLimitHi);
        if (serial == 33) {
            UpDownRPM->setMin(5);
        } else if (group == 34) {
            if (s.SupplyHz == 50 || s.SupplyHz == 60) {
                if (const auto hz = twoBeforeHz(rememberedSupply))
                    s.SupplyHz = *hz;
                const bool fifty = s.SupplyHz == 50;
                UpDownRPM->setMin(fifty ? 30 : 36);
                UpDownRPM->setMax(fifty ? 50 : 60);
                if (sender)
                    EditRPM->setText(fifty ? QStringLiteral("50") : QStringLiteral("60"));
            }
        } else if (group == 35) {
            UpDownRPM->setMin(s.RpmLimitLo);
            UpDownRPM->setMax(s.RpmLimitHi);
        } else if (isFixedSpeedKJGroup(group)) {
            UpDownRPM->setMin(10);
        }

        // The speed entry within the limits (an entry that is not a number
        // is left for Calculate to report).
        if (const auto speed = StrToFloat(EditRPM->text())) {
            if (*speed < UpDownRPM->Min()) {
                UpDownRPM->setPosition(UpDownRPM->Min());
                EditRPM->setText(IntToStr(UpDownRPM->Position()));
            } else if (*speed > UpDownRPM->Max()) {
                UpDownRPM->setPosition(UpDownRPM->Max());
                EditRPM->setText(IntToStr(UpDownRPM->Position()));
            }
        }
        auto fmt0 = [](double v) { return FormatFloat(QStringLiteral("0"), v); };
        if (!screen) {
            // The texts of the speed range wait.
        } else if (group == 1 || ((serial >= 93 && serial <= 95) && !chkIsEconomiser->isChecked())) {
            lblRpm_Range->setText(QStringLiteral("( ") + fmt0(s.RpmLimitLo) + QStringLiteral(" ~ ") +
                                  fmt0(s.RpmLimitHi) + QStringLiteral(" Hz )"));
        } else if (serial == 96 || serial == 97) {
            lblRpm_Range->setText(QStringLiteral("( ") + fmt0(s.RpmLimitLo) + QStringLiteral(" ~ ") +
                                  fmt0(s.RpmLimitHi) + QStringLiteral(" rpm )"));
        } else if (isVariableSpeedKJGroup(group)) {
            lblRpm_Range->setText(QStringLiteral("( ") + fmt0(UpDownRPM->Min()) + QStringLiteral(" ~ ") +
                                  fmt0(UpDownRPM->Max()) + QStringLiteral(" Hz )"));
            if (sender)
                EditRPM->setText(IntToStr(UpDownRPM->Max()));
        } else if (isFixedSpeedKJGroup(group)) {
            lblRpm_Range->setText(QStringLiteral("( ") + fmt0(UpDownRPM->Min()) + QStringLiteral(" ~ ") +
                                  fmt0(s.RpmLimitHi) + QStringLiteral(" % )"));
        }

        // The envelope of the series at the speed or load.
        model.SetFiltered(false);
        model.Locate(QStringLiteral("ModelName"), modelText);
        TSafeTable* range = &applicationRangeTable(app.VD5V_Type);
        if (group == 10) {
            // Below half load the part-load envelope applies (a part load
            // that is not a whole number keeps the full-load one).
            const auto load = StrToInt(EditPartLoad->text());
            if (load && *load < 50) {
                range = &dm.tbRef_Range_2;
                app.VD5V_Type = 4;
            } else {
                range = &dm.tbRef_Range;
                app.VD5V_Type = 1;
            }
        }
        performanceState().ActiveRangeTable = range;
        scanRangeTable(*range);

        const QString kind = rk.FieldByName(QStringLiteral("Ref_Kind")).AsString();
        if (isFixedSpeedKJGroup(group))
            narrowRange(QStringLiteral("select min(TE),max(TE),min(TC),max(TC) from Data where Serial_Type=? and "
                                       "REFRI=?"),
                        {group, kind});
        if (group == 35) {
            narrowRange(QStringLiteral("select min(TE),max(TE),min(TC),max(TC) from KJ_Range_100 where Ref_No=? and "
                                       "ModelName=?"),
                        {rk.FieldByName(QStringLiteral("Ref_No")).AsString(), modelText});
            s.CurModelNoInt = model.FieldByName(QStringLiteral("ModelNo")).AsInteger();
            if (s.CurModelNoInt == 2567) {
                if (screen) {
                    lbl_IGV1->setText(QStringLiteral("MDW"));
                    lblIGV_Range->setText(QStringLiteral("( 20 ~ 100 % )"));
                }
                UpDownRPM2->setMin(20);
            } else if (screen) {
                lbl_IGV1->setText(QStringLiteral("IGV1"));
            }
        }

        model.SetFiltered(false);
        model.Locate(QStringLiteral("ModelName"), modelText);
        s.CurModelNoInt = model.FieldByName(QStringLiteral("ModelNo")).AsInteger();
        const QString refNo = rk.FieldByName(QStringLiteral("Ref_No")).AsString();
        const QString wholeRange2 =
            QStringLiteral("select min(TE),max(TE),min(TC),max(TC) from Ref_Range_2 where Ref_No=?");
        if (s.CurModelNoInt == 2065 || s.CurModelNoInt == 2066)
            replaceRange(wholeRange2, {refNo});
        if (screen)
            refreshRangeLabels();

        // Part load: the lower limit of the model with or without economizer.
        const int partMin = model
                                .FieldByName(chkIsEconomiser->isChecked() ? QStringLiteral("Part_Limit_Eco")
                                                                          : QStringLiteral("Part_Limit"))
                                .AsInteger();
        UpDownPartLoad->setMin(partMin);
        if (const auto load = StrToFloat(EditPartLoad->text()); load && *load < partMin) {
            UpDownPartLoad->setPosition(partMin);
            EditPartLoad->setText(IntToStr(UpDownPartLoad->Position()));
        }
        s.PartLoadPosition = UpDownPartLoad->Min() / 100.0;

        // The supplies of the model; the one shown before stays chosen. (A
        // table point keeps the list: the model is the one the list was
        // filled for.)
        if (screen) {
            listSupplies(rememberedSupply);
            // Where the speed and its range follow the supply, they follow
            // the one the list shows now, as a supply picked from the list
            // makes them: no speed of the supply shown before stays beside
            // it.
            if (speedRangeFollowsSupply(group) && ComboPower->count() > 0 &&
                ComboPower->currentText() != rememberedSupply)
                ComboPowerChange(sender);
        }
        // Its ratings are refused when it has no supply but damaged ones, as
        // those of a damaged model row are.
        if (!m_noSupplyProblem.isEmpty()) {
            m_modelProblem = m_noSupplyProblem;
            m_modelProblemIsTableError = true;
        }
        if (group == 2) {
            if (const auto hz = twoBeforeHz(ComboPower->currentText()))
                s.SupplyHz = *hz;
            if (s.SupplyHz == 50)
                EditRPM->setText(QStringLiteral("2950"));
            else if (s.SupplyHz == 60)
                EditRPM->setText(QStringLiteral("3550"));
        }

        disableResultButtons();
        ::ClearPerformanceResults();
        if (convertsTEandTC())
            PlotApplication(sender);
        if (isFixedSpeedKJGroup(group))
            Judge_KJ();
        else if (isVariableSpeedKJGroup(group))
            Judge_KJ_VFD();

        if (serial == 15 && model.FieldByName(QStringLiteral("ModelSerial")).AsInteger() >= 470) {
            replaceRange(wholeRange2, {refNo});
            if (screen)
                refreshRangeLabels(true);
        }
        s.CurRefNo = refNo;
        if (!isVariableSpeedKJGroup(group))
            UpdateLoadPercent();
        if (group == 34)
            Judge_KJ_VFD();
        if (group == 10 || group == 13) {
            UpdatePerformanceRanges();
            PlotApplication(sender);
        }
        if (group == 15) {
            const int modelSerial = model.FieldByName(QStringLiteral("ModelSerial")).AsInteger();
            const QString picture = modelSerial <= 5620   ? QStringLiteral("Img\\YD-56B-20M.jpg")
                                    : modelSerial <= 8530 ? QStringLiteral("Img\\YD-85B-30M.jpg")
                                                          : QStringLiteral("Img\\YD-152C-50M.jpg");
            loadProgramPicture(Image_YD, picture);
            PlotApplication(sender);
        }
    } catch (const DatabaseError& e) {
        m_modelProblem = TableErrorMessage(e);
        m_modelProblemIsTableError = true;
        // A rating that runs the change stops on the error and says it.
        if (!m_modelChangeThrows)
            showTableError(e);
        // Nothing is rated on the damaged row, and no figures of the model
        // shown before stay beside it. Its supplies are listed all the same:
        // the steps after a model change (the supply's speed range above
        // all) then find the form as any model leaves it, and so does the
        // next model the user picks.
        withdraw();
        if (screen) {
            try {
                dm.tbModel.SetFiltered(false);
                dm.tbModel.Locate(QStringLiteral("ModelName"), modelText);
                listSupplies(rememberedSupply);
            } catch (const DatabaseError& supplyError) {
                showTableError(supplyError);
            }
        }
        if (m_modelChangeThrows)
            throw;
    }
}

void TfrmPerformance::listSupplies(const QString& remembered)
{
    const QSignalBlocker block(ComboPower);
    ComboPower->clear();
    TDMAllData& dm = DMAllData();
    const QString listedFor = dm.tbModel.FieldByName(QStringLiteral("ModelNo")).AsString();
    const bool sameModel = std::exchange(m_suppliesListedFor, listedFor) == listedFor;
    if (!sameModel)
        m_supplyDamageSaid.clear();
    TSafeTable& supplies = dm.tbHz_Volt;
    supplies.First();
    const int count = supplies.RecordCount();
    QString firstDamage;
    for (int i = 0; i < count; ++i, supplies.Next()) {
        // A damaged supply row is named and left out of the list.
        SupplyRowTexts row;
        try {
            row = ReadSupplyRow(supplies);
        } catch (const RowValueError& e) {
            const QString said = TableErrorMessage(e);
            if (firstDamage.isEmpty())
                firstDamage = said;
            if (!m_supplyDamageSaid.contains(said)) {
                m_supplyDamageSaid << said;
                showTableError(e);
            }
            continue;
        }
        ComboPower->addItem(supplyEntryText(row.volt, row.hz));
    }
    // The list made again for the same model (a rating's own model change,
    // the form's activation) keeps a supply typed into its entry: the
    // figures rated on it stay beside it.
    chooseSupply(remembered, sameModel);
    // A model whose every supply is damaged has none to rate on (an empty
    // supply text would rate on the fallback voltage).
    m_noSupplyProblem = ComboPower->count() == 0 ? firstDamage : QString();
}

void TfrmPerformance::chooseSupply(const QString& remembered, bool keepTyped)
{
    int chosen = -1;
    for (int i = 0; i < ComboPower->count(); ++i)
        if (ComboPower->itemText(i) == remembered)
            chosen = i;
    if (ComboPower->count() == 0)
        return;
    ComboPower->setCurrentIndex(std::max(chosen, 0));
    if (chosen < 0 && keepTyped && !remembered.trimmed().isEmpty())
        ComboPower->setEditText(remembered);
}

bool TfrmPerformance::choosePowerText(const QString& text, bool keepTyped)
{
    const QString before = ComboPower->currentText();
    {
        const QSignalBlocker block(ComboPower);
        chooseSupply(text, keepTyped);
    }
    return ComboPower->currentText() != before;
}

bool TfrmPerformance::refuseUnratableSupply()
{
    // (A model without a supply to set back to is refused as a whole.)
    const QString typed = ComboPower->currentText();
    const auto problem = supplyProblem(typed);
    if (!problem || ComboPower->count() == 0)
        return false;
    {
        const QSignalBlocker block(ComboPower);
        chooseSupply(typed);
    }
    m_supplyRefusal = problem;
    return true;
}

void TfrmPerformance::sayRefusedSupply()
{
    if (!m_supplyRefusal)
        return;
    // Taken before anything is said, so that a modal message (or a
    // handler it lets run) finds nothing left to say.
    const QString text = *std::exchange(m_supplyRefusal, std::nullopt);
    if (const auto hz = twoBeforeHz(ComboPower->currentText()); hz && *hz != ratingState().SupplyHz)
        ComboPowerChange(ComboPower);
    if (ratingState().SilentMode != 1)
        showMessage(text, MsgKind::Warning);
    else
        keepMessage(text, MsgKind::Warning);
}

void TfrmPerformance::ComboCompTypeChange()
{
    const QScopedValueRollback throws(m_modelChangeThrows, true);
    if (!ratingState().TableMode) {
        ComboCompTypeChange(nullptr);
        return;
    }
    const QScopedValueRollback pointOnly(m_pointOnly, true);
    m_pointRunPending = true;
    ComboCompTypeChange(nullptr);
}

void TfrmPerformance::finishPointRun()
{
    if (!std::exchange(m_pointRunPending, false))
        return;
    // The whole change for the point the entries hold now, as the last
    // point's rating ran it before its figures were computed.
    ComboCompTypeChange(nullptr);
}

// ---- Power supply ------------------------------------------------------------------------

void TfrmPerformance::ComboPowerChange(QObject* sender)
{
    Q_UNUSED(sender);
    RatingState& s = ratingState();
    const int group = appState().Serial_Type;
    const QString supply = ComboPower->currentText();
    disableResultButtons();
    auto rangeText = [this] {
        lblRpm_Range->setText(QStringLiteral("( ") + IntToStr(UpDownRPM->Min()) + QStringLiteral(" ~ ") +
                              IntToStr(UpDownRPM->Max()) + QStringLiteral(" Hz )"));
    };
    if (group == 2) {
        if (const auto hz = twoBeforeHz(supply))
            s.SupplyHz = *hz;
        if (s.SupplyHz == 50)
            EditRPM->setText(QStringLiteral("2950"));
        else if (s.SupplyHz == 60)
            EditRPM->setText(QStringLiteral("3550"));
    }
    if (appState().SerialNo == 33) {
        UpDownRPM->setMin(5);
    } else if (group == 34) {
        // A supply text without its frequency (one being typed) leaves the
        // speed and its range as they are; left so, it is refused
        // (refuseUnratableSupply).
        if (const auto hz = twoBeforeHz(supply)) {
            s.SupplyHz = *hz;
            const bool fifty = s.SupplyHz == 50;
            UpDownRPM->setMin(fifty ? 30 : 36);
            UpDownRPM->setMax(fifty ? 50 : 60);
            EditRPM->setText(fifty ? QStringLiteral("50") : QStringLiteral("60"));
            rangeText();
        }
    } else if (group == 35) {
        UpDownRPM->setMin(130);
        UpDownRPM->setMax(225);
        rangeText();
    } else if (isFrequencyScrewGroup(group)) {
        // As for group 34: nothing for a text without its frequency.
        if (const auto hz = twoBeforeHz(supply)) {
            s.SupplyHz = *hz;
            UpDownRPM->setMax(s.SupplyHz);
            EditRPM->setText(IntToStr(s.SupplyHz));
            lblRpm_Range->setText(QStringLiteral("( 20 ~ ") + EditRPM->text() + QStringLiteral(" Hz )"));
        }
    } else if (isFixedSpeedKJGroup(group)) {
        UpDownRPM->setMin(10);
    }
    ::ClearPerformanceResults();
}

// ---- Application ranges -------------------------------------------------------------------------

void TfrmPerformance::UpdatePerformanceRanges()
{
    AppState& app = appState();
    RatingState& s = ratingState();
    TDMAllData& dm = DMAllData();
    const int group = app.Serial_Type;
    const int serial = app.SerialNo;
    PerformanceFormState& ps = performanceState();

    // The key of the entered speed or load, and the keys whose table the
    // row lists (any key: every key names a table).
    std::optional<int> key;
    QList<int> listed;
    bool anyKey = false;
    bool leaveTable = false;
    auto band = [](long long v, std::initializer_list<std::tuple<int, int, int>> bands) -> std::optional<int> {
        for (const auto& [lo, hi, k] : bands)
            if (v >= lo && v <= hi)
                return k;
        return std::nullopt;
    };

    try {
        bool bigAvi = false;
        if (group == 5 && !ComboCompType->currentText().isEmpty()) {
            const QString name = ComboCompType->currentText();
            const int dash = name.indexOf(QLatin1Char('-'));
            const int a = name.indexOf(QLatin1Char('A'));
            if (dash >= 0 && a > dash)
                bigAvi = StrToInt(name.mid(dash + 1, a - dash - 1)).value_or(0) >= 830;
        }
        if (group == 5 && bigAvi) {
            listed = {11, 12, 13, 14};
            if (const auto v = StrToTruncated(EditRPM->text()))
                key = *v == 1800 ? std::optional<int>(14)
                                 : band(*v, {{0, 20, 11}, {21, 30, 12}, {31, 60, 13}, {61, 100, 14}});
        } else if (isFrequencyScrewGroup(group)) {
            listed = {1, 2, 3, 4, 5};
            if (const auto v = StrToTruncated(EditRPM->text()))
                key = band(*v, {{0, 20, 4}, {21, 30, 5}, {31, 60, 1}, {61, 70, 2}, {71, 80, 3}});
        } else if (group == 13) {
            if (serial == 131 && chkIsEconomiser->isChecked())
                ps.ActiveRangeTable = &dm.tbRef_Range_2;
            leaveTable = true;
        } else if (group == 10 && (serial == 105 || serial == 106)) {
            listed = {1, 2, 3};
            TSafeTable& model = dm.tbModel;
            if (const auto no = StrToInt(model.FieldByName(QStringLiteral("ModelNo")).AsString()))
                s.CurModelNoInt = static_cast<int>(*no);
            s.RpmLimitLo = model.FieldByName(QStringLiteral("RPM_Limit_Lo")).AsInteger();
            s.RpmLimitHi = model.FieldByName(QStringLiteral("RPM_Limit_Hi")).AsInteger();
            lblRpm_Range->setText(QStringLiteral("( ") + FormatFloat(QStringLiteral("0"), s.RpmLimitLo) +
                                  QStringLiteral(" ~ ") + FormatFloat(QStringLiteral("0"), s.RpmLimitHi) +
                                  QStringLiteral(" Hz )"));
            key = 1;
            if (const auto hz = StrToInt(EditRPM->text())) {
                if (s.CurModelNoInt == 2244 || s.CurModelNoInt == 2250) {
                    if (const auto k = band(*hz, {{20, 29, 2}, {30, 49, 3}, {50, 80, 1}}))
                        key = k;
                } else if (s.CurModelNoInt == 2262) {
                    key = 2;
                }
            }
        } else if (group == 10) {
            listed = {1, 2, 5};
            if (const auto v = StrToTruncated(EditPartLoad->text()))
                key = band(*v, {{0, 50, 2}, {51, 99, 5}, {100, 100, 1}});
        } else if (group == 33) {
            listed = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
            if (const auto v = StrToTruncated(EditRPM->text()))
                key = kjLoadKey(*v, true);
        } else if (group == 35) {
            listed = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
            if (const auto v = StrToTruncated(EditRPM2->text()))
                key = kjLoadKey(*v, false);
        } else if (serial == 95) {
            anyKey = true;
            if (const auto hz = StrToInt(EditRPM->text()))
                key = band(*hz, {{20, 29, 2}, {30, 39, 3}, {40, 49, 4}, {50, 60, 1}});
        } else {
            ps.ActiveRangeTable = &dm.tbRef_Range;
            leaveTable = true;
        }

        if (key)
            app.VD5V_Type = *key;
        if (!leaveTable && (anyKey || listed.contains(app.VD5V_Type)))
            ps.ActiveRangeTable = &applicationRangeTable(app.VD5V_Type);

        s.RangeTEMax = -9999;
        s.RangeTCMax = -9999;
        s.RangeTEMin = 9999;
        s.RangeTCMin = 9999;
        if (ps.ActiveRangeTable)
            scanRangeTable(*ps.ActiveRangeTable);

        const QString kind = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_Kind")).AsString();
        if (isFixedSpeedKJGroup(group)) {
            if (const auto v = StrToTruncated(EditRPM->text()))
                narrowRange(QStringLiteral("select min(TE),max(TE),min(TC),max(TC) from Data where Serial_Type=? and "
                                           "REFRI=? and rpm=?"),
                            {group, kind, (*v / 10) * 10});
        } else if (group == 35) {
            const QString modelText = ComboCompType->currentText();
            // Keyed by the refrigerant the table stands on (during a
            // refrigerant change CurRefNo still names the previous one).
            if (!modelText.isEmpty())
                narrowRange(QStringLiteral("select min(TE),max(TE),min(TC),max(TC) from KJ_Range_100 where Ref_No=? "
                                           "and ModelName=?"),
                            {dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString(), modelText});
            else
                narrowRange(QStringLiteral("select min(TE),max(TE),min(TC),max(TC) from Data where Serial_Type=? and "
                                           "REFRI=?"),
                            {group, kind});
        }

        if (s.RangeTEMax != -9999 && serial != 15)
            refreshRangeLabels();
    } catch (const DatabaseError& e) {
        showTableError(e);
    }
}
