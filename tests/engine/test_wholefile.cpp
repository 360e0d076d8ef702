// engine/base: a file is replaced as a whole or left as it was, also when
// the disk fills up during the write.
#include "engine/base/wholefile.h"
#include "fixtures/filesizelimit.h"
#include "fixtures/namedpipe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace

// A small file lives in the write buffer until the final flush, a large one
// is written at once: on a full disk both fail, the old file stays, and no
// temporary file is left beside it.
TEST(WholeFile, AFullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("target"));
    const QByteArray old("the old contents");
    for (const qsizetype size : {qsizetype(488), qsizetype(200000)}) {
        SCOPED_TRACE(size);
        put(path, old);
        QString error;
        {
            FileSizeLimit full(100);
            ASSERT_TRUE(full.active());
            EXPECT_FALSE(replaceWholeFile(path, QByteArray(size, 'x'), &error));
        }
        EXPECT_EQ(bytesOf(path), old);
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("could not be written completely"))) << error.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("target")});
    }
    // With room on the disk the file is replaced.
    EXPECT_TRUE(replaceWholeFile(path, QByteArray("new")));
    EXPECT_EQ(bytesOf(path), QByteArray("new"));
}

TEST(WholeFile, ACopyReplacesItsTargetOnlyWhenComplete)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("source")), target = dir.filePath(QStringLiteral("target"));
    put(source, QByteArray(5000, 's'));
    put(target, "an older export");
    QString error;
    {
        FileSizeLimit full(1000);
        EXPECT_FALSE(copyWholeFile(source, target, &error));
    }
    EXPECT_EQ(bytesOf(target), QByteArray("an older export"));
    EXPECT_FALSE(error.isEmpty());
    // A source that cannot be read leaves the target alone as well.
    EXPECT_FALSE(copyWholeFile(dir.filePath(QStringLiteral("missing")), target, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("could not be read"))) << error.toStdString();
    EXPECT_EQ(bytesOf(target), QByteArray("an older export"));
    EXPECT_TRUE(copyWholeFile(source, target));
    EXPECT_EQ(bytesOf(target), QByteArray(5000, 's'));
}

// A file written in pieces: until the commit the old file stays as it was;
// a writer dropped or discarded leaves it so, and so does a disk that
// fills up on the way; no temporary file is left beside it.
TEST(WholeFile, AFileWrittenInPiecesReplacesItsTargetOnlyWhenComplete)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("target"));
    const QByteArray old("the old contents");
    auto onlyTheTarget = [&] {
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("target")});
    };
    put(path, old);
    {
        WholeFileWriter out(path);
        ASSERT_TRUE(out.open());
        for (int i = 0; i < 1000; ++i)
            out.write(QByteArray("line ") + QByteArray::number(i) + "\r\n");
        EXPECT_EQ(bytesOf(path), old);
        out.discard();
        EXPECT_FALSE(out.isOpen());
    }
    EXPECT_EQ(bytesOf(path), old);
    onlyTheTarget();
    {
        WholeFileWriter out(path);
        ASSERT_TRUE(out.open());
        out.write("never committed");
    }
    EXPECT_EQ(bytesOf(path), old);
    onlyTheTarget();
    {
        QString error;
        WholeFileWriter out(path);
        ASSERT_TRUE(out.open());
        {
            FileSizeLimit full(100);
            ASSERT_TRUE(full.active());
            for (int i = 0; i < 1000; ++i)
                out.write(QByteArray("line ") + QByteArray::number(i) + "\r\n");
            EXPECT_FALSE(out.commit(&error));
        }
        EXPECT_TRUE(error.contains(QStringLiteral("could not be written completely"))) << error.toStdString();
        EXPECT_FALSE(out.errorString().isEmpty());
    }
    EXPECT_EQ(bytesOf(path), old);
    onlyTheTarget();
    {
        WholeFileWriter out(path);
        ASSERT_TRUE(out.open());
        out.write("new ");
        out.write("contents");
        EXPECT_TRUE(out.commit());
        EXPECT_FALSE(out.commit());  // committed once
    }
    EXPECT_EQ(bytesOf(path), QByteArray("new contents"));
    onlyTheTarget();
    // A folder that does not exist takes no file.
    WholeFileWriter nowhere(dir.filePath(QStringLiteral("missing/target")));
    QString error;
    EXPECT_FALSE(nowhere.open(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("could not be opened for writing"))) << error.toStdString();
    EXPECT_FALSE(nowhere.commit());
}

// A file is read whole up to the bound, and not at all beyond it, whatever
// its size; a file that cannot be opened says why.
TEST(WholeFile, AFileIsReadWithinItsBound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qint64 bound = 200000;  // more than three pieces of the read
    const struct {
        const char* name;
        qint64 size;  // -1: no file
        bool read;
        bool tooLong;
    } cases[] = {
        {"empty", 0, true, false},
        {"at the bound", bound, true, false},
        {"one byte over", bound + 1, false, true},
        {"far over", 8 * bound, false, true},
        {"missing", -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QByteArray bytes;
        if (c.size >= 0) {
            for (qint64 i = 0; i < c.size; ++i)
                bytes.append(char('a' + i % 26));
            put(path, bytes);
        }
        QString why;
        bool tooLong = !c.tooLong;
        const std::optional<QByteArray> read = readFileAtMost(path, bound, &why, &tooLong);
        EXPECT_EQ(read.has_value(), c.read);
        EXPECT_EQ(tooLong, c.tooLong);
        if (read)
            EXPECT_TRUE(*read == bytes);
        else
            EXPECT_FALSE(why.isEmpty());
    }
}

// Only a regular file (or a link to one) is read. A named pipe, a device
// and a directory are told at once as files that cannot be read, and are
// never opened: a pipe would wait for a writer, and /dev/zero never ends,
// /dev/null reads as an empty file. A copy from one leaves its target as it
// was.
TEST(WholeFile, OnlyARegularFileIsReadAndNothingIsWaitedOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_TRUE(makeNamedPipe(pipe));
    const QString regular = dir.filePath(QStringLiteral("regular"));
    put(regular, "the contents");
    const auto link = [&](const QString& name, const QString& target) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::link(target, path));
        return path;
    };
    const struct {
        QString path;
        const char* why;  // nullptr: read
    } cases[] = {
        {pipe, "named pipe"},
        {link(QStringLiteral("link to pipe"), pipe), "named pipe"},
        {QStringLiteral("/dev/zero"), "device"},
        {QStringLiteral("/dev/null"), "device"},
        {link(QStringLiteral("link to zero"), QStringLiteral("/dev/zero")), "device"},
        {dir.path(), "directory"},
        {regular, nullptr},
        {link(QStringLiteral("link to regular"), regular), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        std::optional<QByteArray> read;
        QString why;
        bool tooLong = true;
        EXPECT_TRUE(endsWithoutWaiting(pipe, [&] { read = readFileAtMost(c.path, 1000, &why, &tooLong); }));
        EXPECT_FALSE(tooLong);
        if (!c.why) {
            ASSERT_TRUE(read.has_value()) << why.toStdString();
            EXPECT_EQ(*read, QByteArray("the contents"));
            continue;
        }
        EXPECT_FALSE(read.has_value());
        EXPECT_TRUE(why.contains(QLatin1String(c.why)) && why.contains(QStringLiteral("not a regular file")))
            << why.toStdString();
    }

    const QString target = dir.filePath(QStringLiteral("target"));
    put(target, "an older export");
    bool copied = true;
    QString error;
    EXPECT_TRUE(endsWithoutWaiting(pipe, [&] { copied = copyWholeFile(pipe, target, &error); }));
    EXPECT_FALSE(copied);
    EXPECT_TRUE(error.contains(QStringLiteral("could not be read")) && error.contains(QStringLiteral("named pipe")))
        << error.toStdString();
    EXPECT_EQ(bytesOf(target), QByteArray("an older export"));
    EXPECT_TRUE(isNamedPipe(pipe));
}
