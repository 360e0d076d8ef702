#include "engine/data/sqlitefile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUrl>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace {

// The name of our file layer among SQLite's.
const char* const kVfsName = "unix-through-folder";
// What SQLite appends to a database file's name for its journal.
constexpr int kJournalSuffixBytes = int(sizeof("-journal")) - 1;

// The folder in which the system shows the process's open descriptors.
QByteArray& descriptorFolder()
{
    static QByteArray folder("/proc/self/fd");
    return folder;
}

sqlite3_vfs*& defaultVfs()
{
    static sqlite3_vfs* vfs = nullptr;
    return vfs;
}

// Our file layer's full name of a file: a name through a descriptor's folder
// as it is, any other as the default layer makes it.
int fullPathname(sqlite3_vfs* /*vfs*/, const char* name, int nOut, char* out)
{
    const QByteArray& folder = descriptorFolder();
    if (std::strncmp(name, folder.constData(), size_t(folder.size())) == 0 && name[folder.size()] == '/') {
        const size_t n = std::strlen(name);
        if (nOut <= 0 || n >= size_t(nOut))
            return SQLITE_CANTOPEN;
        std::memcpy(out, name, n + 1);
        return SQLITE_OK;
    }
    sqlite3_vfs* base = defaultVfs();
    return base->xFullPathname(base, name, nOut, out);
}

// Our file layer, registered on first use (not as the default one): SQLite's
// default layer with its own data, file size, name limit and functions, but
// for its name and fullPathname. Null when SQLite has no default layer.
sqlite3_vfs* throughFolderVfs()
{
    static sqlite3_vfs* registered = [] {
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        if (!base)
            return static_cast<sqlite3_vfs*>(nullptr);
        static sqlite3_vfs copy;
        copy = *base;
        copy.pNext = nullptr;
        copy.zName = kVfsName;
        copy.xFullPathname = fullPathname;
        defaultVfs() = base;
        return sqlite3_vfs_register(&copy, 0) == SQLITE_OK ? &copy : nullptr;
    }();
    return registered;
}

int pathBytes(const QString& path)
{
    return int(QFile::encodeName(path).size());
}

QString withOption(const QString& options, const QString& option)
{
    return options.trimmed().isEmpty() ? option : options + QLatin1Char(';') + option;
}

}  // namespace

SqliteFileName::~SqliteFileName()
{
    release();
}

void SqliteFileName::release()
{
    if (m_folder >= 0)
        ::close(m_folder);
    m_folder = -1;
}

int SqliteFileName::longestDirectPath()
{
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return (vfs ? vfs->mxPathname : 512) - kJournalSuffixBytes;
}

int SqliteFileName::longestPath()
{
    return PATH_MAX - 1;
}

QString SqliteFileName::tooLongText(const QString& path, int longest)
{
    const int nameBytes = pathBytes(QFileInfo(path).fileName()) + 1;  // with its '/'
    return QStringLiteral(
               "its path is too long for this system: %1 bytes, where a file can be opened at a path of at most "
               "%2 bytes, in a folder whose path is at most %3 bytes long. Please move its folder to a shorter path.")
        .arg(pathBytes(path))
        .arg(longest)
        .arg(std::max(0, longest - nameBytes));
}

QString SqliteFileName::setDescriptorFolderForTests(const QString& folder)
{
    return QFile::decodeName(std::exchange(descriptorFolder(), QFile::encodeName(folder)));
}

bool SqliteFileName::nameFile(QSqlDatabase& db, const QString& path, const QString& options, QString* error)
{
    release();
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    if (pathBytes(absolute) > longestPath())
        return fail(tooLongText(absolute, longestPath()));

    // SQLite follows symbolic links to the file itself and makes its journal
    // beside the file it reaches: so does the short name.
    QString resolved = info.exists() ? info.canonicalFilePath() : QString();
    if (resolved.isEmpty()) {
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (folder.isEmpty())
            return fail(QStringLiteral("its folder does not exist or cannot be reached"));
        resolved = folder + QLatin1Char('/') + info.fileName();
    }
    if (pathBytes(absolute) <= longestDirectPath() && pathBytes(resolved) <= longestDirectPath()) {
        db.setDatabaseName(absolute);
        db.setConnectOptions(options);
        return true;
    }
    if (pathBytes(resolved) > longestPath())
        return fail(tooLongText(resolved, longestPath()));

    const QFileInfo file(resolved);
    const int folder = ::open(QFile::encodeName(file.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        const int why = errno;
        if (why == ENAMETOOLONG)
            return fail(tooLongText(resolved, longestPath()));
        return fail(QStringLiteral("its folder cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(why))));
    }
    // The short name works where the system shows the descriptor as the
    // folder itself; elsewhere (no /proc) only SQLite's own naming is left.
    const QByteArray alias = descriptorFolder() + '/' + QByteArray::number(folder);
    struct stat opened = {};
    struct stat shown = {};
    if (::fstat(folder, &opened) != 0 || ::stat(alias.constData(), &shown) != 0 || opened.st_dev != shown.st_dev ||
        opened.st_ino != shown.st_ino || !throughFolderVfs()) {
        ::close(folder);
        return fail(tooLongText(resolved, longestDirectPath()));
    }
    m_folder = folder;
    const QByteArray name = QUrl::toPercentEncoding(file.fileName());  // its UTF-8 bytes, as the system's
    db.setDatabaseName(QStringLiteral("file:") + QString::fromLatin1(alias) + QLatin1Char('/') +
                       QString::fromLatin1(name) + QStringLiteral("?vfs=") + QString::fromLatin1(kVfsName));
    db.setConnectOptions(withOption(options, QStringLiteral("QSQLITE_OPEN_URI")));
    return true;
}
