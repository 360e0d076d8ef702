// The settings file "Inform" on any bytes: the load of the program's start
// (a short file, a record whose fields no calculation can use, bytes after
// the record), with its copy of a damaged file. What the load leaves in use
// must be a record every check accepts.
#include "engine/base/appstate.h"
#include "engine/base/informrec.h"
#include "fuzz/inputfile.h"
#include "shell/settingsfile.h"

#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzzInputFile(QStringLiteral("Inform"), data, size);
    QFile::remove(path + QStringLiteral(".damaged"));
    loadInformFile(QFileInfo(path).path());
    if (!informRecProblems(appState().InformRec).isEmpty()) {
        std::fprintf(stderr, "the settings in use hold a value the checks refuse\n");
        std::abort();
    }
    saveInformFile();
    return 0;
}
