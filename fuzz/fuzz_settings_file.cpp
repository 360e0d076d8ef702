// The settings file "Inform" on any bytes: the load of the program's start
// (a short file, a record whose fields no calculation can use, bytes after
// the record), with its copy of a damaged file. What the load leaves in use
// must be a record every check accepts.
#include "engine/base/appstate.h"
#include "engine/base/informrec.h"
#include "engine/base/messages.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const MessageSink silent = [](const QString&, MsgKind, const QString&) { return MsgAnswer::Ok; };
    static const bool sinkSet = (setMessageSink(silent), true);
    (void)sinkSet;
    if (!dir.isValid())
        std::abort();
    const QString path = dir.filePath(QStringLiteral("Inform"));
    QFile::remove(path + QStringLiteral(".damaged"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    file.close();
    loadInformFile(dir.path());
    if (!informRecProblems(appState().InformRec).isEmpty()) {
        std::fprintf(stderr, "the settings in use hold a value the checks refuse\n");
        std::abort();
    }
    saveInformFile();
    return 0;
}
