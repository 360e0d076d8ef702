#pragma once
// The per-series layout of the rating form as data: tables of rules applied
// in order. Each rule has a condition on the current series (group, series
// number, refrigerant record) and a list of actions on named components.
// FormShow applies formShowLayoutRules(), FormActivate
// formActivateLayoutRules().
//
// Rows: a row is the list of its components (caption, value, unit). "Place
// of" moves each component of a row to the Left and Top that the
// corresponding component of another row had when the show or activation
// began; "Top of" moves the Top only. A moved component is brought to the
// front, so a row that takes another's place covers it.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class TfrmPerformance;

namespace perflayout {

enum class Op {
    Show,
    Hide,
    Enable,
    Disable,
    ReadOnly,   // read-only with the menu colour
    Editable,   // editable with the window colour
    Caption,    // label or check box text := text
    CaptionOf,  // label text := caption of the carrier label `text`
    Text,       // edit text := text (fires the change handler)
    Items,      // combo items := captions of the carriers `other`
    AddItems,   // combo items += captions of the carriers `other`
    ClearItems,
    ItemIndex,  // fires nothing
    Check,      // fires the click handler when the tick changes
    Left,
    Top,
    Width,
    Height,
    AlignLeft,
    PlaceOf,        // row `names` to the remembered places of row `other`
    TopOf,          // row `names` to the remembered Tops of row `other`
    LeftOf,         // row `names` to the remembered Lefts of row `other`
    DesignPlace,    // components back to their design Left and Top
    RememberedTop,  // component to its own remembered Top
    RememberedLeft,
    UpDownMin,
    UpDownMax,
    UpDownPosition,
    UpDownIncrement,
    Call,  // a step of its own
};

struct Action {
    Op op;
    QStringList names;
    QString text;
    int value = 0;
    QStringList other;
    std::function<void(TfrmPerformance&)> call;
};

struct Context {
    int serialType = 0;
    int serialNo = 0;
    QString curRefNo;
    const TfrmPerformance* form = nullptr;
};

using Condition = std::function<bool(const Context&)>;

struct Rule {
    QString step;  // where the rule comes from, for reading and tests
    Condition when;
    QList<Action> actions;
};

// The tables.
const QList<Rule>& formShowLayoutRules();
const QList<Rule>& formActivateLayoutRules();

// Named rows.
namespace rows {
extern const QStringList Speed;
extern const QStringList PartLoad;
extern const QStringList CoolingMethod;
extern const QStringList Discharge;
extern const QStringList Vi;
extern const QStringList ChamberFlow;
extern const QStringList MotorFlow;
extern const QStringList ChamberCapacity;
extern const QStringList MotorCapacity;
extern const QStringList AdditionalPower;
extern const QStringList DT;
}  // namespace rows

}  // namespace perflayout
