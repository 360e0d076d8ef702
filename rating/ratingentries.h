#pragma once
// The rating form's entries, kept before a run that drives the form point by
// point (the performance table, the coefficient batch) and put back after it,
// so that the form shows the user's own entries again and the next
// "Calculate" rates the user's point, not the run's last one.
#include <QString>

class QObject;
class TfrmPerformance;

class RatingFormEntries {
public:
    // Keeps the form's current entries: refrigerant, model and supply, the
    // economizer tick, the entry modes, and the texts of the liquid,
    // suction, useful-superheat, part-load, speed, TE and TC entries.
    explicit RatingFormEntries(const TfrmPerformance& form);

    // Puts back what differs, as a user's change would: a list entry with
    // its change handler (refrigerant before model before supply), the tick
    // with its handler, the texts (whose change handlers run on the change,
    // withdrawing results that belong to another point). `sender` is passed
    // to the handlers.
    void restore(TfrmPerformance& form, QObject* sender) const;

private:
    int m_refrigerant = -1, m_model = -1, m_power = -1, m_liquidMode = -1, m_gasMode = -1, m_ecoMode = -1;
    QString m_powerText;
    bool m_economizer = false;
    QString m_liquid, m_suction, m_useful, m_partLoad, m_rpm, m_te, m_tc;
};
