#include "shell/programfiles.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/wholefile.h"
#include "engine/data/sqlitefile.h"
#include "shell/formwidgets.h"
#include "shell/readahead.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstring>
#include <future>
#include <utility>

#include <unistd.h>

namespace {

QSet<QString>& reported()
{
    static QSet<QString> set;
    return set;
}

}  // namespace

QString programDirWithSlash()
{
    QString dir = appState().AppDir;
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

namespace {

// A name of the program's own, relative to its directory and written with
// Windows' separators ("Img\corvane_main1.jpg"), with Linux's.
QString relativeName(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

// Pictures being read on a worker thread, by path.
QHash<QString, std::shared_future<QImage>>& preloaded()
{
    static QHash<QString, std::shared_future<QImage>> pictures;
    return pictures;
}

}  // namespace

QString programFile(const QString& path)
{
    const QString trimmed = path.trimmed();
    const QString dir = programDirWithSlash();
    // Only the program's own part of the name has Windows' separators: the
    // program directory (of a name built as AppDir + "Tdata\...") and any
    // other absolute path, such as a file the user chose, are taken as they
    // are.
    QString p;
    bool inDir = true;
    if (trimmed.startsWith(dir)) {
        p = dir + relativeName(trimmed.mid(dir.size()));
    } else if (const QString relative = relativeName(trimmed); QDir::isRelativePath(relative)) {
        p = dir + relative;
    } else {
        p = trimmed;
        inDir = false;
    }
    p = QDir::cleanPath(p);
    if (QFileInfo::exists(p))
        return p;

    // Walk from the program directory (or, for a name outside it, from the
    // root), matching each missing part without regard to case.
    QString current = p.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    QString walked = p;
    const QString base = QDir::cleanPath(dir);
    if (inDir && base != QLatin1String("/") && p.startsWith(base + QLatin1Char('/'))) {
        current = base;
        walked = p.mid(base.size());
    }
    const QStringList parts = walked.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString exact = current.isEmpty() ? part : QDir(current).filePath(part);
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        QString found;
        const QStringList entries =
            QDir(current.isEmpty() ? QStringLiteral(".") : current)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entries) {
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                found = e;
                break;
            }
        }
        if (found.isEmpty()) {
            // Nothing matches: keep the rest as written.
            QString rest = parts.mid(i).join(QLatin1Char('/'));
            return current.isEmpty() ? rest : QDir(current).filePath(rest);
        }
        current = current.isEmpty() ? found : QDir(current).filePath(found);
    }
    return current;
}

bool reportMissingFileOnce(const QString& path, const QString& what)
{
    const QString key = QDir::cleanPath(path);
    if (reported().contains(key))
        return false;
    reported().insert(key);
    showMessage(QStringLiteral("The %1 \"%2\" is missing or cannot be read. The program goes on without it; "
                               "please check the program directory.")
                    .arg(what, QDir::toNativeSeparators(key)),
                MsgKind::Warning);
    return true;
}

void resetMissingFileReports()
{
    reported().clear();
}

void preloadProgramPicture(const QString& relative)
{
    const QString path = programFile(relative);
    if (preloaded().contains(path))
        return;
    // The box reads a picture without preloading in the same way.
    preloaded().insert(path, readOnWorker([path] { return readPictureFile(path); }));
}

bool loadProgramPicture(PictureBox* box, const QString& relative)
{
    const QString path = programFile(relative);
    bool ok = false;
    if (box && preloaded().contains(path)) {
        const QImage image = preloaded().take(path).get();
        ok = !image.isNull();
        // A picture that could not be read is tried again as without
        // preloading, so its failure is the same.
        if (ok)
            box->setPicture(QPixmap::fromImage(image));
        else
            ok = box->loadFromFile(path);
    } else {
        ok = box ? box->loadFromFile(path) : QFileInfo::exists(path);
    }
    if (!ok)
        reportMissingFileOnce(path, QStringLiteral("picture"));
    return ok;
}

std::optional<QString> readProgramText(const QString& relative, const QString& what)
{
    const QString path = programFile(relative);
    const std::optional<QByteArray> bytes = readFileAtMost(path, kMaxProgramTextBytes);
    if (!bytes) {
        reportMissingFileOnce(path, what);
        return std::nullopt;
    }
    return QString::fromUtf8(*bytes);
}

QImage readPictureFile(const QString& path)
{
    const std::optional<QByteArray> bytes = readFileAtMost(path, kMaxProgramPictureBytes);
    if (!bytes)
        return QImage();
    QBuffer buffer;
    buffer.setData(*bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    // Given a file, the image reader tries the format of the name's suffix
    // first and keeps it when that format's reader knows the content;
    // otherwise the content tells the format. The bytes are read alike.
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (!suffix.isEmpty()) {
        QImageReader bySuffix(&buffer, suffix);
        const bool known = bySuffix.canRead();
        buffer.seek(0);
        if (known)
            return bySuffix.read();
    }
    return QImageReader(&buffer).read();
}

// ---------------------------------------------------------------------------
// The program directory

namespace {

QByteArray& programFileLink()
{
    static QByteArray link("/proc/self/exe");
    return link;
}

int pathBytes(const QString& path)
{
    return int(QFile::encodeName(path).size());
}

// What the too-long messages say of the limit.
QString howLongItMayBe()
{
    return QStringLiteral(
               "This system names a file by a path of at most %1 bytes, and the program's files lie up to %2 bytes "
               "below its folder, so the folder's path may be at most %3 bytes long. Please move the "
               "program's folder to a shorter path.")
        .arg(SqliteFileName::longestPath())
        .arg(kLongestProgramFileBytes + 1)
        .arg(longestProgramDirBytes());
}

QString folderTooLongText(int bytes)
{
    return QStringLiteral("The program cannot start: the path of its folder is too long (%1 bytes). ").arg(bytes) +
           howLongItMayBe();
}

QString unnamedFolderText()
{
    return QStringLiteral(
               "The program cannot start: the path of its folder is too long (the path of the program file is "
               "longer than this system allows). ") +
           howLongItMayBe();
}

// Whether the current directory is deeper than the system names a path by.
bool currentDirUnnamed()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) == nullptr && (errno == ERANGE || errno == ENAMETOOLONG);
}

}  // namespace

int longestProgramDirBytes()
{
    return SqliteFileName::longestPath() - 1 - kLongestProgramFileBytes;
}

std::optional<QString> programDirectory(QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The system's own name of the program file. A path longer than it names
    // (the program started from a folder reached by relative steps) gives no
    // name at all: Qt's guess would then be "/" or the current directory.
    QString file;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(programFileLink().constData(), buffer, sizeof buffer);
    if (n >= qsizetype(sizeof buffer) || (n < 0 && errno == ENAMETOOLONG))
        return fail(unnamedFolderText());
    if (n > 0) {
        file = QFile::decodeName(QByteArray(buffer, n));
    } else {
        // No such link (no /proc): the program file as Qt finds it from the
        // command line and the current directory.
        file = QDir::cleanPath(QCoreApplication::applicationFilePath());
    }
    // The folder: all before the file's name (a link to a file replaced
    // meanwhile ends in " (deleted)" after its name).
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    if (!file.startsWith(QLatin1Char('/')) || slash < 0)
        return fail(currentDirUnnamed() ? unnamedFolderText()
                                        : QStringLiteral("The program cannot start: it cannot find its own folder."));
    const QString dir = file.left(slash);
    if (pathBytes(dir) > longestProgramDirBytes())
        return fail(folderTooLongText(pathBytes(dir)));
    return dir + QLatin1Char('/');
}

std::optional<QString> enterProgramDirectory()
{
    QString error;
    std::optional<QString> dir = programDirectory(&error);
    if (dir && ::chdir(QFile::encodeName(*dir).constData()) != 0) {
        error = QStringLiteral("The program cannot start: its folder \"%1\" cannot be made the current directory: %2")
                    .arg(QDir::toNativeSeparators(*dir), QString::fromLocal8Bit(std::strerror(errno)));
        dir.reset();
    }
    if (!dir)
        showMessage(error, MsgKind::Error);
    return dir;
}

QString setProgramFileLinkForTests(const QString& link)
{
    return QFile::decodeName(std::exchange(programFileLink(), QFile::encodeName(link)));
}
