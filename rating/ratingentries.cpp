#include "rating/ratingentries.h"

#include "engine/base/appstate.h"
#include "engine/base/ratingstate.h"
#include "rating/performance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

const char* const kListNames[] = {"ComboRefrigerant", "ComboCompType", "ComboPower",     "ComboTLiquid",
                                  "ComboTGas",        "ComboEcoKind",  "ComboEcoMode",   "ComboEcoMode2",
                                  "ComboApplication", "ComboSelectionVi", "ComboKJ_option"};
// The speed and load first: their handlers rewrite the ranges.
const char* const kEditNames[] = {"EditRPM",      "EditRPM2",      "EditPartLoad",       "EditTE",
                                  "EditTC",       "EditLiquidTemp", "EditSuctionSH",     "EditUsefulSH",
                                  "EditUsefulSH2", "EditSuctionSH2_KJM", "EditDischTemp"};

bool checked(const TfrmPerformance& f, const char* name)
{
    const auto* c = f.component<QCheckBox>(QString::fromLatin1(name));
    return c && c->isChecked();
}

} // namespace

RatingFormEntries::RatingFormEntries(const TfrmPerformance& f)
{
    const AppState& app = appState();
    const RatingState& s = ratingState();
    serialNo = app.SerialNo;
    serialType = app.Serial_Type;
    for (const char* name : kListNames)
        if (const auto* c = f.component<QComboBox>(QString::fromLatin1(name)))
            comboIndex.insert(c->objectName(), c->currentIndex());
    if (const auto* power = f.component<QComboBox>(QStringLiteral("ComboPower")))
        powerText = power->currentText();
    for (const char* name : kEditNames)
        if (const auto* e = f.component<QLineEdit>(QString::fromLatin1(name)))
            edits.append({e->objectName(), e->text()});
    economiser = checked(f, "chkIsEconomiser");
    vfd = checked(f, "chkIsVFD");
    subcoolingMode = s.SubcoolingMode;
    superheatMode = s.SuperheatMode;
    rated = !f.resultLabelCaption(1).isEmpty() || !f.resultLabelCaption(3).isEmpty();
}

int RatingFormEntries::index(const QComboBox* c) const
{
    return comboIndex.value(c->objectName(), c->currentIndex());
}

void RatingFormEntries::restore(TfrmPerformance& f, QObject* sender) const
{
    // Sets the list's kept entry (which fires nothing); true when it changed.
    auto setIndex = [&](const char* name) {
        auto* c = f.component<QComboBox>(QString::fromLatin1(name));
        if (!c)
            return false;
        const int i = index(c);
        if (i < 0 || i >= c->count() || c->currentIndex() == i)
            return false;
        const QSignalBlocker block(c);
        c->setCurrentIndex(i);
        return true;
    };
    const bool refrigerant = setIndex("ComboRefrigerant");
    if (refrigerant)
        f.ComboRefrigerantChange(sender);
    if (setIndex("ComboCompType") || refrigerant)
        f.ComboCompTypeChange(sender);
    auto* power = f.component<QComboBox>(QStringLiteral("ComboPower"));
    bool powerChanged = setIndex("ComboPower");
    if (power && power->currentText() != powerText) {
        const QSignalBlocker block(power);
        power->setEditText(powerText);
        powerChanged = true;
    }
    if (powerChanged)
        f.ComboPowerChange(sender);
    if (auto* eco = f.component<QCheckBox>(QStringLiteral("chkIsEconomiser")); eco && eco->isChecked() != economiser)
        eco->setChecked(economiser);  // its click handler runs
    if (auto* inverter = f.component<QCheckBox>(QStringLiteral("chkIsVFD")); inverter && inverter->isChecked() != vfd) {
        const QSignalBlocker block(inverter);
        inverter->setChecked(vfd);
    }
    if (setIndex("ComboEcoMode"))
        f.ComboTLiquidChange(sender);
    if (setIndex("ComboTLiquid"))
        f.ComboTLiquidChange(sender);
    if (setIndex("ComboTGas"))
        f.ComboTGasChange(sender);
    for (const char* name : {"ComboEcoKind", "ComboEcoMode2", "ComboApplication", "ComboSelectionVi"})
        setIndex(name);
    for (const auto& [name, text] : edits)
        if (auto* e = f.component<QLineEdit>(name); e && e->text() != text)
            e->setText(text);  // its change handler runs
}
