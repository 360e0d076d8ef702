#include "shell/inifile.h"

#include "engine/base/wholefile.h"
#include "shell/readahead.h"

#include <QStringDecoder>

#include <future>
#include <mutex>
#include <optional>

namespace {

QString decode(const QByteArray& raw, const QByteArray& legacyCodec)
{
    QByteArray bytes = raw;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError() || legacyCodec.isEmpty())
        return text;
    QStringDecoder legacy(legacyCodec.constData());
    if (!legacy.isValid())
        return text;
    return legacy.decode(bytes);
}

// A language file holds a few hundred captions (about 20 KB); a file far
// larger is no language file and is not read (nor held in memory whole): it
// gives an empty reader, as a missing file does.
constexpr qint64 kMaxIniFileBytes = qint64(4) << 20;

std::optional<QByteArray> readBytes(const QString& path)
{
    return readFileAtMost(path, kMaxIniFileBytes);
}

QString unquote(const QString& value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

}  // namespace

IniFile::IniFile(const QString& path, const QByteArray& legacyCodec) : m_path(path)
{
    if (const std::optional<QByteArray> bytes = readBytes(path))
        load(*bytes, legacyCodec);
}

IniFile::IniFile(const QString& path, const QByteArray& bytes, const QByteArray& legacyCodec) : m_path(path)
{
    load(bytes, legacyCodec);
}

void IniFile::load(const QByteArray& bytes, const QByteArray& legacyCodec)
{
    parse(decode(bytes, legacyCodec));
    m_loaded = true;
}

namespace {

// A file's bytes and their parse.
struct KeptRead {
    QByteArray bytes;
    IniFile file;
};
using KeptReading = std::shared_future<std::optional<KeptRead>>;  // nullopt: the file could not be read

// The last file read through readKept or readAhead (the read may still be
// running on a worker thread).
struct KeptFile {
    std::mutex lock;
    QString path;
    QByteArray legacyCodec;
    KeptReading read;
};

KeptFile& keptFile()
{
    static KeptFile kept;
    return kept;
}

// The read kept of that file under that code page; invalid when none.
KeptReading keptReading(const QString& path, const QByteArray& legacyCodec)
{
    KeptFile& kept = keptFile();
    const std::lock_guard guard(kept.lock);
    return kept.path == path && kept.legacyCodec == legacyCodec ? kept.read : KeptReading();
}

void keep(const QString& path, const QByteArray& legacyCodec, KeptReading read)
{
    KeptFile& kept = keptFile();
    const std::lock_guard guard(kept.lock);
    kept.path = path;
    kept.legacyCodec = legacyCodec;
    kept.read = std::move(read);
}

}  // namespace

IniFile IniFile::readKept(const QString& path, const QByteArray& legacyCodec)
{
    const std::optional<QByteArray> bytes = readBytes(path);
    if (!bytes)
        return IniFile(path, legacyCodec);  // an empty reader, as the constructor gives
    if (const KeptReading earlier = keptReading(path, legacyCodec); earlier.valid()) {
        const std::optional<KeptRead>& read = earlier.get();
        if (read && read->bytes == *bytes)
            return read->file;
    }
    const IniFile file(path, *bytes, legacyCodec);
    std::promise<std::optional<KeptRead>> done;
    done.set_value(KeptRead{*bytes, file});
    keep(path, legacyCodec, done.get_future().share());
    return file;
}

void IniFile::readAhead(const QString& path, const QByteArray& legacyCodec)
{
    keep(path, legacyCodec, readOnWorker([path, legacyCodec]() -> std::optional<KeptRead> {
             if (const std::optional<QByteArray> bytes = readBytes(path))
                 return KeptRead{*bytes, IniFile(path, *bytes, legacyCodec)};
             return std::nullopt;
         }));
}

IniFile IniFile::fromText(const QString& text)
{
    IniFile ini;
    ini.parse(text);
    ini.m_loaded = true;
    return ini;
}

void IniFile::parse(const QString& text)
{
    Section* current = nullptr;  // null: outside any section, or in a repeated one
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            int close = line.indexOf(QLatin1Char(']'));
            const QString name = fold((close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed());
            if (m_sections.contains(name)) {
                current = nullptr;  // only the first section of a name is searched
            } else {
                current = &m_sections[name];
            }
            continue;
        }
        if (!current)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString folded = fold(key);
        if (current->values.contains(folded))
            continue;  // first line of a key wins
        current->values.insert(folded, unquote(line.mid(eq + 1).trimmed()));
        current->keyOrder.append(key);
    }
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const auto s = m_sections.constFind(fold(section.trimmed()));
    if (s == m_sections.constEnd())
        return defaultValue;
    const auto v = s->values.constFind(fold(key.trimmed()));
    return v == s->values.constEnd() ? defaultValue : *v;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    const auto s = m_sections.constFind(fold(section.trimmed()));
    return s != m_sections.constEnd() && s->values.contains(fold(key.trimmed()));
}

bool IniFile::hasSection(const QString& section) const
{
    return m_sections.contains(fold(section.trimmed()));
}

QStringList IniFile::keys(const QString& section) const
{
    const auto s = m_sections.constFind(fold(section.trimmed()));
    return s == m_sections.constEnd() ? QStringList() : s->keyOrder;
}
