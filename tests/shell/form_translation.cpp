// Translating forms from language files: every kind of component, the
// language table on the form, and the font rules.
#include "engine/base/appstate.h"
#include "fixtures/testenv.h"
#include "shell/formwidgets.h"
#include "shell/translation.h"
#include "shell/uifonts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>
#include <QtTest>

namespace {

// A window with one component of every kind the translation knows, and some
// it must leave alone.
struct Probe {
    // The parent of every component below; as a member it is destroyed with the Probe, and Qt's
    // parent ownership then deletes the children, so the raw pointers stay valid only while the
    // Probe lives.
    QWidget form;
    QLabel* lblPlain;
    // The labels lblWhite and lblWindowColour differ from lblPlain only in the background colour
    // they are painted on; the font test expects them to get a different face from lblPlain.
    QLabel* lblWhite;
    QLabel* lblWindowColour;
    // The language file has a key for this label with an empty value, so translation must empty
    // the text rather than skip it.
    QLabel* lblEmpty;
    // The file has no key for this label, so its English text must survive translation.
    QLabel* lblMissing;
    // Holds only a pixmap; translation must not drop the picture.
    QLabel* lblPicture;
    QCheckBox* chkOption;
    QPushButton* bnGo;
    QPushButton* bnBitmap;
    QMenu* muFile;
    QAction* muOpen;
    QTabWidget* tabs;
    QWidget* tsFirst;
    QGroupBox* grpBox;
    CaptionPanel* pnlTop;
    // A bare QObject that carries its text in a dynamic "caption" property rather than being a
    // widget; translation still has to set it.
    QObject* rptLabel;
    // The keys for the chart address its title and its bottom and left axis titles under this
    // object name, for example frmProbe.Chart1.BottomAxis.Title.Caption.
    QChartView* Chart1;
    // EditTE, ComboKind, rdoOne and sbTool are of kinds the translation leaves alone, even though
    // the Chinese file has keys for them.
    QLineEdit* EditTE;
    QComboBox* ComboKind;
    QRadioButton* rdoOne;
    QToolButton* sbTool;

    // Builds a T from the forwarded arguments, usually a text and a parent, and sets its object
    // name. That name, after the form's name, makes up the translation key, as in
    // frmProbe.lblPlain.Caption.
    template <class T, class... A>
    T* make(const char* name, A&&... args)
    {
        T* w = new T(std::forward<A>(args)...);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }

    // Every text starts in English, so a test can tell which ones a translation changed and which
    // it left as they were.
    Probe()
    {
        form.setObjectName(QStringLiteral("frmProbe"));
        form.setWindowTitle(QStringLiteral("Probe"));
        lblPlain = make<QLabel>("lblPlain", QStringLiteral("Plain"), &form);
        lblWhite = make<QLabel>("lblWhite", QStringLiteral("White"), &form);
        // The label paints its own background, and the white Window colour is what it paints;
        // without autoFillBackground the palette change would not show.
        lblWhite->setAutoFillBackground(true);
        QPalette pw = lblWhite->palette();
        pw.setColor(QPalette::Window, Qt::white);
        lblWhite->setPalette(pw);
        // A label on a panel that has the window (edit) colour.
        auto* basePanel = make<QWidget>("pnlBase", &form);
        basePanel->setAutoFillBackground(true);
        QPalette pb = basePanel->palette();
        // The panel takes the application's Base colour, the colour of edit fields, whatever style
        // is in use. The label placed on it inherits that colour through its parent.
        pb.setColor(QPalette::Window, QApplication::palette().color(QPalette::Base));
        basePanel->setPalette(pb);
        lblWindowColour = make<QLabel>("lblWindowColour", QStringLiteral("On base"), basePanel);
        lblEmpty = make<QLabel>("lblEmpty", QStringLiteral("Not empty"), &form);
        lblMissing = make<QLabel>("lblMissing", QStringLiteral("Stays"), &form);
        lblPicture = make<QLabel>("lblPicture", &form);
        // A 4x4 red pixmap serves as lblPicture's picture and as bnBitmap's icon; it only needs to
        // be non-null.
        QPixmap pm(4, 4);
        pm.fill(Qt::red);
        lblPicture->setPixmap(pm);
        chkOption = make<QCheckBox>("chkOption", QStringLiteral("With Economizer"), &form);
        bnGo = make<QPushButton>("bnGo", QStringLiteral("Go"), &form);
        bnGo->setToolTip(QStringLiteral("Start"));
        bnBitmap = make<QPushButton>("bnBitmap", QIcon(pm), QStringLiteral("Print"), &form);
        bnBitmap->setToolTip(QStringLiteral("Print the report"));
        auto* bar = make<QMenuBar>("MainMenu1", &form);
        muFile = bar->addMenu(QStringLiteral("File"));
        // addMenu creates the menu itself, so its object name, and the action's, are set
        // afterwards. The keys use muFile and muOpen.
        muFile->setObjectName(QStringLiteral("muFile"));
        muOpen = muFile->addAction(QStringLiteral("Open"));
        muOpen->setObjectName(QStringLiteral("muOpen"));
        tabs = make<QTabWidget>("PageControl1", &form);
        // Made without a parent; addTab reparents it into the tab widget. The test reads its
        // caption back as tab text 0.
        tsFirst = make<QWidget>("tsFirst");
        tabs->addTab(tsFirst, QStringLiteral("First"));
        grpBox = make<QGroupBox>("grpBox", QStringLiteral("Group"), &form);
        pnlTop = make<CaptionPanel>("pnlTop", &form);
        pnlTop->setCaption(QStringLiteral("Panel"));
        rptLabel = make<QObject>("rptLabel", &form);
        rptLabel->setProperty("caption", QStringLiteral("Report label"));
        // The chart and axes get no parent here. addAxis and the QChartView constructor hand them
        // to the view. The bottom axis is the one read back through axes(Qt::Horizontal).
        auto* chart = new QChart;
        chart->setTitle(QStringLiteral("Envelope"));
        auto* ax = new QValueAxis;
        ax->setTitleText(QStringLiteral("TE"));
        auto* ay = new QValueAxis;
        ay->setTitleText(QStringLiteral("TC"));
        chart->addAxis(ax, Qt::AlignBottom);
        chart->addAxis(ay, Qt::AlignLeft);
        Chart1 = make<QChartView>("Chart1", chart, &form);
        EditTE = make<QLineEdit>("EditTE", QStringLiteral("5"), &form);
        ComboKind = make<QComboBox>("ComboKind", &form);
        ComboKind->addItem(QStringLiteral("R134a"));
        rdoOne = make<QRadioButton>("rdoOne", QStringLiteral("One"), &form);
        sbTool = make<QToolButton>("sbTool", &form);
        sbTool->setText(QStringLiteral("Tool"));
    }
};

// The target is removed first because QFile::copy will not overwrite an existing file and returns
// false. The dir argument must already end in a slash, since the name is appended to it directly.
bool copyLang(const QString& dir, const QString& name)
{
    const QString target = dir + name;
    QFile::remove(target);
    return QFile::copy(sourcePath(QStringLiteral("tests/fixtures/lang/") + name), target);
}

}  // namespace

class TranslationForms : public QObject {
    Q_OBJECT
private:
    // Holds the copied language files; init points AppDir here so every translation reads them.
    // The directory is deleted with the test object.
    QTemporaryDir m_dir;
    // The provider that was in place before the tests; cleanupTestCase puts it back.
    SystemLangIdProvider m_previousProvider;

    // Installs a provider that always returns the given id; the lambda captures the id by value,
    // so it outlives this call.
    void setLocale(int langId)
    {
        setSystemLangIdProvider([langId] { return langId; });
    }

private slots:
    // Copies the four language files once for all tests. Installing an empty provider returns the
    // previous one, which is kept for restoring.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char* f : {"English.lng", "TRChinese.lng", "GBChinese.lng", "Russian.lng"})
            QVERIFY(copyLang(m_dir.path() + QLatin1Char('/'), QString::fromLatin1(f)));
        m_previousProvider = setSystemLangIdProvider({});
    }
    // Runs before each test. Resetting the app state stops LangName and LangSuffix from one test
    // leaking into the next. The default id, 0x0404, matches the "Chinese, Taiwan" data row.
    void init()
    {
        resetAppState();
        appState().AppDir = m_dir.path() + QLatin1Char('/');
        setLocale(0x0404);
    }
    void cleanupTestCase() { setSystemLangIdProvider(m_previousProvider); }

    // Language 1 with the default id selects the TRChinese file and the "_TR" suffix, and every
    // translatable kind is then checked.
    void everyKindOfComponent()
    {
        Probe p;
        TranslateActiveForm(1, &p.form);
        QCOMPARE(appState().LangName, QStringLiteral("TRChinese"));
        QCOMPARE(appState().LangSuffix, QStringLiteral("_TR"));

        QCOMPARE(p.form.windowTitle(), QStringLiteral("測試視窗"));
        QCOMPARE(p.lblPlain->text(), QStringLiteral("一般標籤"));
        QCOMPARE(p.lblWhite->text(), QStringLiteral("白色標籤"));
        // An empty value in the file is applied as-is; only a missing key leaves the text alone.
        QCOMPARE(p.lblEmpty->text(), QString());                  // key present, empty value
        QCOMPARE(p.lblMissing->text(), QStringLiteral("Stays"));  // no key: the form's text stays
        QVERIFY(!p.lblPicture->pixmap().isNull());
        QCOMPARE(p.chkOption->text(), QStringLiteral("含經濟器"));
        QCOMPARE(p.bnGo->text(), QStringLiteral("計算"));
        QCOMPARE(p.bnGo->toolTip(), QStringLiteral("開始計算"));
        QCOMPARE(p.bnBitmap->text(), QStringLiteral("列印"));
        QCOMPARE(p.bnBitmap->toolTip(), QStringLiteral("列印報表"));
        QCOMPARE(p.muFile->title(), QStringLiteral("檔案"));
        QCOMPARE(p.muOpen->text(), QStringLiteral("開啟"));
        QCOMPARE(p.tabs->tabText(0), QStringLiteral("第一頁"));
        QCOMPARE(p.grpBox->title(), QStringLiteral("群組"));
        QCOMPARE(p.pnlTop->caption(), QStringLiteral("面板"));
        QCOMPARE(p.rptLabel->property("caption").toString(), QStringLiteral("報表標籤"));
        QCOMPARE(p.Chart1->chart()->title(), QStringLiteral("應用範圍"));
        QCOMPARE(p.Chart1->chart()->axes(Qt::Horizontal).front()->titleText(), QStringLiteral("蒸發溫度"));
        QCOMPARE(p.Chart1->chart()->axes(Qt::Vertical).front()->titleText(), QStringLiteral("冷凝溫度"));

        // Components of other kinds are left alone even when the file has keys
        // for them.
        QCOMPARE(p.EditTE->text(), QStringLiteral("5"));
        QCOMPARE(p.ComboKind->currentText(), QStringLiteral("R134a"));
        QCOMPARE(p.rdoOne->text(), QStringLiteral("One"));
        QCOMPARE(p.sbTool->text(), QStringLiteral("Tool"));
    }

    // Both forms have a label named lblPlain. Translating frmOther changes only its own label, and
    // p stays English until its own form is translated, so the keys must include the form's name.
    void keysCarryTheFormName()
    {
        Probe p;
        QWidget other;
        other.setObjectName(QStringLiteral("frmOther"));
        auto* lbl = new QLabel(QStringLiteral("Other plain"), &other);
        lbl->setObjectName(QStringLiteral("lblPlain"));
        TranslateActiveForm(1, &other);
        QCOMPARE(lbl->text(), QStringLiteral("另一個視窗"));
        QCOMPARE(p.lblPlain->text(), QStringLiteral("Plain"));
        TranslateActiveForm(1, &p.form);
        QCOMPARE(p.lblPlain->text(), QStringLiteral("一般標籤"));
    }

    // Each row gives a language index and a system id, with the caption and suffix expected
    // afterwards. With language 1, the mainland, Hong Kong and Singapore rows all end on "_GB" and
    // the same caption. With the id of the English-system row, no Chinese file applies, so the
    // caption stays "Probe" and the suffix stays "_eng". Index 7 behaves the same. Russian, index
    // 2, gives "_RUS" even on the English-system id.
    void languageTableOnTheForm_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("langId");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("English") << 0 << 0x0404 << "Probe window"
                                 << "_eng";
        QTest::newRow("Chinese, Taiwan") << 1 << 0x0404 << "測試視窗"
                                         << "_TR";
        QTest::newRow("Chinese, mainland") << 1 << 0x0804 << "测试窗口"
                                           << "_GB";
        QTest::newRow("Chinese, Hong Kong") << 1 << 0x0C04 << "测试窗口"
                                            << "_GB";
        QTest::newRow("Chinese, Singapore") << 1 << 0x1004 << "测试窗口"
                                            << "_GB";
        QTest::newRow("Chinese on an English system") << 1 << 0x0409 << "Probe"
                                                      << "_eng";
        QTest::newRow("Russian") << 2 << 0x0409 << "Проба"
                                 << "_RUS";
        QTest::newRow("unknown language") << 7 << 0x0404 << "Probe"
                                          << "_eng";
    }
    // The locale is set before translating, because TranslateActiveForm picks between the Chinese
    // files from the provider at the time of the call.
    void languageTableOnTheForm()
    {
        QFETCH(int, lang);
        QFETCH(int, langId);
        QFETCH(QString, caption);
        QFETCH(QString, suffix);
        setLocale(langId);
        Probe p;
        TranslateActiveForm(lang, &p.form);
        QCOMPARE(p.form.windowTitle(), caption);
        QCOMPARE(appState().LangSuffix, suffix);  // "_eng" is the starting suffix
    }

    // With no files in AppDir, LangName is still set from the index, but no caption or hint
    // changes.
    void missingFileChangesNoText()
    {
        QTemporaryDir empty;
        // Overrides init's AppDir for this test only; init sets it again before the next test.
        appState().AppDir = empty.path() + QLatin1Char('/');
        Probe p;
        TranslateActiveForm(1, &p.form);
        QCOMPARE(appState().LangName, QStringLiteral("TRChinese"));
        QCOMPARE(p.form.windowTitle(), QStringLiteral("Probe"));
        QCOMPARE(p.lblPlain->text(), QStringLiteral("Plain"));
        QCOMPARE(p.bnGo->toolTip(), QStringLiteral("Start"));
    }

    // A language file is a file a user may hand the program: its captions
    // show as written. A heading, a link or a picture in a caption stays
    // those characters on a label, in a hint and in a chart's titles (which
    // Qt reads as HTML); a label the form made rich text keeps its format.
    void captionsShowAsWritten()
    {
        Probe p;
        // A label the form itself has made rich text; the file has no key for it.
        auto* lblRich = p.make<QLabel>("lblRich", &p.form);
        lblRich->setTextFormat(Qt::RichText);
        lblRich->setText(QStringLiteral("U = A*W<sup>(k-1)</sup>"));
        const QString heading =
            QStringLiteral("<h1>ALL DATA DELETED</h1><a href=\"https://example.invalid/\">click</a>");
        const QString picture = QStringLiteral("<img src=\"/usr/share/pixmaps/debian-logo.png\"> & <b>X</b>");
        // An in-memory file: %1 is the heading markup and %2 the picture markup, spread over a
        // label caption, a hint and the three chart titles.
        const IniFile file = IniFile::fromText(QStringLiteral("[Translations]\n"
                                                              "frmProbe.lblPlain.Caption=%1\n"
                                                              "frmProbe.bnGo.Hint=%2\n"
                                                              "frmProbe.Chart1.Title.Text.Text=%1\n"
                                                              "frmProbe.Chart1.BottomAxis.Title.Caption=%2\n"
                                                              "frmProbe.Chart1.LeftAxis.Title.Caption=%1\n")
                                                   .arg(heading, picture));
        translateForm(&p.form, file, 0);
        // The translated label is switched to plain text, so its markup shows as the characters
        // written.
        QCOMPARE(p.lblPlain->textFormat(), Qt::PlainText);
        QCOMPARE(p.lblPlain->text(), heading);
        QCOMPARE(lblRich->textFormat(), Qt::RichText);
        // What Qt shows of a text it reads as HTML.
        auto shownAsHtml = [](const QString& html) {
            QTextDocument doc;
            doc.setHtml(html);
            return doc.toPlainText();
        };
        QCOMPARE(shownAsHtml(p.bnGo->toolTip()), picture);
        QCOMPARE(shownAsHtml(p.Chart1->chart()->title()), heading);
        QCOMPARE(shownAsHtml(p.Chart1->chart()->axes(Qt::Horizontal).front()->titleText()), picture);
        QCOMPARE(shownAsHtml(p.Chart1->chart()->axes(Qt::Vertical).front()->titleText()), heading);
        // Translated again without those keys, each stays as it is.
        const QString tip = p.bnGo->toolTip(), title = p.Chart1->chart()->title();
        // An empty file has none of the keys. Comparing the exact strings shows a second run
        // leaves already-translated texts unchanged, with no further conversion.
        translateForm(&p.form, IniFile(), 0);
        QCOMPARE(p.bnGo->toolTip(), tip);
        QCOMPARE(p.Chart1->chart()->title(), title);
        QCOMPARE(p.lblPlain->text(), heading);
    }

    // The default sizes are recorded before any translation. Language 0 changes faces but keeps
    // sizes; language 2 sets size 7 on labels and buttons. Going back to 0 chooses the face again
    // but keeps size 7, so sizes are not restored.
    void labelAndButtonFonts()
    {
        Probe p;
        const int buttonSize = p.bnGo->font().pointSize();
        const int labelSize = p.lblPlain->font().pointSize();
        TranslateActiveForm(0, &p.form);
        QCOMPARE(p.lblPlain->font().family(), freeFontFamily(QStringLiteral("MS Sans Serif")));
        QCOMPARE(p.lblWhite->font().family(), freeFontFamily(QStringLiteral("Times New Roman")));
        QCOMPARE(p.lblWindowColour->font().family(), freeFontFamily(QStringLiteral("Times New Roman")));
        QCOMPARE(p.lblPlain->font().pointSize(), labelSize);
        QCOMPARE(p.bnGo->font().pointSize(), buttonSize);
        // Every face is followed by the CJK face.
        QVERIFY(p.lblPlain->font().families().contains(QString::fromLatin1(CjkFontFamily)));

        TranslateActiveForm(2, &p.form);
        QCOMPARE(p.lblPlain->font().family(), freeFontFamily(QStringLiteral("Arial")));
        QCOMPARE(p.lblWhite->font().family(), freeFontFamily(QStringLiteral("Arial")));
        QCOMPARE(p.lblPlain->font().pointSize(), 7);
        QCOMPARE(p.bnGo->font().pointSize(), 7);
        QCOMPARE(p.bnBitmap->font().pointSize(), 7);

        // Back to English: the face is chosen again, the size stays.
        TranslateActiveForm(0, &p.form);
        QCOMPARE(p.lblWhite->font().family(), freeFontFamily(QStringLiteral("Times New Roman")));
        QCOMPARE(p.lblWhite->font().pointSize(), 7);
        QCOMPARE(p.bnGo->font().pointSize(), 7);
    }

    // Checks that the test machine has the faces the font rules map to. QVERIFY2 reports the
    // missing face by name. The glyph checks make sure the CJK face covers both a simplified and a
    // traditional character.
    void freeFontsAreInstalled()
    {
        const QStringList families = QFontDatabase::families();
        for (const char* face : {"Liberation Serif", "Liberation Sans", CjkFontFamily})
            QVERIFY2(families.contains(QString::fromLatin1(face)), face);
        QFont cjk(QString::fromLatin1(CjkFontFamily));
        QVERIFY(QFontMetrics(cjk).inFont(QChar(0x6027)));  // 性
        QVERIFY(QFontMetrics(cjk).inFont(QChar(0x8A08)));  // 計 (traditional)
    }

    // With no form given, TranslateActiveForm works on the active window. Platforms that never
    // activate windows skip the test rather than fail.
    void frontWindowWhenNoneIsGiven()
    {
        Probe p;
        p.form.show();
        p.form.activateWindow();
        if (!QTest::qWaitForWindowActive(&p.form))
            QSKIP("the platform does not activate windows");
        TranslateActiveForm(1);
        QCOMPARE(p.lblPlain->text(), QStringLiteral("一般標籤"));
    }
};

// QTEST_MAIN creates the application object the widgets need, and the moc include supplies the
// Q_OBJECT code for this class.
QTEST_MAIN(TranslationForms)
#include "form_translation.moc"
