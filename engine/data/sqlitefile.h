#pragma once
// The name under which a QSQLITE connection opens a database file, at any
// path Linux allows.
//
// SQLite's unix file layer takes a database file by its full path, of at most
// 512 bytes, and the journal's name beside it is 8 bytes longer
// ("-journal"): a file at a longer path cannot be opened by its name ("unable
// to open database file"). Such a file is opened through a short name of its
// own, "/proc/self/fd/N/<file>", where N is a descriptor of the file's
// folder held open for the life of the connection. The connection reaches it
// through a file layer of ours ("VFS"): a copy of SQLite's default one, except
// that it takes such a name as it is (the default one follows the link back to
// the long path). Journals are made beside the file under short names too.
// A file at a short enough path is opened by its name, as always.
#include <QString>

class QSqlDatabase;

class SqliteFileName {
public:
    SqliteFileName() = default;
    ~SqliteFileName();
    SqliteFileName(const SqliteFileName&) = delete;
    SqliteFileName& operator=(const SqliteFileName&) = delete;

    // Names the database file `path` (absolute; the file, or at least its
    // folder, exists) to the QSQLITE connection `db`, which is not open yet,
    // with the connection options `options` ("" or "NAME=VALUE;..."). False
    // when the file cannot be reached at that path, with the reason in
    // *error (a path too long for this system says how long it may be).
    // Keep this object until the connection is closed and removed: it holds
    // the folder the short name goes through. A second call releases what
    // the first held.
    bool nameFile(QSqlDatabase& db, const QString& path, const QString& options, QString* error);

    // True when the connection goes through the file's folder (the path is
    // too long for SQLite's own naming).
    bool throughFolder() const { return m_folder >= 0; }

    // Closes the folder's descriptor: only after the connection is closed.
    void release();

    // The longest path, in bytes, that SQLite's own naming opens (its file
    // layer's limit less the journal's suffix).
    static int longestDirectPath();
    // The longest path, in bytes, of any file this system opens (PATH_MAX
    // less the terminating zero).
    static int longestPath();

    // The message for the file `path` whose path is longer than `longest`
    // bytes: the path's length, how long it may be, and how long its folder
    // may be.
    static QString tooLongText(const QString& path, int longest);

    // The folder of open descriptors that the short names go through
    // (tests: another folder stands for a system without /proc). Returns the
    // folder used before.
    static QString setDescriptorFolderForTests(const QString& folder);

private:
    int m_folder = -1;
};
