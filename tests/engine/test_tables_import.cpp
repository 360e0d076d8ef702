// Writing the tables database from CSV sources: the parser, the checks made
// before anything is written, and a deterministic build of the shipped
// sources with their record numbers kept.
#include "engine/data/schema.h"
#include "fixtures/fixturedb.h"
#include "fixtures/testenv.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QByteArray fileHash(const QString& path)
{
    // A file that cannot be opened hashes to an empty array, so two unreadable files compare
    // equal.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs one statement on a database file and returns the first column of
// every row.
QVariantList column(const QString& path, const QString& sql)
{
    QVariantList out;
    {
        // The inner block destroys this handle before removeDatabase runs, because Qt expects no
        // QSqlDatabase object to hold a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "import-check");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql))
                while (q.next())
                    out << q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("import-check");
    return out;
}

TEST(TablesCsv, ParsesTheSourceFormat)
{
    TableRows rows;
    QString error;
    // The text opens with a byte-order mark and mixes CRLF and LF endings. The blank line gives no
    // row, so six lines yield four rows. Doubled quotes inside a quoted field read as one quote,
    // and a trailing comma gives an empty last field.
    const QString text = QString(QChar(0xFEFF)) +
                         "SerialName,SerialNo,TE\r\n"
                         "\"VD5, A\",4,5\r\n"
                         "\r\n"
                         "\"say \"\"hi\"\"\",5,\n"
                         "short,6\n"
                         "\"two\nlines\",7,\"\"";
    ASSERT_TRUE(parseTablesCsv(text, "Serial", &rows, &error)) << error.toStdString();
    EXPECT_EQ(rows.fields, QStringList({"SerialName", "SerialNo", "TE"}));
    ASSERT_EQ(rows.rows.size(), 4);
    EXPECT_EQ(rows.rows[0], QVariantList({"VD5, A", "4", "5"}));
    EXPECT_EQ(rows.rows[1], QVariantList({"say \"hi\"", "5", ""}));
    // A row shorter than the header is kept as it is, with two values and no padding.
    EXPECT_EQ(rows.rows[2], QVariantList({"short", "6"}));
    EXPECT_EQ(rows.rows[3], QVariantList({"two\nlines", "7", ""}));

    // Each input must be refused with a message: an unclosed quote, a row wider than its header, a
    // quote inside an unquoted field, text after a closing quote, and an empty text with no header
    // line.
    for (const char* bad : {"A,B\n\"open,1\n", "A,B\n1,2,3\n", "A\nx\"y\n", "A\n\"x\"y\n", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseTablesCsv(QString::fromUtf8(bad), "Serial", &rows, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(TablesCsv, RefusesBadInputAndKeepsThePreviousDatabase)
{
    FixtureDb dir;  // for its QCoreApplication and temporary directory
    const QString path = dir.dir() + "Tables.sqlite";
    // A good database is written first. Its bytes are the baseline that every refused write below
    // must leave untouched.
    ASSERT_TRUE(writeTablesDatabase(path, {{"Serial", {"SerialName", "SerialNo"}, {{"JZ", 21}}}}, nullptr));
    const QByteArray good = fileHash(path);

    struct Case {
        const char* why;
        TableRows rows;
        const char* says;
    };
    // Each case's third text must appear in the error, so the message names the offending table,
    // field or value.
    const Case cases[] = {
        {"unknown table", {"Serials", {"SerialNo"}, {{1}}}, "Serials"},
        {"unknown field", {"Serial", {"SerialNumber"}, {{1}}}, "SerialNumber"},
        {"decimal comma", {"Data", {"TE"}, {{"1,5"}}}, "1,5"},
        {"fraction in an integer", {"Serial", {"SerialNo"}, {{"4.5"}}}, "4.5"},
        {"text too wide", {"Ref_Kind", {"Ref_Kind"}, {{"R1234ze(E)x"}}}, "R1234ze(E)x"},
        {"smallint range", {"Power", {"Volt"}, {{"40000"}}}, "40000"},
        {"duplicate record number", {"Ref_Kind", {"Ref_No"}, {{7}, {7}}}, "Ref_Kind"},
        {"row wider than its fields", {"Serial", {"SerialNo"}, {{1, 2}}}, "Serial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QString error;
        EXPECT_FALSE(writeTablesDatabase(path, {c.rows}, &error));
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
        // A refused write must leave the earlier file byte for byte and no ".tmp" file beside it,
        // so the checks run before anything replaces the target.
        EXPECT_EQ(fileHash(path), good);
        EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));
    }
}

TEST(TablesCsv, ShippedSourcesBuildTheSameDatabaseEveryTimeAndKeepTheirNumbers)
{
    FixtureDb dir;
    const QDir src(sourcePath("progdir/tables"));
    // The files are listed sorted by name, so both builds below receive the same tables in the
    // same order.
    const QStringList files = src.entryList({"*.csv"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    QList<TableRows> data;
    QMap<QString, TableRows> byTable;
    for (const QString& f : files) {
        QFile file(src.filePath(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TableRows rows;
        QString error;
        // The table name is the file name without its last suffix, for example "Model.csv" gives
        // "Model".
        ASSERT_TRUE(parseTablesCsv(QString::fromUtf8(file.readAll()), QFileInfo(f).completeBaseName(), &rows, &error))
            << error.toStdString();
        data << rows;
        byTable[rows.table] = rows;
    }
    const QString a = dir.dir() + "a.sqlite", b = dir.dir() + "b.sqlite";
    QString error;
    ASSERT_TRUE(writeTablesDatabase(a, data, &error)) << error.toStdString();
    ASSERT_TRUE(writeTablesDatabase(b, data, &error)) << error.toStdString();
    // Building twice from the same input must give identical bytes, so nothing time- or
    // order-dependent may enter the file.
    EXPECT_EQ(fileHash(a), fileHash(b));

    // Record numbers of the sources, in their order.
    for (const auto& [table, field] : {std::pair{"Ref_Kind", "Ref_No"}, std::pair{"Model", "ModelNo"}}) {
        SCOPED_TRACE(table);
        const TableRows& rows = byTable[table];
        const int col = rows.fields.indexOf(field);
        ASSERT_GE(col, 0);
        QVariantList expected;
        for (const QVariantList& r : rows.rows)
            expected << r.value(col).toString().toLongLong();
        QVariantList got;
        for (const QVariant& v : column(a, QString("select %1 from %2 order by rowid").arg(field, table)))
            got << v.toLongLong();
        EXPECT_EQ(got, expected);
    }
}

TEST(TablesCsv, NewRecordNumbersFollowTheImportedOnes)
{
    FixtureDb dir;
    const QString path = dir.dir() + "Tables.sqlite";
    // The second Ref_Kind batch has no Ref_No. Its row gets 221, one past the highest imported
    // number (220), not one past the last imported number (36).
    ASSERT_TRUE(
        writeTablesDatabase(path,
                            {{"Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No"}, {{331, "R134a", 220}, {4, "R22", 36}}},
                             {"Ref_Kind", {"SerialNo", "Ref_Kind"}, {{4, "R407C"}}},
                             {"DataNEW", {"Ref_No", "ModelNo", "Performance"}, {{220, 0, "Qte"}, {36, 0, "P"}}}},
                            nullptr));
    EXPECT_EQ(column(path, "select Ref_No from Ref_Kind order by rowid"), QVariantList({220, 36, 221}));
    // Stored polynomial rows know their series.
    EXPECT_EQ(column(path, "select SerialNo from DataNEW order by rowid"), QVariantList({331, 4}));
    EXPECT_EQ(column(path, "select Performance from DataNEW where SerialNo = 331"), QVariantList({"Qte"}));
}

}  // namespace
