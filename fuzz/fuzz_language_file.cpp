// A language file on any bytes, as the translation reads it: UTF-8, or the
// legacy code page of its language when it is not (the first byte of the
// input picks which), every key of the translations' section looked up,
// and the parse kept for the next read of the same bytes giving the same
// texts.
#include "shell/inifile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    static const char* const codecs[] = {"", "Big5", "GB18030", "windows-1251", "windows-1252"};
    const QByteArray codec = size > 0 ? codecs[data[0] % 5] : "";
    const QString path = dir.filePath(QStringLiteral("Language.lng"));
    QFile file(path);
    const qint64 n = size > 0 ? qint64(size) - 1 : 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), n) != n)
        std::abort();
    file.close();

    const IniFile direct(path, codec);
    const IniFile kept = IniFile::readKept(path, codec);
    const IniFile again = IniFile::readKept(path, codec);
    const QString section = QStringLiteral("Translations");
    for (const IniFile* ini : {&kept, &again}) {
        if (ini->keys(section) != direct.keys(section)) {
            std::fprintf(stderr, "a kept read gives other keys\n");
            std::abort();
        }
    }
    for (const QString& key : direct.keys(section)) {
        const QString text = direct.readString(section, key, QStringLiteral("-"));
        if (!direct.hasKey(section, key) || again.readString(section, key, QString()) != text) {
            std::fprintf(stderr, "a key reads differently\n");
            std::abort();
        }
    }
    (void)direct.readString(QStringLiteral("Translations"), QStringLiteral("Form1.Caption"), QString());
    return 0;
}
