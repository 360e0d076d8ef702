#pragma once
// The fuzz input as the file a reader is handed: written anew for each input
// under `name` in a temporary folder of the target's own. Messages are
// silenced (the readers tell what they refuse through the message service).
#include "engine/base/messages.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

inline QString fuzzInputFile(const QString& name, const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const MessageSink silent = [](const QString&, MsgKind, const QString&) { return MsgAnswer::Ok; };
    static const bool sinkSet = (setMessageSink(silent), true);
    (void)sinkSet;
    if (!dir.isValid())
        std::abort();
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    return path;
}
