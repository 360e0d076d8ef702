#pragma once
// The tool window: refrigerant property inquiry for the refrigerants of the
// current series, and unit conversion tables for fourteen quantities.
// Opened modally by the start menu; frees itself when it closes.
#include "shell/conversiontable.h"

#include <QDialog>
#include <QString>
#include <array>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

class TfrmTransfer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTransfer(QWidget* parent = nullptr);
    ~TfrmTransfer() override;

    // Event handlers, public so that callers and tests can run them as the
    // window system would.
    void FormShow();
    void FormActivate();
    void ComboRefrigerantChange();
    void bnInquiryClick();
    void bnClearClick();
    void bnBackClick();
    void bnCloseClick();

    // The edit's text as a number; a text that does not convert (empty
    // included) gives 0 and empties the edit.
    double EditToFloat(QLineEdit* edit);
    void ClearInquiryResults();

    // Conversion edits (every edit of the conversion pages shares these).
    void EditVelocity_0Enter(QLineEdit* edit);
    void EditVelocity_0KeyDown(QLineEdit* edit);
    // `keypadDecimal`: the released key was the numeric keypad's decimal key.
    void EditVelocity_0KeyUp(QLineEdit* edit, bool keypadDecimal);

    // The edits of quantity q by unit index.
    const std::vector<QLineEdit*>& unitEdits(int q) const { return UnitEdits[q]; }
    QString savedEditText() const { return SavedEditText; }

    // The superheated-region captions for English messages.
    static QString superheatGroupCaptionEnglish();
    static QString superheatLabelCaptionEnglish();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildInquiryPage(QWidget* page);
    void buildConversionPage(QWidget* page);
    void FormCreate();
    QString densityText(double specificVolume) const;
    // The refusal of an inquiry at the typed pressure (bar(a); P, the same in
    // kgf/cm2) and temperature T that lies outside the property tables of the
    // lookup it calls, naming the range those tables hold; empty inside them.
    QString outsideTheTables(double pressureBar, double P, double T, bool havePressure, bool haveTemperature) const;
    void relayoutUnitCaptions();

    QTabWidget* PageControl2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QComboBox* ComboRefrigerant = nullptr;
    QLineEdit* edtPressure = nullptr;
    QLineEdit* edtTemperature = nullptr;
    QGroupBox* GroupOutput_Sat = nullptr;
    QGroupBox* GroupOutput_Region = nullptr;
    QLabel* ClblL_C_Pressure = nullptr;
    QLabel* ClblL_C_Temp = nullptr;
    QLabel* ClblL_C_H = nullptr;
    QLabel* ClblL_C_S = nullptr;
    QLabel* ClblL_C_V = nullptr;
    QLabel* ClblG_C_Pressure = nullptr;
    QLabel* ClblG_C_Temp = nullptr;
    QLabel* ClblG_C_H = nullptr;
    QLabel* ClblG_C_S = nullptr;
    QLabel* ClblG_C_V = nullptr;
    QLabel* Clbl_Real_H = nullptr;
    QLabel* Clbl_Real_S = nullptr;
    QLabel* Clbl_Real_V = nullptr;
    QLabel* lbl_SHSC = nullptr;
    QLabel* Clbl_SHSC = nullptr;
    QLabel* lbl_SHSC_Hot = nullptr;

    std::array<std::vector<QLineEdit*>, ConversionQuantityCount> UnitEdits;
    QString SavedEditText;
    // Property tables of the chosen refrigerant could be opened.
    bool m_tablesOpen = false;
    QString m_tablesProblem;
};
