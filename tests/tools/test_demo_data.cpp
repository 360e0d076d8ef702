// The demonstration program directory: the builder writes it whole from the
// sources, the committed table sources are what the generator produces, and
// the data are physically plausible when checked with the program's own
// property lookups.
#include "engine/properties/refprops.h"
#include "fixtures/decimalcomma.h"
#include "fixtures/demodir.h"
#include "fixtures/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

QString builderPath()
{
    return progdirBuilderPath();
}

// How long a builder run may take before the test gives it up: a guard
// against a hang, well above the builder's time in a sanitizer build and
// below ctest's own timeout.
constexpr int kBuilderWaitMs = 500000;

struct Csv {
    QStringList fields;
    std::vector<QStringList> rows;
    int col(const char* f) const { return fields.indexOf(QString::fromLatin1(f)); }
};

// The generator's CSV: no quoted cells occur in the demonstration tables.
Csv readCsv(const QString& path)
{
    Csv c;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return c;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    c.fields = lines.value(0).split(QLatin1Char(','));
    for (int i = 1; i < lines.size(); ++i)
        c.rows.push_back(lines[i].split(QLatin1Char(',')));
    return c;
}

double d(const QStringList& r, int c)
{
    return r.value(c).toDouble();
}

class DemoProgDir : public ::testing::Test {
protected:
    // The directory the setup test built, read only.
    static void SetUpTestSuite()
    {
        dir_ = demoBuildDir();
        built_ = QFileInfo(dir_).isDir();
        tables_ = sourcePath(QStringLiteral("progdir/tables"));
    }
    void SetUp() override
    {
        ASSERT_TRUE(built_) << "no demonstration program directory " << qPrintable(dir_)
                            << ": the test demo_progdir_build builds it";
    }
    static Csv table(const char* name) { return readCsv(tables_ + QLatin1Char('/') + QLatin1String(name) + ".csv"); }

    static QString dir_;
    static bool built_;
    static QString tables_;
};
QString DemoProgDir::dir_;
bool DemoProgDir::built_ = false;
QString DemoProgDir::tables_;

TEST_F(DemoProgDir, HoldsEveryFileTheFormsLoad)
{
    const QString out = dir_ + QLatin1Char('/');
    QStringList files = {
        "Tables.sqlite",         "Satur1.dbf",           "Suphr19.dbf",           "Spftr7.dbf",   "Tdata/VD5_TR.txt",
        "Img/corvane_main1.jpg", "Img/corvane_icon.jpg", "Img/corvane_title.jpg", "Img/Logo.jpg", "Img/YD-56B-20M.jpg",
        "Img/YD-85B-30M.jpg",    "Img/YD-152C-50M.jpg"};
    for (const char* lang : {"English", "TRChinese", "GBChinese", "Russian"})
        files << QString::fromLatin1(lang) + ".lng";
    for (const char* suf : {"_eng", "_TR", "_GB", "_RUS"}) {
        files << QStringLiteral("Tdata/Technical Data notes%1.txt").arg(QLatin1String(suf));
        files << QStringLiteral("Tdata/Performance notes2_GQ%1.txt").arg(QLatin1String(suf));
        for (const char* part : {"", "_KJ", "_VD5-AV"})
            files << QStringLiteral("Tdata/Performance notes%1%2.txt").arg(QLatin1String(part), QLatin1String(suf));
    }
    for (const QString& f : files)
        EXPECT_TRUE(QFile::exists(out + f)) << qPrintable(f);
    for (const QString& f : files.filter(QStringLiteral(".jpg"))) {
        QFile jpg(out + f);
        ASSERT_TRUE(jpg.open(QIODevice::ReadOnly));
        EXPECT_TRUE(jpg.read(3) == QByteArray("\xFF\xD8\xFF", 3)) << qPrintable(f) << " is no JPEG";
    }
    // The four language files: UTF-8 text with one section "Translations",
    // the same keys in each (a text the file lacks would stay English in
    // that language only), the forms a user reaches among them.
    std::map<QString, QStringList> keys;
    for (const char* lang : {"English", "TRChinese", "GBChinese", "Russian"}) {
        QFile lng(out + QLatin1String(lang) + ".lng");
        ASSERT_TRUE(lng.open(QIODevice::ReadOnly)) << lang;
        const QByteArray bytes = lng.readAll();
        const QString text = QString::fromUtf8(bytes);
        EXPECT_EQ(text.toUtf8(), bytes) << lang << " is not UTF-8";
        EXPECT_TRUE(text.contains(QStringLiteral("[Translations]"))) << lang;
        QStringList& k = keys[QLatin1String(lang)];
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && !line.startsWith(QLatin1Char(';')))
                k << line.left(eq);
        }
        k.sort();
        EXPECT_EQ(k.removeDuplicates(), 0) << lang;
        for (const char* form : {"frmMain.", "frmTitle.", "frmPerformance.", "frmSelection.", "frmAbout.",
                                 "frmTransfer.", "frmTDataNote.", "frmPerformanceNote."})
            EXPECT_FALSE(
                k.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(QLatin1String(form))))
                    .isEmpty())
                << lang << " has no texts of " << form;
    }
    for (const char* lang : {"TRChinese", "GBChinese", "Russian"})
        EXPECT_EQ(keys[QLatin1String(lang)], keys[QStringLiteral("English")]) << lang;
}

// The maker's own pictures replace the drawn ones: a file of the same name
// under the sources' Img folder is copied over the drawing.
TEST_F(DemoProgDir, PicturesOfTheSourcesReplaceTheDrawnOnes)
{
    QTemporaryDir source, out;
    ASSERT_TRUE(QFile::link(sourcePath(QStringLiteral("progdir/tables")), source.filePath(QStringLiteral("tables"))));
    ASSERT_TRUE(QFile::link(refpropsSourceDir(), source.filePath(QStringLiteral("refprops"))));
    ASSERT_TRUE(QDir(source.path()).mkpath(QStringLiteral("Img")));
    const QByteArray logo("\xFF\xD8\xFF\xE0 the maker's logo");
    QFile f(source.filePath(QStringLiteral("Img/Logo.jpg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(logo) == logo.size());
    f.close();
    QProcess p;
    p.start(builderPath(), {QStringLiteral("--source"), source.path(), QStringLiteral("--out"), out.path()});
    ASSERT_TRUE(p.waitForFinished(kBuilderWaitMs));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile built(out.filePath(QStringLiteral("Img/Logo.jpg")));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    EXPECT_EQ(built.readAll(), logo);
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("Img/corvane_main1.jpg"))));
}

TEST_F(DemoProgDir, CommittedTablesAreWhatTheGeneratorWrites)
{
    QTemporaryDir gen;
    QProcess p;
    p.start(builderPath(),
            {QStringLiteral("--demo-tables"), gen.path(), QStringLiteral("--refprops"), refpropsSourceDir()});
    ASSERT_TRUE(p.waitForFinished(kBuilderWaitMs));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList names = QDir(gen.path()).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    EXPECT_EQ(names, QDir(tables_).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name));
    for (const QString& n : names) {
        QFile a(gen.path() + QLatin1Char('/') + n), b(tables_ + QLatin1Char('/') + n);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_TRUE(a.readAll() == b.readAll()) << qPrintable(n) << " differs: regenerate with "
                                                << "progdir-builder --demo-tables progdir/tables";
    }
}

// On a desktop whose numbers use a decimal comma the builder writes the
// program directory and the demonstration tables as under the C locale,
// byte for byte (a dBase table's date of writing aside).
TEST_F(DemoProgDir, TheBuilderWritesTheSameFilesOnADesktopWithADecimalComma)
{
    auto build = [](const QProcessEnvironment& env, const QStringList& arguments) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(builderPath(), arguments);
        EXPECT_TRUE(p.waitForFinished(kBuilderWaitMs));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    // Every file under `dir` by its relative path, the date in a dBase
    // header (bytes 1 to 3) blanked.
    auto files = [](const QString& dir) {
        std::map<QString, QByteArray> out;
        QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(f.fileName());
            QByteArray bytes = f.readAll();
            if (f.fileName().endsWith(QLatin1String(".dbf")) && bytes.size() > 4)
                bytes.replace(1, 3, QByteArray(3, '\0'));
            out[QDir(dir).relativeFilePath(f.fileName())] = bytes;
        }
        return out;
    };
    const QString source = sourcePath(QStringLiteral("progdir"));
    QProcessEnvironment plainEnv = QProcessEnvironment::systemEnvironment();
    plainEnv.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QTemporaryDir plain;
    build(plainEnv, {QStringLiteral("--source"), source, QStringLiteral("--out"), plain.path()});
    const std::map<QString, QByteArray> expected = files(plain.path());
    ASSERT_GT(expected.size(), 60u);
    for (const char* name : kDecimalCommaLocales) {
        SCOPED_TRACE(name);
        QString why;
        const QProcessEnvironment env = DecimalCommaLocale::childEnvironment(name, &why);
        ASSERT_FALSE(env.isEmpty()) << why.toStdString();
        QTemporaryDir out, tables;
        build(env, {QStringLiteral("--source"), source, QStringLiteral("--out"), out.path()});
        const std::map<QString, QByteArray> written = files(out.path());
        EXPECT_EQ(written.size(), expected.size());
        for (const auto& [path, bytes] : expected) {
            const auto it = written.find(path);
            EXPECT_TRUE(it != written.end() && it->second == bytes) << qPrintable(path) << " differs";
        }
        // The generator's numbers take one road whatever the locale: one
        // locale shows it.
        if (QLatin1String(name) != QLatin1String(kDecimalCommaLocales[0]))
            continue;
        build(env, {QStringLiteral("--demo-tables"), tables.path(), QStringLiteral("--refprops"), refpropsSourceDir()});
        const std::map<QString, QByteArray> generated = files(tables.path());
        const std::map<QString, QByteArray> committed = files(tables_);
        EXPECT_EQ(generated.size(), committed.size());
        for (const auto& [path, bytes] : committed) {
            const auto it = generated.find(path);
            EXPECT_TRUE(it != generated.end() && it->second == bytes) << qPrintable(path) << " differs";
        }
    }
}

// Record numbers the engine treats specially must not be used by the
// demonstration refrigerants, so the generic calculation paths apply.
TEST_F(DemoProgDir, RefrigerantNumbersStayOffTheSpecialLists)
{
    const Csv rk = table("Ref_Kind");
    ASSERT_FALSE(rk.rows.empty());
    auto inRange = [](const QString& r, const char* lo, const char* hi) {
        return QString::compare(r, QLatin1String(lo)) >= 0 && QString::compare(r, QLatin1String(hi)) <= 0;
    };
    for (const QStringList& r : rk.rows) {
        const QString no = r[rk.col("Ref_No")];
        for (const char* s :
             {"99",  "145", "146", "220", "212", "100", "186", "139", "140", "141", "221", "63",  "64",  "80",
              "81",  "82",  "86",  "91",  "92",  "95",  "219", "68",  "69",  "98",  "36",  "113", "114", "105",
              "111", "122", "188", "106", "107", "108", "109", "115", "116", "137", "138", "150"})
            EXPECT_NE(no, QLatin1String(s));
        EXPECT_FALSE(inRange(no, "65", "69") || inRange(no, "222", "225") || inRange(no, "227", "230") ||
                     inRange(no, "139", "144"))
            << qPrintable(no);
        EXPECT_GT(SelectRefTableNo(r[rk.col("Ref_Kind")]), 0) << qPrintable(r[rk.col("Ref_Kind")]);
    }
}

// Point test of the engine's range polygons (rising TE along the top, falling
// along the bottom).
bool inPolygon(const std::vector<std::pair<double, double>>& p, double te, double tc)
{
    double teMin = 1e9, teMax = -1e9, tcMin = 1e9, tcMax = -1e9;
    for (auto [a, b] : p) {
        teMin = std::min(teMin, a);
        teMax = std::max(teMax, a);
        tcMin = std::min(tcMin, b);
        tcMax = std::max(tcMax, b);
    }
    if (te < teMin || te > teMax || tc < tcMin || tc > tcMax)
        return false;
    for (size_t i = 1; i < p.size(); ++i) {
        const auto [pt, pc] = p[i - 1];
        const auto [ct, cc] = p[i];
        if (pt == ct || pc == cc)
            continue;
        if (ct > pt && te >= pt && te <= ct && tc > pc + (cc - pc) * (te - pt) / (ct - pt) + 1e-9)
            return false;
        if (ct < pt && te >= ct && te <= pt && tc < cc + (pc - cc) * (te - ct) / (pt - ct) - 1e-9)
            return false;
    }
    return true;
}

TEST_F(DemoProgDir, EverySeriesHasRefrigerantsModelsSuppliesAndItsDataInsideItsRange)
{
    const Csv serial = table("Serial"), rk = table("Ref_Kind"), model = table("Model"), power = table("Power"),
              data = table("Data"), range = table("Ref_Range");
    std::map<QString, std::vector<std::pair<double, double>>> polys;  // by Ref_No
    for (const QStringList& r : range.rows)
        polys[r[range.col("Ref_No")]].push_back({d(r, range.col("TE")), d(r, range.col("TC"))});
    for (const QStringList& s : serial.rows) {
        const int no = s[serial.col("SerialNo")].toInt();
        const int group = (no == 14 || no == 15 || no == 16) ? 0 : no / 10;
        SCOPED_TRACE(s[serial.col("SerialName")].toStdString());
        int refs = 0;
        for (const QStringList& r : rk.rows) {
            if (r[rk.col("SerialNo")].toInt() != no)
                continue;
            ++refs;
            const QString refNo = r[rk.col("Ref_No")], name = r[rk.col("Ref_Kind")];
            const auto& poly = polys[refNo];
            ASSERT_GE(poly.size(), 4u) << qPrintable(name);
            // The rating form's starting point lies inside the range.
            const double te = group == 3 || group >= 33 ? 6
                              : no == 81                ? -30
                              : group == 10             ? -40
                                                        : s[serial.col("TE")].toDouble();
            const double tc = group == 3 || group >= 33 ? 38 : s[serial.col("TC")].toDouble();
            EXPECT_TRUE(inPolygon(poly, te, tc)) << qPrintable(name) << " default (" << te << ", " << tc << ")";
            int models = 0, points = 0;
            for (const QStringList& m : model.rows)
                if (m[model.col("RefNo")] == refNo) {
                    ++models;
                    int sups = 0;
                    for (const QStringList& p : power.rows)
                        sups += p[power.col("ModelNo")] == m[model.col("ModelNo")];
                    EXPECT_GE(sups, 1);
                }
            EXPECT_GE(models, 2) << qPrintable(name);
            for (const QStringList& p : data.rows)
                if (p[data.col("Serial_Type")].toInt() == group && p[data.col("REFRI")] == name) {
                    ++points;
                    // The guide-vane data follow the envelope of their opening
                    // (checked with the KJ_Range tables below).
                    if (group != 3 && group != 33) {
                        EXPECT_TRUE(inPolygon(poly, d(p, data.col("TE")), d(p, data.col("TC"))))
                            << qPrintable(name) << " (" << d(p, data.col("TE")) << ", " << d(p, data.col("TC")) << ")";
                    }
                }
            EXPECT_GE(points, 10) << qPrintable(name);
        }
        EXPECT_GE(refs, 2);
    }
}

// The main window's series buttons (caption = MainSerialName of the rows the
// start menu lists): every button offers at least one series and no more
// than the start menu's 12 slots, and every series row belongs to a button.
TEST_F(DemoProgDir, EverySeriesButtonListsItsSeries)
{
    const QStringList buttons = {"VD5", "ZF", "JZ", "GQ", "WYII-PLUS", "KJ", "DZ", "GQII", "GW", "YD"};
    const Csv serial = table("Serial");
    std::map<QString, int> rows;
    for (const QStringList& r : serial.rows) {
        const QString main = r[serial.col("MainSerialName")];
        EXPECT_TRUE(buttons.contains(main)) << qPrintable(r[serial.col("SerialName")]) << " under " << qPrintable(main);
        ++rows[main];
    }
    for (const QString& b : buttons) {
        EXPECT_GE(rows[b], 1) << qPrintable(b);
        EXPECT_LE(rows[b], 12) << qPrintable(b);
    }
}

// The envelope tables the rating looks up: every refrigerant has a polygon
// in each of the five Ref_Range tables; every guide-vane model has one in
// each of the eleven KJ_Range tables and a maximum continuous current for
// each of its supplies (frequency 0 for group 35, whose check passes none);
// the guide-vane rating points at each opening lie inside that opening's
// envelope.
TEST_F(DemoProgDir, EveryRefrigerantAndGuideVaneModelHasItsEnvelopesAndMotorCurrents)
{
    const Csv rk = table("Ref_Kind"), model = table("Model"), power = table("Power"), motor = table("KJ_motor"),
              data = table("Data");
    auto polygon = [](const Csv& t, const QString& refNo, const QString& modelName) {
        std::vector<std::pair<double, double>> p;
        for (const QStringList& r : t.rows)
            if (r[t.col("Ref_No")] == refNo && (modelName.isEmpty() || r[t.col("ModelName")] == modelName))
                p.push_back({d(r, t.col("TE")), d(r, t.col("TC"))});
        return p;
    };
    std::map<int, Csv> kj;
    for (int step = 0; step <= 100; step += 10)
        kj[step] = table(qPrintable(QStringLiteral("KJ_Range_%1").arg(step, 2, 10, QLatin1Char('0'))));
    std::vector<Csv> ranges;
    for (const char* t : {"Ref_Range", "Ref_Range_2", "Ref_Range_3", "Ref_Range_7", "Ref_Range_8"})
        ranges.push_back(table(t));
    int kjModels = 0;
    for (const QStringList& k : rk.rows) {
        const QString refNo = k[rk.col("Ref_No")], ref = k[rk.col("Ref_Kind")];
        const int serialNo = k[rk.col("SerialNo")].toInt();
        const int group = serialNo / 10;
        for (const Csv& t : ranges)
            EXPECT_GE(polygon(t, refNo, {}).size(), 4u) << qPrintable(ref) << " of series " << serialNo;
        if (group != 3 && group != 33 && group != 34 && group != 35)
            continue;
        for (const QStringList& m : model.rows) {
            if (m[model.col("RefNo")] != refNo)
                continue;
            ++kjModels;
            const QString name = m[model.col("ModelName")], modelNo = m[model.col("ModelNo")];
            for (auto& [step, t] : kj) {
                const auto p = polygon(t, refNo, name);
                EXPECT_GE(p.size(), 4u) << qPrintable(name) << " " << qPrintable(ref) << " at " << step << " %";
                if (group != 3 && group != 33)
                    continue;
                for (const QStringList& r : data.rows) {
                    if (r[data.col("Serial_Type")].toInt() == group && r[data.col("REFRI")] == ref &&
                        r[data.col("RPM")].toInt() == step) {
                        EXPECT_TRUE(inPolygon(p, d(r, data.col("TE")), d(r, data.col("TC"))))
                            << qPrintable(name) << " " << qPrintable(ref) << " at " << step << " %: ("
                            << qPrintable(r[data.col("TE")]) << ", " << qPrintable(r[data.col("TC")]) << ")";
                    }
                }
            }
            for (const QStringList& sup : power.rows) {
                if (sup[power.col("ModelNo")] != modelNo)
                    continue;
                const QString hz = group == 35 ? QStringLiteral("0") : sup[power.col("Hz")];
                int found = 0;
                for (const QStringList& c : motor.rows)
                    if (c[motor.col("ModelNo")] == modelNo && c[motor.col("Hz")] == hz &&
                        c[motor.col("Volt")] == sup[power.col("Volt")]) {
                        ++found;
                        EXPECT_GT(d(c, motor.col("Current1")), 0);
                    }
                EXPECT_EQ(found, 1) << qPrintable(name) << " " << qPrintable(ref) << " at " << qPrintable(hz) << " Hz "
                                    << qPrintable(sup[power.col("Volt")]) << " V";
            }
        }
    }
    EXPECT_GE(kjModels, 20);
}

// Rating points checked with the program's property lookups: positive
// figures, COP 1.5..9 at air-conditioning conditions, and a discharge
// temperature (all the power heating the suction gas, as the engine derives
// it) above the condensing temperature.
TEST_F(DemoProgDir, RatingPointsArePlausibleWithTheProgramsPropertyLookups)
{
    const Csv rk = table("Ref_Kind"), data = table("Data");
    std::map<QString, std::pair<double, double>> shsc;
    for (const QStringList& r : rk.rows)
        shsc[r[rk.col("Ref_Kind")]] = {d(r, rk.col("SH")), d(r, rk.col("SC"))};
    propertyResults().TableDir = dir_;
    int checked = 0;
    QString open;
    for (const QStringList& p : data.rows) {
        const QString ref = p[data.col("REFRI")];
        const int group = p[data.col("Serial_Type")].toInt();
        if (group == 3 || group >= 33)
            continue;  // centrifugal: capacity on the flash-tank cycle, checked by the generator
        if (ref != open) {
            ASSERT_TRUE(OpenPropertyTables(SelectRefTableNo(ref)));
            open = ref;
        }
        const double te = d(p, data.col("TE")), tc = d(p, data.col("TC"));
        const double q = d(p, data.col("CAPACITY")), w = d(p, data.col("POWER"));
        ASSERT_GT(q, 0);
        ASSERT_GT(w, 0);
        if (te >= 0 && te <= 10 && tc >= 35 && tc <= 50) {
            EXPECT_GE(q / w, 1.5) << qPrintable(ref) << " " << te << "/" << tc;
            EXPECT_LE(q / w, 9.0) << qPrintable(ref) << " " << te << "/" << tc;
        }
        const auto [sh, sc] = shsc[ref];
        auto& pr = propertyResults();
        CalcSaturationByT(te);
        const double pe = pr.SatByT.ABSPRESS2;
        CalcSaturationByT(tc);
        const double pc = pr.SatByT.ABSPRESS2;
        CalcSaturationByP(pc);
        const double bubble = pr.SatByP.STC;
        CalcStatePT(pe, te + sh);
        const double hs = pr.StatePT.H;
        CalcStatePT(pc, bubble - sc);
        const double hl = pr.StatePT.H;
        ASSERT_GT(hs - hl, 0);
        const double m = q * 860 / (hs - hl);
        const double target = hs + w * 860 / m;
        CalcStatePT(pc, tc);
        EXPECT_LT(pr.StatePT.H, target) << qPrintable(ref) << " " << te << "/" << tc << ": discharge not above TC";
        ++checked;
    }
    EXPECT_GT(checked, 1000);
}

// Stored 15-term polynomials (unscaled) reproduce the rating points of the
// same refrigerant within 1 %: model rows of JZ and YD (without economizer),
// generic rows of the KJ guide-vane steps.
TEST_F(DemoProgDir, StoredPolynomialsMatchTheRatingPoints)
{
    const Csv rk = table("Ref_Kind"), model = table("Model"), dn = table("DataNEW"), data = table("Data");
    auto eval15 = [&](const QStringList& r, double x, double y) {
        const int c0 = dn.col("C0");
        const double t[15] = {1,
                              x,
                              y,
                              x * x,
                              x * y,
                              y * y,
                              x * x * x,
                              x * x * y,
                              x * y * y,
                              y * y * y,
                              x * x * x * x,
                              x * x * x * y,
                              x * x * y * y,
                              x * y * y * y,
                              y * y * y * y};
        double s = 0;
        for (int k = 0; k < 15; ++k)
            s += d(r, c0 + k) * t[k];
        return s / 1000;
    };
    int compared = 0;
    for (const QStringList& k : rk.rows) {
        const int serialNo = k[rk.col("SerialNo")].toInt();
        if (serialNo != 21 && serialNo != 151 && serialNo != 31)
            continue;
        const QString refNo = k[rk.col("Ref_No")], name = k[rk.col("Ref_Kind")];
        // The first (base) model of JZ and YD; the generic row of KJ.
        QString modelNo = QStringLiteral("0");
        if (serialNo != 31)
            for (const QStringList& m : model.rows)
                if (m[model.col("RefNo")] == refNo) {
                    modelNo = m[model.col("ModelNo")];
                    break;
                }
        for (const QStringList& row : dn.rows) {
            if (row[dn.col("Ref_No")] != refNo || row[dn.col("ModelNo")] != modelNo)
                continue;
            const QString code = row[dn.col("Performance")];
            const QString rpm = serialNo == 31 ? row[dn.col("RPMIGV")] : QStringLiteral("2950");
            if (serialNo == 31 && rpm == QLatin1String("5"))
                continue;  // no rating points at 5 %
            for (const QStringList& p : data.rows) {
                if (p[data.col("REFRI")] != name || p[data.col("Serial_Type")].toInt() != serialNo / 10 ||
                    p[data.col("RPM")] != rpm)
                    continue;
                const double want = d(p, data.col(code == QLatin1String("P") ? "POWER" : "CAPACITY"));
                const double got = eval15(row, d(p, data.col("TE")), d(p, data.col("TC")));
                EXPECT_NEAR(got, want, 0.01 * want)
                    << qPrintable(name) << " " << qPrintable(code) << " at " << qPrintable(rpm) << " ("
                    << qPrintable(p[data.col("TE")]) << ", " << qPrintable(p[data.col("TC")]) << ")";
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 300);
}

}  // namespace
