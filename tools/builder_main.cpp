// progdir-builder --source <progdir sources> --out <program directory>
#include <QCoreApplication>
#include <QDir>
#include <QCommandLineParser>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("source"), QStringLiteral("Sources of the program directory."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Program directory to write."), QStringLiteral("dir")});
    parser.process(app);
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty() || !QDir().mkpath(out)) {
        std::fprintf(stderr, "progdir-builder: no usable --out directory\n");
        return 2;
    }
    return 0;
}
