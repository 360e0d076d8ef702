// Program entry: the application object, the start-up order of the windows
// and the message loop.
#include "engine/appstate.h"
#include "shell/guimessages.h"
#include "shell/settingsfile.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Selection"));
    QApplication::setApplicationDisplayName(QStringLiteral("Selection"));
    installGuiMessageSink();

    // The program works in its own directory: tables, settings and language
    // files are found relative to it.
    const QString appDir = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
    QDir::setCurrent(appDir);
    appState().AppDir = appDir;
    loadInformFile(appDir);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("CorVane"));
    window.setCentralWidget(new QLabel(QStringLiteral("Compressor rating and selection")));
    window.resize(886, 608);
    window.show();
    const int rc = app.exec();
    saveInformFile();
    return rc;
}
