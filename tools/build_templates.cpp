// Export templates of the program directory: the workbooks the exports copy
// and fill. They keep the names the program asks for (ending in ".xls") but
// are .xlsx workbooks: the layout, the fixed row captions and the formats,
// with the variable cells left for the export.
//
// - <out>/sourcePerformance<suffix>.xls for the suffixes _eng, _TR, _GB, _RUS:
//   the rating export. Captions come from the language file of that language
//   (frmPerformance.<label>.Caption), English where the file has none.
//
// Cells of the rating template (rows and columns from 1):
//   row 2 col 4 version line (written)      row 4  title
//   row 7 input title                       rows 9-19 inputs: caption col 3
//   (rows 14, 15 written; speed captions rows 18, 19 col 4 written), value
//   col 5 (written); row 21 output title; rows 23-35 results: captions col 2
//   and col 5, values col 4 and col 6 (written).
#include "tools/builder.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTextStream>
#include <QTime>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstdio>

namespace {

enum Style {
    Plain = 0,
    Title = 1,       // bold, large, centred
    BlockTitle = 2,  // bold, filled, thin bottom border
    Caption = 3,     // right-aligned
    Value = 4,       // left-aligned
    Version = 5,     // small, right-aligned
};

struct Cell {
    int row;
    int col;
    QString text;
    int style;
};

struct Sheet {
    QString name;
    QList<Cell> cells;
    QMap<int, double> widths;
    QStringList merges;
};

QString esc(QString s)
{
    s.replace(u'&', QLatin1String("&amp;")).replace(u'<', QLatin1String("&lt;")).replace(u'>', QLatin1String("&gt;"));
    s.replace(u'"', QLatin1String("&quot;"));
    return s;
}

QString cellName(int row, int col)
{
    QString letters;
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

const char* const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

QByteArray stylesXml()
{
    return QByteArray(kHead) + "<styleSheet xmlns=\"" + kMain + "\">"
        "<fonts count=\"4\">"
        "<font><sz val=\"11\"/><name val=\"Times New Roman\"/></font>"
        "<font><b/><sz val=\"16\"/><color rgb=\"FF12408A\"/><name val=\"Times New Roman\"/></font>"
        "<font><b/><sz val=\"12\"/><name val=\"Times New Roman\"/></font>"
        "<font><i/><sz val=\"9\"/><name val=\"Times New Roman\"/></font>"
        "</fonts>"
        "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFDCE6F1\"/><bgColor indexed=\"64\"/>"
        "</patternFill></fill></fills>"
        "<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
        "<border><left/><right/><top/><bottom style=\"thin\"/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"6\">"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyAlignment=\"1\">"
        "<alignment horizontal=\"center\"/></xf>"
        "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"2\" borderId=\"1\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\" "
        "applyBorder=\"1\"/>"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
        "<alignment horizontal=\"right\"/></xf>"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
        "<alignment horizontal=\"left\"/></xf>"
        "<xf numFmtId=\"0\" fontId=\"3\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyAlignment=\"1\">"
        "<alignment horizontal=\"right\"/></xf>"
        "</cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>";
}

QByteArray sheetXml(const Sheet& sheet, QStringList& shared)
{
    QString s = QString::fromLatin1(kHead)
        + QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\">").arg(QLatin1String(kMain), QLatin1String(kRel));
    QMap<int, QMap<int, Cell>> rows;
    int maxRow = 1, maxCol = 1;
    for (const Cell& c : sheet.cells) {
        rows[c.row][c.col] = c;
        maxRow = qMax(maxRow, c.row);
        maxCol = qMax(maxCol, c.col);
    }
    s += QStringLiteral("<dimension ref=\"A1:%1\"/>").arg(cellName(maxRow, maxCol));
    s += QStringLiteral("<sheetViews><sheetView workbookViewId=\"0\" showGridLines=\"0\"/></sheetViews>"
                        "<sheetFormatPr defaultRowHeight=\"15\"/>");
    if (!sheet.widths.isEmpty()) {
        s += QStringLiteral("<cols>");
        for (auto it = sheet.widths.cbegin(); it != sheet.widths.cend(); ++it)
            s += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                     .arg(it.key())
                     .arg(it.value());
        s += QStringLiteral("</cols>");
    }
    s += QStringLiteral("<sheetData>");
    for (auto r = rows.cbegin(); r != rows.cend(); ++r) {
        s += QStringLiteral("<row r=\"%1\">").arg(r.key());
        for (const Cell& c : r.value()) {
            s += QStringLiteral("<c r=\"%1\"").arg(cellName(c.row, c.col));
            if (c.style)
                s += QStringLiteral(" s=\"%1\"").arg(c.style);
            if (c.text.isEmpty()) {
                s += QStringLiteral("/>");
                continue;
            }
            qsizetype index = shared.indexOf(c.text);
            if (index < 0) {
                index = shared.size();
                shared << c.text;
            }
            s += QStringLiteral(" t=\"s\"><v>%1</v></c>").arg(index);
        }
        s += QStringLiteral("</row>");
    }
    s += QStringLiteral("</sheetData>");
    if (!sheet.merges.isEmpty()) {
        s += QStringLiteral("<mergeCells count=\"%1\">").arg(sheet.merges.size());
        for (const QString& m : sheet.merges)
            s += QStringLiteral("<mergeCell ref=\"%1\"/>").arg(m);
        s += QStringLiteral("</mergeCells>");
    }
    s += QStringLiteral("<pageMargins left=\"0.5\" right=\"0.5\" top=\"0.6\" bottom=\"0.6\" header=\"0.3\" "
                        "footer=\"0.3\"/><pageSetup paperSize=\"9\" orientation=\"portrait\" fitToWidth=\"1\"/>"
                        "</worksheet>");
    return s.toUtf8();
}

bool writeWorkbook(const QString& path, const Sheet& sheet)
{
    QStringList shared;
    const QByteArray sheetPart = sheetXml(sheet, shared);
    const QByteArray types = QByteArray(kHead)
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/styles.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
          "<Override PartName=\"/xl/sharedStrings.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
          "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
          "</Types>";
    const QByteArray rootRels = QByteArray(kHead)
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"" + kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
          "</Relationships>";
    const QByteArray workbook = (QString::fromLatin1(kHead)
        + QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><bookViews><workbookView activeTab=\"0\"/>"
                         "</bookViews><sheets><sheet name=\"%3\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
              .arg(QLatin1String(kMain), QLatin1String(kRel), esc(sheet.name))).toUtf8();
    const QByteArray wbRels = QByteArray(kHead)
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
          "<Relationship Id=\"rId2\" Type=\"" + kRel + "/styles\" Target=\"styles.xml\"/>"
          "<Relationship Id=\"rId3\" Type=\"" + kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
          "</Relationships>";
    QString sst = QString::fromLatin1(kHead)
        + QStringLiteral("<sst xmlns=\"%1\" count=\"%2\" uniqueCount=\"%2\">").arg(QLatin1String(kMain)).arg(shared.size());
    for (const QString& t : shared)
        sst += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(esc(t));
    sst += QStringLiteral("</sst>");

    const QList<QPair<QString, QByteArray>> entries{
        {QStringLiteral("[Content_Types].xml"), types},
        {QStringLiteral("_rels/.rels"), rootRels},
        {QStringLiteral("xl/workbook.xml"), workbook},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), wbRels},
        {QStringLiteral("xl/styles.xml"), stylesXml()},
        {QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8()},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheetPart},
    };
    QFile::remove(path);
    QuaZip zip(path);
    zip.setZip64Enabled(false);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& [name, data] : entries) {
        QuaZipFile file(&zip);
        QuaZipNewInfo info(name);
        // A fixed time stamp: the same sources give the same files.
        info.dateTime = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        if (!file.open(QIODevice::WriteOnly, info) || file.write(data) != data.size())
            return false;
        file.close();
        if (file.getZipError() != ZIP_OK)
            return false;
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

// Captions of the rating form in one language: the language file's
// frmPerformance.<label>.Caption entries.
QHash<QString, QString> readCaptions(const QString& lngPath)
{
    QHash<QString, QString> captions;
    QFile f(lngPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return captions;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    const QString prefix = QStringLiteral("frmPerformance.");
    const QString suffix = QStringLiteral(".Caption");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.startsWith(prefix) && key.endsWith(suffix))
            captions.insert(key.mid(prefix.size(), key.size() - prefix.size() - suffix.size()), line.mid(eq + 1));
    }
    return captions;
}

// The rating form's design captions (English).
const QHash<QString, QString>& englishCaptions()
{
    static const QHash<QString, QString> c = {
        {QStringLiteral("lbl_reporttitle"), QStringLiteral("Performance Report")},
        {QStringLiteral("lbl_input1"), QStringLiteral("Input")},
        {QStringLiteral("lbl_output1"), QStringLiteral("Output")},
        {QStringLiteral("lbl_Refrigerant"), QStringLiteral("Refrigerant")},
        {QStringLiteral("lbl_model"), QStringLiteral("Model")},
        {QStringLiteral("lbl_Powersupply"), QStringLiteral("Power supply")},
        {QStringLiteral("lbl_Evaporating"), QStringLiteral("Evaporating SST")},
        {QStringLiteral("lbl_Condensing"), QStringLiteral("Condensing SCT")},
        {QStringLiteral("lbl_ComboTLiquid1"), QStringLiteral("Liquid subcooling")},
        {QStringLiteral("lbl_ComboTGas1"), QStringLiteral("Suct. gas superheat")},
        {QStringLiteral("lbl_Usefulsuperheat"), QStringLiteral("Useful superheat")},
        {QStringLiteral("lblDischTemp"), QStringLiteral("Disch. temp. expected")},
        {QStringLiteral("lbl_partload"), QStringLiteral("Part load")},
        {QStringLiteral("lbl_Coolingcapacity"), QStringLiteral("Cooling capacity")},
        {QStringLiteral("lbl_Evaporatorcapacity"), QStringLiteral("Evaporator capacity")},
        {QStringLiteral("lbl_Condensercapacity"), QStringLiteral("Condenser capacity")},
        {QStringLiteral("lbl_Powerinput"), QStringLiteral("Power input")},
        {QStringLiteral("lbl_Current2"), QStringLiteral("Current")},
        {QStringLiteral("lbl_COP"), QStringLiteral("COP")},
        {QStringLiteral("lbl_Mass_flow_LP"), QStringLiteral("Mass flow LP")},
        {QStringLiteral("lbl_MassflowHP"), QStringLiteral("Mass flow HP")},
        {QStringLiteral("lbl_Vi"), QStringLiteral("Vi")},
        {QStringLiteral("lbl_Pm_Flow"), QStringLiteral("L.I. to chamber mass flow")},
        {QStringLiteral("lbl_Ps_Flow"), QStringLiteral("L.I. to motor mass flow")},
        {QStringLiteral("lbl_Isentropicefficiency"), QStringLiteral("Isentropic efficiency")},
        {QStringLiteral("lbl_Volumetricefficiency"), QStringLiteral("Volumetric efficiency")},
        {QStringLiteral("lbl_Operatingmode"), QStringLiteral("Operating mode")},
        {QStringLiteral("lbl_Liquidtemp"), QStringLiteral("Liquid temp.")},
        {QStringLiteral("lbl_MassflowECO"), QStringLiteral("Mass flow ECO")},
        {QStringLiteral("lbl_Subcoolerload"), QStringLiteral("Subcooler load")},
        {QStringLiteral("lbl_satECOTemp"), QStringLiteral("Sat. ECO temp.")},
        {QStringLiteral("lbl_ECOpressure"), QStringLiteral("ECO pressure")},
        {QStringLiteral("lbl_Oil_volume_flow"), QStringLiteral("Oil volume flow")},
        {QStringLiteral("lbl_Oilcoolerout"), QStringLiteral("Oil cooler out")},
        {QStringLiteral("lbl_Oil_cooler_capacity"), QStringLiteral("Oil cooler capacity")},
        {QStringLiteral("lbl_Additonal_power_input"), QStringLiteral("Additional power input for L.I.")},
        {QStringLiteral("lblPm_Capa"), QStringLiteral("L.I. to chamber capacity")},
        {QStringLiteral("lbl_Motor_Load"), QStringLiteral("L.I. to motor capacity")},
        {QStringLiteral("lbl_DT"), QStringLiteral("DT w/o cooling")},
    };
    return c;
}

Sheet performanceSheet(const QHash<QString, QString>& lang)
{
    auto cap = [&lang](const char* name) {
        const QString key = QString::fromLatin1(name);
        return lang.value(key, englishCaptions().value(key));
    };
    const QString colon = QStringLiteral(" :");
    Sheet s;
    s.name = QStringLiteral("Performance");
    s.widths = {{1, 2.0}, {2, 26.0}, {3, 16.0}, {4, 20.0}, {5, 30.0}, {6, 20.0}};
    s.cells << Cell{2, 4, QString(), Version};
    s.merges << QStringLiteral("D2:F2");
    s.cells << Cell{4, 2, QStringLiteral("CORVANE ") + cap("lbl_reporttitle"), Title};
    s.merges << QStringLiteral("B4:F4");

    s.cells << Cell{7, 2, cap("lbl_input1"), BlockTitle};
    for (int c = 3; c <= 6; ++c)
        s.cells << Cell{7, c, QString(), BlockTitle};
    const QString inputCaptions[11] = {
        cap("lbl_Refrigerant") + colon, cap("lbl_model") + colon,      cap("lbl_Powersupply") + colon,
        cap("lbl_Evaporating") + colon, cap("lbl_Condensing") + colon, cap("lbl_ComboTLiquid1") + colon,
        cap("lbl_ComboTGas1") + colon,  cap("lbl_Usefulsuperheat") + colon, cap("lblDischTemp") + QStringLiteral(":"),
        cap("lbl_partload"),            QString()};
    for (int i = 0; i < 11; ++i) {
        const int row = 9 + i;
        if (row <= 17) {
            s.cells << Cell{row, 3, inputCaptions[i], Caption} << Cell{row, 4, QString(), Caption};
            s.merges << QStringLiteral("C%1:D%1").arg(row);
        } else {
            // The speed rows' captions are written into column 4.
            s.cells << Cell{row, 4, inputCaptions[i], Caption};
        }
        s.cells << Cell{row, 5, QString(), Value} << Cell{row, 6, QString(), Value};
        s.merges << QStringLiteral("E%1:F%1").arg(row);
    }

    s.cells << Cell{21, 2, cap("lbl_output1"), BlockTitle};
    for (int c = 3; c <= 6; ++c)
        s.cells << Cell{21, c, QString(), BlockTitle};
    const char* left[13] = {"lbl_Coolingcapacity", "lbl_Evaporatorcapacity", "lbl_Condensercapacity",
                            "lbl_Powerinput",      "lbl_Current2",           "lbl_COP",
                            "lbl_Mass_flow_LP",    "lbl_MassflowHP",         "lbl_Vi",
                            "lbl_Pm_Flow",         "lbl_Ps_Flow",            "lbl_Isentropicefficiency",
                            "lbl_Volumetricefficiency"};
    const char* right[13] = {"lbl_Operatingmode",   "lbl_Liquidtemp",     "lbl_MassflowECO",
                             "lbl_Subcoolerload",   "lbl_satECOTemp",     "lbl_ECOpressure",
                             "lbl_Oil_volume_flow", "lbl_Oilcoolerout",   "lbl_Oil_cooler_capacity",
                             "lbl_Additonal_power_input", "lblPm_Capa",   "lbl_Motor_Load",
                             "lbl_DT"};
    for (int k = 0; k < 13; ++k) {
        const int row = 23 + k;
        s.cells << Cell{row, 2, cap(left[k]) + colon, Caption} << Cell{row, 3, QString(), Caption};
        s.merges << QStringLiteral("B%1:C%1").arg(row);
        s.cells << Cell{row, 4, QString(), Value};
        s.cells << Cell{row, 5, cap(right[k]) + colon, Caption};
        s.cells << Cell{row, 6, QString(), Value};
    }
    return s;
}

} // namespace

bool buildTemplates(const QString& source, const QString& out)
{
    const QPair<const char*, const char*> languages[] = {
        {"_eng", "English.lng"}, {"_TR", "TRChinese.lng"}, {"_GB", "GBChinese.lng"}, {"_RUS", "Russian.lng"}};
    for (const auto& [suffix, lng] : languages) {
        const QHash<QString, QString> captions =
            readCaptions(source + QStringLiteral("/lang/") + QString::fromLatin1(lng));
        const QString path =
            out + QStringLiteral("/sourcePerformance") + QString::fromLatin1(suffix) + QStringLiteral(".xls");
        if (!writeWorkbook(path, performanceSheet(captions))) {
            std::fprintf(stderr, "progdir-builder: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}
