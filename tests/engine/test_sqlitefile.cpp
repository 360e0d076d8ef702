// The tables database at any path Linux allows: a file whose path is longer
// than SQLite names a file by opens through its folder, is written (with a
// journal beside it) and read again; nothing is made outside its folder; a
// path no file of this system can have, or a long one where the system shows
// no descriptors as folders, is refused with how long it may be.
#include "engine/data/schema.h"
#include "engine/data/sqlitefile.h"
#include "fixtures/fixturedb.h"
#include "fixtures/longpaths.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// A connection to the file `path` named by `name`; closed and removed when
// the object goes, before `name` releases the folder.
struct Connection {
    SqliteFileName name;
    QString connection;
    bool named = false;
    QString error;
    Connection(const QString& path, const QString& id) : connection(id)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        named = name.nameFile(db, path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"), &error);
        if (named && !db.open()) {
            named = false;
            error = db.lastError().text();
        }
    }
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }
};

QVariantList serialNumbers(const QSqlDatabase& db)
{
    QVariantList out;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT SerialNo FROM Serial ORDER BY SerialNo")))
        while (q.next())
            out << q.value(0);
    return out;
}

}  // namespace

TEST(SqliteFileName, OpensWritesAndReadsAFileAtAnyPathTheSystemAllows)
{
    FixtureDb app;  // for its QCoreApplication
    const int direct = SqliteFileName::longestDirectPath();
    ASSERT_GE(direct, 400);
    struct Case {
        const char* what;
        int fileBytes;         // the database file's path, in bytes
        const char* fileName;  // in the folder
        bool linked;           // the file a symbolic link to another in the same folder
        bool throughFolder;
    };
    const Case cases[] = {
        {"short path", 120, "Tables.sqlite", false, false},
        {"SQLite's own limit", direct, "Tables.sqlite", false, false},
        {"one byte over it", direct + 1, "Tables.sqlite", false, true},
        {"about 600 bytes", 600, "Tables.sqlite", false, true},
        {"about 3000 bytes", 3000, "Tables.sqlite", false, true},
        {"a name a URI would take apart", 3000, "Tables #1?%20&vfs=x.sqlite", false, true},
        {"a linked file", 3000, "Tables.sqlite", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir base;
        ASSERT_TRUE(base.isValid());
        const QString fileName = QString::fromUtf8(c.fileName);
        const int nameBytes = pathBytes(fileName) + 1;
        const QString folder = makeFolderOfLength(base.path(), c.fileBytes - nameBytes);
        ASSERT_FALSE(folder.isEmpty());
        const QString path = folder + QLatin1Char('/') + fileName;
        ASSERT_EQ(pathBytes(path), c.fileBytes);

        // The writer of the tables database names its working file alike.
        const QString written = c.linked ? folder + QStringLiteral("/real.sqlite") : path;
        QString error;
        ASSERT_TRUE(writeTablesDatabase(written, {{"Serial", {"SerialName", "SerialNo"}, {{"JZ", 21}}}}, &error))
            << error.toStdString();
        if (c.linked) {
            ASSERT_TRUE(QFile::link(QStringLiteral("real.sqlite"), path));
        }
        const QStringList before = entriesBelow(base.path());

        {
            Connection con(path, QStringLiteral("sqlitefile-write"));
            ASSERT_TRUE(con.named) << con.error.toStdString();
            EXPECT_EQ(con.name.throughFolder(), c.throughFolder);
            QSqlDatabase db = con.db();
            ASSERT_TRUE(db.transaction());
            QSqlQuery ins(db);
            ASSERT_TRUE(ins.exec(QStringLiteral("INSERT INTO Serial (SerialName, SerialNo) VALUES ('GQ', 101)")))
                << ins.lastError().text().toStdString();
            // The journal of the write is beside the file the link leads to.
            EXPECT_TRUE(QFileInfo::exists(written + QStringLiteral("-journal")));
            ASSERT_TRUE(db.commit()) << db.lastError().text().toStdString();
            EXPECT_FALSE(QFileInfo::exists(written + QStringLiteral("-journal")));
        }
        {
            Connection con(path, QStringLiteral("sqlitefile-read"));
            ASSERT_TRUE(con.named) << con.error.toStdString();
            EXPECT_EQ(serialNumbers(con.db()), QVariantList({21, 101}));
        }
        EXPECT_EQ(entriesBelow(base.path()), before);
    }
}

TEST(SqliteFileName, ItsLimitIsSQLitesOwn)
{
    FixtureDb app;
    // SQLite's own naming opens and writes a file at the path the limit
    // names, and none a byte longer: past it the folder's name is needed.
    for (const int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        QTemporaryDir base;
        const QString folder = makeFolderOfLength(base.path(), SqliteFileName::longestDirectPath() + extra - 14);
        const QString path = folder + QStringLiteral("/Tables.sqlite");
        ASSERT_EQ(pathBytes(path), SqliteFileName::longestDirectPath() + extra);
        bool wrote = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sqlitefile-plain"));
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery q(db);
                wrote = db.transaction() && q.exec(QStringLiteral("CREATE TABLE t (x)")) &&
                        q.exec(QStringLiteral("INSERT INTO t VALUES (1)")) && db.commit();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sqlitefile-plain"));
        EXPECT_EQ(wrote, extra == 0);
    }
}

TEST(SqliteFileName, RefusesAPathTooLongWithHowLongItMayBe)
{
    FixtureDb app;
    QTemporaryDir base;
    const QString folder = makeFolderOfLength(base.path(), 600);
    ASSERT_FALSE(folder.isEmpty());
    const QString path = folder + QStringLiteral("/Tables.sqlite");
    ASSERT_TRUE(writeTablesDatabase(path, {{"Serial", {"SerialName", "SerialNo"}, {{"JZ", 21}}}}, nullptr));
    const QString shortPath = base.path() + QStringLiteral("/Short.sqlite");
    ASSERT_TRUE(writeTablesDatabase(shortPath, {{"Serial", {"SerialName", "SerialNo"}, {{"JZ", 21}}}}, nullptr));

    struct Case {
        const char* what;
        QString path;
        QString descriptors;  // the folder of open descriptors
        bool opens;
        int longest;  // the longest path the refusal names
    };
    const QString proc = QStringLiteral("/proc/self/fd");
    const QString none = base.path() + QStringLiteral("/no-descriptors");
    const int direct = SqliteFileName::longestDirectPath();
    const int any = SqliteFileName::longestPath();
    QString tooLong = base.path();
    while (pathBytes(tooLong) <= any)
        tooLong += QLatin1Char('/') + QString(200, QLatin1Char('x'));
    tooLong += QStringLiteral("/Tables.sqlite");
    const Case cases[] = {
        {"long path, descriptors shown", path, proc, true, 0},
        {"long path, no descriptors shown", path, none, false, direct},
        {"short path, no descriptors shown", shortPath, none, true, 0},
        {"longer than any path", tooLong, proc, false, any},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString previous = SqliteFileName::setDescriptorFolderForTests(c.descriptors);
        {
            Connection con(c.path, QStringLiteral("sqlitefile-refused"));
            EXPECT_EQ(con.named, c.opens) << con.error.toStdString();
            if (!c.opens) {
                EXPECT_TRUE(con.error.contains(QStringLiteral("too long"))) << con.error.toStdString();
                EXPECT_TRUE(con.error.contains(QStringLiteral("%1 bytes").arg(pathBytes(c.path))))
                    << con.error.toStdString();
                EXPECT_TRUE(con.error.contains(QStringLiteral("at most %1 bytes").arg(c.longest)))
                    << con.error.toStdString();
                // The folder it may be in: the limit less the file's name.
                EXPECT_TRUE(con.error.contains(QStringLiteral("at most %1 bytes long")
                                                   .arg(c.longest - pathBytes(QFileInfo(c.path).fileName()) - 1)))
                    << con.error.toStdString();
            }
        }
        SqliteFileName::setDescriptorFolderForTests(previous);
    }
}
