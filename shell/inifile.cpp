#include "shell/inifile.h"

#include <QFile>
#include <QStringDecoder>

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    parse(decode(file.readAll(), legacyCodec));
    m_loaded = true;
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
