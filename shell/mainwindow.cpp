/*
 * The program's main window: a language menu, a unit menu, a column of series buttons over a
 * background picture, and a clickable web label. The constructor registers the window for
 * frmMain() and builds every widget; FormCreate then fills the shared AppState, starts decoding
 * the pictures and reads the inform file. Showing ticks the menus from AppState, and each
 * activation loads any missing picture, retranslates and re-places the web label. A series button
 * writes its series into AppState, refilters tbRef_Kind and runs the start menu modally; menu
 * items update AppState and the parameter table, and closing saves the inform file and frees the
 * window.
 */
#include "shell/mainwindow.h"

#include "engine/point/rangetest.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/wholefile.h"
#include "shell/documents.h"
#include "shell/formwidgets.h"
#include "shell/modalwindow.h"
#include "shell/programfiles.h"
#include "shell/settingsfile.h"
#include "shell/startmenu.h"
#include "shell/translation.h"
#include "shell/uifonts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

// Set by the constructor and cleared by the destructor; being a QPointer, it also reads as null
// once the window is deleted, so frmMain() then gives null rather than a dangling pointer.
QPointer<TfrmMain>& instance()
{
    static QPointer<TfrmMain> p;
    return p;
}

// The fixed size of the central widget; the background picture is stretched over all of it.
constexpr int ClientWidth = 886;
constexpr int ClientHeight = 608;

// Series buttons of the current layout, top to bottom, then the buttons of
// a former layout, which stay hidden in pnlFormer.
// The "DZ" and "GQII" buttons carry the numbers their short names have in
// the series-name table (131 "DZ", 121 "GQII"), so the short name and the
// series group of a pressed button agree with its caption.
const QList<SeriesButtonDef> kButtons = {
    {"bnVD5", "VD5", 4, true, true},
    {"bnZF", "ZF", 4, true, true},
    {"bnJZ", "JZ", 21, true, true},
    {"bnGQ", "GQ", 4, true, true},
    {"bnWYII_PLUS", "WYII-PLUS", 81, true, true},
    {"bnKJ", "KJ", 31, true, true},
    {"bnDZ", "DZ", 131, true, true},
    {"bnGQII", "GQII", 121, true, true},
    {"bnGW", "GW", 141, true, true},
    {"bnYD", "YD", 151, true, true},
    {"bnVD8", "VD8", 21, true, false},
    // former layout
    {"bnNF", "NF", 1, false, true},
    {"bnNF_F", "NF-F", 2, false, true},
    {"bnMW", "MW", 11, false, true},
    {"bnVD5_VF", "VD5-VF", 42, false, true},
    {"bnWQ", "WQ", 3, false, true},
    {"bnKJ_V", "KJ-V", 34, false, true},
    {"bnVD5_B", "VD5-B", 5, false, true},
    {"bnVD5_AF", "VD5-AF", 6, false, true},
    {"bnVD5_BF", "VD5-BF", 7, false, true},
    {"bnVD5_AV", "VD5-AV", 41, false, true},
    {"bnVD5_AVI", "VD5-AVI", 51, false, true},
    {"bnZF_B", "ZF-B", 92, false, true},
    {"bnVD5_old", "VD5", 4, false, true},
    {"bnZF_old", "ZF", 91, false, true},
    {"bnJZ_old", "JZ", 21, false, true},
    {"bnKJ_old", "KJ", 31, false, true},
    {"bnWY_old", "WY", 81, false, true},
    {"bnGQ_old", "GQ", 101, false, true},
    {"bnVD5_old2", "VD5", 4, false, true},
};

struct ShortName {
    int serialNo;
    const char* name;
};
// Keyed by the series number a button's Tag carries; several numbers can share one name, as 4 and
// 5 both give "VD5".
const ShortName kShortNames[] = {
    {1, "NF"},       {2, "NFF"},        {3, "WQ"},    {4, "VD5"},   {5, "VD5"},   {6, "VD5F"},
    {7, "VD5F"},     {11, "MW"},        {21, "JZ"},   {31, "KJ"},   {34, "KJ-V"}, {41, "VD5-AV"},
    {51, "VD5-AVI"}, {81, "WYII-PLUS"}, {91, "ZF-A"}, {92, "ZF-B"}, {101, "GQ"},  {121, "GQII"},
    {131, "DZ"},     {141, "GW"},       {151, "YD"},  {161, "VD8"}, {331, "KJ"},
};

// The picture the window stands on.
QString backgroundPicture()
{
    return QStringLiteral("Img\\corvane_main1.jpg");
}

// The maker's mark in the window's corner (a hidden picture).
QString makerMarkPicture()
{
    return QStringLiteral("Img\\corvane_icon.jpg");
}

// The program directory as it is, with a trailing '/' (a backslash in it is
// a character of a folder's name).
QString withSlash(QString dir)
{
    // An appDir of "C:/Prog" becomes "C:/Prog/"; one already ending in '/' is kept as it is.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// A label that reports clicks (the web label).
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    // Calls onClick after the base handling, on any mouse release over the label, whichever button
    // was used.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLabel::mouseReleaseEvent(e);
        if (onClick)
            onClick();
    }
};

}  // namespace

TfrmMain* frmMain()
{
    return instance().data();
}

TfrmMain::TfrmMain(const QString& appDir, QWidget* parent) : QMainWindow(parent)
{
    // The instance is recorded before the widgets are built, so frmMain() already gives this
    // window while FormCreate runs.
    instance() = this;
    buildWindow();
    FormCreate(appDir);
}

TfrmMain::~TfrmMain()
{
    // Clears the instance only if it still names this window, so a window registered later is left
    // in place.
    if (instance() == this)
        instance() = nullptr;
}

// A linear scan of kShortNames: 131 gives "DZ", while 42 (VD5-VF) has no entry and gives nothing.
std::optional<QString> TfrmMain::shortNameOf(int serialNo)
{
    for (const ShortName& s : kShortNames)
        if (s.serialNo == serialNo)
            return QString::fromLatin1(s.name);
    return std::nullopt;
}

void TfrmMain::buildWindow()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("CorVane"));
    setFont(formFont(QStringLiteral("Times New Roman")));
    // A tool-window border: a title and a close box, no minimise or maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);
    language1 = MainMenu1->addMenu(QStringLiteral("Language"));
    language1->setObjectName(QStringLiteral("language1"));
    // Each item is checkable and owned by the window; the items share no action group, so each
    // menu handler sets all the ticks of its menu itself.
    auto makeItem = [this](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setParent(this);
        return a;
    };
    English1 = makeItem(language1, "English1", "English");
    Chinese1 = makeItem(language1, "Chinese1", "Chinese");
    Russian1 = makeItem(language1, "Russian1", "Russian");
    Russian1->setVisible(false);  // reached only through int_Lang = 2 in the parameter table
    Unit1 = MainMenu1->addMenu(QStringLiteral("Unit"));
    Unit1->setObjectName(QStringLiteral("Unit1"));
    SI1 = makeItem(Unit1, "SI1", "SI");
    Imperial1 = makeItem(Unit1, "Imperial1", "Imperial");
    connect(English1, &QAction::triggered, this, [this] { English1Click(); });
    connect(Chinese1, &QAction::triggered, this, [this] { Chinese1Click(); });
    connect(SI1, &QAction::triggered, this, [this] { SI1Click(); });
    connect(Imperial1, &QAction::triggered, this, [this] { Imperial1Click(); });

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("pnlClient"));
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    ImgBackGround = new PictureBox(client);
    ImgBackGround->setObjectName(QStringLiteral("ImgBackGround"));
    ImgBackGround->setGeometry(0, 0, ClientWidth, ClientHeight);
    ImgBackGround->setStretch(true);
    ImgBackCorvane = new PictureBox(client);
    ImgBackCorvane->setObjectName(QStringLiteral("ImgBackCorvane"));
    ImgBackCorvane->setGeometry(8, 8, 200, 60);
    ImgBackCorvane->hide();

    // The series buttons stand in a column on a panel at the right.
    Panel1 = new CaptionPanel(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    Panel1->setGeometry(716, 20, 154, 552);

    auto* pnlFormer = new CaptionPanel(client);
    pnlFormer->setObjectName(QStringLiteral("pnlFormer"));
    pnlFormer->setCaption(QStringLiteral("Series"));
    pnlFormer->setGeometry(8, 8, 600, 300);
    pnlFormer->hide();

    const QFont buttonFont = formFont(QStringLiteral("Times New Roman"), 12);
    // Shown buttons stack down Panel1 48 pixels apart: row 10 stands at y 492 and ends at 532,
    // inside the panel's 552. Hidden ones go four to a row in pnlFormer, so formerRow 5 lands at x
    // 148, y 52.
    int row = 0;
    int formerRow = 0;
    for (const SeriesButtonDef& def : kButtons) {
        auto* b = new QPushButton(QString::fromLatin1(def.caption),
                                  def.visible ? static_cast<QWidget*>(Panel1) : static_cast<QWidget*>(pnlFormer));
        b->setObjectName(QString::fromLatin1(def.name));
        // The series number rides on the button as the "Tag" property, which bnNFClick reads back
        // when it is pressed.
        b->setProperty("Tag", def.tag);
        b->setFont(buttonFont);
        b->setEnabled(def.enabled);
        b->setFocusPolicy(Qt::TabFocus);
        if (def.visible) {
            b->setGeometry(12, 12 + row * 48, 130, 40);
            ++row;
        } else {
            b->setGeometry(8 + (formerRow % 4) * 140, 8 + (formerRow / 4) * 44, 130, 36);
            b->hide();
            ++formerRow;
        }
        // The button itself is captured, so one handler serves every series button and knows which
        // one was pressed.
        connect(b, &QPushButton::clicked, this, [this, b] { bnNFClick(b); });
        m_seriesButtons.append(b);
    }

    lbl_website = new ClickLabel(client);
    lbl_website->setObjectName(QStringLiteral("lbl_website"));
    lbl_website->setText(makerWebHostName());
    lbl_website->setCursor(Qt::PointingHandCursor);
    lbl_website->setGeometry(716, 580, 154, 22);
    // A strip of its own so the address reads on any picture.
    lbl_website->setAutoFillBackground(true);
    lbl_website->setMargin(3);
    {
        // Dark blue, underlined text marks the label as a link.
        QPalette pal = lbl_website->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 0, 160));
        lbl_website->setPalette(pal);
        QFont f = lbl_website->font();
        f.setUnderline(true);
        lbl_website->setFont(f);
    }
    static_cast<ClickLabel*>(lbl_website)->onClick = [this] { lbl_websiteClick(); };

    lbl_resoultion = new QLabel(QStringLiteral("Please use full screen and 1024 X 768 resoultion"), client);
    lbl_resoultion->setObjectName(QStringLiteral("lbl_resoultion"));
    lbl_resoultion->setGeometry(16, 548, 500, 24);
    lbl_resoultion->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // The web label is placed at its text's width when the window is first
    // shown: measuring text waits for the font database, which is made
    // ready meanwhile (ReadingAhead) while the tables are opened.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmMain::FormCreate(const QString& appDir)
{
    AppState& st = appState();
    const QString dir = withSlash(appDir);

    // The shared-file directory "Temp" of the program directory.
    QDir().mkpath(dir + QStringLiteral("Temp"));

    st.FirstPerformanceShow = true;
    st.FirstRefrigerantChange = true;
    st.AppDir = dir;
    // The background and the maker's mark are decoded on a worker thread
    // while the window and the tables are made; the first activation shows
    // them.
    preloadProgramPicture(backgroundPicture());
    preloadProgramPicture(makerMarkPicture());
    // The inform file is read after both picture decodes have been started, so reading it overlaps
    // their decoding.
    loadInformFile(dir);
    Timer1->start();
}

QPushButton* TfrmMain::seriesButton(const QString& name) const
{
    // Matches the object name, not the caption, since several buttons share a caption ("VD5"
    // appears three times); null when no name matches.
    for (QPushButton* b : m_seriesButtons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

// The web address stands under the series buttons, right-aligned with them,
// at the width of its (translated) text.
void TfrmMain::placeWebLabel()
{
    // Worked example: Panel1's right edge is 716 + 154 - 1 = 869, so a label 120 wide moves to x
    // 750 and y 20 + 552 - 1 + 8 = 579, ending flush with the panel whatever width its translated
    // text has.
    lbl_website->adjustSize();
    const QRect panel = Panel1->geometry();
    lbl_website->move(panel.right() + 1 - lbl_website->width(), panel.bottom() + 8);
}

// ---- Show, activation, close ---------------------------------------------

void TfrmMain::showEvent(QShowEvent* e)
{
    // Placing and centring happen on the first show only; later activations and language changes
    // re-place the label themselves.
    if (!m_placed) {
        m_placed = true;
        placeWebLabel();
        centreOnScreen(this);
    }
    QMainWindow::showEvent(e);
    // FormShow runs only for shows the program asks for, not for show events the window system
    // sends spontaneously.
    if (!e->spontaneous())
        FormShow();
}

void TfrmMain::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // FormActivate runs each time the window becomes active, not when it loses activation.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmMain::FormShow()
{
    AppState& st = appState();
    st.ViCorrectionActive = false;
    setUnitMenuTicks(!isImperial(), isImperial());
    // A language other than 0 or 1 leaves the language ticks as they are.
    if (st.Language == 0)
        setLanguageMenuTicks(true, false);
    else if (st.Language == 1)
        setLanguageMenuTicks(false, true);
}

void TfrmMain::FormActivate()
{
    AppState& st = appState();
    // A picture missing from the program directory is reported once; the
    // window then shows without it.
    if (!ImgBackGround->hasPicture())
        loadProgramPicture(ImgBackGround, backgroundPicture());
    if (!ImgBackCorvane->hasPicture())
        loadProgramPicture(ImgBackCorvane, makerMarkPicture());
    // The window is retranslated on every activation, and the web label re-placed because its text
    // width may have changed.
    TranslateActiveForm(st.Language, this);
    placeWebLabel();
    st.InformRec.UnitSystem = st.UnitSystem;
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    // FormCloseQuery: keep the settings; the close is allowed.
    saveInformFile();
    // Delete-on-close is set after accepting; Qt checks that attribute once the close event has
    // returned, so it still frees this window, and formClosed is emitted before that deferred
    // deletion.
    e->accept();
    QMainWindow::closeEvent(e);
    // FormClose: the window frees itself.
    setAttribute(Qt::WA_DeleteOnClose);
    emit formClosed();
}

// ---- Series buttons ---------------------------------------------------------

void TfrmMain::SelectSeries(const QString& caption, int tag)
{
    AppState& st = appState();
    st.MainSerialName = caption;
    // Serial_Type is the number divided by ten: 121 gives 12 and 4 gives 0; numbers 14, 15 and 16
    // are forced to type 0 instead of 1.
    st.Serial_Type = tag / 10;
    st.SerialNo = tag;
    if (st.SerialNo == 14 || st.SerialNo == 15 || st.SerialNo == 16)
        st.Serial_Type = 0;
    // A number without a short name leaves SerialShortName at its previous value.
    if (const auto name = shortNameOf(st.SerialNo))
        st.SerialShortName = *name;

    TDMAllData& dm = DMAllData();
    // With the tables closed only the state set above changes.
    if (!dm.IsOpen())
        return;
    try {
        dm.tbSerials.Locate(QStringLiteral("SerialNo"), IntToStr(st.SerialNo));
        // The filter is changed with the table closed and filtering off, then the table is
        // reopened, so it shows only the records of the new series.
        dm.tbRef_Kind.Close();
        dm.tbRef_Kind.SetFiltered(false);
        dm.tbRef_Kind.SetFilter(QStringLiteral("SerialNo = ") + IntToStr(st.SerialNo));
        dm.tbRef_Kind.SetFiltered(true);
        dm.tbRef_Kind.Open();
    } catch (const DatabaseError& e) {
        // A table failure is reported, while the series already written into AppState stays.
        showMessage(
            QStringLiteral("The series %1 cannot be read from the tables: %2").arg(IntToStr(st.SerialNo), e.message()),
            MsgKind::Error);
    }
}

void TfrmMain::bnNFClick(QPushButton* sender)
{
    if (!sender)
        return;
    SelectSeries(sender->text(), sender->property("Tag").toInt());

    auto* title = new TfrmTitle();
    // The window hides while the start menu runs modally, and is shown again here if the menu has
    // not already done so on return.
    hide();
    showModal(title);  // the start menu shows this window again when it closes
    if (!isVisible())
        show();
}

// ---- Menus ------------------------------------------------------------------

void TfrmMain::setUnitMenuTicks(bool si, bool imperial)
{
    SI1->setChecked(si);
    Imperial1->setChecked(imperial);
}

void TfrmMain::setLanguageMenuTicks(bool english, bool chinese)
{
    English1->setChecked(english);
    Chinese1->setChecked(chinese);
}

void TfrmMain::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void TfrmMain::writeParam(const char* field, int value)
{
    TDMAllData& dm = DMAllData();
    if (!dm.IsOpen())
        return;
    try {
        TSafeTable& t = dm.tbParam;
        // The settings sit in one record: an empty table gets one appended, otherwise the current
        // record is edited.
        if (t.IsEmpty())
            t.Append();
        else
            t.Edit();
        t.FieldByName(QString::fromLatin1(field)).SetAsInteger(value);
        t.Post();
    } catch (const DatabaseError& e) {
        // A pending edit or insert is cancelled, so the table is not left mid-edit for the next
        // write.
        if (dm.tbParam.State() == DataSetState::Edit || dm.tbParam.State() == DataSetState::Insert)
            dm.tbParam.Cancel();
        showMessage(QStringLiteral("The setting %1 cannot be stored in the parameter table: %2")
                        .arg(QString::fromLatin1(field), e.message()),
                    MsgKind::Error);
    }
}

void TfrmMain::SI1Click()
{
    AppState& st = appState();
    // The unit is stored in three places: the shared state, the inform record and the parameter
    // table.
    st.UnitSystem = 0;
    setUnitMenuTicks(true, false);
    st.InformRec.UnitSystem = 0;
    writeParam("Set_Unit", 0);
}

void TfrmMain::Imperial1Click()
{
    AppState& st = appState();
    st.UnitSystem = 1;
    setUnitMenuTicks(false, true);
    st.InformRec.UnitSystem = 1;
    writeParam("Set_Unit", 1);
}

void TfrmMain::English1Click()
{
    appState().Language = 0;
    English1->setChecked(true);
    Chinese1->setChecked(false);
    Russian1->setChecked(false);
    // Retranslation changes the web label's text, so it is re-placed to stay right-aligned with
    // the buttons.
    TranslateActiveForm(0, this);
    placeWebLabel();
    writeParam("int_Lang", 0);
}

void TfrmMain::Chinese1Click()
{
    appState().Language = 1;
    Chinese1->setChecked(true);
    English1->setChecked(false);
    Russian1->setChecked(false);
    TranslateActiveForm(1, this);
    placeWebLabel();
    writeParam("int_Lang", 1);
}

void TfrmMain::Russian1Click()
{
    // The same steps as the English and Chinese items, with language code 2.
    appState().Language = 2;
    Russian1->setChecked(true);
    Chinese1->setChecked(false);
    English1->setChecked(false);
    TranslateActiveForm(2, this);
    placeWebLabel();
    writeParam("int_Lang", 2);
}

void TfrmMain::lbl_websiteClick()
{
    // The "_GB" suffix chooses the mainland host; any other suffix opens the other host.
    const QString host = appState().LangSuffix == QLatin1String("_GB") ? makerMainlandWebHost() : makerWebHost();
    openUrl(QUrl(host));
}

void TfrmMain::Timer1Timer()
{
    // Stopping at the first tick makes Timer1 fire only once, 100 ms after FormCreate starts it.
    Timer1->stop();
}

// ---- Files and documents -------------------------------------------------------

bool TfrmMain::FileCopy(const QString& Source, const QString& Dest, QString* error)
{
    // Both names are trimmed and resolved through programFile; an empty result fails without
    // setting the error text.
    const QString source = programFile(Source.trimmed());
    const QString dest = programFile(Dest.trimmed());
    if (source.isEmpty() || dest.isEmpty())
        return false;
    // canonicalFilePath is empty for a missing file, so the destination's existence is tested
    // before the paths are compared.
    const QFileInfo srcInfo(source);
    if (!srcInfo.isFile()) {
        if (error)
            *error = QStringLiteral("%1 is not a file").arg(QDir::toNativeSeparators(source));
        return false;
    }
    // Copying a file onto itself leaves it as it is.
    if (QFileInfo(dest).exists() && srcInfo.canonicalFilePath() == QFileInfo(dest).canonicalFilePath())
        return true;
    return copyWholeFile(source, dest, error);
}

void TfrmMain::OpenDocument(const QString& FileName)
{
    const QString path = programFile(FileName);
    // A missing file is reported as information, not as an error, and nothing is opened.
    if (!QFileInfo(path).isFile()) {
        showMessage(QStringLiteral("This file(") + FileName + QStringLiteral(") is not exist, please contact Corvane!"),
                    MsgKind::Information);
        return;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        // A visible top-level window already titled with this exact name is brought forward
        // instead of the file being opened again.
        if (w->isVisible() && w->windowTitle() == FileName) {
            w->showNormal();
            w->raise();
            w->activateWindow();
            return;
        }
    }
    openUrl(QUrl::fromLocalFile(path));
}

bool TfrmMain::InApplicationRange(int Key, double TE, double TC)
{
    // The scope operator calls the global function of the same name, so this member does not call
    // itself.
    return ::InApplicationRange(Key, TE, TC);
}
