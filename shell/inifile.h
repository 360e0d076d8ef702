#pragma once
// Read-only access to INI-format text files (the language files), with the
// lookup rules of the classic profile functions the files were written for:
//  - section and key names compare case-insensitively;
//  - blanks around names and values are dropped;
//  - a value wrapped in a matching pair of double or single quotes loses
//    the quotes;
//  - only the first section of a name is searched, and within it the first
//    line of a key wins;
//  - lines starting with ';' and lines without '=' are not keys;
//  - a key present with an empty value reads as the empty text, a missing
//    file, section or key gives the caller's default.
// Files are UTF-8 (a byte-order mark is skipped). A file that is not valid
// UTF-8 is decoded with the legacy code page given to the constructor (for
// example "Big5" for a traditional-Chinese file), so older files still read.
#include <QHash>
#include <QString>
#include <QStringList>

class IniFile {
public:
    // An empty reader (every lookup gives the default).
    IniFile() = default;
    // Reads `path` at once; a missing or unreadable file gives an empty
    // reader. `legacyCodec` names the code page of files that are not UTF-8.
    explicit IniFile(const QString& path, const QByteArray& legacyCodec = QByteArray());

    // Parses text already in memory (tests, and files read elsewhere).
    static IniFile fromText(const QString& text);

    // Reads `path` as the constructor does, keeping the last file read this
    // way: while its bytes stay the same, their parse is reused (a language
    // file is read again at every window's activation, and may be edited
    // meanwhile).
    static IniFile readKept(const QString& path, const QByteArray& legacyCodec = QByteArray());
    // Starts reading and parsing `path` on a worker thread; the next
    // readKept of the same file takes that parse (waiting for it if need be)
    // where the file has not changed since.
    static void readAhead(const QString& path, const QByteArray& legacyCodec = QByteArray());

    bool isLoaded() const { return m_loaded; }
    QString fileName() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    bool hasKey(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    // Key names of a section as written in the file, in file order.
    QStringList keys(const QString& section) const;

private:
    IniFile(const QString& path, const QByteArray& bytes, const QByteArray& legacyCodec);
    void load(const QByteArray& bytes, const QByteArray& legacyCodec);
    void parse(const QString& text);
    static QString fold(const QString& name) { return name.toCaseFolded(); }

    struct Section {
        QStringList keyOrder;            // as written
        QHash<QString, QString> values;  // folded key -> value
    };
    QString m_path;
    bool m_loaded = false;
    QHash<QString, Section> m_sections;  // folded section name -> first section of that name
};
