// engine/base: a file is replaced as a whole or left as it was, also when
// the disk fills up during the write.
#include "engine/base/wholefile.h"
#include "fixtures/filesizelimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
