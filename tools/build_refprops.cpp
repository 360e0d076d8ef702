// Refrigerant property tables: "Satur"/"Spftr"/"Suphr" + N + ".csv.gz" ->
// "Satur"/"Spftr"/"Suphr" + N + ".dbf", each column stored shifted by its
// constant of PropertyColumnOffset.
#include "tools/build_refprops.h"
#include "tools/builder.h"

#include "engine/base/numbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <shapefil.h>
#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// One CSV file: the values by column, and the most decimals any value of a
// column was written with (kept in the .dbf, so no digit is lost).
struct CsvTable {
    // File name actually opened, with the ".csv.gz" or ".csv" ending it was found under; every
    // error message about this table starts with it.
    QString name;
    // One vector per header column, in header order; readCsv pushes exactly one value into each
    // column per data line, so all columns have the same length.
    std::vector<std::vector<double>> columns;
    std::vector<int> decimals;
    // Row count taken from the first column, which is valid because all columns are equally long;
    // zero for a table with no columns.
    std::size_t rows() const { return columns.empty() ? 0 : columns[0].size(); }
};

// Appends the whole decompressed content to `data`; false with `error` set if the file cannot be
// opened or a read fails part-way.
bool readAll(const QString& path, QByteArray& data, QString* error)
{
    // gzopen reads plain files as they are, so ".csv" works as well.
    gzFile f = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!f) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    char buffer[1 << 16];
    int n = 0;
    // gzread returns 0 at the end of the stream and a negative number on error, so the loop stops
    // in both cases and `n` tells them apart.
    while ((n = gzread(f, buffer, sizeof buffer)) > 0)
        data.append(buffer, n);
    int code = Z_OK;
    // The status is fetched before gzclose, because gzerror needs the handle and the message
    // belongs to it.
    const char* message = gzerror(f, &code);
    const bool ok = n == 0 && (code == Z_OK || code == Z_STREAM_END);
    if (!ok)
        *error = QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(message));
    gzclose(f);
    return ok;
}

// Prefers "<stem>.csv.gz" and falls back to "<stem>.csv"; the header line must equal `header`
// exactly, in order, after trimming each name. Blank lines are skipped but still counted, so
// reported line numbers match the file.
bool readCsv(const QString& dir, const QString& stem, const QStringList& header, CsvTable& table, QString* error)
{
    QString path = QDir(dir).filePath(stem + QStringLiteral(".csv.gz"));
    if (!QFileInfo::exists(path))
        path = QDir(dir).filePath(stem + QStringLiteral(".csv"));
    table.name = QFileInfo(path).fileName();
    QByteArray data;
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("%1.csv.gz is missing in %2").arg(stem, dir);
        return false;
    }
    if (!readAll(path, data, error))
        return false;

    const int count = int(header.size());
    // Both vectors are reset, so a reused table holds only this file's values.
    table.columns.assign(count, {});
    table.decimals.assign(count, 0);
    const QList<QByteArray> lines = data.split('\n');
    int lineNo = 0;
    bool headerSeen = false;
    for (QByteArray line : lines) {
        ++lineNo;
        // Lines are split on LF only; dropping a trailing CR lets CR LF files parse the same way.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(',');
        if (!headerSeen) {
            QStringList names;
            for (const QByteArray& f : fields)
                names << QString::fromLatin1(f.trimmed());
            if (names != header) {
                *error = QStringLiteral("%1: the header is not %2").arg(table.name, header.join(QLatin1Char(',')));
                return false;
            }
            headerSeen = true;
            continue;
        }
        if (fields.size() != count) {
            *error = QStringLiteral("%1, line %2: %3 values instead of %4")
                         .arg(table.name)
                         .arg(lineNo)
                         .arg(fields.size())
                         .arg(count);
            return false;
        }
        for (int c = 0; c < count; ++c) {
            const QByteArray& f = fields[c];
            double v = 0;
            const char* end = f.constData() + f.size();
            // The fixed format accepts no exponent; from_chars also takes no leading '+' or
            // blanks, and the `res.ptr != end` test rejects trailing text, so " 1.5" or "1.5 "
            // fail.
            const auto res = std::from_chars(f.constData(), end, v, std::chars_format::fixed);
            // isfinite also rejects "inf" and "nan", which from_chars would otherwise parse.
            if (f.isEmpty() || res.ec != std::errc() || res.ptr != end || !std::isfinite(v)) {
                *error = QStringLiteral("%1, line %2: \"%3\" is not a number")
                             .arg(table.name)
                             .arg(lineNo)
                             .arg(QString::fromLatin1(f));
                return false;
            }
            table.columns[c].push_back(v);
            // Decimals are counted from the text, so trailing zeros count: "12.50" has size 5 and
            // dot 2, giving 5 - 2 - 1 = 2.
            const int dot = f.indexOf('.');
            if (dot >= 0)
                table.decimals[c] = std::max(table.decimals[c], int(f.size()) - dot - 1);
        }
    }
    // Only reached without a header when the file has no non-empty line at all.
    if (!headerSeen) {
        *error = QStringLiteral("%1 is empty").arg(table.name);
        return false;
    }
    return true;
}

// The first column must rise strictly, so a repeated key fails as well as a falling one; reported
// row numbers count data rows from 1, without the header.
bool checkAscendingKey(const CsvTable& t, QString* error)
{
    const auto& key = t.columns[0];
    if (key.size() < 2) {
        *error = QStringLiteral("%1 needs two or more rows").arg(t.name);
        return false;
    }
    for (std::size_t i = 1; i < key.size(); ++i) {
        if (!(key[i] > key[i - 1])) {
            *error = QStringLiteral("%1, row %2: the key is not above the previous row's").arg(t.name).arg(i + 1);
            return false;
        }
    }
    return true;
}

// Suphr: KEY2 strictly ascending and KEY1 never falling (rows are stepped
// through in file order, so the two keys must agree with it at once); keys
// built from the row's pressure, temperature and entropy; pressures those
// of Satur, each with rows on both sides of the saturation line.
bool checkSuphr(const CsvTable& sup, const CsvTable& sat, QString* error)
{
    // Columns 0, 1, 2, 3 and 6 are the ones the error messages call KEY1, KEY2, ABSPRESS, TC and
    // S2.
    const auto& key1 = sup.columns[0];
    const auto& key2 = sup.columns[1];
    const auto& p = sup.columns[2];
    const auto& tc = sup.columns[3];
    const auto& s = sup.columns[6];
    if (sup.rows() == 0) {
        *error = QStringLiteral("%1 has no rows").arg(sup.name);
        return false;
    }
    for (std::size_t i = 0; i < sup.rows(); ++i) {
        if (i > 0 && (!(key2[i] > key2[i - 1]) || key1[i] < key1[i - 1])) {
            *error = QStringLiteral("%1, row %2: not in ascending KEY1 and KEY2 order").arg(sup.name).arg(i + 1);
            return false;
        }
        // Example: ABSPRESS 2.5, TC 10 and S2 1.2 need KEY1 = 2.5 * 100000 + 10 = 250010 and KEY2
        // = 2.5 * 100 + 1.2 = 251.2; the small tolerances only absorb rounding of the written
        // decimals.
        if (std::fabs(key1[i] - (p[i] * 100000 + tc[i])) > 1e-5 || std::fabs(key2[i] - (p[i] * 100 + s[i])) > 1e-7) {
            *error =
                QStringLiteral("%1, row %2: KEY1 or KEY2 does not match ABSPRESS, TC and S2").arg(sup.name).arg(i + 1);
            return false;
        }
    }
    // Pressure -> Satur row.
    std::map<double, std::size_t> saturRow;
    for (std::size_t i = 0; i < sat.rows(); ++i)
        saturRow[sat.columns[0][i]] = i;
    std::vector<int> liquid(sat.rows(), 0), vapour(sat.rows(), 0);
    for (std::size_t i = 0; i < sup.rows(); ++i) {
        const auto it = saturRow.find(p[i]);
        if (it == saturRow.end()) {
            *error =
                QStringLiteral("%1, row %2: pressure %3 is not in %4").arg(sup.name).arg(i + 1).arg(p[i]).arg(sat.name);
            return false;
        }
        // The midpoint of Satur columns 7 and 8 at that pressure splits the rows: an entropy at or
        // below it counts as liquid, above it as vapour.
        const double mid = (sat.columns[7][it->second] + sat.columns[8][it->second]) / 2;
        (s[i] <= mid ? liquid : vapour)[it->second]++;
    }
    for (std::size_t i = 0; i < sat.rows(); ++i) {
        if (liquid[i] == 0 || vapour[i] == 0) {
            *error = QStringLiteral("%1 has no liquid or no vapour rows at pressure %2")
                         .arg(sup.name)
                         .arg(sat.columns[0][i]);
            return false;
        }
    }
    return true;
}

bool writeDbf(const CsvTable& t, PropertyTableKind kind, const PropertyColumnOffsets& offsets, const QString& outDir,
              int n, QString* error)
{
    // The temporary name keeps ".dbf" last, e.g. "Satur3.dbf" with pid 1234 becomes
    // "Satur3.part1234.dbf"; a leftover from an earlier run is removed first.
    const QString finalPath = QDir(outDir).filePath(propertyTableFileName(kind, n));
    // DBFCreate keeps the name's last extension ".dbf". The process id keeps
    // builders running side by side (parallel tests) apart.
    const QString tempPath =
        finalPath.left(finalPath.size() - 4) + QStringLiteral(".part%1.dbf").arg(QCoreApplication::applicationPid());
    QFile::remove(tempPath);

    const int count = int(t.columns.size());
    // The fields' texts, written here rather than by shapelib, whose
    // formatting follows the C library's locale (a decimal comma on a
    // German or Russian desktop, which no dBase reader takes for a number).
    std::vector<std::vector<std::string>> stored(count);
    // Each width starts at 1 and grows to the longest formatted value of the column; more than 255
    // is refused because a dBase field length is one byte.
    std::vector<int> widths(count, 1);
    for (int c = 0; c < count; ++c) {
        const double shift = propertyColumnShift(kind, c, offsets);
        stored[c].reserve(t.rows());
        for (double v : t.columns[c]) {
            // The shift is added before formatting, and the text keeps the column's decimal count
            // from the CSV.
            stored[c].push_back(FileFloatText(v + shift, t.decimals[c]));
            widths[c] = std::max(widths[c], int(stored[c].back().size()));
        }
        if (widths[c] > 255) {
            *error = QStringLiteral("%1: column %2 does not fit a dBase field").arg(t.name).arg(c + 1);
            return false;
        }
    }

    DBFHandle h = DBFCreate(QFile::encodeName(tempPath).constData());
    if (!h) {
        *error = QStringLiteral("cannot create %1").arg(tempPath);
        return false;
    }
    bool ok = true;
    for (int c = 0; c < count && ok; ++c)
        ok = DBFAddField(h, propertyFieldName(c).toLatin1().constData(), FTDouble, widths[c], t.decimals[c]) == c;
    for (std::size_t r = 0; r < t.rows() && ok; ++r)
        for (int c = 0; c < count && ok; ++c) {
            // Right-aligned in the field, as dBase numbers are.
            const std::string& text = stored[c][r];
            std::string field = std::string(size_t(widths[c]) - text.size(), ' ') + text;
            ok = DBFWriteAttributeDirectly(h, int(r), c, field.data()) != 0;
        }
    // The handle is closed on both paths, so the temporary file is complete or removable before
    // the next step.
    DBFClose(h);
    if (!ok) {
        QFile::remove(tempPath);
        *error = QStringLiteral("cannot write %1").arg(tempPath);
        return false;
    }
    // The final name is touched only here, after the whole file has been written successfully.
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        QFile::remove(tempPath);
        *error = QStringLiteral("cannot replace %1").arg(finalPath);
        return false;
    }
    return true;
}

}  // namespace

bool writePropertyTables(const QString& csvDir, const QString& outDir, const QList<int>& numbers,
                         const PropertyColumnOffsets& offsets, QString* error)
{
    QString localError;
    // Binds `err` to the caller's string or a local one, so the helpers can always write a message
    // even when `error` is null.
    QString& err = error ? *error : localError;
    if (!QDir().mkpath(outDir)) {
        err = QStringLiteral("cannot create %1").arg(outDir);
        return false;
    }
    // A failure at one number stops the loop, while the files already written for earlier numbers
    // stay in place.
    for (int n : numbers) {
        CsvTable sat, spf, sup;
        const QString num = QString::number(n);
        if (!readCsv(csvDir, QStringLiteral("Satur") + num, propertyTableColumns(PropertyTableKind::Satur), sat,
                     &err) ||
            !readCsv(csvDir, QStringLiteral("Spftr") + num, propertyTableColumns(PropertyTableKind::Spftr), spf,
                     &err) ||
            !readCsv(csvDir, QStringLiteral("Suphr") + num, propertyTableColumns(PropertyTableKind::Suphr), sup, &err))
            return false;
        // Satur is checked before checkSuphr, which relies on Satur's pressures being unique and
        // ascending.
        if (!checkAscendingKey(sat, &err) || !checkAscendingKey(spf, &err) || !checkSuphr(sup, sat, &err))
            return false;
        if (!writeDbf(sat, PropertyTableKind::Satur, offsets, outDir, n, &err) ||
            !writeDbf(spf, PropertyTableKind::Spftr, offsets, outDir, n, &err) ||
            !writeDbf(sup, PropertyTableKind::Suphr, offsets, outDir, n, &err))
            return false;
    }
    return true;
}

// Builds refrigerants 1 to 19 from "<source>/refprops" with the default offsets, and prints the
// first error under the builder's prefix.
bool buildPropertyTables(const QString& source, const QString& out)
{
    QList<int> numbers;
    for (int n = 1; n <= 19; ++n)
        numbers << n;
    QString error;
    if (!writePropertyTables(QDir(source).filePath(QStringLiteral("refprops")), out, numbers, PropertyColumnOffset,
                             &error)) {
        std::fprintf(stderr, "progdir-builder: property tables: %s\n", qPrintable(error));
        return false;
    }
    return true;
}
