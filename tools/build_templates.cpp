// Export templates of the program directory: the workbooks the exports copy
// and fill. They keep the names the program asks for (ending in ".xls") but
// are .xlsx workbooks: the layout, the fixed row captions and the formats,
// with the variable cells left for the export.
//
// For each language suffix (_eng, _TR, _GB, _RUS), with the captions of that
// language's file (English where the file has none):
//   - sourcePerformance<suffix>.xls: the rating export;
//   - sourceTable<suffix>.xls: the three-row performance table export;
//   - sourceSelection<suffix>.xls: the selection export;
// and once, in English, sourceTable1_eng_emp.xls: the full-range table
// export. The cells each export fills are listed above its sheet below.
// Every sheet prints scaled to the page's width; the rating and the
// selection on one page, the tables on as many pages as their rows need.
#include "shell/workbook/excelworkbook.h"
#include "tools/builder.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

enum Style {
    Plain = 0,
    Title = 1,       // bold, large, centred
    BlockTitle = 2,  // bold, filled, thin bottom border
    Caption = 3,     // right-aligned
    Value = 4,       // left-aligned
    Version = 5,     // small, right-aligned
    GridHead = 6,    // centred on the table grid's fixed colour, thin border
    Centre = 7,      // centred, thin border (table cells)
    Small = 8,       // centred, smaller font, thin border (coefficients)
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
    // Printed scaled to one page wide and this many pages tall; 0: as many
    // pages tall as the rows need.
    int pagesTall = 1;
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
    return QByteArray(kHead) + "<styleSheet xmlns=\"" + kMain +
           "\">"
           "<fonts count=\"5\">"
           "<font><sz val=\"11\"/><name val=\"Times New Roman\"/></font>"
           "<font><b/><sz val=\"16\"/><color rgb=\"FF12408A\"/><name val=\"Times New Roman\"/></font>"
           "<font><b/><sz val=\"12\"/><name val=\"Times New Roman\"/></font>"
           "<font><i/><sz val=\"9\"/><name val=\"Times New Roman\"/></font>"
           "<font><sz val=\"9\"/><name val=\"Times New Roman\"/></font>"
           "</fonts>"
           "<fills count=\"4\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill>"
           "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFDCE6F1\"/><bgColor indexed=\"64\"/>"
           "</patternFill></fill>"
           "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFE3E4B8\"/><bgColor indexed=\"64\"/>"
           "</patternFill></fill></fills>"
           "<borders count=\"3\"><border><left/><right/><top/><bottom/><diagonal/></border>"
           "<border><left/><right/><top/><bottom style=\"thin\"/><diagonal/></border>"
           "<border><left style=\"thin\"/><right style=\"thin\"/><top style=\"thin\"/><bottom style=\"thin\"/>"
           "<diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"9\">"
           "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
           "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" "
           "applyAlignment=\"1\">"
           "<alignment horizontal=\"center\"/></xf>"
           "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"2\" borderId=\"1\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\" "
           "applyBorder=\"1\"/>"
           "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
           "<alignment horizontal=\"right\"/></xf>"
           "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
           "<alignment horizontal=\"left\"/></xf>"
           "<xf numFmtId=\"0\" fontId=\"3\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" "
           "applyAlignment=\"1\">"
           "<alignment horizontal=\"right\"/></xf>"
           "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"3\" borderId=\"2\" xfId=\"0\" applyFill=\"1\" applyBorder=\"1\" "
           "applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf>"
           "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"2\" xfId=\"0\" applyBorder=\"1\" "
           "applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf>"
           "<xf numFmtId=\"0\" fontId=\"4\" fillId=\"0\" borderId=\"2\" xfId=\"0\" applyFont=\"1\" applyBorder=\"1\" "
           "applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf>"
           "</cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
           "</styleSheet>";
}

QByteArray sheetXml(const Sheet& sheet, QStringList& shared)
{
    QString s =
        QString::fromLatin1(kHead) +
        QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\">").arg(QLatin1String(kMain), QLatin1String(kRel));
    // Fitting to pages is switched on here; the page setup below says to how
    // many (without this switch spreadsheet programs print at 100 %). The
    // schema wants sheetPr as the worksheet's first element.
    s += QStringLiteral("<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>");
    QMap<int, QMap<int, Cell>> rows;
    int maxRow = 1, maxCol = 1;
    for (const Cell& c : sheet.cells) {
        rows[c.row][c.col] = c;
        maxRow = qMax(maxRow, c.row);
        maxCol = qMax(maxCol, c.col);
    }
    s += QStringLiteral("<dimension ref=\"A1:%1\"/>").arg(cellName(maxRow, maxCol));
    s += QStringLiteral(
        "<sheetViews><sheetView workbookViewId=\"0\" showGridLines=\"0\"/></sheetViews>"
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
    s += QStringLiteral(
             "<pageMargins left=\"0.5\" right=\"0.5\" top=\"0.6\" bottom=\"0.6\" header=\"0.3\" "
             "footer=\"0.3\"/><pageSetup paperSize=\"9\" orientation=\"portrait\" fitToWidth=\"1\" "
             "fitToHeight=\"%1\"/></worksheet>")
             .arg(sheet.pagesTall);
    return s.toUtf8();
}

bool writeWorkbook(const QString& path, const Sheet& sheet)
{
    QStringList shared;
    const QByteArray sheetPart = sheetXml(sheet, shared);
    const QByteArray types =
        QByteArray(kHead) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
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
    const QByteArray rootRels = QByteArray(kHead) +
                                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                "<Relationship Id=\"rId1\" Type=\"" +
                                kRel +
                                "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                "</Relationships>";
    const QByteArray workbook =
        (QString::fromLatin1(kHead) +
         QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><bookViews><workbookView activeTab=\"0\"/>"
                        "</bookViews><sheets><sheet name=\"%3\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
             .arg(QLatin1String(kMain), QLatin1String(kRel), esc(sheet.name)))
            .toUtf8();
    const QByteArray wbRels = QByteArray(kHead) +
                              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"" +
                              kRel +
                              "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                              "<Relationship Id=\"rId2\" Type=\"" +
                              kRel +
                              "/styles\" Target=\"styles.xml\"/>"
                              "<Relationship Id=\"rId3\" Type=\"" +
                              kRel +
                              "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                              "</Relationships>";
    QString sst = QString::fromLatin1(kHead) + QStringLiteral("<sst xmlns=\"%1\" count=\"%2\" uniqueCount=\"%2\">")
                                                   .arg(QLatin1String(kMain))
                                                   .arg(shared.size());
    for (const QString& t : shared)
        sst += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(esc(t));
    sst += QStringLiteral("</sst>");

    const QList<QPair<QString, QByteArray>> entries{
        {QStringLiteral("[Content_Types].xml"), types},          {QStringLiteral("_rels/.rels"), rootRels},
        {QStringLiteral("xl/workbook.xml"), workbook},           {QStringLiteral("xl/_rels/workbook.xml.rels"), wbRels},
        {QStringLiteral("xl/styles.xml"), stylesXml()},          {QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8()},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheetPart},
    };
    const auto bytes = zipPackage(entries);
    if (!bytes)
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(*bytes) == bytes->size();
}

// The captions of one language file: every "<form>.<component>.Caption" or
// "<form>.Caption" entry, keyed without ".Caption" ("frmPerformance.lbl_Vi").
QHash<QString, QString> readCaptions(const QString& lngPath)
{
    QHash<QString, QString> captions;
    QFile f(lngPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return captions;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    const QString suffix = QStringLiteral(".Caption");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!key.endsWith(suffix))
            continue;
        QString value = line.mid(eq + 1);
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        captions.insert(key.left(key.size() - suffix.size()), value);
    }
    return captions;
}

// The forms' design captions (English), for keys a language file lacks.
const QHash<QString, QString>& englishCaptions()
{
    static const QHash<QString, QString> c = {
        {QStringLiteral("frmPerformance.lbl_reporttitle"), QStringLiteral("Performance Report")},
        {QStringLiteral("frmPerformance.lbl_input1"), QStringLiteral("Input")},
        {QStringLiteral("frmPerformance.lbl_output1"), QStringLiteral("Output")},
        {QStringLiteral("frmPerformance.lbl_Cofficients"), QStringLiteral("Coefficients")},
        {QStringLiteral("frmPerformance.lbl_Refrigerant"), QStringLiteral("Refrigerant")},
        {QStringLiteral("frmPerformance.lbl_model"), QStringLiteral("Model")},
        {QStringLiteral("frmPerformance.lbl_Powersupply"), QStringLiteral("Power supply")},
        {QStringLiteral("frmPerformance.lbl_Evaporating"), QStringLiteral("Evaporating SST")},
        {QStringLiteral("frmPerformance.lbl_Condensing"), QStringLiteral("Condensing SCT")},
        {QStringLiteral("frmPerformance.lbl_ComboTLiquid1"), QStringLiteral("Liquid subcooling")},
        {QStringLiteral("frmPerformance.lbl_ComboTGas1"), QStringLiteral("Suct. gas superheat")},
        {QStringLiteral("frmPerformance.lbl_Usefulsuperheat"), QStringLiteral("Useful superheat")},
        {QStringLiteral("frmPerformance.lblDischTemp"), QStringLiteral("Disch. temp. expected")},
        {QStringLiteral("frmPerformance.lbl_partload"), QStringLiteral("Part load")},
        {QStringLiteral("frmPerformance.lbl_Coolingcapacity"), QStringLiteral("Cooling capacity")},
        {QStringLiteral("frmPerformance.lbl_Evaporatorcapacity"), QStringLiteral("Evaporator capacity")},
        {QStringLiteral("frmPerformance.lbl_Condensercapacity"), QStringLiteral("Condenser capacity")},
        {QStringLiteral("frmPerformance.lbl_Powerinput"), QStringLiteral("Power input")},
        {QStringLiteral("frmPerformance.lbl_Current2"), QStringLiteral("Current")},
        {QStringLiteral("frmPerformance.lbl_COP"), QStringLiteral("COP")},
        {QStringLiteral("frmPerformance.lbl_Mass_flow_LP"), QStringLiteral("Mass flow LP")},
        {QStringLiteral("frmPerformance.lbl_MassflowHP"), QStringLiteral("Mass flow HP")},
        {QStringLiteral("frmPerformance.lbl_Vi"), QStringLiteral("Vi")},
        {QStringLiteral("frmPerformance.lbl_Pm_Flow"), QStringLiteral("L.I. to chamber mass flow")},
        {QStringLiteral("frmPerformance.lbl_Ps_Flow"), QStringLiteral("L.I. to motor mass flow")},
        {QStringLiteral("frmPerformance.lbl_Isentropicefficiency"), QStringLiteral("Isentropic efficiency")},
        {QStringLiteral("frmPerformance.lbl_Volumetricefficiency"), QStringLiteral("Volumetric efficiency")},
        {QStringLiteral("frmPerformance.lbl_Operatingmode"), QStringLiteral("Operating mode")},
        {QStringLiteral("frmPerformance.lbl_Liquidtemp"), QStringLiteral("Liquid temp.")},
        {QStringLiteral("frmPerformance.lbl_MassflowECO"), QStringLiteral("Mass flow ECO")},
        {QStringLiteral("frmPerformance.lbl_Subcoolerload"), QStringLiteral("Subcooler load")},
        {QStringLiteral("frmPerformance.lbl_satECOTemp"), QStringLiteral("Sat. ECO temp.")},
        {QStringLiteral("frmPerformance.lbl_ECOpressure"), QStringLiteral("ECO pressure")},
        {QStringLiteral("frmPerformance.lbl_Oil_volume_flow"), QStringLiteral("Oil volume flow")},
        {QStringLiteral("frmPerformance.lbl_Oilcoolerout"), QStringLiteral("Oil cooler out")},
        {QStringLiteral("frmPerformance.lbl_Oil_cooler_capacity"), QStringLiteral("Oil cooler capacity")},
        {QStringLiteral("frmPerformance.lbl_Additonal_power_input"), QStringLiteral("Additional power input for L.I.")},
        {QStringLiteral("frmPerformance.lblPm_Capa"), QStringLiteral("L.I. to chamber capacity")},
        {QStringLiteral("frmPerformance.lbl_Motor_Load"), QStringLiteral("L.I. to motor capacity")},
        {QStringLiteral("frmPerformance.lbl_DT"), QStringLiteral("DT w/o cooling")},
        {QStringLiteral("frmSelection.lbl_reporttitle"), QStringLiteral("CORVANE Compressor Selection Report")},
        {QStringLiteral("frmSelection.lbl_input1"), QStringLiteral("INPUT")},
        {QStringLiteral("frmSelection.lbl_output1"), QStringLiteral("OUTPUT")},
        {QStringLiteral("frmSelection.lbl_ref"), QStringLiteral("Refrigerant")},
        {QStringLiteral("frmSelection.lbl_cooling"), QStringLiteral("Cooling capacity")},
        {QStringLiteral("frmSelection.lbl_PowerSupply"), QStringLiteral("Power supply")},
        {QStringLiteral("frmSelection.lbl_evap"), QStringLiteral("Evaporating SST")},
        {QStringLiteral("frmSelection.lbl_cond"), QStringLiteral("Condensing SCT")},
        {QStringLiteral("frmSelection.lbl_ComboTLiquid1"), QStringLiteral("Liquid subcooling")},
        {QStringLiteral("frmSelection.lbl_ComboTGas1"), QStringLiteral("Suct. gas superheat")},
        {QStringLiteral("frmSelection.lbl_Userful"), QStringLiteral("Useful superheat")},
        {QStringLiteral("frmSelection.lbl_disch"), QStringLiteral("Disch. temp. expected")},
        {QStringLiteral("frmSelection.lbl_model"), QStringLiteral("Model")},
        {QStringLiteral("frmSelection.lbl_cooling2"), QStringLiteral("Cooling capacity")},
        {QStringLiteral("frmSelection.lbl_evapC"), QStringLiteral("Evaporator capacity")},
        {QStringLiteral("frmSelection.lbl_PowerInput"), QStringLiteral("Power input")},
        {QStringLiteral("frmSelection.lbl_Current2"), QStringLiteral("Current")},
        {QStringLiteral("frmSelection.lbl_COP"), QStringLiteral("COP/EER")},
        {QStringLiteral("frmSelection.lbl_massLP"), QStringLiteral("Mass flow LP")},
        {QStringLiteral("frmSelection.lbl_massHP"), QStringLiteral("Mass flow HP")},
    };
    return c;
}

// Captions of one language, English where its file has none.
struct Captions {
    QHash<QString, QString> lang;
    QString operator()(const char* key) const
    {
        const QString k = QString::fromLatin1(key);
        return lang.value(k, englishCaptions().value(k));
    }
};

const QString kColon = QStringLiteral(" :");

// A row of `style` cells from column `from` to `to` (a filled title bar).
void bar(Sheet& s, int row, int from, int to, const QString& text, int style)
{
    s.cells << Cell{row, from, text, style};
    for (int c = from + 1; c <= to; ++c)
        s.cells << Cell{row, c, QString(), style};
}

// Cells from `from` to `to` of one row merged, the text in the first.
void merged(Sheet& s, int row, int from, int to, const QString& text, int style)
{
    bar(s, row, from, to, text, style);
    if (to > from)
        s.merges << cellName(row, from) + QLatin1Char(':') + cellName(row, to);
}

// Rating export (cells filled by the rating form's "Output"):
//   row 2 col 4 version line (written)      row 4  title
//   row 7 input title                       rows 9-19 inputs: caption col 3
//   (rows 14, 15 written; speed captions rows 18, 19 col 4 written), value
//   col 5 (written); row 21 output title; rows 23-35 results: captions col 2
//   and col 5, values col 4 and col 6 (written).
Sheet performanceSheet(const Captions& cap)
{
    Sheet s;
    s.name = QStringLiteral("Performance");
    s.widths = {{1, 2.0}, {2, 26.0}, {3, 16.0}, {4, 20.0}, {5, 30.0}, {6, 20.0}};
    merged(s, 2, 4, 6, QString(), Version);
    merged(s, 4, 2, 6, QStringLiteral("CORVANE ") + cap("frmPerformance.lbl_reporttitle"), Title);

    bar(s, 7, 2, 6, cap("frmPerformance.lbl_input1"), BlockTitle);
    const QString inputCaptions[11] = {cap("frmPerformance.lbl_Refrigerant") + kColon,
                                       cap("frmPerformance.lbl_model") + kColon,
                                       cap("frmPerformance.lbl_Powersupply") + kColon,
                                       cap("frmPerformance.lbl_Evaporating") + kColon,
                                       cap("frmPerformance.lbl_Condensing") + kColon,
                                       cap("frmPerformance.lbl_ComboTLiquid1") + kColon,
                                       cap("frmPerformance.lbl_ComboTGas1") + kColon,
                                       cap("frmPerformance.lbl_Usefulsuperheat") + kColon,
                                       cap("frmPerformance.lblDischTemp") + QStringLiteral(":"),
                                       cap("frmPerformance.lbl_partload"),
                                       QString()};
    for (int i = 0; i < 11; ++i) {
        const int row = 9 + i;
        if (row <= 17)
            merged(s, row, 3, 4, inputCaptions[i], Caption);
        else  // the speed rows' captions are written into column 4
            s.cells << Cell{row, 4, inputCaptions[i], Caption};
        merged(s, row, 5, 6, QString(), Value);
    }

    bar(s, 21, 2, 6, cap("frmPerformance.lbl_output1"), BlockTitle);
    const char* left[13] = {"frmPerformance.lbl_Coolingcapacity",
                            "frmPerformance.lbl_Evaporatorcapacity",
                            "frmPerformance.lbl_Condensercapacity",
                            "frmPerformance.lbl_Powerinput",
                            "frmPerformance.lbl_Current2",
                            "frmPerformance.lbl_COP",
                            "frmPerformance.lbl_Mass_flow_LP",
                            "frmPerformance.lbl_MassflowHP",
                            "frmPerformance.lbl_Vi",
                            "frmPerformance.lbl_Pm_Flow",
                            "frmPerformance.lbl_Ps_Flow",
                            "frmPerformance.lbl_Isentropicefficiency",
                            "frmPerformance.lbl_Volumetricefficiency"};
    const char* right[13] = {"frmPerformance.lbl_Operatingmode",
                             "frmPerformance.lbl_Liquidtemp",
                             "frmPerformance.lbl_MassflowECO",
                             "frmPerformance.lbl_Subcoolerload",
                             "frmPerformance.lbl_satECOTemp",
                             "frmPerformance.lbl_ECOpressure",
                             "frmPerformance.lbl_Oil_volume_flow",
                             "frmPerformance.lbl_Oilcoolerout",
                             "frmPerformance.lbl_Oil_cooler_capacity",
                             "frmPerformance.lbl_Additonal_power_input",
                             "frmPerformance.lblPm_Capa",
                             "frmPerformance.lbl_Motor_Load",
                             "frmPerformance.lbl_DT"};
    for (int k = 0; k < 13; ++k) {
        const int row = 23 + k;
        merged(s, row, 2, 3, cap(left[k]) + kColon, Caption);
        s.cells << Cell{row, 4, QString(), Value};
        s.cells << Cell{row, 5, cap(right[k]) + kColon, Caption};
        s.cells << Cell{row, 6, QString(), Value};
    }
    return s;
}

// Selection export (cells filled by the selection form's "Output"), the
// rating template's geometry:
//   row 2 col 4 version line (written)      row 4  title
//   row 7 input title                       rows 9-17 inputs: caption col 3
//   (rows 14, 15 written), value col 5 (written); row 18 speed caption col 3
//   and value col 5 (written for the groups with a speed); row 21 output
//   title; rows 23-30 results of model 1 (caption col 2, value col 4) and
//   model 2 (caption col 5, value col 6; values written).
Sheet selectionSheet(const Captions& cap)
{
    Sheet s;
    s.name = QStringLiteral("Selection");
    s.widths = {{1, 2.0}, {2, 26.0}, {3, 16.0}, {4, 20.0}, {5, 30.0}, {6, 20.0}};
    merged(s, 2, 4, 6, QString(), Version);
    merged(s, 4, 2, 6, cap("frmSelection.lbl_reporttitle"), Title);

    bar(s, 7, 2, 6, cap("frmSelection.lbl_input1"), BlockTitle);
    const char* inputs[9] = {
        "frmSelection.lbl_ref",        "frmSelection.lbl_cooling", "frmSelection.lbl_PowerSupply",
        "frmSelection.lbl_evap",       "frmSelection.lbl_cond",    "frmSelection.lbl_ComboTLiquid1",
        "frmSelection.lbl_ComboTGas1", "frmSelection.lbl_Userful", "frmSelection.lbl_disch"};
    for (int i = 0; i < 9; ++i) {
        merged(s, 9 + i, 3, 4, cap(inputs[i]) + kColon, Caption);
        merged(s, 9 + i, 5, 6, QString(), Value);
    }
    merged(s, 18, 3, 4, QString(), Caption);
    merged(s, 18, 5, 6, QString(), Value);

    bar(s, 21, 2, 6, cap("frmSelection.lbl_output1"), BlockTitle);
    const char* results[8] = {nullptr,
                              "frmSelection.lbl_cooling2",
                              "frmSelection.lbl_evapC",
                              "frmSelection.lbl_PowerInput",
                              "frmSelection.lbl_Current2",
                              "frmSelection.lbl_COP",
                              "frmSelection.lbl_massLP",
                              "frmSelection.lbl_massHP"};
    for (int k = 0; k < 8; ++k) {
        const int row = 23 + k;
        const QString model = cap("frmSelection.lbl_model");
        merged(s, row, 2, 3, k == 0 ? model + QStringLiteral(" 1 :") : cap(results[k]) + kColon, Caption);
        s.cells << Cell{row, 4, QString(), Value};
        s.cells << Cell{row, 5, k == 0 ? model + QStringLiteral(" 2 :") : cap(results[k]) + kColon, Caption};
        s.cells << Cell{row, 6, QString(), Value};
    }
    return s;
}

// The polynomial the table's coefficients belong to (as the table window
// shows it).
const QString kPolynomial = QStringLiteral(
    "y = c1 + c2*to + c3*tc + c4*to^2 + c5*to*tc + c6*tc^2 + c7*to^3 + c8*tc*to^2 + c9*to*tc^2 + c10*tc^3");

// Rows 2 to 18 of both table templates: the version line from column
// `versionCol`, the title, the input block (captions from column 6, values
// from column `valueCol`, the two speed lines) and the output title, all up
// to column `last`.
void tableHead(Sheet& s, const Captions& cap, int versionCol, int valueCol, int last)
{
    merged(s, 2, versionCol, last, QString(), Version);
    merged(s, 4, 2, last, QStringLiteral("CORVANE ") + cap("frmPerformance.lbl_reporttitle"), Title);
    bar(s, 6, 2, last, cap("frmPerformance.lbl_input1"), BlockTitle);
    for (int row = 8; row <= 16; ++row) {
        merged(s, row, 6, valueCol - 1, QString(), Caption);
        if (row <= 14)
            merged(s, row, valueCol, last, QString(), Value);
    }
    bar(s, 18, 2, last, cap("frmPerformance.lbl_output1"), BlockTitle);
}

// Three-row performance table (cells filled by the table window's first
// "Output"; 46 narrow columns):
//   row 2 col 15 version line               row 4 title, row 6 input title
//   rows 8-14 input captions col 6 and values col 25 (written)
//   rows 15, 16 speed lines col 6 (written)  row 18 output title
//   row 20: grid column c's title at col 5c + 2 (c = 0..8, written)
//   rows 21-50: grid column c's cells at col 5c + 3 (written): the TC
//   values (c = 0), the quantity captions (c = 1), the results (c >= 2)
//   row 52 coefficients title, row 53 the polynomial
//   rows 54-58: coefficient grid column c at col 4c + 3 (c = 0..10, written)
Sheet tableSheet(const Captions& cap)
{
    constexpr int last = 46;
    Sheet s;
    s.name = QStringLiteral("Table");
    s.pagesTall = 0;
    s.widths.insert(1, 2.0);
    for (int c = 2; c <= last; ++c)
        s.widths.insert(c, 3.3);
    tableHead(s, cap, 15, 25, last);
    for (int c = 0; c <= 8; ++c) {
        merged(s, 20, 5 * c + 2, 5 * c + 6, QString(), GridHead);
        for (int row = 21; row <= 50; ++row)
            merged(s, row, 5 * c + 3, 5 * c + 6, QString(), c < 2 ? GridHead : Centre);
    }

    bar(s, 52, 2, last, cap("frmPerformance.lbl_Cofficients") + kColon, BlockTitle);
    merged(s, 53, 2, last, kPolynomial, Value);
    for (int c = 0; c <= 10; ++c)
        for (int row = 54; row <= 58; ++row)
            merged(s, row, 4 * c + 3, 4 * c + 6, QString(), c == 0 || row == 54 ? GridHead : Small);
    return s;
}

// Full-range performance table, one file for all languages (cells filled by
// the table window's second "Output"; one column per grid column):
//   row 2 col 5 version line                row 4 title, row 6 input title
//   rows 8-14 input captions col 6 and values col 15 (written)
//   rows 15, 16 speed lines col 6 (written)  row 18 output title
//   row 20 col 2 (emptied); row 20: grid column c's title at col c + 3
//   (c = 0..12, written); rows 21-120: its cells at col c + 3 (written)
//   row 122 coefficients title, row 123 the polynomial
//   rows 124-128: coefficient grid column c at col c + 3 (c = 0..10, written)
Sheet fullRangeTableSheet(const Captions& cap)
{
    constexpr int last = 15;
    Sheet s;
    s.name = QStringLiteral("Table");
    s.pagesTall = 0;
    s.widths = {{1, 2.0}, {2, 4.0}, {3, 11.0}, {4, 12.0}};
    for (int c = 5; c <= last; ++c)
        s.widths.insert(c, 14.0);
    tableHead(s, cap, 5, 15, last);
    s.cells << Cell{20, 2, QString(), Plain};
    for (int c = 0; c <= 12; ++c) {
        s.cells << Cell{20, c + 3, QString(), GridHead};
        for (int row = 21; row <= 120; ++row)
            s.cells << Cell{row, c + 3, QString(), c < 2 ? GridHead : Centre};
    }

    bar(s, 122, 2, last, cap("frmPerformance.lbl_Cofficients") + kColon, BlockTitle);
    merged(s, 123, 2, last, kPolynomial, Value);
    for (int c = 0; c <= 10; ++c)
        for (int row = 124; row <= 128; ++row)
            s.cells << Cell{row, c + 3, QString(), c == 0 || row == 124 ? GridHead : Small};
    return s;
}

}  // namespace

bool buildTemplates(const QString& source, const QString& out)
{
    auto write = [&out](const QString& name, const Sheet& sheet) {
        const QString path = out + QLatin1Char('/') + name;
        if (writeWorkbook(path, sheet))
            return true;
        std::fprintf(stderr, "progdir-builder: cannot write %s\n", qPrintable(path));
        return false;
    };
    const QPair<const char*, const char*> languages[] = {
        {"_eng", "English.lng"}, {"_TR", "TRChinese.lng"}, {"_GB", "GBChinese.lng"}, {"_RUS", "Russian.lng"}};
    for (const auto& [suffix, lng] : languages) {
        const Captions cap{readCaptions(source + QStringLiteral("/lang/") + QString::fromLatin1(lng))};
        const QString ext = QString::fromLatin1(suffix) + QStringLiteral(".xls");
        if (!write(QStringLiteral("sourcePerformance") + ext, performanceSheet(cap)) ||
            !write(QStringLiteral("sourceTable") + ext, tableSheet(cap)) ||
            !write(QStringLiteral("sourceSelection") + ext, selectionSheet(cap)))
            return false;
    }
    const Captions english{readCaptions(source + QStringLiteral("/lang/English.lng"))};
    return write(QStringLiteral("sourceTable1_eng_emp.xls"), fullRangeTableSheet(english));
}
