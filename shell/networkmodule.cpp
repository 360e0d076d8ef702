/*
 * Finds csSendGet in the network module file of a given directory and calls it with the URL's
 * encoded bytes. The function pointer is cached per module path. A module that cannot be resolved
 * yields QLibrary's error text, and nothing is sent.
 */
#include "shell/networkmodule.h"

#include <QDir>
#include <QHash>
#include <QLibrary>

namespace {

using SendGet = void (*)(const char* encodedUrl);

}  // namespace

QString networkModuleFileName()
{
    return QStringLiteral("csnetwork.so");
}

std::optional<QString> sendGetThroughModule(const QString& dir, const QUrl& url)
{
    // A module once loaded stays loaded (QLibrary does not unload it when
    // the object goes).
    static QHash<QString, SendGet> loaded;
    const QString path = QDir(dir).filePath(networkModuleFileName());
    SendGet send = loaded.value(path);
    if (!send) {
        QLibrary module(path);
        send = reinterpret_cast<SendGet>(module.resolve("csSendGet"));
        // Nothing is cached when the module fails to load or lacks csSendGet, so a later call for
        // the same directory tries the load again.
        if (!send)
            return QStringLiteral("The request cannot be sent: the program's network module cannot be loaded.\n\n%1")
                .arg(module.errorString());
        loaded.insert(path, send);
    }
    send(url.toEncoded().constData());
    return std::nullopt;
}
