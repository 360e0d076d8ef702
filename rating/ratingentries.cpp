#include "rating/ratingentries.h"

#include "rating/performance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

int indexOf(const TfrmPerformance& f, const char* name)
{
    const auto* c = f.component<QComboBox>(QString::fromLatin1(name));
    return c ? c->currentIndex() : -1;
}

QString textOf(const TfrmPerformance& f, const char* name)
{
    const auto* e = f.component<QLineEdit>(QString::fromLatin1(name));
    return e ? e->text() : QString();
}

// Sets the list's entry (which fires nothing); true when it changed.
bool setIndex(TfrmPerformance& f, const char* name, int index)
{
    auto* c = f.component<QComboBox>(QString::fromLatin1(name));
    if (!c || index < 0 || index >= c->count() || c->currentIndex() == index)
        return false;
    const QSignalBlocker block(c);
    c->setCurrentIndex(index);
    return true;
}

// Writes the entry's text when it differs (its change handler runs).
void setText(TfrmPerformance& f, const char* name, const QString& text)
{
    auto* e = f.component<QLineEdit>(QString::fromLatin1(name));
    if (e && e->text() != text)
        e->setText(text);
}

} // namespace

RatingFormEntries::RatingFormEntries(const TfrmPerformance& f)
    : m_refrigerant(indexOf(f, "ComboRefrigerant")),
      m_model(indexOf(f, "ComboCompType")),
      m_power(indexOf(f, "ComboPower")),
      m_liquidMode(indexOf(f, "ComboTLiquid")),
      m_gasMode(indexOf(f, "ComboTGas")),
      m_ecoMode(indexOf(f, "ComboEcoMode"))
{
    if (const auto* power = f.component<QComboBox>(QStringLiteral("ComboPower")))
        m_powerText = power->currentText();
    if (const auto* eco = f.component<QCheckBox>(QStringLiteral("chkIsEconomiser")))
        m_economizer = eco->isChecked();
    m_liquid = textOf(f, "EditLiquidTemp");
    m_suction = textOf(f, "EditSuctionSH");
    m_useful = textOf(f, "EditUsefulSH");
    m_partLoad = textOf(f, "EditPartLoad");
    m_rpm = textOf(f, "EditRPM");
    m_te = textOf(f, "EditTE");
    m_tc = textOf(f, "EditTC");
}

void RatingFormEntries::restore(TfrmPerformance& f, QObject* sender) const
{
    const bool refrigerant = setIndex(f, "ComboRefrigerant", m_refrigerant);
    if (refrigerant)
        f.ComboRefrigerantChange(sender);
    if (setIndex(f, "ComboCompType", m_model) || refrigerant)
        f.ComboCompTypeChange(sender);
    auto* power = f.component<QComboBox>(QStringLiteral("ComboPower"));
    bool powerChanged = setIndex(f, "ComboPower", m_power);
    if (power && power->currentText() != m_powerText) {
        const QSignalBlocker block(power);
        power->setEditText(m_powerText);
        powerChanged = true;
    }
    if (powerChanged)
        f.ComboPowerChange(sender);
    if (auto* eco = f.component<QCheckBox>(QStringLiteral("chkIsEconomiser")); eco && eco->isChecked() != m_economizer)
        eco->setChecked(m_economizer);  // its click handler runs
    if (setIndex(f, "ComboEcoMode", m_ecoMode))
        f.ComboTLiquidChange(sender);
    if (setIndex(f, "ComboTLiquid", m_liquidMode))
        f.ComboTLiquidChange(sender);
    if (setIndex(f, "ComboTGas", m_gasMode))
        f.ComboTGasChange(sender);
    setText(f, "EditLiquidTemp", m_liquid);
    setText(f, "EditSuctionSH", m_suction);
    setText(f, "EditUsefulSH", m_useful);
    setText(f, "EditPartLoad", m_partLoad);
    setText(f, "EditRPM", m_rpm);
    setText(f, "EditTE", m_te);
    setText(f, "EditTC", m_tc);
}
