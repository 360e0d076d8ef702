#include "shell/readahead.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QLibrary>
#include <QThreadPool>

#include <fontconfig/fontconfig.h>

FontconfigStart::FontconfigStart()
{
    std::promise<void> started;
    m_started = started.get_future().share();
    // FcInit loads the default configuration and the fonts once; a later
    // call (Qt's, as it fills the font database) only finds it loaded. A
    // failed start is not reported here: Qt's own call fails the same way.
    m_thread = std::thread([done = std::move(started)]() mutable {
        FcInit();
        done.set_value();
    });
}

FontconfigStart::~FontconfigStart()
{
    m_thread.join();
}

ReadingAhead::ReadingAhead(const FontconfigStart* fontconfig)
{
    // The first query populates the database (fontconfig's configuration
    // and the list of fonts) under the database's lock.
    QThreadPool::globalInstance()->start([fontconfig] {
        if (fontconfig)
            fontconfig->wait();
        QFontDatabase::families();
    });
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
