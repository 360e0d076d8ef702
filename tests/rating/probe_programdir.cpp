// Learns the program directory as the program does first at start
// (enterProgramDirectory) and says what it learnt on standard output: each
// message as one line "message: ...", then "directory: ..." and the current
// directory "current: ..." when it was learnt. Exits with 0 when it was, else
// 1. With --no-program-file-link it runs as on a system without /proc.
#include "engine/base/messages.h"
#include "shell/programfiles.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

void say(const char* what, QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::printf("%s: %s\n", what, text.toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv)
{
    const QCoreApplication app(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("--no-program-file-link")))
        setProgramFileLinkForTests(QStringLiteral("/nonexistent/program-file-link"));
    setMessageSink([](const QString& text, MsgKind /*kind*/, const QString& /*caption*/) {
        say("message", text);
        return MsgAnswer::Ok;
    });
    const std::optional<QString> dir = enterProgramDirectory();
    if (!dir)
        return 1;
    say("directory", *dir);
    say("current", QDir::currentPath());
    return 0;
}
