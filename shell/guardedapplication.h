#pragma once
// The application object of the program: QApplication with one last-resort
// guard around the dispatch of every event.
//
// The engine entries turn table errors into their own messages; should an
// exception escape a handler all the same (a damaged table read where no
// step expected it, a fault of the program), it would end the process. The
// guard catches it where the event is delivered, shows it as one error
// message and lets the program run on. The action that raised it simply
// stops: nothing is saved for it (the settings file and the tables are only
// written by the actions that finish).
#include <QApplication>
#include <QString>

class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The text the guard shows for an exception that reached it; `what` is the
// exception's own text.
QString EscapedErrorMessage(const QString& what);

// The application's title, "Selection": the application's name, and the
// caption of a message box given none.
QString ApplicationTitle();

// Gives the running application its title, as its name only. It is no
// display name: Qt would add a display name to the title of every window
// (" — Selection" on X11), and each window shows its own caption alone.
void setApplicationTitle();
