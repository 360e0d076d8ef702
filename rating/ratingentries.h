#pragma once
// The rating form's choices and entries, kept before something drives the
// form (the performance table, the coefficient batch, the table window, the
// technical-data notes) and put back after it, so that the form shows the
// user's own entries again and the next "Calculate" rates the user's point,
// not the last one rated.
#include "rating/performancecontrols.h"

#include <QList>
#include <QPair>
#include <QString>

#include <map>

class QObject;
class TfrmPerformance;

class RatingFormEntries {
public:
    // Keeps the series, the index of every list (refrigerant, model, supply,
    // entry modes, economizer kind and modes, application, Vi, KJ option)
    // and the supply's text, the economizer and inverter ticks, the entry
    // modes of the rating state, the texts of the entries (speed and load
    // first: their handlers rewrite the ranges) and whether results were
    // shown.
    explicit RatingFormEntries(const TfrmPerformance& form);

    // After a run that drove the form point by point: puts back what
    // differs, as a user's change would: a list entry with its change
    // handler (refrigerant before model before supply), the ticks, the
    // texts (whose change handlers run on the change, withdrawing results
    // that belong to another point). `sender` is passed to the handlers.
    // The table mode and the results are left as they are.
    void restore(TfrmPerformance& form, QObject* sender) const;

    // The kept index of a list.
    int index(RatingList list) const;

    int serialNo = 0;
    int serialType = 0;
    std::map<RatingList, int> listIndex;
    QString powerText;
    QList<QPair<RatingEdit, QString>> edits;
    bool economiser = false;
    bool vfd = false;
    bool subcoolingMode = true;
    bool superheatMode = true;
    bool rated = false;
};
