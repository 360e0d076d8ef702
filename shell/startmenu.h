#pragma once
// The start menu TfrmTitle (instance frmTitle()): the window of one main
// series. It lists the series rows of the pressed main-window button, makes
// the chosen row the current series (SetSerial) and opens the program's
// windows: PERFORMANCE, SELECTION, MANUAL, TOOL, ABOUT; EXIT closes it.
//
// The child windows are not known to this unit: each subsystem registers a
// factory for its window (app/main.cpp does it at start-up):
//
//     registerStartMenuChild(StartMenuChild::Performance, [](QWidget* parent) -> QWidget* {
//         return new TfrmPerformance(parent);   // also sets its frmPerformance
//     });
//
// Opening a child: the factory creates a new window, the start menu hides
// itself, shows the window modally (showModal) and, when it returns, closes
// itself if CloseAllRequested is set (a "Close" button of the child set it)
// or shows itself again (rebuilding its list). A child window still existing
// afterwards is deleted. A button whose window is not registered shows a
// message saying so. MANUAL shows its notes window (when registered) over
// the start menu and then opens the series' technical manual on the maker's
// document host.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class PictureBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QGroupBox;

enum class StartMenuChild { Performance, Selection, TData, Tool, About };
using StartMenuChildFactory = std::function<QWidget*(QWidget* parent)>;
// Registers (or with an empty factory removes) the window of a button.
void registerStartMenuChild(StartMenuChild which, const StartMenuChildFactory& factory);
StartMenuChildFactory startMenuChildFactory(StartMenuChild which);

// State of the start menu's unit that outlives the window.
constexpr int SeriesSlotCount = 12;
struct StartMenuState {
    // SerialNo of each listed row as decimal text, in list order.
    std::array<QString, SeriesSlotCount> SeriesNumbers;
    // The list index to select when the menu is next shown.
    int RememberedSeriesIndex = 0;
};
StartMenuState& startMenuState();
void resetStartMenuState();

// One rule of the button layout: for the short names listed, whether the
// SELECTION button shows and the tops of the buttons below it.
struct StartMenuLayoutRule {
    QStringList shortNames;  // empty: every series
    bool selectionVisible;
    int topTData, topExtra, topAbout, topClose;
};
const QList<StartMenuLayoutRule>& startMenuLayoutRules();

class TfrmTitle : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTitle(QWidget* parent = nullptr);
    ~TfrmTitle() override;

    // Makes the chosen entry of the series list the current series.
    Q_INVOKABLE void SetSerial();

    // Handlers, public so that callers and tests can run them as the window
    // system would.
    void FormShow();
    void FormActivate();
    void ComboKJ_optionChange();
    void bnPerformanceClick();
    void bnSelectionClick();
    void bnTDataClick();
    void bnExtraClick();
    void bnAboutClick();
    void bnCloseClick();
    void bnOutlineClick();
    void English1Click();
    void Chinese1Click();

    // The technical manual's address for the current series and list entry.
    QString technicalManualUrl() const;
    // The list text with "KJ-High Eff." written as "KJ-High Eff".
    QString listSerialName() const;

signals:
    // The window closed (it frees itself afterwards).
    void formClosed();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Escape does not dismiss the start menu (EXIT and the close box do).
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildWindow();
    void applyLayout();
    void loadMemo1();
    // Opens a child window by the close-all protocol; false when none is
    // registered.
    bool openChild(StartMenuChild which, const QString& missingText);

    PictureBox* imgTitle = nullptr;
    QLabel* lbl_KJ_option = nullptr;
    QComboBox* ComboKJ_option = nullptr;
    QPushButton* bnPerformance = nullptr;
    QPushButton* bnSelection = nullptr;
    QPushButton* bnTData = nullptr;
    QPushButton* bnExtra = nullptr;
    QPushButton* bnAbout = nullptr;
    QPushButton* bnClose = nullptr;
    QPushButton* bnOutline = nullptr;
    QGroupBox* rdoUnit = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    bool m_emptyListReported = false;
    bool m_placed = false;
};

// The start menu (nullptr while none is open).
TfrmTitle* frmTitle();
