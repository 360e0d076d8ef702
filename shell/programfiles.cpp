#include "shell/programfiles.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/wholefile.h"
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

#include <future>

namespace {

QSet<QString>& reported()
{
    static QSet<QString> set;
    return set;
}

// The program directory with a trailing '/', as it is: a backslash in it is
// a character of a folder's name (Linux allows it), not a separator.
QString appDir()
{
    QString dir = appState().AppDir;
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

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
    const QString dir = appDir();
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
