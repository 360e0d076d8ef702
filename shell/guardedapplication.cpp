#include "shell/guardedapplication.h"

#include "engine/base/messages.h"
#include "engine/data/safetable.h"
#include "engine/data/tableerrors.h"

#include <cstdio>
#include <exception>

namespace {

// True while the guard's own message is open: an exception raised again
// while it shows (every paint of a damaged view, say) is written to standard
// error instead of opening box after box.
bool g_reporting = false;

void report(const QString& text)
{
    if (g_reporting) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return;
    }
    g_reporting = true;
    showMessage(text, MsgKind::Error);
    g_reporting = false;
}

}  // namespace

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

QString ApplicationTitle()
{
    return QStringLiteral("Selection");
}

void setApplicationTitle()
{
    QCoreApplication::setApplicationName(ApplicationTitle());
}

QString EscapedErrorMessage(const QString& what)
{
    return QStringLiteral("The last action was stopped by an error:\r\n") + what +
           QStringLiteral("\r\nNothing of it was saved; the program goes on.");
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DatabaseError& e) {
        report(EscapedErrorMessage(TableErrorMessage(e)));
    } catch (const std::exception& e) {
        report(EscapedErrorMessage(QString::fromUtf8(e.what())));
    } catch (...) {
        report(EscapedErrorMessage(QStringLiteral("an unknown error")));
    }
    return false;
}
