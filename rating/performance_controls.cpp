// The rating form as other windows drive it (rating/performancecontrols.h).
#include "rating/performance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "rating/updown.h"

// Maps each text-entry selector to its line edit; a value outside the listed cases returns
// nullptr.
QLineEdit* TfrmPerformance::edit(RatingEdit e) const
{
    switch (e) {
    case RatingEdit::TE: return EditTE;
    case RatingEdit::TC: return EditTC;
    case RatingEdit::RPM: return EditRPM;
    case RatingEdit::RPM2: return EditRPM2;
    case RatingEdit::PartLoad: return EditPartLoad;
    case RatingEdit::LiquidTemp: return EditLiquidTemp;
    case RatingEdit::SuctionSH: return EditSuctionSH;
    case RatingEdit::UsefulSH: return EditUsefulSH;
    case RatingEdit::UsefulSH2: return EditUsefulSH2;
    case RatingEdit::SuctionSH2_KJM: return EditSuctionSH2_KJM;
    case RatingEdit::DischTemp: return EditDischTemp;
    case RatingEdit::Vi_Ini: return edtVi_Ini;
    }
    return nullptr;
}

// Maps each list selector to its combo box, in the same way as edit(), returning nullptr for
// unlisted values.
QComboBox* TfrmPerformance::list(RatingList l) const
{
    switch (l) {
    case RatingList::Refrigerant: return ComboRefrigerant;
    case RatingList::CompType: return ComboCompType;
    case RatingList::Power: return ComboPower;
    case RatingList::TLiquid: return ComboTLiquid;
    case RatingList::TGas: return ComboTGas;
    case RatingList::EcoKind: return ComboEcoKind;
    case RatingList::EcoMode: return ComboEcoMode;
    case RatingList::EcoMode2: return ComboEcoMode2;
    case RatingList::Application: return ComboApplication;
    case RatingList::SelectionVi: return ComboSelectionVi;
    case RatingList::KJ_option: return ComboKJ_option;
    }
    return nullptr;
}

// Only two tick boxes have selectors here; any other value returns nullptr.
QCheckBox* TfrmPerformance::tick(RatingTick t) const
{
    switch (t) {
    case RatingTick::Economiser: return chkIsEconomiser;
    case RatingTick::VFD: return chkIsVFD;
    }
    return nullptr;
}

// Reads the widget directly, with no conversion or trimming, so callers get exactly what the user
// typed.
QString TfrmPerformance::entryText(RatingEdit e) const
{
    return edit(e)->text();
}

void TfrmPerformance::setEntryText(RatingEdit e, const QString& text)
{
    edit(e)->setText(text);
}

// Lets a caller learn whether anything changed: for example, if the entry already reads "5" and
// "5" is passed, nothing is written and false is returned; passing "6" writes it and returns true.
bool TfrmPerformance::changeEntryText(RatingEdit e, const QString& text)
{
    if (entryText(e) == text)
        return false;
    setEntryText(e, text);
    return true;
}

int TfrmPerformance::listCount(RatingList l) const
{
    return list(l)->count();
}

QString TfrmPerformance::listItem(RatingList l, int i) const
{
    return list(l)->itemText(i);
}

int TfrmPerformance::listIndex(RatingList l) const
{
    return list(l)->currentIndex();
}

QString TfrmPerformance::listText(RatingList l) const
{
    return list(l)->currentText();
}

// Returns false and leaves the combo untouched when it is already at the requested index.
bool TfrmPerformance::setListIndex(RatingList l, int index)
{
    QComboBox* c = list(l);
    if (c->currentIndex() == index)
        return false;
    // Blocks the combo's signals while the index changes, so its change handlers do not run for a
    // change made from code. The blocker is restored when it goes out of scope.
    const QSignalBlocker block(c);
    c->setCurrentIndex(index);
    return true;
}

// Writes the editable text of the power combo without selecting an item, again with signals
// blocked so edit handlers stay quiet.
void TfrmPerformance::setPowerText(const QString& text)
{
    const QSignalBlocker block(ComboPower);
    ComboPower->setEditText(text);
}

bool TfrmPerformance::isTicked(RatingTick t) const
{
    return tick(t)->isChecked();
}

// When quiet is false, the blocker is given nullptr and blocks nothing, so the box's toggle
// signals fire as if the user had clicked. When quiet is true, the box is set silently.
void TfrmPerformance::setTicked(RatingTick t, bool on, bool quiet)
{
    QCheckBox* c = tick(t);
    const QSignalBlocker block(quiet ? c : nullptr);
    c->setChecked(on);
}

// Exposes the spin control's lower bound to callers that do not hold the control itself.
int TfrmPerformance::UpDownRPMMin() const
{
    return UpDownRPM->Min();
}

int TfrmPerformance::UpDownPartLoadPosition() const
{
    return UpDownPartLoad->Position();
}

// Passes the position straight to the part-load control; any range handling is left to that
// control.
void TfrmPerformance::setUpDownPartLoadPosition(int position)
{
    UpDownPartLoad->setPosition(position);
}

// Enables or disables one of three buttons; any other selector value changes nothing.
void TfrmPerformance::setButtonEnabled(RatingButton b, bool enabled)
{
    switch (b) {
    case RatingButton::ViSelection: bnViSelection->setEnabled(enabled); break;
    case RatingButton::Print: bnPrint->setEnabled(enabled); break;
    case RatingButton::Export: bnExport->setEnabled(enabled); break;
    }
}

// Finds a label by its object name through component<QLabel> rather than through a member pointer.
QString TfrmPerformance::captionText(RatingCaption c) const
{
    const char* name = "";
    switch (c) {
    case RatingCaption::Model: name = "lbl_model"; break;
    case RatingCaption::Refrigerant: name = "lbl_Refrigerant"; break;
    case RatingCaption::OperatingMode: name = "lbl_Operatingmode"; break;
    case RatingCaption::PowerSupply: name = "lbl_Powersupply"; break;
    case RatingCaption::Frequency: name = "lbl_Frequency"; break;
    case RatingCaption::RpmUnit: name = "lblRpm_Unit"; break;
    case RatingCaption::UsefulSuperheat: name = "lbl_Usefulsuperheat"; break;
    case RatingCaption::Temp3: name = "lbl_Temp_3"; break;
    case RatingCaption::Temp4: name = "lbl_Temp_4"; break;
    case RatingCaption::Temp5: name = "lbl_Temp_5"; break;
    case RatingCaption::KJOption: name = "lbl_KJ_option"; break;
    case RatingCaption::PartLoad: name = "lblPartLoad"; break;
    case RatingCaption::KJ1: name = "lbl_KJ1"; break;
    case RatingCaption::CapacityUnit: name = "lbl_Capa_1"; break;
    case RatingCaption::Coefficients: name = "lbl_Cofficients"; break;
    case RatingCaption::Input: name = "lbl_input1"; break;
    case RatingCaption::Output: name = "lbl_output1"; break;
    case RatingCaption::PrintReportTitle: name = "lbl_printreporttitle"; break;
    case RatingCaption::ReportTitle: name = "lbl_reporttitle"; break;
    case RatingCaption::Base: name = "lbl_Base"; break;
    case RatingCaption::Speed: name = "lbl_RPM"; break;
    case RatingCaption::Date: name = "lbl_date"; break;
    case RatingCaption::Version: name = "lbl_version"; break;
    }
    // A label that cannot be found yields an empty QString instead of failing, so callers always
    // receive a string.
    const auto* l = component<QLabel>(QString::fromLatin1(name));
    return l ? l->text() : QString();
}
