#pragma once
// The performance table window TfrmTable (instance frmTable()): the model
// chosen on the rating form over a grid of evaporating temperatures
// (columns) and condensing temperatures (rows), ten quantities per point,
// and the ten coefficients of the EN 12900 / ARI 540 polynomials of
// capacity, power input, mass flow and current.
//
// The window computes nothing itself. "Calculate" copies its inputs into the
// rating form (firing the rating form's change handlers), then
// BuildPerformanceTable and BuildPolynomial (table_build.cpp) write each
// point into the rating form's EditTE / EditTC and run the engine's rating
// on it in table mode (no checks, no formatting, no message boxes); the
// results come back through TableCellResults and the point figures.
//
// The rating form's "Tables" button creates the window (deleted on close),
// hides the rating form and shows this one; closing it shows the rating form
// again, whose show clears the table mode.
#include "rating/performancecontrols.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class RatingFormEntries;
class TColorStringGrid;
class TUpDown;
class TfrmPerformance;

// Captions of the ten rows of a table block: entry UnitSystem * 10 + k.
extern const std::array<const char*, 20> TableRowCaptions;

// The coefficients of the last BuildPolynomial (index 1..10 used), for the
// tests and the exports; empty before a fit or when a fit was refused.
struct TablePolynomials {
    std::optional<std::array<double, 11>> Capacity, Power, MassFlow, Current;
    int Points = 0;
};

class TfrmTable : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTable(QWidget* parent = nullptr);
    ~TfrmTable() override;

    // ---- Lifecycle ---------------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormActivate();

    // ---- Buttons -----------------------------------------------------------
    void bnDownClick();
    void bnUpClick();
    void bnCalculateClick(QObject* sender);
    void bnPrintClick();
    void bnExportClick();
    void bnExport2Click();
    void bnBackClick();
    void bnCloseClick();

    // ---- Building (table_build.cpp) -----------------------------------------
    void BuildPerformanceTable(QObject* sender);
    void BuildPolynomial(QObject* sender);
    void FillInputGrid();

    // The TE of the first table column (°C in SI, °F in Imperial).
    int TableFirstTE() const { return m_firstTE; }
    const TablePolynomials& polynomials() const { return m_polys; }

    // The component of that objectName (nullptr when there is none).
    QWidget* component(const QString& name) const;
    template <typename T>
    T* component(const QString& name) const
    {
        return qobject_cast<T*>(component(name));
    }

signals:
    void formClosed();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildWindow();
    QWidget* buildInputPage();
    QWidget* buildTablePage();
    QWidget* buildPolynomialPage();
    void registerComponent(QWidget* w, const QString& name);
    void writeTEColumns();
    // The supply list and supply of the rating form, a typed one included.
    void showRatingSupply(const TfrmPerformance& f);
    // The rating form takes the supply this window's entry shows, listed or
    // typed (its change handler runs when it changes); `newModel`: the
    // refrigerant or model was chosen here, whose list may not hold it.
    void takeSupply(TfrmPerformance& f, bool newModel, QObject* sender);
    void setCoeffCaption();
    // Rows 4 to 6 of grdInput: the rating form's liquid, suction gas and
    // useful superheat entries, each caption with the condition the table
    // holds at.
    void fillConditionRows();
    // This page's liquid and suction gas entries, and grdInput's rows of
    // them, as the rating form holds them for the build's points (kept in
    // m_rated).
    void showRatedConditions();
    // Fires the rating form's rating once (the economizer tick's handler
    // when it is ticked, else Calculate).
    void fireRatingRun(QObject* sender);
    // Runs the engine's rating for the point the rating form holds; false
    // when a step refused it. A table error is kept in m_tableError, and
    // once one is kept no further point is rated in this build.
    bool ratePoint();
    bool economiserWithFixedLiquid() const;
    // Empties the figures of an earlier build (the table's values and the
    // coefficients) and leaves nothing to print or export.
    void emptyTable();
    TfrmPerformance* rating() const;
    // The rating form's entry, list choice or caption ("" without the form).
    QString ratingText(RatingEdit e) const;
    QString ratingText(RatingList l) const;
    QString ratingText(RatingCaption c) const;

    QHash<QString, QWidget*> m_components;
    QTabWidget* pgeTable = nullptr;
    QProgressBar* ProgressBar_Table = nullptr;
    QProgressBar* ProgressBar_Poly = nullptr;
    QComboBox* ComboRefrigerant = nullptr;
    QComboBox* ComboCompType = nullptr;
    QComboBox* ComboPower = nullptr;
    QComboBox* ComboTLiquid = nullptr;
    QComboBox* ComboTGas = nullptr;
    QComboBox* ComboEcoMode = nullptr;
    QLineEdit* EditPartLoad = nullptr;
    QLineEdit* EditRPM = nullptr;
    QLineEdit* EditLiquidTemp = nullptr;
    QLineEdit* EditSuctionSH = nullptr;
    QLineEdit* EditUsefulSH2 = nullptr;
    TUpDown* UpDownPartLoad = nullptr;
    TUpDown* UpDownRPM = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblCoeff = nullptr;
    QLabel* lblRpm_Unit = nullptr;
    QLineEdit* Edit1 = nullptr;
    TColorStringGrid* grdTitle = nullptr;
    TColorStringGrid* grdTable = nullptr;
    TColorStringGrid* grdCoefficients = nullptr;
    TColorStringGrid* grdInput = nullptr;
    QPushButton* bnCalculate = nullptr;
    QPushButton* bnPrint = nullptr;
    QPushButton* bnExport = nullptr;
    QPushButton* bnExport2 = nullptr;
    QPushButton* bnBack = nullptr;
    QPushButton* bnClose = nullptr;
    std::array<QLineEdit*, 11> TableTEEdits{};  // [1..10]
    std::array<QLineEdit*, 12> TableTCEdits{};  // [1..11]

    // lblCoeff's caption as designed or translated ("Coefficients :"); the
    // speed of the coefficients is added to it.
    QString m_coeffCaption = QStringLiteral("Coefficients :");
    int m_firstTE = -15;
    TablePolynomials m_polys;
    // The rating form's entries of the liquid and the suction gas as the
    // build rated its points at them; the form keeps them after the build.
    struct RatedConditions {
        int tLiquid = 0;
        int tGas = 0;
        QString liquid, suction, useful;
        void keepIn(RatingFormEntries& entries) const;
    };
    std::optional<RatedConditions> m_rated;
    // Message of the table error that stopped the current build ("" when
    // none): shown once when the build ends.
    QString m_tableError;
    bool m_shown = false;
};

// The open table window (nullptr while none is open).
TfrmTable* frmTable();
