#pragma once
// The unit conversion tables of the tool window: fourteen physical
// quantities, each with its units, their captions and the number of each unit
// in one base unit (unit 0). The tool builds its conversion pages from this
// table, so the widget names below are the names the pages carry.
#include <QString>
#include <array>
#include <vector>

constexpr int ConversionQuantityCount = 14;
constexpr int ConversionMaxUnits = 15;

struct ConversionUnit {
    QString caption;  // text of the unit label
    double factor;    // units in one base unit; unused for temperature
    // A small raised (or, for the water columns, lowered) mark drawn into the
    // caption's gap: "2", "3" or "o"; empty when the caption has none.
    QString mark;
    bool subscript = false;
};

struct ConversionQuantity {
    QString sheetName;   // tab sheet, e.g. "Sheet_Power"
    QString caption;     // tab caption, e.g. "Power"
    QString editPrefix;  // edits are editPrefix + unit index, e.g. "EditPower_0"
    std::vector<ConversionUnit> units;

    int maxUnitIndex() const { return static_cast<int>(units.size()) - 1; }
    QString editName(int u) const { return editPrefix + QString::number(u); }
    // The unit label: "lbl" + the edit's name without its leading "Edit";
    // its mark label adds "_1".
    QString labelName(int u) const { return QStringLiteral("lbl") + editName(u).mid(4); }
    QString markLabelName(int u) const { return labelName(u) + QStringLiteral("_1"); }
};

// Quantity 0 is temperature, converted by formula.
const std::array<ConversionQuantity, ConversionQuantityCount>& conversionQuantities();

// ConversionFactors[q][u]: units u in one base unit of quantity q; entries
// beyond a quantity's last unit are 0. Row 0 (temperature) is 1 then zeros.
using ConversionFactorTable = std::array<std::array<double, ConversionMaxUnits>, ConversionQuantityCount>;
const ConversionFactorTable& ConversionFactors();
// Highest unit index of each quantity.
const std::array<int, ConversionQuantityCount>& MaxUnitIndex();

// Temperature conversions: from unit u (0 deg C, 1 K, 2 deg F) to all three.
std::array<double, 3> convertTemperature(int fromUnit, double x);
