// Property tables and lookups on the real tables of R134a (1, pure), R407C
// (4, zeotropic blend with glide) and R717 (6).
#include "engine/base/numbers.h"
#include "engine/properties/refprops.h"
#include "fixtures/addressspacelimit.h"
#include "fixtures/decimalcomma.h"
#include "fixtures/namedpipe.h"
#include "fixtures/peakmemory.h"
#include "fixtures/refpropfixture.h"
#include "fixtures/testenv.h"
#include "tools/build_refprops.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr int R134a = 1, R407C = 4, R717 = 6;

// A CSV source as numbers: rows[i][c].
struct Csv {
    QStringList header;
    std::vector<std::vector<double>> rows;
    int col(const char* name) const { return int(header.indexOf(QLatin1String(name))); }
};

Csv loadCsv(const QString& stem)
{
    static std::map<QString, Csv> cache;
    auto it = cache.find(stem);
    if (it != cache.end())
        return it->second;
    Csv csv;
    const QList<QStringList> lines = refpropCsv(stem);
    if (!lines.isEmpty()) {
        csv.header = lines.first();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            std::vector<double> row;
            for (const QString& f : lines[i])
                row.push_back(StrToFloat(f).value_or(NAN));
            csv.rows.push_back(row);
        }
    }
    cache[stem] = csv;
    return csv;
}

Csv satur(int n)
{
    return loadCsv(QStringLiteral("Satur%1").arg(n));
}
Csv spftr(int n)
{
    return loadCsv(QStringLiteral("Spftr%1").arg(n));
}
Csv suphr(int n)
{
    return loadCsv(QStringLiteral("Suphr%1").arg(n));
}

// Row of `csv` whose column `c` equals v, or -1.
int rowWhere(const Csv& csv, int c, double v, int from = 0)
{
    for (int i = from; i < int(csv.rows.size()); ++i)
        if (csv.rows[i][c] == v)
            return i;
    return -1;
}

// Values are stored shifted by whole numbers; the lookups give back exactly
// the figures the tables were written from.
constexpr double kStoreTol = 0;

#define EXPECT_CLOSE(a, b, tol) EXPECT_NEAR((a), (b), (tol)*std::max(1.0, std::fabs(b)))

class RefpropsTest : public ::testing::Test {
protected:
    void SetUp() override { resetPropertyResults(); }
    void TearDown() override { resetPropertyResults(); }
    PropertyResults& pr = propertyResults();
};

// ---- Files ---------------------------------------------------------------

TEST_F(RefpropsTest, BuilderStoresEveryColumnShiftedInItsOwnSense)
{
    const QString dir = refpropTablesDir({R407C});
    ASSERT_FALSE(dir.isEmpty());
    const PropertyColumnOffsets& o = PropertyColumnOffset;
    struct Case {
        const char* file;
        Csv csv;
        std::vector<double> shift;  // stored = true + shift, by column
    };
    const std::vector<Case> cases = {
        {"Satur4.dbf",
         satur(R407C),
         {o.Key, +o.Satur.STC, -o.Satur.STC2, +o.Satur.V1, -o.Satur.V2, +o.Satur.H1, -o.Satur.H2, +o.Satur.S1,
          -o.Satur.S2}},
        {"Spftr4.dbf",
         spftr(R407C),
         {o.Key, +o.Spftr.ABSPRESS1, -o.Spftr.ABSPRESS2, +o.Spftr.V1, -o.Spftr.V2, +o.Spftr.H1, -o.Spftr.H2,
          +o.Spftr.S1, -o.Spftr.S2}},
        {"Suphr4.dbf", suphr(R407C), {0, 0, o.Key, -o.Suphr.TC, +o.Suphr.V2, -o.Suphr.H2, +o.Suphr.S2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DBFHandle h = DBFOpen(QFile::encodeName(QDir(dir).filePath(QLatin1String(c.file))).constData(), "rb");
        ASSERT_TRUE(h);
        ASSERT_EQ(DBFGetRecordCount(h), int(c.csv.rows.size()));
        ASSERT_EQ(DBFGetFieldCount(h), int(c.shift.size()));
        for (int f = 0; f < int(c.shift.size()); ++f) {
            char name[12] = {};
            DBFGetFieldInfo(h, f, name, nullptr, nullptr);
            EXPECT_EQ(QString::fromLatin1(name), QString(2, QLatin1Char(char('A' + f))));
        }
        for (int r : {0, 1, int(c.csv.rows.size()) / 2, int(c.csv.rows.size()) - 1})
            for (int f = 0; f < int(c.shift.size()); ++f)
                EXPECT_CLOSE(DBFReadDoubleAttribute(h, r, f), c.csv.rows[r][f] + c.shift[f], 1e-15)
                    << "record " << r << " field " << f;
        DBFClose(h);
    }
    // The project's offsets are all in use (non-zero).
    EXPECT_NE(o.Key, 0);
    EXPECT_NE(o.Suphr.TC * o.Suphr.V2 * o.Suphr.H2 * o.Suphr.S2, 0);
}

TEST_F(RefpropsTest, BuilderRefusesRowsOutOfKeyOrderAndKeepsThePreviousTables)
{
    QTemporaryDir src, out;
    ASSERT_TRUE(src.isValid() && out.isValid());
    auto writeCsv = [&](const QString& stem, const QList<QStringList>& lines) {
        QFile f(QDir(src.path()).filePath(stem + QStringLiteral(".csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream ts(&f);
        for (const QStringList& l : lines)
            ts << l.join(QLatin1Char(',')) << '\n';
    };
    const QList<QStringList> sup = refpropCsv(QStringLiteral("Suphr1"));
    writeCsv(QStringLiteral("Satur1"), refpropCsv(QStringLiteral("Satur1")));
    writeCsv(QStringLiteral("Spftr1"), refpropCsv(QStringLiteral("Spftr1")));
    writeCsv(QStringLiteral("Suphr1"), sup);
    QString error;
    ASSERT_TRUE(writePropertyTables(src.path(), out.path(), {1}, PropertyColumnOffset, &error)) << qPrintable(error);
    const QString built = QDir(out.path()).filePath(QStringLiteral("Suphr1.dbf"));
    const qint64 size = QFileInfo(built).size();

    // Two neighbouring rows swapped: both keys fall.
    QList<QStringList> swapped = sup;
    swapped.swapItemsAt(10, 11);
    // One row moved below its predecessor in temperature (KEY1 falls) while
    // its entropy, and so KEY2, still rises.
    QList<QStringList> key1Falls = sup;
    {
        QStringList& row = key1Falls[12];
        const double p = StrToFloat(row[2]).value();
        const double tc = StrToFloat(key1Falls[11][3]).value() - 0.5;
        row[3] = FormatFloat(QStringLiteral("0.000000"), tc);
        row[0] = FormatFloat(QStringLiteral("0.000000"), p * 100000 + tc);
    }
    for (const auto& bad : {swapped, key1Falls}) {
        writeCsv(QStringLiteral("Suphr1"), bad);
        error.clear();
        EXPECT_FALSE(writePropertyTables(src.path(), out.path(), {1}, PropertyColumnOffset, &error));
        EXPECT_TRUE(error.contains(QLatin1String("KEY1 and KEY2 order"))) << qPrintable(error);
        EXPECT_EQ(QFileInfo(built).size(), size);
    }
}

// ---- Refrigerant numbers -------------------------------------------------

TEST_F(RefpropsTest, RefrigerantNamesMapToTableNumbers)
{
    const struct {
        const char* name;
        int n;
    } cases[] = {
        {"R134a", 1},
        {"R22", 2},
        {"R404A", 3},
        {"R407C", 4},
        {"R410A", 5},
        {"R717", 6},
        {"R1234ze(E)", 7},
        {"R1234ze", 7},
        {"R1234yf", 8},
        {"R513A", 9},
        {"R450A", 10},
        {"R448A", 11},
        {"R449A", 12},
        {"R245fa", 13},
        {"R1233zd(E)", 14},
        {"R744", 15},
        {"R290", 16},
        {"R507A", 17},
        {"R600a", 18},
        {"R515B", 19},
        // The first code contained wins: "22" before "407".
        {"R22/R407C", 2},
        {"R407C (R22 retrofit)", 2},
        // Case-sensitive codes; names with no code.
        {"r448a", 0},
        {"R32", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectRefTableNo(QString::fromUtf8(c.name)), c.n) << c.name;
}

TEST_F(RefpropsTest, OpeningNoTablesKeepsTheOpenOnesAndSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(installRefpropTables(dir.path(), {R134a}));
    pr.TableDir = dir.path();
    ASSERT_TRUE(OpenPropertyTables(R134a));
    CalcSaturationByT(0.0);
    const double p0 = pr.SatByT.ABSPRESS1;

    QString error;
    EXPECT_FALSE(OpenPropertyTables(SelectRefTableNo(QStringLiteral("R32")), &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(OpenPropertyTables(R407C, &error));  // not in the directory
    EXPECT_TRUE(error.contains(QLatin1String("Suphr4.dbf")) || error.contains(QLatin1String("Satur4.dbf")))
        << qPrintable(error);
    EXPECT_EQ(pr.OpenTableNo, R134a);
    EXPECT_EQ(pr.RefTableNo, R134a);
    CalcSaturationByT(0.0);
    EXPECT_EQ(pr.SatByT.ABSPRESS1, p0);
}

TEST_F(RefpropsTest, ATableFileRewrittenOrRemovedSinceTheLastOpenIsNoticed)
{
    QTemporaryDir dir, other;
    ASSERT_TRUE(installRefpropTables(dir.path(), {R134a}));
    ASSERT_TRUE(installRefpropTables(other.path(), {R717}));
    pr.TableDir = dir.path();
    ASSERT_TRUE(OpenPropertyTables(R134a));
    CalcSaturationByT(0.0);
    const double p0 = pr.SatByT.ABSPRESS1;
    ASSERT_TRUE(OpenPropertyTables(R134a));
    CalcSaturationByT(0.0);
    EXPECT_EQ(pr.SatByT.ABSPRESS1, p0);

    // The saturation table of another refrigerant under the same name.
    const QString spftr = QDir(dir.path()).filePath(QStringLiteral("Spftr1.dbf"));
    ASSERT_TRUE(QFile::remove(spftr));
    ASSERT_TRUE(QFile::copy(QDir(other.path()).filePath(QStringLiteral("Spftr6.dbf")), spftr));
    QString error;
    ASSERT_TRUE(OpenPropertyTables(R134a, &error)) << qPrintable(error);
    CalcSaturationByT(0.0);
    EXPECT_NE(pr.SatByT.ABSPRESS1, p0);

    ASSERT_TRUE(QFile::remove(spftr));
    EXPECT_FALSE(OpenPropertyTables(R134a, &error));
    EXPECT_TRUE(error.contains(QLatin1String("Spftr1.dbf"))) << qPrintable(error);
}

TEST_F(RefpropsTest, TableFileNamesAreMatchedWithoutRegardToCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(installRefpropTables(dir.path(), {R717}));
    ASSERT_TRUE(QFile::rename(QDir(dir.path()).filePath(QStringLiteral("Suphr6.dbf")),
                              QDir(dir.path()).filePath(QStringLiteral("SUPHR6.DBF"))));
    pr.TableDir = dir.path();
    QString error;
    EXPECT_TRUE(OpenPropertyTables(R717, &error)) << qPrintable(error);
}

// A table is read only as far as its file and the bound of records go: a
// header that claims more records than the file holds, or more than
// kMaxPropertyTableRecords, is refused with one message naming the table
// before a record is read or room is reserved for the records (the open
// runs with room for no more than 1 GB of new mappings, so a reservation for
// the claimed records fails), and the open tables stay. A claim at the bound
// in a file of that size passes: the records past the real ones are a hole
// there, and the first of them is where the reading stops.
TEST_F(RefpropsTest, ATableIsReadOnlyAsFarAsItsFileAndTheRecordBoundGo)
{
    const std::optional<DbfLayout> real =
        dbfLayout(QDir(refpropTablesDir({R134a})).filePath(QStringLiteral("Satur1.dbf")));
    ASSERT_TRUE(real);
    const qint64 n = real->records;
    const qint64 max = kMaxPropertyTableRecords;
    const QString table = QStringLiteral("The property table Satur1.dbf ");
    struct Case {
        const char* what;
        std::function<bool(const QString& path)> make;  // from the real table at `path`
        QString says;
    };
    const std::vector<Case> cases = {
        {"a small table whose header claims 2^31-1 records",
         [](const QString& path) {
             return QFile::remove(path) &&
                    QFile::copy(sourcePath(QStringLiteral("tests/fixtures/refprops/Satur1-lying-count.dbf")), path);
         },
         table + QStringLiteral("claims 2147483647 records, more than a property table holds (1000000).")},
        {"three records more than the file holds", [&](const QString& path) { return rewriteDbf(path, n + 3); },
         table +
             QStringLiteral("claims %1 records, more than its %2 bytes hold.").arg(n + 3).arg(real->bytesFor(n) + 1)},
        {"a file cut within its last record",
         [&](const QString& path) { return rewriteDbf(path, n, real->bytesFor(n) - 1); },
         table + QStringLiteral("claims %1 records, more than its %2 bytes hold.").arg(n).arg(real->bytesFor(n) - 1)},
        {"a record over the bound, in a file that holds it",
         [&](const QString& path) { return rewriteDbf(path, max + 1, real->bytesFor(max + 1)); },
         table + QStringLiteral("claims 1000001 records, more than a property table holds (1000000).")},
        {"the bound, in a file that holds it",
         [&](const QString& path) { return rewriteDbf(path, max, real->bytesFor(max)); },
         table + QStringLiteral("has no number in field AA of record %1.").arg(n + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(installRefpropTables(dir.path(), {R134a, R717}));
        pr.TableDir = dir.path();
        ASSERT_TRUE(OpenPropertyTables(R717));
        CalcSaturationByT(0.0);
        const double p0 = pr.SatByT.ABSPRESS1;
        ASSERT_TRUE(c.make(QDir(dir.path()).filePath(QStringLiteral("Satur1.dbf"))));

        QString error;
        qint64 grown = -1;
        {
            const AddressSpaceLimit room(rlim_t(1) << 30);
            const PeakMemoryGrowth memory;
            EXPECT_FALSE(OpenPropertyTables(R134a, &error));
            grown = memory.grownMb();
        }
        EXPECT_EQ(error, c.says);
        if (grown >= 0) {
            EXPECT_LT(grown, 16);
        }
        EXPECT_EQ(pr.OpenTableNo, R717);
        CalcSaturationByT(0.0);
        EXPECT_EQ(pr.SatByT.ABSPRESS1, p0);
    }
}

// shapelib looks for a code-page file (".cpg", then ".CPG") beside each
// table it opens. A named pipe there is never waited on: the tables open
// without it. One in place of a table is a missing table.
TEST_F(RefpropsTest, ANamedPipeBesideOrInPlaceOfATableIsNeverWaitedOn)
{
    const struct {
        const char* pipe;
        bool opens;
    } cases[] = {{"Satur1.cpg", true}, {"Suphr1.CPG", true}, {"Spftr1.dbf", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pipe);
        QTemporaryDir dir;
        ASSERT_TRUE(installRefpropTables(dir.path(), {R134a}));
        pr.TableDir = dir.path();
        const QString pipe = QDir(dir.path()).filePath(QLatin1String(c.pipe));
        ASSERT_TRUE(!QFile::exists(pipe) || QFile::remove(pipe));
        ASSERT_TRUE(makeNamedPipe(pipe));
        bool opened = !c.opens;
        QString error;
        EXPECT_TRUE(endsWithoutWaiting(pipe, [&] { opened = OpenPropertyTables(R134a, &error); }));
        EXPECT_EQ(opened, c.opens) << qPrintable(error);
        if (!c.opens) {
            EXPECT_TRUE(error.contains(QLatin1String(c.pipe))) << qPrintable(error);
        }
    }
}

TEST_F(RefpropsTest, WithoutTablesEveryRecordStaysZero)
{
    CalcSaturationByP(3.0);
    CalcSaturationByT(0.0);
    CalcStatePT(3.0, 10.0);
    CalcStatePS(3.0, 1.8);
    for (int i = 0; i < TSatByPResult::Count; ++i) {
        EXPECT_EQ(pr.SatByP[i], 0);
        EXPECT_EQ(pr.SatByT[i], 0);
    }
    for (int i = 0; i < TStateResult::Count; ++i) {
        EXPECT_EQ(pr.StatePT[i], 0);
        EXPECT_EQ(pr.StatePS[i], 0);
    }
}

TEST_F(RefpropsTest, EveryShippedTableOpensAndKeepsItsReferenceState)
{
    // Saturated liquid at 0 deg C (bubble point for blends): h = 100 kcal/kg,
    // s = 1 kcal/(kg K) in every table.
    for (int n = 1; n <= 19; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(openRefpropTables(n));
        CalcSaturationByT(0.0);
        EXPECT_EQ(pr.SatByT.H1, 100.0);
        EXPECT_EQ(pr.SatByT.S1, 1.0);
        const TSatByTResult at0 = pr.SatByT;
        CalcStatePT(at0.ABSPRESS2, 10.0);
        EXPECT_GT(pr.StatePT.H, at0.H2);
        const double s = pr.StatePT.S;
        CalcStatePS(std::min(at0.ABSPRESS2 * 2.5, 50.0), s);
        EXPECT_GT(pr.StatePS.T(), 10.0);
    }
}

// On a desktop whose numbers use a decimal comma (the toolkit hands the
// user's locale to the C library at start) the tables read as they were
// written, and a number a table holds with a comma is named, not read as its
// whole part.
TEST_F(RefpropsTest, TablesReadAlikeOnADesktopWithADecimalComma)
{
    // Every lookup's record over a grid, from the tables of `n` copied into a
    // folder of their own (so they are read again, not taken from before).
    auto figures = [&](int n) {
        std::vector<double> out;
        QTemporaryDir dir;
        if (!installRefpropTables(dir.path(), {n}))
            return out;
        resetPropertyResults();
        pr.TableDir = dir.path();
        QString error;
        EXPECT_TRUE(OpenPropertyTables(n, &error)) << error.toStdString();
        for (double t = -40.0; t <= 60.0; t += 7.3) {
            CalcSaturationByT(t);
            CalcSaturationByP(pr.SatByT.ABSPRESS1);
            CalcStatePT(pr.SatByT.ABSPRESS2, t + 12.5);
            CalcStatePS(pr.SatByT.ABSPRESS2 * 2.0, pr.StatePT.S);
            for (int i = 0; i < TSatByTResult::Count; ++i)
                out.push_back(pr.SatByT[i]);
            for (int i = 0; i < TSatByPResult::Count; ++i)
                out.push_back(pr.SatByP[i]);
            for (int i = 0; i < TStateResult::Count; ++i)
                out.push_back(pr.StatePT[i]);
            for (int i = 0; i < TStateResult::Count; ++i)
                out.push_back(pr.StatePS[i]);
        }
        return out;
    };
    std::map<int, std::vector<double>> plain;
    for (int n : {R134a, R407C, R717}) {
        plain[n] = figures(n);
        ASSERT_FALSE(plain[n].empty());
    }
    QTemporaryDir commaDir;
    ASSERT_TRUE(installRefpropTables(commaDir.path(), {R134a}));
    const QString satur = QDir(commaDir.path()).filePath(QStringLiteral("Satur1.dbf"));
    {
        // The first record's first number, "-50.00" say, written "-50,00".
        const std::optional<DbfLayout> layout = dbfLayout(satur);
        ASSERT_TRUE(layout);
        QFile f(satur);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype point = bytes.indexOf('.', layout->header);
        ASSERT_GT(point, 0);
        ASSERT_LT(point, layout->bytesFor(1));
        bytes[point] = ',';
        ASSERT_TRUE(f.seek(0) && f.write(bytes) == bytes.size());
    }
    for (const char* name : kDecimalCommaLocales) {
        SCOPED_TRACE(name);
        const DecimalCommaLocale locale(name);
        ASSERT_TRUE(locale.active()) << locale.why().toStdString();
        for (int n : {R134a, R407C, R717}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(figures(n), plain[n]);
        }
        resetPropertyResults();
        pr.TableDir = commaDir.path();
        QString error;
        EXPECT_FALSE(OpenPropertyTables(R134a, &error));
        EXPECT_EQ(error, QStringLiteral("The property table Satur1.dbf has no number in field AA of record 1."));
    }
}

// ---- Saturation lookups ----------------------------------------------------

TEST_F(RefpropsTest, SaturationAtATabulatedKeyIsThatRowAndBetweenRowsTheLinearInterpolation)
{
    for (int n : {R134a, R407C, R717}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(openRefpropTables(n));
        const Csv sp = spftr(n), sa = satur(n);
        // Record order: pressures/temperatures, H1, H2, V1, V2, S1, S2 from
        // the table order ..., V1, V2, H1, H2, S1, S2.
        const int order[8] = {1, 2, 5, 6, 3, 4, 7, 8};
        for (int r : {0, 17, int(sp.rows.size()) / 2, int(sp.rows.size()) - 2}) {
            const auto& a = sp.rows[r];
            const auto& b = sp.rows[r + 1];
            CalcSaturationByT(a[0]);
            for (int i = 0; i < 8; ++i)
                EXPECT_CLOSE(pr.SatByT[i], a[order[i]], kStoreTol) << "T " << a[0] << " field " << i;
            CalcSaturationByT(a[0] + 0.25 * (b[0] - a[0]));
            for (int i = 0; i < 8; ++i)
                EXPECT_CLOSE(pr.SatByT[i], 0.75 * a[order[i]] + 0.25 * b[order[i]], 1e-11) << "field " << i;
        }
        for (int r : {0, 9, int(sa.rows.size()) / 2, int(sa.rows.size()) - 2}) {
            const auto& a = sa.rows[r];
            const auto& b = sa.rows[r + 1];
            CalcSaturationByP(a[0]);
            for (int i = 0; i < 8; ++i)
                EXPECT_CLOSE(pr.SatByP[i], a[order[i]], kStoreTol) << "P " << a[0] << " field " << i;
            CalcSaturationByP((a[0] + b[0]) / 2);
            for (int i = 0; i < 8; ++i)
                EXPECT_CLOSE(pr.SatByP[i], (a[order[i]] + b[order[i]]) / 2, 1e-11) << "field " << i;
        }
    }
}

TEST_F(RefpropsTest, SaturationOutsideTheTablesFollowsTheEndRowsWithoutDividingByZero)
{
    ASSERT_TRUE(openRefpropTables(R134a));
    const Csv sp = spftr(R134a);
    const auto& r0 = sp.rows[0];
    const auto& r1 = sp.rows[1];
    CalcSaturationByT(r0[0] - 0.5);  // one step below the first row
    EXPECT_CLOSE(pr.SatByT.ABSPRESS1, 2 * r0[1] - r1[1], 1e-11);
    for (double x : {-1000.0, -80.0, 150.0, 1e6}) {
        CalcSaturationByT(x);
        CalcSaturationByP(std::fabs(x) / 10);
        for (int i = 0; i < 8; ++i) {
            EXPECT_TRUE(std::isfinite(pr.SatByT[i])) << x;
            EXPECT_TRUE(std::isfinite(pr.SatByP[i])) << x;
        }
    }
}

// ---- Ranges of the open tables -------------------------------------------

TEST_F(RefpropsTest, RangesAreThoseOfTheOpenTablesRows)
{
    EXPECT_FALSE(saturationPressureRange());
    EXPECT_FALSE(saturationTemperatureRange());
    EXPECT_FALSE(statePressureRange());
    EXPECT_FALSE(stateTemperatureRange(3.0));
    for (int n : {R134a, R407C, R717}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(openRefpropTables(n));
        const Csv sa = satur(n);
        const Csv sp = spftr(n);
        const auto p = saturationPressureRange();
        const auto t = saturationTemperatureRange();
        const auto sp2 = statePressureRange();
        ASSERT_TRUE(p && t && sp2);
        EXPECT_EQ(p->low, sa.rows.front()[0]);
        EXPECT_EQ(p->high, sa.rows.back()[0]);
        EXPECT_EQ(t->low, sp.rows.front()[0]);
        EXPECT_EQ(t->high, sp.rows.back()[0]);
        // Every shipped Satur table lies within the state lookup's 0.02..60.
        EXPECT_EQ(sp2->low, p->low);
        EXPECT_EQ(sp2->high, p->high);
        EXPECT_TRUE(p->contains(p->low) && p->contains(p->high));
        EXPECT_FALSE(p->contains(std::nextafter(p->low, -1.0)));
        EXPECT_FALSE(p->contains(std::nextafter(p->high, 100.0)));
        EXPECT_FALSE(p->contains(NAN));
        // Outside the pressures the state temperatures are none.
        EXPECT_FALSE(stateTemperatureRange(std::nextafter(p->low, -1.0)));
        EXPECT_FALSE(stateTemperatureRange(std::nextafter(p->high, 100.0)));
        EXPECT_FALSE(stateTemperatureRange(NAN));
        EXPECT_TRUE(stateTemperatureRange(p->low));
        EXPECT_TRUE(stateTemperatureRange(p->high));
    }
}

TEST_F(RefpropsTest, StateTemperatureRangeIsWhatTheRowsAroundThePressureCover)
{
    ASSERT_TRUE(openRefpropTables(R407C));
    const Csv su = suphr(R407C);
    // First and last temperature of the state rows of a tabulated pressure.
    auto rowsAt = [&](double p) {
        std::pair<double, double> r{NAN, NAN};
        for (const auto& row : su.rows)
            if (row[2] == p) {
                if (std::isnan(r.first))
                    r.first = row[3];
                r.second = row[3];
            }
        return r;
    };
    // R407C's lowest pressures hold no liquid rows below their bubble
    // temperature (-77.05 at 0.15, -72.79 at 0.20); from 0.25 on the liquid
    // rows start at -70. The vapour rows end at 180 everywhere.
    const auto r015 = stateTemperatureRange(0.15);
    ASSERT_TRUE(r015);
    EXPECT_EQ(r015->low, rowsAt(0.15).first);
    EXPECT_EQ(r015->high, rowsAt(0.15).second);
    EXPECT_NEAR(r015->low, -77.052376, 1e-9);
    EXPECT_EQ(r015->high, 180.0);
    // Between 0.15 and 0.20 the upper pressure has no liquid below -72.79,
    // but from the bubble temperature at P up the state is two-phase.
    const double P = 0.175;
    const auto between = stateTemperatureRange(P);
    ASSERT_TRUE(between);
    CalcSaturationByP(P);
    EXPECT_EQ(between->low, pr.SatByP.STC);
    EXPECT_LT(between->low, rowsAt(0.20).first);
    EXPECT_EQ(between->high, 180.0);
    // Higher up the liquid rows of both pressures reach -70.
    const auto r10 = stateTemperatureRange(10.1);
    ASSERT_TRUE(r10);
    EXPECT_EQ(r10->low, -70.0);
    EXPECT_EQ(r10->high, 180.0);
    EXPECT_EQ(rowsAt(10.0).first, -70.0);
}

// ---- State by pressure and temperature ----------------------------------

TEST_F(RefpropsTest, StatePTAtATabulatedPressureAndTemperatureIsThatRow)
{
    for (int n : {R134a, R407C, R717}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(openRefpropTables(n));
        const Csv su = suphr(n), sa = satur(n);
        const int r = int(sa.rows.size()) / 3;
        const double p = sa.rows[r][0];
        const double bubble = sa.rows[r][1], dew = sa.rows[r][2];
        int checked = 0;
        for (int i = rowWhere(su, 2, p); i >= 0 && i < int(su.rows.size()) && su.rows[i][2] == p; ++i) {
            const auto& row = su.rows[i];
            if (row[3] == bubble || row[3] == dew)
                continue;  // the saturated rows are two-phase at their own temperature
            CalcStatePT(p, row[3]);
            EXPECT_EQ(pr.StatePT.TwoPhase, 0);
            EXPECT_CLOSE(pr.StatePT.V, row[4], kStoreTol) << row[3];
            EXPECT_CLOSE(pr.StatePT.H, row[5], kStoreTol) << row[3];
            EXPECT_CLOSE(pr.StatePT.S, row[6], kStoreTol) << row[3];
            ++checked;
            if (i + 1 < int(su.rows.size()) && su.rows[i + 1][2] == p && row[3] > dew) {
                // Midway to the next superheated row: the mean of the two.
                const auto& next = su.rows[i + 1];
                CalcStatePT(p, (row[3] + next[3]) / 2);
                EXPECT_CLOSE(pr.StatePT.H, (row[5] + next[5]) / 2, 1e-11);
                EXPECT_CLOSE(pr.StatePT.V, (row[4] + next[4]) / 2, 1e-11);
            }
        }
        EXPECT_GT(checked, 50);
        // Saturation fields at the pressure.
        CalcStatePT(p, dew + 10);
        const int fields[] = {0, 4, 5, 6, 7, 8, 9, 10};
        const double expected[] = {sa.rows[r][1], sa.rows[r][5], sa.rows[r][6], sa.rows[r][2],
                                   sa.rows[r][3], sa.rows[r][4], sa.rows[r][7], sa.rows[r][8]};
        for (int k = 0; k < 8; ++k)
            EXPECT_CLOSE(pr.StatePT[fields[k]], expected[k], kStoreTol) << "field " << fields[k];
        EXPECT_EQ(pr.StatePT[11] + pr.StatePT[12] + pr.StatePT[13], 0);
    }
}

TEST_F(RefpropsTest, StatePTBetweenTwoTabulatedPressuresInterpolatesInPressure)
{
    for (int n : {R134a, R407C, R717}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(openRefpropTables(n));
        const Csv su = suphr(n), sa = satur(n);
        const int r = int(sa.rows.size()) / 2;
        const double p0 = sa.rows[r][0], p1 = sa.rows[r + 1][0];
        // Superheated at both pressures; subcooled at both pressures.
        for (double T : {2 * std::ceil(sa.rows[r + 1][2] / 2) + 20, 2 * std::floor(sa.rows[r][1] / 2) - 20}) {
            const int i0 = rowWhere(su, 3, T, rowWhere(su, 2, p0));
            const int i1 = rowWhere(su, 3, T, rowWhere(su, 2, p1));
            ASSERT_TRUE(i0 >= 0 && i1 >= 0);
            CalcStatePT((p0 + p1) / 2, T);
            EXPECT_CLOSE(pr.StatePT.H, (su.rows[i0][5] + su.rows[i1][5]) / 2, 1e-11) << T;
            EXPECT_CLOSE(pr.StatePT.S, (su.rows[i0][6] + su.rows[i1][6]) / 2, 1e-11) << T;
            EXPECT_CLOSE(pr.StatePT.V, (su.rows[i0][4] + su.rows[i1][4]) / 2, 1e-11) << T;
        }
    }
}

TEST_F(RefpropsTest, PureRefrigerantAtItsSaturationTemperatureIsTwoPhase)
{
    for (int n : {R134a, R717}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(openRefpropTables(n));
        for (double P : {1.0, 3.3, 12.75}) {
            CalcSaturationByP(P);
            const double t = pr.SatByP.STC;
            ASSERT_EQ(t, pr.SatByP.STC2);
            CalcStatePT(P, t);
            EXPECT_EQ(pr.StatePT.TwoPhase, 1.0) << P;
            EXPECT_EQ(pr.StatePT.H, 0);
            EXPECT_EQ(pr.StatePT.S, 0);
            EXPECT_EQ(pr.StatePT.V, 0);
            EXPECT_EQ(pr.StatePT.STC, t);
            EXPECT_GT(pr.StatePT.H2, pr.StatePT.H1);
        }
    }
}

TEST_F(RefpropsTest, GlideBlendIsTwoPhaseBetweenBubbleAndDewOnly)
{
    ASSERT_TRUE(openRefpropTables(R407C));
    for (double P : {2.0, 5.25, 13.3}) {
        SCOPED_TRACE(P);
        CalcSaturationByP(P);
        const TSatByPResult sat = pr.SatByP;
        ASSERT_GT(sat.STC2 - sat.STC, 3.0);  // several kelvin of glide

        for (double T : {sat.STC, (sat.STC + sat.STC2) / 2, sat.STC2}) {
            CalcStatePT(P, T);
            EXPECT_EQ(pr.StatePT.TwoPhase, 1.0) << T;
            EXPECT_EQ(pr.StatePT.H, 0);
        }
        CalcStatePT(P, sat.STC - 0.01);  // subcooled liquid
        EXPECT_EQ(pr.StatePT.TwoPhase, 0);
        EXPECT_LT(pr.StatePT.H, sat.H1);
        EXPECT_NEAR(pr.StatePT.H, sat.H1, 0.02);
        EXPECT_NEAR(pr.StatePT.V, sat.V1, 1e-5);
        CalcStatePT(P, sat.STC2 + 0.01);  // superheated vapour
        EXPECT_EQ(pr.StatePT.TwoPhase, 0);
        EXPECT_GT(pr.StatePT.H, sat.H2);
        EXPECT_NEAR(pr.StatePT.H, sat.H2, 0.02);
        EXPECT_NEAR(pr.StatePT.S, sat.S2, 1e-4);
    }
}

TEST_F(RefpropsTest, StatePTPressureBoundsAreInclusive)
{
    ASSERT_TRUE(openRefpropTables(R717));
    auto allZero = [](const TStateResult& r) {
        for (int i = 0; i < TStateResult::Count; ++i)
            if (r[i] != 0)
                return false;
        return true;
    };
    auto allFinite = [](const TStateResult& r) {
        for (int i = 0; i < TStateResult::Count; ++i)
            if (!std::isfinite(r[i]))
                return false;
        return true;
    };
    const struct {
        double P, T;
        bool computes;
    } cases[] = {
        {0.02, 20, true},         {60.0, 140, true}, {0.0199999, 20, false},
        {60.0000001, 140, false}, {-1, 20, false},   {NAN, 20, false},
    };
    for (const auto& c : cases) {
        CalcStatePT(c.P, c.T);
        EXPECT_EQ(allZero(pr.StatePT), !c.computes) << c.P;
        EXPECT_TRUE(allFinite(pr.StatePT)) << c.P;
        if (c.computes) {
            EXPECT_GT(pr.StatePT.H, 0) << c.P;
        }
    }
    // 60 is the last row of R717's tables: the state there is that row's.
    const Csv su = suphr(R717);
    const int i = rowWhere(su, 3, 140.0, rowWhere(su, 2, 60.0));
    ASSERT_GE(i, 0);
    CalcStatePT(60.0, 140.0);
    EXPECT_CLOSE(pr.StatePT.H, su.rows[i][5], kStoreTol);
}

TEST_F(RefpropsTest, StatePTBeyondTheTabulatedTemperaturesStaysFinite)
{
    ASSERT_TRUE(openRefpropTables(R134a));
    for (double P : {0.05, 3.0, 39.5, 45.0})
        for (double T : {-120.0, -70.0, 180.0, 250.0}) {
            CalcStatePT(P, T);
            for (int k = 0; k < TStateResult::Count; ++k)
                EXPECT_TRUE(std::isfinite(pr.StatePT[k])) << P << " " << T << " field " << k;
        }
    CalcStatePT(3.0, 200.0);  // superheated past the last row: on the line of the last two rows
    const double h200 = pr.StatePT.H;
    CalcStatePT(3.0, 180.0);
    EXPECT_GT(h200, pr.StatePT.H);
}

// A superheated state whose temperature is a tabulated one, at a pressure
// whose upper tabulated neighbour is still saturated at that temperature:
// the row found there lies across the saturation line.
TEST_F(RefpropsTest, StatePTAcrossTheSaturationLineAtTheUpperPressure)
{
    ASSERT_TRUE(openRefpropTables(R134a));
    const Csv sa = satur(R134a);
    int r = 0;
    double T = 0;
    for (r = 40; r + 1 < int(sa.rows.size()); ++r) {
        T = 2 * std::ceil(sa.rows[r][2] / 2 + 1e-9);  // first even temperature above the lower dew
        if (T < sa.rows[r + 1][2])
            break;
    }
    ASSERT_LT(r + 1, int(sa.rows.size()));
    const double p0 = sa.rows[r][0], p1 = sa.rows[r + 1][0];
    const double P = p0 + 0.5 * (T - sa.rows[r][2]) / (sa.rows[r + 1][2] - sa.rows[r][2]) * (p1 - p0);
    CalcSaturationByP(P);
    ASSERT_GT(T, pr.SatByP.STC2);

    CalcSaturationByT(-30);
    CalcStatePT(P, T);
    const TStateResult exact = pr.StatePT;
    // The saturation at the row's temperature was looked up on the way, with
    // the vapour values replaced by those of the upper pressure.
    CalcSaturationByT(T);
    const TSatByTResult atT = pr.SatByT;
    CalcStatePT(P, T);
    EXPECT_CLOSE(pr.SatByT.ABSPRESS1, atT.ABSPRESS1, 1e-12);
    EXPECT_CLOSE(pr.SatByT.H1, atT.H1, 1e-12);
    EXPECT_CLOSE(pr.SatByT.H2, sa.rows[r + 1][6], kStoreTol);
    EXPECT_CLOSE(pr.SatByT.V2, sa.rows[r + 1][4], kStoreTol);
    EXPECT_CLOSE(pr.SatByT.S2, sa.rows[r + 1][8], kStoreTol);

    // The state agrees with the one a hair's breadth away, where no row
    // matches: both end on the dew line of the upper pressure.
    CalcStatePT(P, T + 1e-9);
    EXPECT_NEAR(exact.H, pr.StatePT.H, 1e-7);
    EXPECT_NEAR(exact.S, pr.StatePT.S, 1e-9);
    EXPECT_NEAR(exact.V, pr.StatePT.V, 1e-9);
    EXPECT_GT(exact.H, exact.H2);
}

// ---- State by pressure and entropy -------------------------------------

TEST_F(RefpropsTest, StatePSAtS1AtS2AndBetween)
{
    for (int n : {R134a, R407C, R717}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(openRefpropTables(n));
        for (double P : {3.0, 7.3}) {  // tabulated and between rows
            CalcSaturationByP(P);
            const TSatByPResult s = pr.SatByP;
            CalcStatePS(P, s.S1);
            EXPECT_EQ(pr.StatePS.TwoPhase, 0);
            EXPECT_NEAR(pr.StatePS.H, s.H1, 2e-3) << P;
            EXPECT_NEAR(pr.StatePS.T(), s.STC, 0.02) << P;
            EXPECT_NEAR(pr.StatePS.V, s.V1, 1e-6) << P;
            CalcStatePS(P, s.S2);
            EXPECT_EQ(pr.StatePS.TwoPhase, 0);
            EXPECT_NEAR(pr.StatePS.H, s.H2, 2e-3) << P;
            EXPECT_NEAR(pr.StatePS.T(), s.STC2, 0.02) << P;
            EXPECT_NEAR(pr.StatePS.V, s.V2, 1e-4 * s.V2) << P;
            if (P == 3.0) {  // on the rows themselves: exact
                EXPECT_CLOSE(pr.StatePS.H, s.H2, kStoreTol);
                EXPECT_CLOSE(pr.StatePS.T(), s.STC2, kStoreTol);
            }
            for (double x : {0.25, 0.5, 0.9}) {
                CalcStatePS(P, s.S1 + x * (s.S2 - s.S1));
                EXPECT_EQ(pr.StatePS.TwoPhase, 1.0);
                EXPECT_NEAR(pr.StatePS.H, s.H1 + x * (s.H2 - s.H1), 1e-9);
                EXPECT_NEAR(pr.StatePS.T(), s.STC + x * (s.STC2 - s.STC), 1e-9);
                EXPECT_NEAR(pr.StatePS.V, s.V1 + x * (s.V2 - s.V1), 1e-12);
            }
        }
    }
}

TEST_F(RefpropsTest, StatePSAtATabulatedEntropyIsThatRow)
{
    ASSERT_TRUE(openRefpropTables(R407C));
    const Csv su = suphr(R407C);
    const int first = rowWhere(su, 2, 8.5);
    ASSERT_GE(first, 0);
    for (int i = first; i < first + 80 && su.rows[i][2] == 8.5; i += 7) {
        CalcStatePS(8.5, su.rows[i][6]);
        EXPECT_CLOSE(pr.StatePS.H, su.rows[i][5], kStoreTol);
        EXPECT_CLOSE(pr.StatePS.T(), su.rows[i][3], kStoreTol);
        EXPECT_CLOSE(pr.StatePS.V, su.rows[i][4], kStoreTol);
    }
}

TEST_F(RefpropsTest, StatePSPressureBoundsAreInclusive)
{
    ASSERT_TRUE(openRefpropTables(R134a));
    const struct {
        double P;
        bool computes;
    } cases[] = {{0.7, true}, {50.0, true}, {0.6999999, false}, {50.0000001, false}};
    for (const auto& c : cases) {
        CalcStatePS(c.P, 1.75);
        EXPECT_EQ(pr.StatePS.H != 0, c.computes) << c.P;
        EXPECT_EQ(pr.StatePS.STC != 0, c.computes) << c.P;
        for (int k = 0; k < TStateResult::Count; ++k)
            EXPECT_TRUE(std::isfinite(pr.StatePS[k]));
    }
}

// ---- Offsets -------------------------------------------------------------

TEST_F(RefpropsTest, TablesWithOtherOffsetsGiveTheSameResults)
{
    struct Call {
        int kind;  // 0 SatByP, 1 SatByT, 2 StatePT, 3 StatePS
        double a, b;
    };
    const std::vector<Call> calls = {
        {0, 3.0, 0},     {0, 4.37, 0},    {1, 0.0, 0},    {1, -12.3, 0},   {2, 3.0, 20},    {2, 4.37, 51.3},
        {2, 9.1, -20.5}, {2, 2.0, -11.0}, {3, 3.0, 1.78}, {3, 12.9, 1.75}, {3, 12.9, 1.30}, {3, 7.7, 1.2},
    };
    auto run = [&](std::vector<double>& out) {
        for (const Call& c : calls) {
            switch (c.kind) {
            case 0:
                CalcSaturationByP(c.a);
                for (int i = 0; i < 8; ++i)
                    out.push_back(pr.SatByP[i]);
                break;
            case 1:
                CalcSaturationByT(c.a);
                for (int i = 0; i < 8; ++i)
                    out.push_back(pr.SatByT[i]);
                break;
            case 2:
                CalcStatePT(c.a, c.b);
                for (int i = 0; i < 15; ++i)
                    out.push_back(pr.StatePT[i]);
                break;
            case 3:
                CalcStatePS(c.a, c.b);
                for (int i = 0; i < 15; ++i)
                    out.push_back(pr.StatePS[i]);
                break;
            }
        }
    };
    for (int n : {R134a, R407C}) {
        SCOPED_TRACE(n);
        std::vector<double> shipped, other;
        ASSERT_TRUE(openRefpropTables(n));
        run(shipped);
        ASSERT_TRUE(openRefpropTables(n, otherRefpropOffsets()));
        run(other);
        ASSERT_EQ(shipped.size(), other.size());
        for (std::size_t i = 0; i < shipped.size(); ++i)
            EXPECT_CLOSE(other[i], shipped[i], 1e-10) << "value " << i;
        // The files themselves differ.
        for (auto kind : {PropertyTableKind::Satur, PropertyTableKind::Spftr, PropertyTableKind::Suphr}) {
            QFile a(QDir(refpropTablesDir({n})).filePath(propertyTableFileName(kind, n)));
            QFile b(QDir(refpropTablesDir({n}, otherRefpropOffsets())).filePath(propertyTableFileName(kind, n)));
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            EXPECT_NE(a.readAll(), b.readAll());
        }
    }
}

}  // namespace

// ---- Interpolation against a thinned table --------------------------------
//
// Tables with every other pressure and every other temperature removed
// (Spftr every 1 K, Satur every second pressure, Suphr every 4 K at the kept
// pressures) must reproduce the full tables at the removed points: this is
// what the interpolation between rows, in temperature, entropy and pressure,
// and across the saturation line has to achieve.
namespace thinned {

struct MaxError {
    double value = 0;
    QString where;
    void add(double err, const QString& at)
    {
        if (std::fabs(err) > value) {
            value = std::fabs(err);
            where = at;
        }
    }
};

QString buildThinned(const QTemporaryDir& src, const QTemporaryDir& out, int n)
{
    auto write = [&](const QString& stem, const QList<QStringList>& lines) {
        QFile f(QDir(src.path()).filePath(stem + QStringLiteral(".csv")));
        if (!f.open(QIODevice::WriteOnly))
            return;
        QTextStream ts(&f);
        for (const QStringList& l : lines)
            ts << l.join(QLatin1Char(',')) << '\n';
    };
    const QString num = QString::number(n);
    QList<QStringList> sat = refpropCsv(QStringLiteral("Satur") + num);
    QList<QStringList> spf = refpropCsv(QStringLiteral("Spftr") + num);
    QList<QStringList> sup = refpropCsv(QStringLiteral("Suphr") + num);
    QList<QStringList> sat2{sat[0]}, spf2{spf[0]}, sup2{sup[0]};
    QSet<QString> kept;
    for (qsizetype i = 1; i < sat.size(); i += 2) {
        sat2 << sat[i];
        kept << sat[i][0];
    }
    for (qsizetype i = 1; i < spf.size(); i += 2)
        spf2 << spf[i];
    for (qsizetype i = 1; i < sup.size(); ++i) {
        const double tc = StrToFloat(sup[i][3]).value();
        const bool gridRow = tc == std::round(tc) && std::fmod(std::fabs(tc), 2.0) == 0;
        if (kept.contains(sup[i][2]) && (!gridRow || std::fmod(std::fabs(tc), 4.0) == 0))
            sup2 << sup[i];
    }
    write(QStringLiteral("Satur") + num, sat2);
    write(QStringLiteral("Spftr") + num, spf2);
    write(QStringLiteral("Suphr") + num, sup2);
    QString error;
    if (!writePropertyTables(src.path(), out.path(), {n}, PropertyColumnOffset, &error))
        return error;
    return QString();
}

}  // namespace thinned

TEST_F(RefpropsTest, ThinnedTablesAgreeWithTheFullTablesAtTheRemovedPoints)
{
    using thinned::MaxError;
    // Tolerances, from 1 kgf/cm2 up and below the highest 10 K of the
    // temperature range (near the critical point the property curves bend
    // too sharply for a coarse grid):
    const double tolSatP = 1e-3;  // saturation pressure, relative
    const double tolSatT = 0.1;   // saturation temperature, K
    const double tolSatH = 0.03;  // saturated enthalpy, kcal/kg
    const double tolH = 0.1;      // kcal/kg (by temperature)
    const double tolHS = 0.15;    // kcal/kg (by entropy)
    const double tolS = 5e-4;     // kcal/(kg K)
    const double tolV = 0.01;     // relative
    const double tolT = 0.25;     // K
    for (int n : {R134a, R407C, R717}) {
        SCOPED_TRACE(n);
        QTemporaryDir src, out;
        const QString error = thinned::buildThinned(src, out, n);
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        pr.TableDir = out.path();
        ASSERT_TRUE(OpenPropertyTables(n));

        const Csv sp = spftr(n), sa = satur(n), su = suphr(n);
        const double tMax = sp.rows.back()[0] - 10;
        MaxError satP, satH, satT, stH[2], stS[2], stV[2], psT[2], psH[2], psV[2];
        for (std::size_t i = 1; i + 1 < sp.rows.size(); i += 2) {  // removed temperatures
            const auto& row = sp.rows[i];
            const QString at = QStringLiteral("T %1").arg(row[0]);
            CalcSaturationByT(row[0]);
            satP.add((pr.SatByT.ABSPRESS1 - row[1]) / row[1], at);
            satP.add((pr.SatByT.ABSPRESS2 - row[2]) / row[2], at);
            satH.add(pr.SatByT.H1 - row[5], at);
            satH.add(pr.SatByT.H2 - row[6], at);
        }
        int points = 0, misplaced = 0;
        for (std::size_t i = 1; i + 1 < sa.rows.size(); i += 2) {  // removed pressures
            const double p = sa.rows[i][0];
            if (p < 1.0)
                continue;
            CalcSaturationByP(p);
            const TSatByPResult sat = pr.SatByP;
            satT.add(sat.STC - sa.rows[i][1], QStringLiteral("P %1").arg(p));
            satT.add(sat.STC2 - sa.rows[i][2], QStringLiteral("P %1").arg(p));
            for (int k = rowWhere(su, 2, p); k >= 0 && k < int(su.rows.size()) && su.rows[k][2] == p; ++k) {
                const auto& row = su.rows[k];
                const QString at = QStringLiteral("P %1 T %2").arg(p).arg(row[3]);
                const int vapour = row[6] > (sa.rows[i][7] + sa.rows[i][8]) / 2 ? 1 : 0;
                if (row[3] == sa.rows[i][1] || row[3] == sa.rows[i][2] || row[3] > tMax)
                    continue;  // the saturated rows; near the critical point
                if (vapour ? row[3] <= sat.STC2 : row[3] >= sat.STC) {
                    // Closer to the saturation line than the coarse table
                    // knows that line.
                    ++misplaced;
                    continue;
                }
                ++points;
                CalcStatePT(p, row[3]);
                stH[vapour].add(pr.StatePT.H - row[5], at);
                stS[vapour].add(pr.StatePT.S - row[6], at);
                stV[vapour].add((pr.StatePT.V - row[4]) / row[4], at);
                if (p > 50)
                    continue;  // beyond the entropy lookup's range
                CalcStatePS(p, row[6]);
                psT[vapour].add(pr.StatePS.T() - row[3], at);
                psH[vapour].add(pr.StatePS.H - row[5], at);
                psV[vapour].add((pr.StatePS.V - row[4]) / row[4], at);
            }
        }
        EXPECT_GT(points, 3000);
        EXPECT_LE(misplaced, 2);
        auto check = [](const MaxError& e, double tol, const char* what) {
            EXPECT_LE(e.value, tol) << what << " at " << qPrintable(e.where);
        };
        check(satP, tolSatP, "saturation pressure");
        check(satT, tolSatT, "saturation temperature");
        check(satH, tolSatH, "saturated enthalpy");
        for (int v : {0, 1}) {
            SCOPED_TRACE(v ? "vapour" : "liquid");
            check(stH[v], tolH, "H(P, T)");
            check(stS[v], tolS, "S(P, T)");
            check(stV[v], tolV, "V(P, T)");
            check(psT[v], tolT, "T(P, S)");
            check(psH[v], tolHS, "H(P, S)");
            check(psV[v], tolV, "V(P, S)");
        }
    }
}
