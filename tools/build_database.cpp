// Builder step: the maker's tables, from CSV sources to the SQLite database
// "Tables.sqlite" of the program directory.
//
// Sources: <source>/tables/<TableName>.csv, one file per table, named after
// the table ("Param.csv", "Serial.csv", "Ref_Kind.csv", "Model.csv",
// "Power.csv", "Data.csv", "DataNEW.csv", "Ref_Range.csv", "Ref_Range_2.csv",
// "Ref_Range_3.csv", "Ref_Range_7.csv", "Ref_Range_8.csv", "KJ_Range_00.csv",
// "KJ_Range_10.csv" .. "KJ_Range_100.csv", "KJ_motor.csv"). The fields and
// types of each table are those of engine/data/schema.cpp.
//
// CSV format:
//  - UTF-8 text, fields separated by ',', lines ended by LF or CR LF;
//  - the first line names the fields (any subset of the table's fields, in
//    any order; case-insensitive); every further line is one row, in the
//    order the rows are to be stored (rows of equal index keys keep it);
//  - a value containing ',', '"' or a line break is written in double
//    quotes, with "" for a quote inside;
//  - an empty value is an empty field (NULL); numbers use '.' as decimal
//    point and must be whole numbers for integer fields; texts must fit the
//    field's width;
//  - autoincrement fields (Ref_Kind.Ref_No, Model.ModelNo) carry their
//    numbers, which the database keeps (the program compares some of them
//    with constants); rows left empty there are numbered after the highest;
//  - DataNEW.SerialNo may be left empty: it is filled in from the series of
//    the row's refrigerant.
// A table without a CSV file is created empty. A CSV file that names no
// table, a field the table lacks, or a value that does not fit stops the
// build with a message. The database is written under a temporary name and
// renamed at the end, so a failed build leaves the previous one untouched;
// the same sources always give the same file.
#include "tools/builder.h"

#include "engine/data/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

bool fail(const QString& why)
{
    std::fprintf(stderr, "progdir-builder: tables: %s\n", qPrintable(why));
    return false;
}

}  // namespace

bool buildDatabase(const QString& source, const QString& out)
{
    const QDir dir(QDir(source).filePath(QStringLiteral("tables")));
    QList<TableRows> data;
    if (dir.exists()) {
        const QStringList files = dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const QString stem = QFileInfo(file).completeBaseName();
            if (!findTableDef(stem))
                return fail(QStringLiteral("%1 names no table").arg(file));
        }
        // In the schema's order, so the file does not depend on the listing.
        for (const TableDef& def : tableSchema()) {
            for (const QString& file : files) {
                if (QFileInfo(file).completeBaseName().compare(def.name, Qt::CaseInsensitive) != 0)
                    continue;
                QFile f(dir.filePath(file));
                if (!f.open(QIODevice::ReadOnly))
                    return fail(QStringLiteral("cannot read %1").arg(f.fileName()));
                TableRows rows;
                QString err;
                if (!parseTablesCsv(QString::fromUtf8(f.readAll()), def.name, &rows, &err))
                    return fail(err);
                data << rows;
            }
        }
    }
    QString err;
    if (!writeTablesDatabase(QDir(out).filePath(QString::fromLatin1(kTablesFileName)), data, &err))
        return fail(err);
    return true;
}
