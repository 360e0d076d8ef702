#pragma once
// The rating form as the engine sees it.
//
// The engine's routines read the rating form's entries and write some of its
// controls (result labels, the speed and part-load entries after a refused
// check, the hidden grids of the per-speed fit). They do it through this
// interface, reached with ratingForm(). The Qt rating form implements it over
// its widgets; tests use a fake over plain members (tests/fixtures).
//
// Accessors are named after the controls. Writing an edit's text behaves as
// typing it would (the form's change handler runs); setting an up-down
// position fires nothing.
#include <QString>

class RatingFormPort {
public:
    virtual ~RatingFormPort() = default;

    // ---- Entries (texts as typed) ----------------------------------------
    virtual QString EditTEText() const = 0;          // SST (°C, °F in Imperial)
    virtual QString EditTCText() const = 0;          // SCT
    virtual QString EditSuctionSHText() const = 0;   // suction superheat or gas temperature
    virtual QString EditUsefulSHText() const = 0;    // useful superheat
    virtual QString EditLiquidTempText() const = 0;  // subcooling, liquid temperature or "Auto"
    virtual QString EditDischTempText() const = 0;   // expected discharge temperature
    virtual QString EditRPMText() const = 0;         // speed, frequency or IGV1 opening
    virtual void setEditRPMText(const QString& text) = 0;
    virtual QString EditRPM2Text() const = 0;  // IGV2 opening (KJ family)
    virtual void setEditRPM2Text(const QString& text) = 0;
    virtual QString EditPartLoadText() const = 0;  // part load, %
    virtual void setEditPartLoadText(const QString& text) = 0;
    virtual QString EditUsefulSH2Text() const = 0;       // condenser outlet subcooling (KJ family)
    virtual QString EditSuctionSH2_KJMText() const = 0;  // economizer outlet subcooling (KJ family)
    virtual void setEditSuctionSH2_KJMText(const QString& text) = 0;

    // ---- Choices -------------------------------------------------------------
    virtual QString ComboPowerText() const = 0;        // e.g. "380V-3-50Hz"
    virtual QString ComboRefrigerantText() const = 0;  // Ref_Kind text
    virtual QString ComboCompTypeText() const = 0;     // ModelName text
    virtual int ComboTGasItemIndex() const = 0;        // 0 superheat, 1 gas temperature
    virtual int ComboTLiquidItemIndex() const = 0;     // 0 subcooling, other liquid temperature
    virtual int ComboEcoKindItemIndex() const = 0;     // 0, 1, 2; -1 nothing chosen
    virtual int ComboEcoModeItemIndex() const = 0;     // 0 "Flash tank", 1 "Subcooler"
    virtual bool chkIsEconomiserChecked() const = 0;   // "With Economizer"

    // ---- Up-down controls --------------------------------------------------
    virtual int UpDownPartLoadMin() const = 0;
    virtual int UpDownRPMMin() const = 0;
    virtual int UpDownRPMMax() const = 0;
    virtual int UpDownRPMPosition() const = 0;
    virtual void setUpDownRPMPosition(int position) = 0;
    // The up-down of EditRPM2 (its position follows the entry).
    virtual int UpDownRPM2Min() const = 0;
    virtual int UpDownRPM2Max() const = 0;

    // ---- Labels ------------------------------------------------------------
    // Caption of the hidden operating-mode label lbl_Cal_Operate<i>, i = 1..4.
    virtual QString lbl_Cal_OperateCaption(int i) const = 0;
    // Result labels Edit_1 .. Edit_26 (ResultLabels). A form may lack some;
    // writing to a missing one does nothing and reading gives "".
    virtual bool hasResultLabel(int i) const = 0;
    virtual QString resultLabelCaption(int i) const = 0;
    // Sets the caption and repaints the label at once.
    virtual void setResultLabelCaption(int i, const QString& text) = 0;
    // Edit_27: maximum allowed pressure ratio (KJ family).
    virtual QString Edit_27Caption() const = 0;
    virtual void setEdit_27Caption(const QString& text) = 0;

    // ---- Hidden grids and edit of the per-speed fit -------------------------
    virtual void setGrdPowerRowCount(int rows) = 0;
    virtual void setGrdPowerCell(int col, int row, const QString& text) = 0;
    virtual void setGrdCapacRowCount(int rows) = 0;
    virtual void setGrdCapacCell(int col, int row, const QString& text) = 0;
    virtual void setGrdShowRowCount(int rows) = 0;
    virtual void setEdit1Text(const QString& text) = 0;

    // ---- Other controls the rating run touches, by component name ---------
    // (buttons bnTable, bnTData, Outline, bnPerformanceNote, bnPrint,
    // bnExport, bnViSelection; labels lbl_TE_M1, lbl_TE_M2; EditUsefulSH ...)
    virtual bool isControlVisible(const QString& name) const = 0;
    virtual void setControlVisible(const QString& name, bool visible) = 0;
    virtual void setControlEnabled(const QString& name, bool enabled) = 0;

    // ---- Handlers the engine runs on the form -----------------------------
    // OnChange of ComboCompType run with no sender: positions tbModel on the
    // chosen model and loads ModelM_Ratio, ModelV_Ratio, RpmLimitHi, PF_X,
    // PF_m, PF_s and Part_P_RATIO into the rating state. A row it cannot
    // read throws DatabaseError (the form says nothing of it then): the
    // rating that ran it stops on that table error.
    virtual void ComboCompTypeChange() = 0;
    // OnChange of ComboRefrigerant: locates the refrigerant, sets RefTableNo,
    // opens its property tables and sets RefK_Value.
    virtual void ComboRefrigerantChange() = 0;
    // Empties the 26 result labels and hides the notes that judge them
    // (the KJ motor-current notes lbl_TE_M1, lbl_TE_M2).
    virtual void ClearPerformanceResults() = 0;
    // True when Current is at least the model's maximum continuous current
    // of the KJ_motor table at that frequency and voltage (no row: True).
    virtual bool KJcheckMotor(int modelNo, int hz, int volt, double current) = 0;
};

// The one rating form the engine works with (nullptr while none is open).
// The rating form registers itself when it is created and unregisters when
// it is destroyed; tests register a fake.
void setRatingForm(RatingFormPort* form);
RatingFormPort* ratingForm();

// Registers a form for the lifetime of this object and restores the previous
// one afterwards.
class RatingFormScope {
public:
    explicit RatingFormScope(RatingFormPort* form);
    ~RatingFormScope();
    RatingFormScope(const RatingFormScope&) = delete;
    RatingFormScope& operator=(const RatingFormScope&) = delete;

private:
    RatingFormPort* m_previous;
};

// Message of a failed step that needs the rating form while none is open.
QString noRatingFormMessage();
