/*
 * Builds a window with two tabs: an inquiry page that looks up refrigerant properties in the
 * property tables, and conversion pages that keep every unit edit of one quantity in step. The
 * constructor builds both pages, then FormCreate gathers each quantity's edits into UnitEdits and
 * fills starting values. A show lists the refrigerants, and ComboRefrigerantChange opens the
 * chosen one's tables, recording in m_tablesOpen and m_tablesProblem whether an inquiry can run.
 * bnInquiryClick converts bar to kgf/cm2, refuses inputs outside the tables through
 * outsideTheTables, and shows results in kJ and bar. On the conversion pages an event filter
 * routes each edit's focus and key events to handlers that recompute the other units.
 */
#include "shell/transfer.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/data/datamodule.h"
#include "engine/properties/refprops.h"
#include "shell/translation.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// kcal to kJ, and kgf/cm² to bar.
constexpr double KcalToKJ = 4.18679818795374;
// Multiplying converts bar to kgf/cm2 (1 bar is about 1.0197 kgf/cm2); the inquiry divides by it
// to show table pressures in bar again.
constexpr double BarToKgfCm2 = 1.01971872686899;

// A unit label with its small mark label ("2", "3", "o") drawn into the gap
// of the caption, raised (superscript) or lowered (subscript).
class UnitCaption : public QWidget {
public:
    // m_subscript comes from the unit and only decides where relayout puts the mark vertically.
    UnitCaption(const QString& name, const ConversionUnit& unit, const QString& markName, QWidget* parent)
        : QWidget(parent), m_subscript(unit.subscript)
    {
        m_label = new QLabel(unit.caption, this);
        m_label->setObjectName(name);
        if (!unit.mark.isEmpty()) {
            m_mark = new QLabel(unit.mark, this);
            m_mark->setObjectName(markName);
            QFont f = m_mark->font();
            f.setPointSizeF(f.pointSizeF() * 0.7);
            m_mark->setFont(f);
        }
        relayout();
    }

    QLabel* label() const { return m_label; }
    QLabel* mark() const { return m_mark; }

    // Places the mark into the caption's gap (after the text before the first
    // double blank, or before the " O" of the water columns).
    void relayout()
    {
        const int top = 4;
        m_label->adjustSize();
        m_label->move(0, top);
        int h = m_label->height() + top + 2;
        int w = m_label->width();
        if (m_mark) {
            m_mark->adjustSize();
            const QString text = m_label->text();
            // The gap is the first double blank, else the first " O ", else the end of the text;
            // for a caption "m  /s" the mark's x is the width of "m" plus 1 pixel.
            int at = text.indexOf(QStringLiteral("  "));
            if (at < 0)
                at = text.indexOf(QStringLiteral(" O "));
            if (at < 0)
                at = text.size();
            const QFontMetrics fm(m_label->font());
            const int x = fm.horizontalAdvance(text.left(at)) + 1;
            // A superscript sits at the widget's top (y 0); a subscript is centred on the text's
            // baseline, which lies top + ascent below the widget's top.
            const int y = m_subscript ? top + fm.ascent() - m_mark->height() / 2 : 0;
            m_mark->move(x, y);
            h = std::max(h, y + m_mark->height());
            w = std::max(w, x + m_mark->width());
        }
        // The size covers both caption and mark, so a mark hanging below or past the text is not
        // clipped; sizeHint returns this same size to the grid.
        setMinimumSize(w, h);
        resize(w, h);
    }

    QSize sizeHint() const override { return minimumSize(); }

private:
    QLabel* m_label = nullptr;
    QLabel* m_mark = nullptr;
    bool m_subscript = false;
};

QLabel* makeLabel(const QString& name, const QString& caption, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

QLabel* makeResultLabel(const QString& name, QWidget* parent)
{
    auto* l = makeLabel(name, QString(), parent);
    l->setMinimumWidth(80);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QPushButton* makeButton(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// An end of a table's range as the inquiry states it: in the tool's unit
// (the table's value divided by `toTable`) with two decimals, rounded
// inward where plain rounding would put it outside the range, so that the
// figure stated, typed in, is taken.
QString shownRangeEnd(double tableValue, double toTable, bool low)
{
    // Example with toTable 1.01971872686899 and tableValue 10: 10 / 1.0197 gives "9.81". As a low
    // end 9.81 maps back to about 10.003, inside, so it stays; as a high end that is above 10, so
    // one step gives "9.80", which maps to about 9.993 and is kept. At most three steps are taken,
    // and text that is no number counts as 0.
    const QString fmt = QStringLiteral("0.00");
    QString text = FormatFloat(fmt, tableValue / toTable);
    for (int i = 0; i < 3; ++i) {
        const double shown = StrToFloat(text).value_or(0);
        const bool outside = low ? shown * toTable < tableValue : shown * toTable > tableValue;
        if (!outside)
            break;
        text = FormatFloat(fmt, shown + (low ? 0.01 : -0.01));
    }
    return text;
}

// Setting both WindowText (labels) and Text (line edits) lets one call colour either kind of
// widget.
void setTextColor(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

}  // namespace

TfrmTransfer::TfrmTransfer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTransfer"));
    // The window frees itself on close; both Back and Close end with close().
    setAttribute(Qt::WA_DeleteOnClose);
    resize(748, 456);

    auto* outer = new QVBoxLayout(this);
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    outer->addWidget(PageControl2, 1);

    auto* sheetRef = new QWidget;
    sheetRef->setObjectName(QStringLiteral("SheetRefrigerant"));
    sheetRef->setWindowTitle(QStringLiteral("Refrigerant Character"));
    buildInquiryPage(sheetRef);
    PageControl2->addTab(sheetRef, sheetRef->windowTitle());

    auto* sheetUnit = new QWidget;
    sheetUnit->setObjectName(QStringLiteral("SheetUnit"));
    sheetUnit->setWindowTitle(QStringLiteral("Conversion Tables"));
    buildConversionPage(sheetUnit);
    PageControl2->addTab(sheetUnit, sheetUnit->windowTitle());
    PageControl2->setCurrentIndex(0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* bnBack = makeButton(QStringLiteral("bnBack"), QStringLiteral("Back"), this);
    auto* bnClose = makeButton(QStringLiteral("bnClose"), QStringLiteral("Close"), this);
    buttons->addWidget(bnBack);
    buttons->addWidget(bnClose);
    outer->addLayout(buttons);
    connect(bnBack, &QPushButton::clicked, this, &TfrmTransfer::bnBackClick);
    connect(bnClose, &QPushButton::clicked, this, &TfrmTransfer::bnCloseClick);

    // Runs last because it looks up by name the edits that buildConversionPage has just created.
    FormCreate();
}

TfrmTransfer::~TfrmTransfer() = default;

QString TfrmTransfer::superheatGroupCaptionEnglish()
{
    return QStringLiteral(" Superheat region character ");
}

QString TfrmTransfer::superheatLabelCaptionEnglish()
{
    return QStringLiteral("Superheat");
}

void TfrmTransfer::buildInquiryPage(QWidget* page)
{
    auto* row = new QHBoxLayout(page);

    // Inputs.
    auto* inputs = new QGridLayout;
    inputs->addWidget(makeLabel(QStringLiteral("lblRefrigerant"), QStringLiteral("Refrigerant"), page), 0, 0);
    ComboRefrigerant = new QComboBox(page);
    ComboRefrigerant->setObjectName(QStringLiteral("ComboRefrigerant"));
    inputs->addWidget(ComboRefrigerant, 0, 1, 1, 2);
    inputs->addWidget(makeLabel(QStringLiteral("lblPressure"), QStringLiteral("Pressure"), page), 1, 0);
    edtPressure = new QLineEdit(page);
    edtPressure->setObjectName(QStringLiteral("edtPressure"));
    inputs->addWidget(edtPressure, 1, 1);
    inputs->addWidget(makeLabel(QStringLiteral("lblPressureUnit"), QStringLiteral("bar(a)"), page), 1, 2);
    inputs->addWidget(makeLabel(QStringLiteral("lblTemperature"), QStringLiteral("Temperature"), page), 2, 0);
    edtTemperature = new QLineEdit(page);
    edtTemperature->setObjectName(QStringLiteral("edtTemperature"));
    inputs->addWidget(edtTemperature, 2, 1);
    inputs->addWidget(makeLabel(QStringLiteral("lblTemperatureUnit"), QStringLiteral("deg. C"), page), 2, 2);
    auto* bnInquiry = makeButton(QStringLiteral("bnInquiry"), QStringLiteral("Inquiry"), page);
    auto* bnClear = makeButton(QStringLiteral("bnClear"), QStringLiteral("Clear"), page);
    inputs->addWidget(bnInquiry, 3, 1);
    inputs->addWidget(bnClear, 3, 2);
    inputs->setRowStretch(4, 1);
    row->addLayout(inputs);
    connect(bnInquiry, &QPushButton::clicked, this, &TfrmTransfer::bnInquiryClick);
    connect(bnClear, &QPushButton::clicked, this, &TfrmTransfer::bnClearClick);
    // Choosing from the list (a click, the wheel, the arrow keys; not setting
    // the index from code) reopens the property tables.
    connect(ComboRefrigerant, &QComboBox::activated, this, [this](int) { ComboRefrigerantChange(); });

    // Results.
    auto* results = new QVBoxLayout;
    GroupOutput_Sat = new QGroupBox(QStringLiteral(" Dew point and Bubble point line character "), page);
    GroupOutput_Sat->setObjectName(QStringLiteral("GroupOutput_Sat"));
    auto* sat = new QGridLayout(GroupOutput_Sat);
    sat->addWidget(makeLabel(QStringLiteral("lblSatLiquid"), QStringLiteral("Bubble point"), GroupOutput_Sat), 0, 1);
    sat->addWidget(makeLabel(QStringLiteral("lblSatVapour"), QStringLiteral("Dew point"), GroupOutput_Sat), 0, 2);
    // Each row names its two result labels and the members that receive them, so the loop both
    // creates the labels and stores the pointers the inquiry writes to.
    const struct {
        const char* name;
        const char* caption;
        const char* unit;
        QLabel** liquid;
        const char* liquidName;
        QLabel** vapour;
        const char* vapourName;
    } satRows[] = {
        {"lblSatPressure", "Pressure", "bar(a)", &ClblL_C_Pressure, "ClblL_C_Pressure", &ClblG_C_Pressure,
         "ClblG_C_Pressure"},
        {"lblSatTemp", "Temperature", "deg. C", &ClblL_C_Temp, "ClblL_C_Temp", &ClblG_C_Temp, "ClblG_C_Temp"},
        {"lblSatH", "Enthalpy", "kJ/kg", &ClblL_C_H, "ClblL_C_H", &ClblG_C_H, "ClblG_C_H"},
        {"lblSatS", "Entropy", "kJ/(kg K)", &ClblL_C_S, "ClblL_C_S", &ClblG_C_S, "ClblG_C_S"},
        {"lblSatV", "Density", "kg/m3", &ClblL_C_V, "ClblL_C_V", &ClblG_C_V, "ClblG_C_V"},
    };
    int r = 1;
    for (const auto& s : satRows) {
        sat->addWidget(makeLabel(QString::fromLatin1(s.name), QString::fromLatin1(s.caption), GroupOutput_Sat), r, 0);
        *s.liquid = makeResultLabel(QString::fromLatin1(s.liquidName), GroupOutput_Sat);
        *s.vapour = makeResultLabel(QString::fromLatin1(s.vapourName), GroupOutput_Sat);
        sat->addWidget(*s.liquid, r, 1);
        sat->addWidget(*s.vapour, r, 2);
        sat->addWidget(makeLabel(QString::fromLatin1(s.name) + QStringLiteral("Unit"), QString::fromLatin1(s.unit),
                                 GroupOutput_Sat),
                       r, 3);
        ++r;
    }
    results->addWidget(GroupOutput_Sat);

    GroupOutput_Region = new QGroupBox(QStringLiteral(" Refrigerant character "), page);
    GroupOutput_Region->setObjectName(QStringLiteral("GroupOutput_Region"));
    auto* reg = new QGridLayout(GroupOutput_Region);
    const struct {
        const char* name;
        const char* caption;
        const char* unit;
        QLabel** value;
        const char* valueName;
    } regRows[] = {
        {"lblRealH", "Enthalpy", "kJ/kg", &Clbl_Real_H, "Clbl_Real_H"},
        {"lblRealS", "Entropy", "kJ/(kg K)", &Clbl_Real_S, "Clbl_Real_S"},
        {"lblRealV", "Density", "kg/m3", &Clbl_Real_V, "Clbl_Real_V"},
    };
    r = 0;
    for (const auto& s : regRows) {
        reg->addWidget(makeLabel(QString::fromLatin1(s.name), QString::fromLatin1(s.caption), GroupOutput_Region), r,
                       0);
        *s.value = makeResultLabel(QString::fromLatin1(s.valueName), GroupOutput_Region);
        reg->addWidget(*s.value, r, 1);
        reg->addWidget(makeLabel(QString::fromLatin1(s.name) + QStringLiteral("Unit"), QString::fromLatin1(s.unit),
                                 GroupOutput_Region),
                       r, 2);
        ++r;
    }
    // The two captions share one grid cell; lbl_SHSC_Hot starts hidden, and bnInquiryClick decides
    // its visibility after each inquiry.
    lbl_SHSC = makeLabel(QStringLiteral("lbl_SHSC"), QStringLiteral("Subcooling"), GroupOutput_Region);
    lbl_SHSC_Hot = makeLabel(QStringLiteral("lbl_SHSC_Hot"), QStringLiteral("Sperheat"), GroupOutput_Region);
    // Lies over lbl_SHSC and hides it while shown.
    lbl_SHSC_Hot->setAutoFillBackground(true);
    lbl_SHSC_Hot->hide();
    Clbl_SHSC = makeResultLabel(QStringLiteral("Clbl_SHSC"), GroupOutput_Region);
    reg->addWidget(lbl_SHSC, r, 0);
    reg->addWidget(lbl_SHSC_Hot, r, 0);
    reg->addWidget(Clbl_SHSC, r, 1);
    reg->addWidget(makeLabel(QStringLiteral("lblSHSCUnit"), QStringLiteral("K"), GroupOutput_Region), r, 2);
    results->addWidget(GroupOutput_Region);
    results->addStretch(1);
    row->addLayout(results, 1);
}

void TfrmTransfer::buildConversionPage(QWidget* page)
{
    auto* l = new QVBoxLayout(page);
    PageControl1 = new QTabWidget(page);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setUsesScrollButtons(true);
    l->addWidget(PageControl1);

    const auto& quantities = conversionQuantities();
    for (int q = 0; q < ConversionQuantityCount; ++q) {
        const ConversionQuantity& qty = quantities[q];
        auto* sheet = new QWidget;
        sheet->setObjectName(qty.sheetName);
        sheet->setWindowTitle(qty.caption);
        // The sheet's Tag is the quantity index and each edit's Tag its unit index;
        // EditVelocity_0KeyUp reads both back to find the edit's place in UnitEdits.
        sheet->setProperty("Tag", q);
        auto* grid = new QGridLayout(sheet);
        // Two columns of edit + unit caption; long lists fill the left
        // column first.
        const int units = qty.maxUnitIndex() + 1;
        // More than five units split into two column pairs, the left taking the extra one: 7 units
        // give 4 rows, units 0 to 3 in columns 0 and 1 and units 4 to 6 in columns 2 and 3; five
        // or fewer stay in one column.
        const int rows = units > 5 ? (units + 1) / 2 : units;
        for (int u = 0; u < units; ++u) {
            auto* edit = new QLineEdit(sheet);
            edit->setObjectName(qty.editName(u));
            edit->setProperty("Tag", u);
            edit->setMaximumWidth(170);
            // The window filters the edit's events, and eventFilter routes them to the Enter,
            // KeyDown and KeyUp handlers.
            edit->installEventFilter(this);
            auto* caption = new UnitCaption(qty.labelName(u), qty.units[u], qty.markLabelName(u), sheet);
            const int row = u % rows;
            const int col = (u / rows) * 2;
            grid->addWidget(edit, row, col);
            grid->addWidget(caption, row, col + 1, Qt::AlignLeft | Qt::AlignVCenter);
        }
        // The stretch row under the last edit and the stretch of caption columns 1 and 3 keep the
        // edits packed at the sheet's top left.
        grid->setRowStretch(rows, 1);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        PageControl1->addTab(sheet, qty.caption);
    }
}

void TfrmTransfer::FormCreate()
{
    setWindowTitle(QStringLiteral("Extra(") + appState().Version + QStringLiteral(")"));
    const auto& quantities = conversionQuantities();
    for (int q = 0; q < ConversionQuantityCount; ++q) {
        // UnitEdits[q][u] is the edit for unit u of quantity q, found by the name
        // buildConversionPage gave it; the vectors are rebuilt from empty on each call.
        UnitEdits[q].clear();
        for (int u = 0; u <= quantities[q].maxUnitIndex(); ++u)
            UnitEdits[q].push_back(findChild<QLineEdit*>(quantities[q].editName(u)));
    }
    // Each page starts at one base unit; temperature at 25 deg C.
    UnitEdits[0][0]->setText(QStringLiteral("25"));
    // 298.15 K and 77 deg F are the same 25 deg C as unit 0.
    UnitEdits[0][1]->setText(QStringLiteral("298.15"));
    UnitEdits[0][2]->setText(QStringLiteral("77"));
    // Each other page shows its conversion factors, that is one base unit expressed in every unit,
    // matching how KeyUp divides by the typed unit's factor and multiplies by each other one.
    for (int q = 1; q < ConversionQuantityCount; ++q)
        for (int u = 0; u <= MaxUnitIndex()[q]; ++u)
            UnitEdits[q][u]->setText(FloatToStr(ConversionFactors()[q][u]));
}

bool TfrmTransfer::event(QEvent* e)
{
    // Every activation, not only the first, retranslates the window before Qt handles the event.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void TfrmTransfer::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only shows the program requests reload the list; a spontaneous show from the window system,
    // such as restoring a minimised window, keeps the current choice and tables.
    if (!e->spontaneous())
        FormShow();
}

void TfrmTransfer::FormShow()
{
    // The refrigerants of the current series, in table order.
    ComboRefrigerant->clear();
    TSafeTable& tb = DMAllData().tbRef_Kind;
    // An inactive table leaves the list empty, and ComboRefrigerantChange then records that there
    // is no refrigerant to look up.
    if (tb.Active()) {
        tb.First();
        while (!tb.Eof()) {
            ComboRefrigerant->addItem(tb.FieldByName(QStringLiteral("Ref_Kind")).AsString());
            tb.Next();
        }
    }
    if (ComboRefrigerant->count() > 0)
        ComboRefrigerant->setCurrentIndex(0);
    // Called directly because choosing the first item from code does not emit activated; this
    // opens the first refrigerant's tables and clears old results.
    ComboRefrigerantChange();
}

void TfrmTransfer::FormActivate()
{
    // The design caption translated, then the version.
    setWindowTitle(QStringLiteral("Extra"));
    // The title is reset to the design caption before translating, and the version is appended
    // only afterwards, so the translation starts from the bare caption on every activation.
    TranslateActiveForm(appState().Language, this);
    setWindowTitle(windowTitle() + QStringLiteral("(") + appState().Version + QStringLiteral(")"));
    // Translated unit captions may have moved their marks' gaps.
    relayoutUnitCaptions();
}

void TfrmTransfer::relayoutUnitCaptions()
{
    // The dynamic_cast skips every widget under the conversion tabs that is not a UnitCaption.
    for (QWidget* w : PageControl1->findChildren<QWidget*>()) {
        if (auto* c = dynamic_cast<UnitCaption*>(w))
            c->relayout();
    }
}

void TfrmTransfer::ComboRefrigerantChange()
{
    // The figures shown were inquired for the refrigerant left: they go, as
    // Clear empties them (the inputs stay, for an inquiry of the new one).
    ClearInquiryResults();
    // The rating form's own table number is left alone: it reopens its tables
    // on its next refrigerant change.
    m_tablesOpen = false;
    const QString name = ComboRefrigerant->currentText();
    if (name.isEmpty()) {
        m_tablesProblem = QStringLiteral("There is no refrigerant to look up.");
        return;
    }
    TSafeTable& tb = DMAllData().tbRef_Kind;
    QString refName = name;
    // When the list text is found, the table's own Ref_Kind value is used for the lookup;
    // otherwise the list text itself.
    if (tb.Active() && tb.Locate(QStringLiteral("Ref_Kind"), name))
        refName = tb.FieldByName(QStringLiteral("Ref_Kind")).AsString();
    const int n = SelectRefTableNo(refName);
    // A table number of 0 means no tables belong to the name; it is recorded and reported only
    // when an inquiry is tried.
    if (n == 0) {
        // No tables belong to this name; the tables of another refrigerant
        // must not answer for it.
        m_tablesProblem =
            QStringLiteral("There are no property tables for the refrigerant %1.").arg(quotedText(name, QChar()));
        return;
    }
    QString error;
    if (!OpenPropertyTables(n, &error)) {
        m_tablesProblem = QStringLiteral("The property tables of the refrigerant %1 cannot be opened: %2")
                              .arg(quotedText(name, QChar()), error);
        // Only a failure to open is reported at once; the other problems wait for the next
        // inquiry, which shows m_tablesProblem.
        showMessage(m_tablesProblem, MsgKind::Error);
        return;
    }
    m_tablesOpen = true;
    m_tablesProblem.clear();
}

double TfrmTransfer::EditToFloat(QLineEdit* edit)
{
    if (const auto v = StrToFloat(edit->text()))
        return *v;
    // Text that is no number is wiped from the edit and counts as 0.
    edit->clear();
    return 0;
}

void TfrmTransfer::ClearInquiryResults()
{
    for (QLabel* l : {ClblL_C_Pressure, ClblL_C_Temp, ClblL_C_H, ClblL_C_S, ClblL_C_V, ClblG_C_Pressure, ClblG_C_Temp,
                      ClblG_C_H, ClblG_C_S, ClblG_C_V, Clbl_SHSC, Clbl_Real_V, Clbl_Real_H, Clbl_Real_S})
        l->clear();
}

void TfrmTransfer::bnClearClick()
{
    ClearInquiryResults();
}

QString TfrmTransfer::densityText(double specificVolume) const
{
    // No state (zero volume) or a non-finite quotient shows nothing.
    if (specificVolume == 0 || !std::isfinite(specificVolume))
        return QString();
    const double d = 1.0 / specificVolume;
    if (!std::isfinite(d))
        return QString();
    return FormatFloat(QStringLiteral("0.0"), d);
}

QString TfrmTransfer::outsideTheTables(double pressureBar, double P, double T, bool havePressure,
                                       bool haveTemperature) const
{
    // Returns empty when the inputs lie inside the tables or when the needed range is unknown (an
    // empty optional lets the inquiry run); otherwise a message in the message language naming the
    // value and the range.
    const QString name = ComboRefrigerant->currentText();
    const QString english = quotedText(name, QChar());
    const QString chinese = quotedTextZh(name);
    const QString pressure = FloatToStr(pressureBar);
    const QString temperature = FloatToStr(T);
    // The message language of the window's other texts (MessageLangID).
    const auto byLanguage = [](const QString& traditional, const QString& en, const QString& simplified) {
        // A language with no text of its own falls back to the English text.
        return textByMessageLangID(traditional, en, simplified).value_or(en);
    };
    const auto pressureText = [&](const PropertyRange& r) {
        // The tables' pressures are in kgf/cm2, so the range ends are divided back to bar;
        // temperatures are passed with a factor of 1.
        const QString low = shownRangeEnd(r.low, BarToKgfCm2, true);
        const QString high = shownRangeEnd(r.high, BarToKgfCm2, false);
        return byLanguage(
            QStringLiteral("壓力 %1 bar(a) 超出冷媒%2物性表的範圍（%3 至 %4 bar(a)）。")
                .arg(pressure, chinese, low, high),
            QStringLiteral("The pressure %1 bar(a) is outside the property tables of %2 (%3 to %4 bar(a)).")
                .arg(pressure, english, low, high),
            QStringLiteral("压力 %1 bar(a) 超出冷媒%2物性表的范围（%3 至 %4 bar(a)）。")
                .arg(pressure, chinese, low, high));
    };
    const auto temperatureText = [&](const PropertyRange& r) {
        const QString low = shownRangeEnd(r.low, 1, true);
        const QString high = shownRangeEnd(r.high, 1, false);
        if (!havePressure)
            return byLanguage(
                QStringLiteral("溫度 %1 deg. C 超出冷媒%2物性表的範圍（%3 至 %4 deg. C）。")
                    .arg(temperature, chinese, low, high),
                QStringLiteral("The temperature %1 deg. C is outside the property tables of %2 (%3 to %4 deg. C).")
                    .arg(temperature, english, low, high),
                QStringLiteral("温度 %1 deg. C 超出冷媒%2物性表的范围（%3 至 %4 deg. C）。")
                    .arg(temperature, chinese, low, high));
        // The state rows hold other temperatures at other pressures.
        return byLanguage(QStringLiteral("溫度 %1 deg. C 超出冷媒%2在 %3 bar(a) 時物性表的範圍（%4 至 %5 deg. C）。")
                              .arg(temperature, chinese, pressure, low, high),
                          QStringLiteral("The temperature %1 deg. C is outside the property tables of %2 at %3 bar(a) "
                                         "(%4 to %5 deg. C).")
                              .arg(temperature, english, pressure, low, high),
                          QStringLiteral("温度 %1 deg. C 超出冷媒%2在 %3 bar(a) 时物性表的范围（%4 至 %5 deg. C）。")
                              .arg(temperature, chinese, pressure, low, high));
    };

    // Pressure only is checked against the saturation pressure range, temperature only against the
    // saturation temperature range; with both, the state pressure range comes first, then the
    // temperatures of the states at that pressure.
    if (!haveTemperature) {
        const std::optional<PropertyRange> r = saturationPressureRange();
        return r && !r->contains(P) ? pressureText(*r) : QString();
    }
    if (!havePressure) {
        const std::optional<PropertyRange> r = saturationTemperatureRange();
        return r && !r->contains(T) ? temperatureText(*r) : QString();
    }
    const std::optional<PropertyRange> pressures = statePressureRange();
    if (!pressures)
        return QString();
    if (!pressures->contains(P))
        return pressureText(*pressures);
    std::optional<PropertyRange> r = stateTemperatureRange(P);
    // A cold liquid under a high pressure is shown by the saturated liquid at
    // its temperature: that table must reach down to the temperature too.
    const std::optional<PropertyRange> saturation = saturationTemperatureRange();
    // With P in kgf/cm2, for example 15 at 10 deg C, the low end is raised to the saturation
    // table's low end when that is higher, because bnInquiryClick looks such a state up in the
    // saturation table.
    if (r && saturation && P > 12.6 && T < 15.0)
        r->low = std::max(r->low, saturation->low);
    return r && !r->contains(T) ? temperatureText(*r) : QString();
}

void TfrmTransfer::bnInquiryClick()
{
    const QString fmtT = QStringLiteral("0.00");    // temperatures, pressures
    const QString fmtHS = QStringLiteral("0.000");  // enthalpies, entropies
    const auto hs = [&](double kcal) { return FormatFloat(fmtHS, kcal * KcalToKJ); };
    const auto bar = [&](double kgf) { return FormatFloat(fmtT, kgf / BarToKgfCm2); };
    const auto temp = [&](double t) { return FormatFloat(fmtT, t); };

    ClearInquiryResults();
    const double pressureBar = EditToFloat(edtPressure);
    double P = pressureBar;
    const double T = EditToFloat(edtTemperature);
    // Read after EditToFloat has wiped any text that is no number, so an unreadable entry counts
    // as not given.
    const bool havePressure = !edtPressure->text().isEmpty();
    const bool haveTemperature = !edtTemperature->text().isEmpty();
    // With nothing typed, the just-cleared results stay empty and no message appears.
    if (!havePressure && !haveTemperature)
        return;
    if (!m_tablesOpen) {
        // Shows the reason recorded by the last ComboRefrigerantChange, such as a refrigerant
        // without tables.
        showMessage(m_tablesProblem, MsgKind::Warning);
        return;
    }

    P *= BarToKgfCm2;  // bar(a) to kgf/cm2 absolute
    // Hidden for every inquiry; only a subcooled or superheated state below shows it again.
    GroupOutput_Region->hide();
    if (const QString refusal = outsideTheTables(pressureBar, P, T, havePressure, haveTemperature);
        !refusal.isEmpty()) {
        // The lookups only extrapolate there: no figure is shown.
        showMessage(refusal, MsgKind::Warning);
        return;
    }
    PropertyResults& pr = propertyResults();

    // By pressure, SatByP is read as bubble and dew temperatures 0 and 1, enthalpies 2 and 3,
    // specific volumes 4 and 5 and entropies 6 and 7, liquid first; the pressure labels stay
    // empty. Enthalpy and entropy both go through the kcal to kJ factor.
    if (!haveTemperature) {
        CalcSaturationByP(P);
        const TSatByPResult s = pr.SatByP;
        ClblL_C_Temp->setText(temp(s[0]));
        ClblL_C_H->setText(hs(s[2]));
        ClblL_C_V->setText(densityText(s[4]));
        ClblL_C_S->setText(hs(s[6]));
        ClblG_C_Temp->setText(temp(s[1]));
        ClblG_C_H->setText(hs(s[3]));
        ClblG_C_V->setText(densityText(s[5]));
        ClblG_C_S->setText(hs(s[7]));
        return;
    }

    if (!havePressure) {
        CalcSaturationByT(T);
        const TSatByTResult s = pr.SatByT;
        // The table's saturation pressures are in kgf/cm2; bar() divides them back to bar(a).
        ClblL_C_Pressure->setText(bar(s[0]));
        ClblL_C_H->setText(hs(s[2]));
        ClblL_C_V->setText(densityText(s[4]));
        ClblL_C_S->setText(hs(s[6]));
        ClblG_C_Pressure->setText(bar(s[1]));
        ClblG_C_H->setText(hs(s[3]));
        ClblG_C_V->setText(densityText(s[5]));
        ClblG_C_S->setText(hs(s[7]));
    } else {
        // With both inputs, StatePT is read as bubble temperature 0 and dew 6, saturated
        // enthalpies 4 and 5, volumes 7 and 8 and entropies 9 and 10, and the state's own enthalpy
        // 1, entropy 2 and volume 3.
        CalcStatePT(P, T);
        const TStateResult st = pr.StatePT;
        ClblL_C_Temp->setText(temp(st[0]));
        ClblL_C_H->setText(hs(st[4]));
        ClblL_C_V->setText(densityText(st[7]));
        ClblL_C_S->setText(hs(st[9]));
        ClblG_C_Temp->setText(temp(st[6]));
        ClblG_C_H->setText(hs(st[5]));
        ClblG_C_V->setText(densityText(st[8]));
        ClblG_C_S->setText(hs(st[10]));

        const double bubble = st[0];
        const double dew = st[6];
        auto* vUnit = findChild<QLabel*>(QStringLiteral("lblRealVUnit"));
        // The same pressure and temperature test that widened the range check in outsideTheTables,
        // here also requiring T below the dew temperature; this branch shows specific volume in
        // m3/kg with five decimals, and the other branch sets the unit label back to kg/m3.
        if (T < dew && P > 12.6 && T < 15.0) {
            // Cold liquid at a high pressure: the saturated liquid at T
            // stands for it, shown with its specific volume.
            CalcSaturationByT(T);
            const TSatByTResult s = pr.SatByT;
            Clbl_Real_H->setText(hs(s[2]));
            Clbl_Real_S->setText(hs(s[6]));
            Clbl_Real_V->setText(FormatFloat(QStringLiteral("0.00000"), s[4]));
            vUnit->setText(QStringLiteral("m3/kg"));
        } else {
            Clbl_Real_V->setText(densityText(st[3]));
            Clbl_Real_H->setText(hs(st[1]));
            Clbl_Real_S->setText(hs(st[2]));
            vUnit->setText(QStringLiteral("kg/m3"));
        }

        // No state (the pressure lies outside the tables): no region either.
        bool noState = true;
        // A result whose every entry is zero counts as no state.
        for (int i = 0; i < TStateResult::Count; ++i)
            noState = noState && st[i] == 0;
        // Example: bubble 30, T 25 gives subcooling 5.00; dew 35, T 40 gives superheat 5.00. A T
        // between bubble and dew leaves the group hidden, and each caption changes only when
        // textByMessageLangID returns a text.
        if (!noState && T < bubble) {
            GroupOutput_Region->show();
            if (const auto c =
                    textByMessageLangID(QStringLiteral(" 過冷區特性 "), QStringLiteral(" Subcooling region character "),
                                        QStringLiteral(" 过冷区特性 ")))
                GroupOutput_Region->setTitle(*c);
            if (const auto c = textByMessageLangID(QStringLiteral("過冷度"), QStringLiteral("Subcooling"),
                                                   QStringLiteral("过冷度")))
                lbl_SHSC->setText(*c);
            Clbl_SHSC->setText(temp(bubble - T));
        } else if (!noState && T > dew) {
            GroupOutput_Region->show();
            if (const auto c = textByMessageLangID(QStringLiteral(" 過熱區特性 "), superheatGroupCaptionEnglish(),
                                                   QStringLiteral(" 过热区特性 ")))
                GroupOutput_Region->setTitle(*c);
            if (const auto c = textByMessageLangID(QStringLiteral("過熱度"), superheatLabelCaptionEnglish(),
                                                   QStringLiteral("过热度")))
                lbl_SHSC->setText(*c);
            Clbl_SHSC->setText(temp(T - dew));
        }
    }

    // Above the bubble temperature the superheat caption covers the label;
    // otherwise (or when either text is no number) it is hidden again.
    const auto typed = StrToFloat(edtTemperature->text());
    const auto bubbleShown = StrToFloat(ClblL_C_Temp->text());
    lbl_SHSC_Hot->setVisible(typed && bubbleShown && *typed > *bubbleShown);
    // Raising keeps the superheat caption above lbl_SHSC in the grid cell they share.
    lbl_SHSC_Hot->raise();
}

void TfrmTransfer::bnBackClick()
{
    // With CloseAllRequested false, the start menu that opened this window shows itself again;
    // Close sets it true so the start menu closes as well.
    appState().CloseAllRequested = false;
    close();
}

void TfrmTransfer::bnCloseClick()
{
    appState().CloseAllRequested = true;
    close();
}

// ---- Conversion pages ------------------------------------------------------

bool TfrmTransfer::eventFilter(QObject* watched, QEvent* e)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Only line edits are handled; any other watched object goes straight to QDialog's filter.
    if (!edit)
        return QDialog::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::FocusIn: EditVelocity_0Enter(edit); break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // Saves the text before the key changes it, so KeyUp can restore an entry that does not
        // make a number.
        EditVelocity_0KeyDown(edit);
        // The keypad's decimal key always gives a decimal point, whatever
        // the keyboard layout would type.
        if ((k->modifiers() & Qt::KeypadModifier) && (k->key() == Qt::Key_Comma || k->key() == Qt::Key_Period) &&
            k->text() != QStringLiteral(".")) {
            edit->insert(QStringLiteral("."));
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool keypadDecimal =
            (k->modifiers() & Qt::KeypadModifier) && (k->key() == Qt::Key_Comma || k->key() == Qt::Key_Period);
        // KeyUp gets the keypad-decimal flag so it can keep a first point typed that way.
        EditVelocity_0KeyUp(edit, keypadDecimal);
        break;
    }
    default: break;
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmTransfer::EditVelocity_0Enter(QLineEdit* edit)
{
    // Every label and edit of the window turns black before the focused edit and its unit captions
    // turn red, so only one field is marked at a time.
    for (QLabel* l : findChildren<QLabel*>())
        setTextColor(l, Qt::black);
    for (QLineEdit* e : findChildren<QLineEdit*>())
        setTextColor(e, Qt::black);
    setTextColor(edit, Qt::red);
    // The caption's name is the edit's name with its first four characters replaced by "lbl"; a
    // name with "_1" appended is coloured too when such a label exists.
    const QString unitLabel = QStringLiteral("lbl") + edit->objectName().mid(4);
    if (auto* l = findChild<QLabel*>(unitLabel))
        setTextColor(l, Qt::red);
    if (auto* l = findChild<QLabel*>(unitLabel + QStringLiteral("_1")))
        setTextColor(l, Qt::red);
}

void TfrmTransfer::EditVelocity_0KeyDown(QLineEdit* edit)
{
    SavedEditText = edit->text();
}

void TfrmTransfer::EditVelocity_0KeyUp(QLineEdit* edit, bool keypadDecimal)
{
    // The quantity is the tag of the edit's sheet, the unit the edit's tag.
    QWidget* sheet = edit->parentWidget();
    // Walks up to the first ancestor whose name starts with "Sheet_"; an edit outside such a sheet
    // is ignored.
    while (sheet && !sheet->objectName().startsWith(QStringLiteral("Sheet_")))
        sheet = sheet->parentWidget();
    if (!sheet)
        return;
    const int q = sheet->property("Tag").toInt();
    const int u = edit->property("Tag").toInt();
    // A missing or out-of-range tag ends the handler before UnitEdits is indexed.
    if (q < 0 || q >= ConversionQuantityCount || u < 0 || u > MaxUnitIndex()[q])
        return;
    const std::vector<QLineEdit*>& edits = UnitEdits[q];

    const QString text = edit->text();
    // Emptying one edit empties every edit of the quantity.
    if (text.isEmpty()) {
        for (QLineEdit* e : edits)
            e->clear();
        return;
    }
    const auto x = StrToFloat(text);
    if (!x) {
        // A sign typed first stays until the digits follow.
        if (text.trimmed() == QStringLiteral("-") || text.trimmed() == QStringLiteral("+"))
            return;
        // A first keypad decimal point stays in place; anything else that
        // does not make a number is undone.
        if (!keypadDecimal || SavedEditText.contains(QLatin1Char('.')))
            edit->setText(SavedEditText);
        return;
    }

    std::vector<double> values(edits.size(), 0.0);
    if (q == 0) {
        // Temperature is not a simple factor scale, so convertTemperature gives the value in each
        // unit; only as many values as both lists hold are copied.
        const auto t = convertTemperature(u, *x);
        for (size_t i = 0; i < values.size() && i < t.size(); ++i)
            values[i] = t[i];
    } else {
        // Example with factors 1 and 1000 for units 0 and 1: typing 2 in unit 1 gives base 0.002,
        // so unit 0 shows 0.002.
        const double base = *x / ConversionFactors()[q][u];
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = base * ConversionFactors()[q][i];
    }
    for (size_t i = 0; i < edits.size(); ++i) {
        // The edited field is skipped so its typed text and cursor stay as they are.
        if (static_cast<int>(i) == u)
            continue;
        // A non-finite value, for example from dividing by a zero factor, leaves its field empty.
        edits[i]->setText(std::isfinite(values[i]) ? FloatToStr(values[i]) : QString());
    }
}
