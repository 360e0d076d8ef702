// Program entry: the application object, the start-up order of the windows
// and the message loop.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/data/datamodule.h"
#include "rating/notes.h"
#include "rating/performance.h"
#include "selection/selectionform.h"
#include "shell/about.h"
#include "shell/datainput.h"
#include "shell/deferredicons.h"
#include "shell/firstpaint.h"
#include "shell/guardedapplication.h"
#include "shell/guimessages.h"
#include "shell/imports.h"
#include "shell/mainwindow.h"
#include "shell/password.h"
#include "shell/programfiles.h"
#include "shell/readahead.h"
#include "shell/startmenu.h"
#include "shell/startupwindows.h"
#include "shell/transfer.h"
#include "shell/translation.h"
#include "shell/uifonts.h"

#include <QApplication>

#include <optional>

namespace {

// The windows the start menu opens, by button. A window not registered here
// makes its button show a message that it is not available.
void registerStartMenuWindows()
{
    registerStartMenuChild(StartMenuChild::Tool, [](QWidget* parent) -> QWidget* { return new TfrmTransfer(parent); });
    registerStartMenuChild(StartMenuChild::About, [](QWidget* parent) -> QWidget* { return new TfrmAbout(parent); });
    // The about box opens the data-maintenance window after the password.
    installDataInputWindow();
    // Its import menu items run the workbook imports.
    installDataImports();
    registerStartMenuChild(StartMenuChild::Performance,
                           [](QWidget* parent) -> QWidget* { return new TfrmPerformance(parent); });
    registerStartMenuChild(StartMenuChild::Selection,
                           [](QWidget* parent) -> QWidget* { return new TfrmSelection(parent); });
    registerStartMenuChild(StartMenuChild::TData,
                           [](QWidget* parent) -> QWidget* { return new TfrmTDataNote(parent); });
}

}  // namespace

int main(int argc, char** argv)
{
    // Any exception that escapes an event handler becomes one message; the
    // program runs on.
    TGuardedApplication app(argc, argv);
    installDeferredIconStyle();
    // The font database and the SQLite driver are made ready on worker
    // threads while the main window is made.
    const ReadingAhead readingAhead;
    setApplicationTitle();
    // The program ends when the main window closes, not when the last visible
    // window goes (the main window hides while the start menu is open).
    app.setQuitOnLastWindowClosed(false);
    installGuiMessageSink();
    installFontSubstitutions();

    // The program works in its own directory: tables, settings and language
    // files are found relative to it. A directory the system cannot name
    // (its path too long) ends the program after one message, before
    // anything is made.
    const std::optional<QString> appDir = enterProgramDirectory();
    if (!appDir)
        return 1;

    // 1. The main window: program directory, "Temp", the settings file "Inform".
    auto* main = new TfrmMain(*appDir);
    setMessageBoxMainWindow(main);
    QObject::connect(main, &TfrmMain::formClosed, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    // 2. The data module: opens the tables and hands the main window the unit
    //    system, the language and the version.
    QString error;
    if (!DMAllData().DMAllDataCreate(main, &error)) {
        showMessage(QStringLiteral("The program's tables cannot be opened, so the program cannot start.\n\n") + error,
                    MsgKind::Error);
        delete main;
        return 1;
    }

    // The main window's first activation translates it.
    readLanguageFileAhead(appState().Language);

    // 3. The persistent forms: TfrmRptTable, TfrmRptSelection,
    //    TfrmRptPerformance, TfrmChangeVi, TfrmTDataNote, TfrmInform,
    //    TfrmPasswordInput, TfrmPasswordChange, TfrmPerformanceNote,
    //    TfrmAllpolyoutput, TfrmVersionNote, TfrmPerformanceNote2, TfrmIPLV1.
    //    Each comes to exist when first needed (its accessor makes it) and
    //    stays until the end: a hidden window built here would lay out its
    //    texts, and load their fonts, before the main window is shown.
    registerStartMenuWindows();

    // 4. The message loop, until the main window closes (it saves the
    //    settings file as it closes). With --quit-after-first-paint (start-up
    //    timing) it ends once the main window has been painted, unclosed, so
    //    nothing is saved.
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-after-first-paint")))
        new QuitAfterFirstPaint(main);
    main->show();
    const int rc = app.exec();
    destroyPasswordWindows();
    destroyStartupWindows();
    DMAllData().CloseAll();
    return rc;
}
