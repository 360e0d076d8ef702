#include "shell/readahead.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QLibrary>
#include <QThreadPool>

ReadingAhead::ReadingAhead()
{
    // The first query populates the database (fontconfig's configuration
    // and the list of fonts) under the database's lock.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    // The library Qt's plug-in loader opens for the "QSQLITE" driver (the
    // same file, so the loader's later open only counts it). Not found:
    // the loader opens whatever it finds itself, as without this.
    const QStringList dirs = QCoreApplication::libraryPaths();
    QThreadPool::globalInstance()->start([dirs] {
        for (const QString& dir : dirs) {
            QLibrary driver(dir + QStringLiteral("/sqldrivers/libqsqlite"));
            if (driver.load())
                return;
        }
    });
}

ReadingAhead::~ReadingAhead()
{
    QThreadPool::globalInstance()->waitForDone();
}
