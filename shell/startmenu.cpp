/*
 * Runs the start menu: it lists the series found in the database under the main series name, keeps
 * the chosen series in the application state, and opens child windows through registered factories
 * or manuals by URL. One dialog at a time is tracked through a QPointer. The series numbers and
 * the remembered list index live in startMenuState(), which outlives the window. Each
 * non-spontaneous show runs FormShow, which fills the list and calls SetSerial. SetSerial locates
 * the series, filters tbRef_Kind to it and sets the serial fields. Choosing in the list repeats
 * SetSerial. The buttons hide the menu, run a child modally, and then show the menu again or close
 * it.
 */
#include "shell/startmenu.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/data/datamodule.h"
#include "shell/documents.h"
#include "shell/formwidgets.h"
#include "shell/mainwindow.h"
#include "shell/modalwindow.h"
#include "shell/notesmemo.h"
#include "shell/programfiles.h"
#include "shell/translation.h"
#include "shell/uifonts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QUrl>

namespace {

// A QPointer becomes null by itself when the dialog is deleted. The destructor clears it as well.
QPointer<TfrmTitle>& instance()
{
    static QPointer<TfrmTitle> p;
    return p;
}

// Keyed by the enum's int value. Registering an empty factory removes the entry instead of storing
// it.
QHash<int, StartMenuChildFactory>& factories()
{
    static QHash<int, StartMenuChildFactory> f;
    return f;
}

// SetSerial looks up the serial number here. A number with no entry leaves SerialShortName as it
// was.
struct ShortName {
    int serialNo;
    const char* name;
};
// The start menu's own series-name table (it differs from the main window's).
const ShortName kShortNames[] = {
    {1, "NF"},       {2, "NFF"},   {3, "WQ"},    {4, "VD5"},  {5, "VD5"},   {6, "VD5F"},    {7, "VD5F"},
    {11, "MW"},      {21, "JZ"},   {31, "KJ"},   {32, "KJ"},  {34, "KJ-V"}, {41, "VD5-AV"}, {51, "VD5-AVI"},
    {81, "WY-PLUS"}, {91, "ZF-A"}, {92, "ZF-B"}, {101, "GQ"}, {331, "KJ"},
};

// applyLayout moves buttons only vertically within this column.
constexpr int ButtonLeft = 665;
constexpr int ButtonWidth = 144;
constexpr int ButtonHeight = 42;

const QString Memo1File = QStringLiteral("Tdata\\VD5_TR.txt");

// Applied to the list text before it becomes SerialName. technicalManualUrl uses the raw list text
// instead.
QString fixHighEff(QString text)
{
    text.replace(QLatin1String("KJ-High Eff."), QLatin1String("KJ-High Eff"));
    return text;
}

}  // namespace

void registerStartMenuChild(StartMenuChild which, const StartMenuChildFactory& factory)
{
    if (factory)
        factories().insert(static_cast<int>(which), factory);
    else
        factories().remove(static_cast<int>(which));
}

// Returns an empty function when nothing is registered, and the callers test for that.
StartMenuChildFactory startMenuChildFactory(StartMenuChild which)
{
    return factories().value(static_cast<int>(which));
}

StartMenuState& startMenuState()
{
    static StartMenuState s;
    return s;
}

// Default construction clears every series number and the remembered index.
void resetStartMenuState()
{
    startMenuState() = StartMenuState();
}

// The KJ/YD rule hides SELECTION and moves the other buttons up one slot. The rule with no names
// matches any name, so some rule always applies.
const QList<StartMenuLayoutRule>& startMenuLayoutRules()
{
    // Applied in order; the first rule whose names hold SerialShortName wins.
    static const QList<StartMenuLayoutRule> rules = {
        {{QStringLiteral("KJ"), QStringLiteral("YD")}, false, 184, 248, 312, 376},
        {{}, true, 248, 312, 376, 440},
    };
    return rules;
}

TfrmTitle* frmTitle()
{
    return instance().data();
}

TfrmTitle::TfrmTitle(QWidget* parent) : QDialog(parent)
{
    // The newest dialog becomes the tracked instance. It is deleted on close, and closing it does
    // not quit the application.
    instance() = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    buildWindow();
}

TfrmTitle::~TfrmTitle()
{
    // A newer start menu may already have taken the instance, and it must not be cleared.
    if (instance() == this)
        instance() = nullptr;
}

void TfrmTitle::buildWindow()
{
    setObjectName(QStringLiteral("frmTitle"));
    setWindowTitle(QStringLiteral("Corvane"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(818, 641);
    setFont(formFont(QStringLiteral("Times New Roman")));

    imgTitle = new PictureBox(this);
    imgTitle->setObjectName(QStringLiteral("imgTitle"));
    imgTitle->setGeometry(4, 4, 650, 633);
    imgTitle->setStretch(true);
    imgTitle->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    loadProgramPicture(imgTitle, QStringLiteral("Img\\corvane_title.jpg"));

    lbl_KJ_option = new QLabel(QStringLiteral("Model"), this);
    lbl_KJ_option->setObjectName(QStringLiteral("lbl_KJ_option"));
    lbl_KJ_option->setGeometry(ButtonLeft, 40, ButtonWidth, 22);
    ComboKJ_option = new QComboBox(this);
    ComboKJ_option->setObjectName(QStringLiteral("ComboKJ_option"));
    ComboKJ_option->setGeometry(ButtonLeft, 64, ButtonWidth, 28);
    ComboKJ_option->setMaxVisibleItems(30);
    // activated fires only on a user's choice. Changes made by the program are also wrapped in
    // QSignalBlocker.
    connect(ComboKJ_option, &QComboBox::activated, this, [this] { ComboKJ_optionChange(); });

    const QFont buttonFont = [] {
        QFont f = formFont(QStringLiteral("Times New Roman"), 12);
        f.setBold(true);
        return f;
    }();
    auto makeButton = [&](const char* name, const char* caption, int top) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(ButtonLeft, top, ButtonWidth, ButtonHeight);
        b->setFont(buttonFont);
        // With autoDefault off, Enter does not click whichever button has focus.
        b->setAutoDefault(false);
        return b;
    };
    bnPerformance = makeButton("bnPerformance", "PERFORMANCE", 120);
    bnPerformance->setToolTip(QStringLiteral("PerformanceNote"));
    bnSelection = makeButton("bnSelection", "SELECTION", 184);
    bnTData = makeButton("bnTData", "MANUAL", 248);
    bnExtra = makeButton("bnExtra", "TOOL", 312);
    bnAbout = makeButton("bnAbout", "ABOUT", 376);
    bnClose = makeButton("bnClose", "EXIT", 440);
    bnOutline = makeButton("bnOutline", "OUTLINE", 560);
    bnOutline->hide();
    connect(bnPerformance, &QPushButton::clicked, this, [this] { bnPerformanceClick(); });
    connect(bnSelection, &QPushButton::clicked, this, [this] { bnSelectionClick(); });
    connect(bnTData, &QPushButton::clicked, this, [this] { bnTDataClick(); });
    connect(bnExtra, &QPushButton::clicked, this, [this] { bnExtraClick(); });
    connect(bnAbout, &QPushButton::clicked, this, [this] { bnAboutClick(); });
    connect(bnClose, &QPushButton::clicked, this, [this] { bnCloseClick(); });
    connect(bnOutline, &QPushButton::clicked, this, [this] { bnOutlineClick(); });

    // Kept from an earlier layout; hidden and without effect.
    rdoUnit = new QGroupBox(QStringLiteral(" UNIT "), this);
    rdoUnit->setObjectName(QStringLiteral("rdoUnit"));
    rdoUnit->setGeometry(ButtonLeft, 500, ButtonWidth, 60);
    new QRadioButton(QStringLiteral("SI"), rdoUnit);
    new QRadioButton(QStringLiteral("Imperial"), rdoUnit);
    rdoUnit->hide();
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->hide();
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->hide();
}

// ---- Show and activation -------------------------------------------------------

void TfrmTitle::showEvent(QShowEvent* e)
{
    // The dialog is centred only on its first show. Later shows keep where the user put it.
    if (!m_placed) {
        m_placed = true;
        centreOnScreen(this);
    }
    QDialog::showEvent(e);
    // Spontaneous shows, such as a restore from minimised, do not refill the list. A show() by the
    // program does.
    if (!e->spontaneous())
        FormShow();
}

void TfrmTitle::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // The form is translated again each time it becomes active, so a language change made
    // elsewhere shows here.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmTitle::closeEvent(QCloseEvent* e)
{
    // The main window comes back before this one goes.
    if (TfrmMain* main = frmMain())
        main->show();
    QDialog::closeEvent(e);
    e->accept();
    emit formClosed();
}

void TfrmTitle::keyPressEvent(QKeyEvent* e)
{
    // Escape is swallowed so that QDialog does not reject and close the menu.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmTitle::FormActivate()
{
    TranslateActiveForm(appState().Language, this);
}

void TfrmTitle::applyLayout()
{
    const QString& shortName = appState().SerialShortName;
    // Example: short name "YD" matches the first rule. "WQ" skips it and falls to the catch-all.
    for (const StartMenuLayoutRule& rule : startMenuLayoutRules()) {
        if (!rule.shortNames.isEmpty() && !rule.shortNames.contains(shortName))
            continue;
        bnSelection->setVisible(rule.selectionVisible);
        bnTData->move(ButtonLeft, rule.topTData);
        bnExtra->move(ButtonLeft, rule.topExtra);
        bnAbout->move(ButtonLeft, rule.topAbout);
        bnClose->move(ButtonLeft, rule.topClose);
        return;
    }
}

void TfrmTitle::FormShow()
{
    AppState& st = appState();
    StartMenuState& sm = startMenuState();
    setWindowTitle(QStringLiteral("Corvane(") + st.Version + QLatin1Char(')'));
    // A close request left over from an earlier child does not close the menu after a later one.
    st.CloseAllRequested = false;
    Memo2->clear();
    applyLayout();

    {
        const QSignalBlocker block(ComboKJ_option);
        ComboKJ_option->clear();
    }
    for (QString& slot : sm.SeriesNumbers)
        slot.clear();

    int count = 0;
    int rows = 0;
    TDMAllData& dm = DMAllData();
    try {
        if (!dm.tbSerials.Active())
            dm.tbSerials.Open();
        TQuery& q = dm.Query1;
        q.Close();
        q.SQL().clear();
        // The main series name is bound as a parameter, not pasted into the SQL.
        q.SQL() << QStringLiteral("select SerialName,SerialNo from Serial where MainSerialName = ? ");
        QVariantList params{st.MainSerialName};
        // Rows of region "S" are not offered with the traditional-Chinese
        // language file; rows without a region always are.
        if (st.LangName == QLatin1String("TRChinese")) {
            q.SQL() << QStringLiteral("and (region is null or region <> ?) ");
            params << QStringLiteral("S");
        }
        q.SetParams(params);
        q.Open();
        q.First();
        rows = q.RecordCount();
        const QSignalBlocker block(ComboKJ_option);
        // At most SeriesSlotCount rows are taken. Slot i holds the serial number of list item i,
        // so an index in the list is also an index into SeriesNumbers.
        while (!q.Eof() && count < SeriesSlotCount) {
            ComboKJ_option->addItem(q.Fields(0).AsString());
            sm.SeriesNumbers[count] = q.Fields(1).AsString();
            ++count;
            q.Next();
        }
    } catch (const DatabaseError& e) {
        showMessage(QStringLiteral("The series list cannot be read from the tables: ") + e.message(), MsgKind::Error);
    }

    // The static set reports each main series name once per run. The empty-list message below is
    // instead once per dialog, through a member flag.
    if (rows > SeriesSlotCount) {
        static QSet<QString> reported;
        if (!reported.contains(st.MainSerialName)) {
            reported.insert(st.MainSerialName);
            showMessage(QStringLiteral("The series table lists %1 series under \"%2\"; the start menu offers the "
                                       "first %3 of them.")
                            .arg(IntToStr(rows), st.MainSerialName, IntToStr(SeriesSlotCount)),
                        MsgKind::Warning);
        }
    }
    if (count == 0 && !m_emptyListReported) {
        m_emptyListReported = true;
        showMessage(QStringLiteral("The series table lists no series under %1.")
                        .arg(quotedText(st.MainSerialName, QLatin1Char('"'))),
                    MsgKind::Warning);
    }

    // Example: a remembered index of 5 with 3 items becomes 0. An index of 3 with 3 items stays,
    // but it selects -1, which SetSerial treats as item 0.
    if (count < sm.RememberedSeriesIndex)
        sm.RememberedSeriesIndex = 0;
    {
        const QSignalBlocker block(ComboKJ_option);
        ComboKJ_option->setCurrentIndex(sm.RememberedSeriesIndex < count ? sm.RememberedSeriesIndex : -1);
    }
    // This applies the selected series, or the first one when the list has no selection, and then
    // loads the notes for it.
    SetSerial();
    loadMemo1();
}

void TfrmTitle::loadMemo1()
{
    // A notes file that cannot be read leaves the memo empty instead of keeping the previous
    // series' text.
    if (const auto text = readProgramText(Memo1File, QStringLiteral("notes file")))
        setNotesMemoText(Memo1, *text);
    else
        Memo1->clear();
}

// ---- The current series ------------------------------------------------------------

void TfrmTitle::SetSerial()
{
    AppState& st = appState();
    StartMenuState& sm = startMenuState();
    const int count = ComboKJ_option->count();
    if (count == 0)
        return;  // nothing listed: the current series stays as it is
    const int index = ComboKJ_option->currentIndex();
    // With no selection (-1), the first slot's number is used.
    const QString number = sm.SeriesNumbers[index < 0 ? 0 : index];

    TDMAllData& dm = DMAllData();
    try {
        // A database error is reported, and the serial fields below are still updated from the
        // list.
        dm.tbSerials.Locate(QStringLiteral("SerialNo"), number);
        dm.tbRef_Kind.Close();
        dm.tbRef_Kind.SetFiltered(false);
        // The table is closed before its filter changes and reopened after, so the new filter
        // takes effect.
        dm.tbRef_Kind.SetFilter(QStringLiteral("SerialNo = ") + number);
        dm.tbRef_Kind.SetFiltered(true);
        dm.tbRef_Kind.Open();
    } catch (const DatabaseError& e) {
        showMessage(QStringLiteral("The series %1 cannot be read from the tables: %2").arg(number, e.message()),
                    MsgKind::Error);
    }

    // SetSerial zeroes the index. ComboKJ_optionChange writes it again after SetSerial returns, so
    // only a user's choice keeps an index for the next FormShow.
    sm.RememberedSeriesIndex = 0;
    if (index < 0) {
        const QSignalBlocker block(ComboKJ_option);
        ComboKJ_option->setCurrentIndex(0);
    }
    // With the current SerialNo as the default, a number that does not parse leaves SerialNo
    // unchanged.
    st.SerialNo = static_cast<int>(StrToIntDef(number, st.SerialNo));
    st.Serial_Type = serialTypeOf(st.SerialNo);
    for (const ShortName& s : kShortNames) {
        if (s.serialNo == st.SerialNo) {
            st.SerialShortName = QString::fromLatin1(s.name);
            break;
        }
    }
}

QString TfrmTitle::listSerialName() const
{
    return fixHighEff(ComboKJ_option->currentText());
}

void TfrmTitle::ComboKJ_optionChange()
{
    SetSerial();
    loadMemo1();
    startMenuState().RememberedSeriesIndex = ComboKJ_option->currentIndex();
    appState().SerialName = listSerialName();
}

// ---- Buttons -------------------------------------------------------------------------

bool TfrmTitle::openChild(StartMenuChild which, const QString& missingText)
{
    // A missing factory shows missingText. A factory that returns null fails without a message.
    const StartMenuChildFactory factory = startMenuChildFactory(which);
    if (!factory) {
        showMessage(missingText, MsgKind::Information);
        return false;
    }
    QPointer<QWidget> child = factory(this);
    if (!child)
        return false;
    // A child that is not yet a window is made top-level, so it shows by itself while the menu is
    // hidden.
    if (!child->isWindow())
        child->setWindowFlag(Qt::Window);
    // The menu may be deleted while the modal child runs. self tells whether it still exists
    // afterwards.
    QPointer<TfrmTitle> self(this);
    hide();
    showModal(child);
    // The child is deleted here unless it already deleted itself.
    if (child)
        delete child.data();
    if (!self)
        return true;
    // After any child but About, a close-all request closes the menu. Otherwise the menu shows
    // again and runs FormShow.
    if (which != StartMenuChild::About && appState().CloseAllRequested)
        close();
    else
        show();
    return true;
}

void TfrmTitle::bnPerformanceClick()
{
    // SerialName is set before the window opens, so the child sees the listed series.
    appState().SerialName = listSerialName();
    openChild(StartMenuChild::Performance,
              QStringLiteral("The performance rating window (PERFORMANCE) is not available in this version of "
                             "the program."));
}

void TfrmTitle::bnSelectionClick()
{
    openChild(StartMenuChild::Selection,
              QStringLiteral("The model selection window (SELECTION) is not available in this version of the "
                             "program."));
}

void TfrmTitle::bnExtraClick()
{
    openChild(StartMenuChild::Tool,
              QStringLiteral("The property and conversion tool (TOOL) is not available in this version of the "
                             "program."));
}

void TfrmTitle::bnAboutClick()
{
    openChild(StartMenuChild::About,
              QStringLiteral("The about box (ABOUT) is not available in this version of the program."));
}

QString TfrmTitle::technicalManualUrl() const
{
    const AppState& st = appState();
    // Example: main series A, SerialName B, list text C and suffix _en give
    // host/product/Tdata-1/A/B/C-Technical Manual_en.pdf.
    return makerDocumentHost() + QStringLiteral("/product/Tdata-1/") + st.MainSerialName + QLatin1Char('/') +
           st.SerialName + QLatin1Char('/') + ComboKJ_option->currentText() + QStringLiteral("-Technical Manual") +
           st.LangSuffix + QStringLiteral(".pdf");
}

void TfrmTitle::bnTDataClick()
{
    appState().SerialName = listSerialName();
    // The technical-data notes, over the start menu, when that window exists
    // in this program.
    if (const StartMenuChildFactory factory = startMenuChildFactory(StartMenuChild::TData)) {
        // The notes run modally over the visible menu. The manual URL opens afterwards whether or
        // not a notes window exists.
        QPointer<QWidget> notes = factory(this);
        if (notes) {
            if (!notes->isWindow())
                notes->setWindowFlag(Qt::Window);
            showModal(notes);
            if (notes)
                delete notes.data();
        }
    }
    openUrl(QUrl(technicalManualUrl()));
}

void TfrmTitle::bnCloseClick()
{
    close();
}

void TfrmTitle::bnOutlineClick()
{
    const QString& s = appState().SerialShortName;
    // The short name is used twice, once as the folder and once as the file name's start.
    openUrl(QUrl(makerDocumentHost() + QStringLiteral("/product/Tdata/") + s + QLatin1Char('/') + s +
                 QStringLiteral("-Outline.pdf")));
}

void TfrmTitle::English1Click()
{
    // The language is stored and the form translated at once, without waiting for the next
    // activation.
    appState().Language = 0;
    TranslateActiveForm(0, this);
}

void TfrmTitle::Chinese1Click()
{
    appState().Language = 1;
    TranslateActiveForm(1, this);
}
