// progdir-builder --source <progdir sources> --out <program directory>
//
// Writes a runnable program directory: the database of the maker's tables,
// the refrigerant property tables, language files, notes, pictures and
// templates.
#include "tools/builder.h"
#include "tools/demo_tables.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // --demo-tables <dir>: regenerate the demonstration tables' CSV sources.
    if (const int rc = demo::runDemoTablesCommand(argc, argv); rc >= 0)
        return rc;
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("source"), QStringLiteral("Sources of the program directory."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Program directory to write."), QStringLiteral("dir")});
    parser.process(app);
    const QString source = parser.value(QStringLiteral("source"));
    const QString out = parser.value(QStringLiteral("out"));
    if (source.isEmpty() || !QDir(source).exists()) {
        std::fprintf(stderr, "progdir-builder: no --source directory\n");
        return 2;
    }
    if (out.isEmpty() || !QDir().mkpath(out)) {
        std::fprintf(stderr, "progdir-builder: no usable --out directory\n");
        return 2;
    }
    if (!buildDatabase(source, out) || !buildPropertyTables(source, out) || !buildSupportFiles(source, out) ||
        !buildTemplates(source, out))
        return 1;
    return 0;
}
