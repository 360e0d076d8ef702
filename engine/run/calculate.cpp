#include "engine/run/calculate.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingformport.h"
#include "engine/base/ratingstate.h"
#include "engine/calculation/calcecopartload.h"
#include "engine/calculation/calcgroup10.h"
#include "engine/calculation/calcgroup2.h"
#include "engine/calculation/calckj.h"
#include "engine/calculation/calcperformance.h"
#include "engine/checks/formatresults.h"
#include "engine/checks/limitchecks.h"
#include "engine/data/datamodule.h"
#include "engine/data/tableerrors.h"
#include "engine/fitting/ratingfits.h"
#include "engine/point/ratinginputs.h"

namespace {

// One run: the trace, the form and how the run ended.
class Run {
public:
    Run(RatingFormPort& form, const CalculateTrace& trace) : m_form(form), m_trace(trace) {}

    RatingFormPort& form() { return m_form; }
    CalculateResult& result() { return m_result; }

    void step(const char* name)
    {
        if (m_trace)
            m_trace(QString::fromLatin1(name));
    }

    // Runs an engine step that returns a status; false (the run stops) when
    // it fails. Its message is shown unless the run is silent.
    template <typename F>
    bool run(const char* name, F f)
    {
        step(name);
        const RunStatus st = f();
        if (st.ok)
            return true;
        m_result.tableError = st.tableError;
        stop(st.message, st.kind);
        return false;
    }

    // Runs a handler of the form; a table error it throws stops the run as
    // a failed step does (false).
    template <typename F>
    bool runHandler(F f)
    {
        const RunStatus st = GuardTableErrors([&f] {
            f();
            return RunStatus::success();
        });
        if (st.ok)
            return true;
        m_result.tableError = st.tableError;
        stop(st.message, st.kind);
        return false;
    }

    // Stops the run; its message (when it has one) is shown unless the run
    // is silent.
    void stop(const QString& message = QString(), MsgKind kind = MsgKind::Error)
    {
        m_result.completed = false;
        m_result.message = message;
        if (!message.isEmpty() && ratingState().SilentMode != 1)
            showMessage(message, kind);
    }

    // Runs a limit check; false when it refuses the point, whose results
    // are then not formatted (the run itself counts as completed: the form
    // ends it as usual). The refusal is shown once, as ShowCheckFailure
    // says, and returned with the run.
    template <typename F>
    bool runCheck(const char* name, F f)
    {
        step(name);
        const RunStatus st = f();
        if (st.ok)
            return true;
        m_result.message = st.message;
        m_result.tableError = st.tableError;
        ShowCheckFailure(st);
        return false;
    }

    bool check() { return runCheck("CheckApplicationLimits", CheckApplicationLimits); }

    // A speed entry outside the range its form shows is refused before
    // anything is rated (a model change would otherwise pull the entry back
    // into its range, and a stored fit evaluated beyond its speeds gives no
    // true figures). A rating shows the refusal once (the speed's and the
    // opening's message where both are outside their ranges), sets each
    // refused entry to its limit and leaves no figures, and nothing to print
    // or export; a table build is refused quietly, its entries as they are,
    // its cells empty.
    // True when the series has no speed range or the entry lies within it.
    bool speedWithinRange()
    {
        if (!RatingSpeedEntryRange(m_form))
            return true;
        step("SpeedLimits");
        const bool table = ratingState().TableMode;
        const RunStatus st = CheckSpeedEntry(m_form, !table);
        if (st.ok)
            return true;
        stop();
        m_result.speedRefused = true;
        if (!table) {
            ClearPerformanceResults();
            m_form.setControlEnabled(QStringLiteral("bnPrint"), false);
            m_form.setControlEnabled(QStringLiteral("bnExport"), false);
            m_result.message = st.message;
            ShowCheckFailure(st);
        }
        return false;
    }

    void format()
    {
        if (run("FormatPerformanceResults", FormatPerformanceResults))
            m_result.formatted = true;
    }

    void clear()
    {
        step("ClearPerformanceResults");
        ClearPerformanceResults();
    }

    // Check, then format (or, where `clearOnRefusal`, clear the results).
    void checkAndFormat(bool clearOnRefusal)
    {
        if (check())
            format();
        else if (clearOnRefusal)
            clear();
    }

private:
    RatingFormPort& m_form;
    const CalculateTrace& m_trace;
    CalculateResult m_result;
};

void setActivePConst()
{
    const AppState& app = appState();
    double& p = ratingState().ActiveP_Const;
    switch (app.Serial_Type) {
    case 0: p = app.SerialNo == 3 ? app.P_Const_WQ : app.P_Const; break;
    case 1: p = app.P_Const_MW; break;
    case 2: p = app.P_Const_JZ; break;
    case 3:
    case 33:
    case 34:
    case 35: p = app.P_Const_KJ; break;
    case 4:
    case 5: p = app.P_Const_VD5V; break;
    case 8: p = app.P_Const_WY; break;
    case 9: p = app.P_Const_ZF; break;
    default: break;
    }
}

int currentModelNo()
{
    return DMAllData().tbModel.FieldByName(QStringLiteral("ModelNo")).AsInteger();
}

// Groups 0, 1, 8, 9, 13, 14.
void fixedSpeedGroups(Run& r)
{
    const AppState& app = appState();
    RatingState& s = ratingState();
    s.SpecialModel = false;
    s.OnRangeBorder = 0;
    const QString model = r.form().ComboCompTypeText();
    auto contains = [&](std::initializer_list<const char*> parts) {
        for (const char* p : parts)
            if (model.contains(QLatin1String(p)))
                return true;
        return false;
    };
    if (app.SerialNo == 1 && contains({"22", "23", "24"}))
        s.SpecialModel = true;
    if (app.SerialNo >= 3 && app.SerialNo <= 5 && contains({"1090", "1280", "1520"}))
        s.SpecialModel = true;

    if (!r.run("ReadPerformanceInputs", ReadPerformanceInputs) || !r.speedWithinRange() ||
        !r.run("FitPolynomialsFixedSpeed", FitPolynomialsFixedSpeed))
        return;
    const bool table = s.TableMode;
    if (UsesEcoPartLoadCalculation(app.SerialNo, app.Serial_Type, s.CurRefNo)) {
        if (!r.run("CalcPerformanceEcoPartLoad", CalcPerformanceEcoPartLoad)) {
            if (!table)
                r.clear();
            return;
        }
        if (!table)
            r.checkAndFormat(true);
        return;
    }
    if (!r.run("CalcPerformance", CalcPerformance))
        return;
    // The economizer point refused the liquid temperature.
    if (s.OnRangeBorder == 1) {
        r.stop();
        return;
    }
    if (table)
        return;
    r.checkAndFormat(false);
    r.result().viStepDue = true;
}

void group2(Run& r)
{
    const AppState& app = appState();
    const bool table = ratingState().TableMode;
    if (!r.run("ReadPerformanceInputs", ReadPerformanceInputs) ||
        !r.run("FitPolynomialsFixedSpeed", FitPolynomialsFixedSpeed))
        return;
    if (!table)
        ratingState().CurModelNoInt = currentModelNo();
    const bool ok = app.SerialNo == 22 ? r.run("CalcPerformanceEcoPartLoad", CalcPerformanceEcoPartLoad)
                                       : r.run("CalcPerformanceGroup2", CalcPerformanceGroup2);
    if (!ok || table)
        return;
    r.checkAndFormat(false);
}

void kjGroups(Run& r)
{
    const AppState& app = appState();
    RatingState& s = ratingState();
    if (!r.speedWithinRange())
        return;
    if (!r.runHandler([&r] { r.form().ComboCompTypeChange(); }))
        return;
    if (!r.run("ReadPerformanceInputs", ReadPerformanceInputs) || !r.run("CalcPerformanceKJ", CalcPerformanceKJ))
        return;
    if (s.TableMode)
        return;

    if (r.runCheck("CheckEcoLiquidTempAndMotorCurrent", CheckEcoLiquidTempAndMotorCurrent)) {
        r.format();
        if (r.result().formatted && app.Serial_Type != 35) {
            // Motor current shown against the model's maximum continuous
            // current at the supply.
            if (const auto hz = supplyHzOf(r.form().ComboPowerText()))
                s.SupplyHz = *hz;
            s.CurModelNoInt = currentModelNo();
            if (const auto current = StrToFloat(r.form().resultLabelCaption(5))) {
                s.MotorCurrent = *current;
                const bool over = r.form().KJcheckMotor(s.CurModelNoInt, s.SupplyHz, s.SupplyVolt, s.MotorCurrent);
                r.form().setControlVisible(QStringLiteral("lbl_TE_M1"), !over);
                r.form().setControlVisible(QStringLiteral("lbl_TE_M2"), over);
            }
        }
    }
    // The envelope judgement of the model change put the point on the border.
    if (s.OnRangeBorder == 1 && s.TableRunActive == 0)
        showMessageIf(
            textBySuffix(
                QStringLiteral(
                    "Working condition is approaching to limits, please contact Corvane for more information."),
                QStringLiteral("運轉條件接近極限，請諮詢Corvane")),
            MsgKind::Information);
}

void variableFrequencyGroups(Run& r)
{
    RatingState& s = ratingState();
    if (!r.run("ReadPerformanceInputs", ReadPerformanceInputs) || !r.speedWithinRange())
        return;
    // A refused economizer point comes back as a failed CalcPerformance. The
    // border flag is not looked at here: nothing clears it before these
    // groups' run, so a border point of the previous rating would stop it.
    if (!r.run("FitPolynomialsPerSpeed", FitPolynomialsPerSpeed) || !r.run("CalcPerformance", CalcPerformance))
        return;
    if (!s.TableMode)
        r.checkAndFormat(false);
}

void group10(Run& r)
{
    if (!r.run("ReadPerformanceInputs", ReadPerformanceInputs) || !r.speedWithinRange() ||
        !r.run("FitPolynomialsFixedSpeed", FitPolynomialsFixedSpeed) ||
        !r.run("CalcPerformanceGroup10", CalcPerformanceGroup10))
        return;
    if (!ratingState().TableMode)
        r.checkAndFormat(false);
}

void group15(Run& r)
{
    if (!r.run("ReadPerformanceInputs", ReadPerformanceInputs))
        return;
    if (!r.run("CalcPerformanceGroup15", CalcPerformanceGroup15)) {
        r.clear();
        return;
    }
    r.checkAndFormat(true);
    for (const char* name : {"bnTable", "bnTData", "Outline", "bnPerformanceNote"})
        r.form().setControlEnabled(QString::fromLatin1(name), false);
}

}  // namespace

bool UsesEcoPartLoadCalculation(int serialNo, int serialType, const QString& curRefNo)
{
    return inAny(serialNo, {2, 8, 9, 14, 15}) || curRefNo == QLatin1String("212") || serialType == 13;
}

CalculateResult Calculate(const CalculateTrace& trace)
{
    RatingFormPort* form = ratingForm();
    if (!form) {
        CalculateResult none;
        none.message = noRatingFormMessage();
        return none;
    }
    Run r(*form, trace);
    r.result().completed = true;

    // The useful superheat may not exceed the suction superheat (that of a
    // suction gas temperature over the SST).
    if (form->isControlVisible(QStringLiteral("EditUsefulSH"))) {
        const QString usefulText = form->EditUsefulSHText();
        const auto useful = StrToFloat(usefulText);
        if (!useful) {
            r.stop(notAFloatMessage(usefulText));
            return r.result();
        }
        double suction = 0;
        if (const RunStatus st = TypedSuctionSuperheat(form->EditSuctionSHText(), form->EditTEText(),
                                                       ratingState().SuperheatMode, suction);
            !st) {
            r.stop(st.message);
            return r.result();
        }
        if (*useful > suction) {
            r.stop(textBySuffixElseChinese(
                       QStringLiteral("Useful superheat is too high!\r\nCan not higher than Suction gas superheat"),
                       QStringLiteral("實際使用過熱溫度過高!\r\n不能大於氣態過熱溫度"))
                       .value_or(QString()),
                   MsgKind::Warning);
            return r.result();
        }
    }

    setActivePConst();

    // The steps turn their own table errors into their failures; what the
    // sequence reads between them (the model number, the motor current
    // table) is guarded here, so that no table error leaves the run.
    const int group = appState().Serial_Type;
    try {
        if (inAny(group, {0, 1, 8, 9, 13, 14}))
            fixedSpeedGroups(r);
        else if (group == 2)
            group2(r);
        else if (isKJGroup(group))
            kjGroups(r);
        else if (isFrequencyScrewGroup(group))
            variableFrequencyGroups(r);
        else if (isStoredPolyGroup(group))
            group10(r);
        else if (group == 15)
            group15(r);
    } catch (const DatabaseError& e) {
        r.result().tableError = true;
        r.stop(TableErrorMessage(e));
    }
    return r.result();
}
