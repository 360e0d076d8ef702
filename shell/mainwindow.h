#pragma once
// The main window TfrmMain (instance frmMain()): the maker's picture, one
// button per compressor series, the language and unit menus. A series button
// makes its series current and opens the start menu of the series modally.
// The window also offers FileCopy and OpenDocument to the exports and the
// selection form, and receives what the data module reads at start-up
// (MainWindowHooks).
//
// Start-up (app/main.cpp): construct TfrmMain(appDir), then
// DMAllData().DMAllDataCreate(frmMain()), then the persistent forms; show the
// window and run the event loop until the window closes (formClosed()).
#include "engine/data/datamodule.h"

#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <optional>

class CaptionPanel;
class PictureBox;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;

// One series button of the main window.
struct SeriesButtonDef {
    const char* name;  // objectName (translation key)
    const char* caption;
    int tag;  // series number seeding the current series
    bool visible;
    bool enabled;
};

class TfrmMain : public QMainWindow, public MainWindowHooks {
    Q_OBJECT
public:
    // Runs the window's creation: the "Temp" directory, the first-use flags,
    // AppDir := appDir (with a trailing '/'), the settings file "Inform"
    // (created with its defaults when missing), the 100 ms timer. Touches no
    // table.
    explicit TfrmMain(const QString& appDir, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // ---- Services for the other windows ---------------------------------
    // Copies Source over Dest (both trimmed; program-directory names with
    // backslashes accepted); true when the copy succeeded. An existing Dest is
    // replaced only once every byte of the copy is written; otherwise it
    // stays as it was and *error says what failed.
    bool FileCopy(const QString& Source, const QString& Dest, QString* error = nullptr);
    // Whether (TE, TC) lies inside the application-range polygon chosen by
    // Key for the current refrigerant and model; sets OnRangeBorder and the
    // selection limits (the engine does the work).
    bool InApplicationRange(int Key, double TE, double TC);
    // Opens a document: a missing file gives the message "This file(" +
    // FileName + ") is not exist, please contact Corvane!"; an open window of
    // this program titled FileName is brought to the front; otherwise the
    // desktop opens the file (openUrl).
    void OpenDocument(const QString& FileName);

    // ---- The series buttons ---------------------------------------------
    // SerialShortName of a series number by the main window's table; nothing
    // for numbers the table does not list.
    static std::optional<QString> shortNameOf(int serialNo);
    // What a series button sets: MainSerialName, Serial_Type, SerialNo,
    // SerialShortName, the series row and the refrigerant filter.
    void SelectSeries(const QString& caption, int tag);
    // The whole click: SelectSeries, then the start menu, modally, with this
    // window hidden until the start menu closes.
    void bnNFClick(QPushButton* sender);
    QPushButton* seriesButton(const QString& name) const;

    // ---- Menus and other handlers -----------------------------------------
    void SI1Click();
    void Imperial1Click();
    void English1Click();
    void Chinese1Click() override;  // also run by the data module at start-up
    void Russian1Click();           // bound to no menu item (Russian1 is hidden)
    void lbl_websiteClick();
    void Timer1Timer();
    void Panel1Click() {}

    // The window's show, activation and close steps, public so that tests can
    // run them as the window system would.
    void FormShow();
    void FormActivate();

    // ---- MainWindowHooks ----------------------------------------------------
    void setUnitMenuTicks(bool SI1, bool Imperial1) override;
    void setLanguageMenuTicks(bool English1, bool Chinese1) override;
    void setCaption(const QString& caption) override;

signals:
    // The window closed (after the settings were saved): the program ends.
    void formClosed();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate(const QString& appDir);
    void buildWindow();
    void placeWebLabel();
    // Stores a value in the parameter table's row (creating the row when the
    // table has none).
    void writeParam(const char* field, int value);

    PictureBox* ImgBackGround = nullptr;
    PictureBox* ImgBackCorvane = nullptr;
    QTimer* Timer1 = nullptr;
    QLabel* lbl_website = nullptr;
    QLabel* lbl_resoultion = nullptr;
    CaptionPanel* Panel1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* language1 = nullptr;
    QAction* English1 = nullptr;
    QAction* Chinese1 = nullptr;
    QAction* Russian1 = nullptr;
    QMenu* Unit1 = nullptr;
    QAction* SI1 = nullptr;
    QAction* Imperial1 = nullptr;
    QList<QPushButton*> m_seriesButtons;
    bool m_placed = false;
};

// The main window (nullptr before it is created and after it is gone).
TfrmMain* frmMain();
