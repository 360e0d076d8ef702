// The main window: creation, the data module's hand-over, the series
// buttons, the menus, the settings file, FileCopy and OpenDocument.
#include "engine/base/messages.h"
#include "fixtures/filesizelimit.h"
#include "shell/documents.h"
#include "shell/formwidgets.h"
#include "shell/mainwindow.h"
#include "shell/qttranslation.h"
#include "shell/settingsfile.h"
#include "shellforms_fixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <memory>

namespace {

// Tests of the main window, each built the same way: Env writes a fixture program folder with its
// database, creates TfrmMain on that folder and then the data module with the window as its
// argument. The tests then call the window's handlers directly (SelectSeries, the menu clicks,
// FileCopy, OpenDocument, the activation and show events) and check appState(), the widgets found
// by object name, the stored Param row and the bytes of the Inform settings file. Messages go to a
// MessageCapture, so a test can count them instead of answering boxes. init resets the shared
// shell state before every test, because appState() and the global windows outlive each Env.
struct Env {
    FixtureDb db;
    MessageCapture messages;
    TfrmMain* w = nullptr;
    QPointer<TfrmMain> guard;

    // The window has to exist before the data module is created, since it is handed to
    // DMAllDataCreate. A failed data module ends the whole run through qFatal, because no test can
    // go on without it. With pictures false the folder is written without its pictures, which is
    // what makes missingPictureIsReportedOnce see its two messages.
    explicit Env(const ShellFixtureOptions& o = {}, bool pictures = true)
    {
        writeShellFolder(db, o, pictures);
        w = new TfrmMain(db.dir());
        // The QPointer clears itself when the window frees itself on close, as in
        // settingsAreSavedOnClose, so the destructor then does not delete it a second time.
        guard = w;
        QString err;
        if (!DMAllData().DMAllDataCreate(w, &err))
            qFatal("data module: %s", qPrintable(err));
    }
    ~Env()
    {
        if (guard)
            delete guard.data();
    }
    // Both look-ups return null when no child has that object name, and the tests use the result
    // without checking it, so a renamed action or menu crashes the test instead of failing one
    // comparison.
    QAction* action(const char* name) const { return w->findChild<QAction*>(QString::fromLatin1(name)); }
    QMenu* menu(const char* name) const { return w->findChild<QMenu*>(QString::fromLatin1(name)); }
    // The parameter row as stored, read through a query of its own.
    QVariantList storedParam()
    {
        // The query runs on the data module's own connection, so it sees what has been written to
        // the table and not what the window's open tables hold in memory.
        TQuery q;
        q.SetConnectionName(TDMAllData::ConnectionName());
        q.Open(QStringLiteral("select Set_Unit,int_Lang from Param"));
        // Anything but exactly one row gives an empty list, so a missing or doubled Param row
        // fails every comparison with {Set_Unit, int_Lang}.
        if (q.RecordCount() != 1)
            return {};
        return {q.Fields(0).AsInteger(), q.Fields(1).AsInteger()};
    }
};

QByteArray fileBytes(const QString& path)
{
    // A file that cannot be opened reads as an empty array, so a missing Inform file shows up as
    // size 0 rather than as an error.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a double in host byte order at a byte offset of the settings file. memcpy avoids an
// unaligned read. The caller must keep offset plus eight within the array, since that is not
// checked here.
double doubleAt(const QByteArray& b, int offset)
{
    double v = 0;
    std::memcpy(&v, b.constData() + offset, sizeof v);
    return v;
}

}  // namespace

class MainWindowForm : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests. The table registry has to exist before any Env builds a data
    // module.
    void initTestCase() { createTableRegistryFirst(); }
    void init() { resetShellState(0x0404); }
    // Clears the URL opener after each test, because the openers installed by openDocument and
    // webLabelOpensTheMakersHost capture a local list by reference that is gone once the test
    // returns.
    void cleanup() { setUrlOpener({}); }

    void creationPreparesTheProgramDirectory()
    {
        Env e;
        QCOMPARE(appState().AppDir, e.db.dir());
        QVERIFY(QFileInfo(e.db.dir() + QStringLiteral("Temp")).isDir());
        // The program writes its Inform settings file at creation, and 488 bytes is its size.
        // settingsAreSavedOnClose checks the same size after saving.
        QCOMPARE(fileBytes(e.db.dir() + QStringLiteral("Inform")).size(), 488);
        QVERIFY(appState().FirstPerformanceShow);
        QVERIFY(appState().FirstRefrigerantChange);

        // The timer fires once, 100 ms after creation, and switches itself off.
        auto* timer = e.w->findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 100);
        QSignalSpy fired(timer, &QTimer::timeout);
        // Waiting 450 ms spans four and a half intervals of 100 ms, so exactly one timeout shows
        // that the timer stopped itself after its first shot.
        QTest::qWait(450);
        QCOMPARE(fired.count(), 1);
        QVERIFY(!timer->isActive());
    }

    void dataModuleHandsOverUnitLanguageVersion_data()
    {
        QTest::addColumn<int>("setUnit");
        QTest::addColumn<int>("intLang");
        QTest::addColumn<bool>("si");
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("SI, English") << 0 << 0 << true << false << true << false;
        QTest::newRow("Imperial, Chinese") << 1 << 1 << false << true << false << true;
        // A stored unit of 3 still ticks SI. A stored language of 2 ticks none of the three
        // language items, because the Russian item is checked by no row and is never visible.
        QTest::newRow("unit 3 ticks SI, Russian ticks nothing") << 3 << 2 << true << false << false << false;
    }
    void dataModuleHandsOverUnitLanguageVersion()
    {
        QFETCH(int, setUnit);
        QFETCH(int, intLang);
        QFETCH(bool, si);
        QFETCH(bool, imperial);
        QFETCH(bool, english);
        QFETCH(bool, chinese);
        ShellFixtureOptions o;
        o.setUnit = setUnit;
        o.intLang = intLang;
        Env e(o);
        e.w->FormShow();
        // The title takes the version from the fixture data. With no Param row,
        // menuCreatesTheParameterRowWhenThereIsNone expects "Corvane()" instead.
        QCOMPARE(e.w->windowTitle(), QStringLiteral("Corvane(2.5)"));
        QCOMPARE(appState().UnitSystem, setUnit);
        QCOMPARE(appState().Language, intLang);
        QCOMPARE(e.action("SI1")->isChecked(), si);
        QCOMPARE(e.action("Imperial1")->isChecked(), imperial);
        QCOMPARE(e.action("English1")->isChecked(), english);
        QCOMPARE(e.action("Chinese1")->isChecked(), chinese);
        QCOMPARE(e.action("Russian1")->isChecked(), false);
        QVERIFY(!e.action("Russian1")->isVisible());
        if (intLang == 1) {
            // Chinese at start-up translates the main window at once.
            QCOMPARE(e.menu("language1")->title(), QStringLiteral("語言"));
            QCOMPARE(e.storedParam().value(1).toInt(), 1);
        }
    }

    // Each row gives a button's object name, the SerialNo, Serial_Type and SerialShortName it must
    // select, and whether it is visible. Several buttons share a series: ZF and GQ select 4
    // ("VD5"), and the disabled VD8 selects 21 ("JZ"). In most rows Serial_Type is SerialNo
    // divided by ten, for example 131 gives 13, but seriesNumbersFourteenToSixteenAreGroupZero
    // shows that 14 to 16 give 0.
    void seriesButtonTable_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<int>("serialType");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<bool>("visible");
        // visible buttons
        QTest::newRow("VD5") << "bnVD5" << 4 << 0 << "VD5" << true;
        QTest::newRow("ZF") << "bnZF" << 4 << 0 << "VD5" << true;
        QTest::newRow("JZ") << "bnJZ" << 21 << 2 << "JZ" << true;
        QTest::newRow("GQ") << "bnGQ" << 4 << 0 << "VD5" << true;
        QTest::newRow("WYII-PLUS") << "bnWYII_PLUS" << 81 << 8 << "WYII-PLUS" << true;
        QTest::newRow("KJ") << "bnKJ" << 31 << 3 << "KJ" << true;
        QTest::newRow("DZ") << "bnDZ" << 131 << 13 << "DZ" << true;
        QTest::newRow("GQII") << "bnGQII" << 121 << 12 << "GQII" << true;
        QTest::newRow("GW") << "bnGW" << 141 << 14 << "GW" << true;
        QTest::newRow("YD") << "bnYD" << 151 << 15 << "YD" << true;
        QTest::newRow("VD8 (disabled)") << "bnVD8" << 21 << 2 << "JZ" << true;
        // buttons of the former layout (hidden)
        QTest::newRow("NF") << "bnNF" << 1 << 0 << "NF" << false;
        QTest::newRow("NF-F") << "bnNF_F" << 2 << 0 << "NFF" << false;
        QTest::newRow("MW") << "bnMW" << 11 << 1 << "MW" << false;
        // This series has no short name of its own, so SerialShortName keeps the "previous" value
        // that the test sets before selecting.
        QTest::newRow("VD5-VF: no short name") << "bnVD5_VF" << 42 << 4 << "previous" << false;
        QTest::newRow("KJ-V") << "bnKJ_V" << 34 << 3 << "KJ-V" << false;
        QTest::newRow("VD5-AF") << "bnVD5_AF" << 6 << 0 << "VD5F" << false;
        QTest::newRow("VD5-AVI") << "bnVD5_AVI" << 51 << 5 << "VD5-AVI" << false;
        QTest::newRow("old ZF") << "bnZF_old" << 91 << 9 << "ZF-A" << false;
        QTest::newRow("old GQ") << "bnGQ_old" << 101 << 10 << "GQ" << false;
    }
    void seriesButtonTable()
    {
        QFETCH(QString, button);
        QFETCH(int, serialNo);
        QFETCH(int, serialType);
        QFETCH(QString, shortName);
        QFETCH(bool, visible);
        Env e;
        QPushButton* b = e.w->seriesButton(button);
        QVERIFY(b);
        // isVisibleTo tests visibility relative to the window, so hidden buttons can be told apart
        // without showing the window.
        QCOMPARE(b->isVisibleTo(e.w), visible);
        QCOMPARE(b->isEnabled(), button != QLatin1String("bnVD8"));
        appState().SerialShortName = QStringLiteral("previous");
        // The selection is made from the button's text and its "Tag" property, not from the object
        // name, so these rows also check each button's tag.
        e.w->SelectSeries(b->text(), b->property("Tag").toInt());
        QCOMPARE(appState().MainSerialName, b->text());
        QCOMPARE(appState().SerialNo, serialNo);
        QCOMPARE(appState().Serial_Type, serialType);
        QCOMPARE(appState().SerialShortName, shortName);
    }

    void seriesNumbersFourteenToSixteenAreGroupZero()
    {
        Env e;
        for (int tag : {14, 15, 16}) {
            e.w->SelectSeries(QStringLiteral("X"), tag);
            QCOMPARE(appState().Serial_Type, 0);
        }
        // 17 is the first number past the exception, and it is put in group 1.
        e.w->SelectSeries(QStringLiteral("X"), 17);
        QCOMPARE(appState().Serial_Type, 1);
    }

    void buttonFiltersTheRefrigerants()
    {
        Env e;
        TDMAllData& dm = DMAllData();
        e.w->SelectSeries(QStringLiteral("VD5"), 4);
        // Selecting a series moves tbSerials to that series and filters tbRef_Kind to its
        // refrigerants. For 4 these are R134a then R22, in table order.
        QCOMPARE(dm.tbSerials.FieldByName(QStringLiteral("SerialNo")).AsInteger(), 4);
        QStringList refs;
        for (dm.tbRef_Kind.First(); !dm.tbRef_Kind.Eof(); dm.tbRef_Kind.Next())
            refs << dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_Kind")).AsString();
        QCOMPARE(refs, (QStringList{"R134a", "R22"}));

        e.w->SelectSeries(QStringLiteral("DZ"), 131);
        QCOMPARE(dm.tbSerials.FieldByName(QStringLiteral("SerialName")).AsString(), QStringLiteral("DZ-A"));
        QCOMPARE(dm.tbRef_Kind.RecordCount(), 1);
        QCOMPARE(dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsInteger(), 4);
        QCOMPARE(dm.tbRef_Kind.Filter(), QStringLiteral("SerialNo = 131"));
    }

    void buttonOpensTheStartMenuModally()
    {
        Env e;
        e.w->show();
        bool sawMenu = false, mainHidden = false;
        // The click runs the start menu in a modal loop, so this timer fires inside that loop. It
        // records that the menu is shown while the main window is hidden, then closes the menu so
        // the click can return. If no start menu exists, nothing is closed and sawMenu stays
        // false.
        QTimer::singleShot(100, [&] {
            if (TfrmTitle* t = frmTitle()) {
                sawMenu = t->isVisible();
                mainHidden = !e.w->isVisible();
                t->close();
            }
        });
        e.w->bnNFClick(e.w->seriesButton(QStringLiteral("bnKJ")));
        QVERIFY(sawMenu);
        QVERIFY(mainHidden);
        QVERIFY(e.w->isVisible());
        QCOMPARE(appState().MainSerialName, QStringLiteral("KJ"));
        // Closing the menu without a choice leaves the series of its first row, 31, as selected.
        QCOMPARE(appState().SerialNo, 31);  // the start menu's first row
        // The menu's deletion is deferred, so QTRY_VERIFY lets the event loop run until frmTitle()
        // answers null.
        QTRY_VERIFY(!frmTitle());           // it freed itself
    }

    void menusWriteTheParameterTable()
    {
        Env e;
        e.w->Imperial1Click();
        QCOMPARE(appState().UnitSystem, 1);
        QCOMPARE(appState().InformRec.UnitSystem, 1);
        QVERIFY(e.action("Imperial1")->isChecked());
        QVERIFY(!e.action("SI1")->isChecked());
        // Every menu click writes both columns of the Param row at once, so after the unit changes
        // the language column is still 0.
        QCOMPARE(e.storedParam(), (QVariantList{1, 0}));

        e.w->Chinese1Click();
        QCOMPARE(appState().Language, 1);
        QVERIFY(e.action("Chinese1")->isChecked());
        QVERIFY(!e.action("English1")->isChecked());
        QCOMPARE(e.storedParam(), (QVariantList{1, 1}));

        e.w->SI1Click();
        e.w->English1Click();
        QCOMPARE(appState().UnitSystem, 0);
        QCOMPARE(appState().InformRec.UnitSystem, 0);
        QCOMPARE(appState().Language, 0);
        QVERIFY(e.action("SI1")->isChecked() && !e.action("Imperial1")->isChecked());
        QVERIFY(e.action("English1")->isChecked() && !e.action("Chinese1")->isChecked());
        QCOMPARE(e.storedParam(), (QVariantList{0, 0}));

        // The menu items reach the same handlers.
        e.action("Imperial1")->trigger();
        QCOMPARE(e.storedParam(), (QVariantList{1, 0}));
        QCOMPARE(e.messages.count(), 0);
    }

    void menuCreatesTheParameterRowWhenThereIsNone()
    {
        ShellFixtureOptions o;
        o.withParam = false;
        Env e(o);
        QCOMPARE(e.w->windowTitle(), QStringLiteral("Corvane()"));
        // With no Param row, the first menu click inserts one, and its language column starts at
        // 0.
        e.w->Imperial1Click();
        QCOMPARE(e.storedParam(), (QVariantList{1, 0}));
    }

    void languageSwitchTranslatesTheMainWindow()
    {
        Env e;
        QPushButton* kj = e.w->seriesButton(QStringLiteral("bnKJ"));
        QPushButton* vd5 = e.w->seriesButton(QStringLiteral("bnVD5"));
        auto* web = e.w->findChild<QLabel*>(QStringLiteral("lbl_website"));
        e.w->Chinese1Click();
        // With the language id set by init, Chinese selects the "_TR" texts. Later, with the
        // provider answering 0x0804, the same click selects "_GB" and other glyphs.
        QCOMPARE(appState().LangSuffix, QStringLiteral("_TR"));
        QCOMPARE(e.menu("language1")->title(), QStringLiteral("語言"));
        QCOMPARE(e.menu("Unit1")->title(), QStringLiteral("單位"));
        QCOMPARE(e.action("Imperial1")->text(), QStringLiteral("英制"));
        QCOMPARE(kj->text(), QStringLiteral("KJ 離心式"));
        QCOMPARE(web->text(), QStringLiteral("網站 www.corvane.com"));
        // A control whose name has no key in the language file keeps its English text.
        QCOMPARE(vd5->text(), QStringLiteral("VD5"));  // no key: stays
        QCOMPARE(e.w->windowTitle(), QStringLiteral("Corvane(2.5)"));

        // Qt's own texts (dialogs, standard buttons) follow the menu.
        QCOMPARE(qtTranslationSuffix(), QStringLiteral("_TR"));
        // Switching the language also loads Qt's own translation for the same suffix, so the texts
        // of standard buttons change with it. Going back to English leaves no suffix and the Qt
        // texts untranslated.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));

        e.w->English1Click();
        QCOMPARE(e.menu("language1")->title(), QStringLiteral("Language"));
        QCOMPARE(kj->text(), QStringLiteral("KJ"));
        QCOMPARE(qtTranslationSuffix(), QString());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

        setSystemLangIdProvider([] { return 0x0804; });
        e.w->Chinese1Click();
        QCOMPARE(e.menu("language1")->title(), QStringLiteral("语言"));
        QCOMPARE(appState().LangSuffix, QStringLiteral("_GB"));
        QCOMPARE(qtTranslationSuffix(), QStringLiteral("_GB"));

        e.w->Russian1Click();
        QCOMPARE(qtTranslationSuffix(), QStringLiteral("_RUS"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("Отмена"));
    }

    void settingsAreSavedOnClose()
    {
        Env e;
        e.w->show();
        e.w->Imperial1Click();
        appState().InformRec.P_Const = 0.25;
        // formClosed must be emitted exactly once. FormFirstPaint relies on the save happening
        // only on close.
        QSignalSpy closed(e.w, &TfrmMain::formClosed);
        QVERIFY(e.w->close());
        QCOMPARE(closed.count(), 1);
        const QByteArray bytes = fileBytes(e.db.dir() + QStringLiteral("Inform"));
        QCOMPARE(bytes.size(), 488);
        // In the saved Inform file, the unit system is an int at byte 4 and P_Const a double at
        // byte 8, both in host byte order. A P_Const set just before closing must be written,
        // which shows the file is written at close and not only at creation.
        QCOMPARE(doubleAt(bytes, 8), 0.25);
        int unit = 0;
        std::memcpy(&unit, bytes.constData() + 4, sizeof unit);
        QCOMPARE(unit, 1);
        // The window frees itself after closing, which clears both the Env guard and the global
        // frmMain().
        QTRY_VERIFY(!e.guard);  // the window frees itself
        QVERIFY(!frmMain());
    }

    void activationCopiesTheUnitAndLoadsPictures()
    {
        Env e;
        appState().UnitSystem = 1;
        // Activation copies appState().UnitSystem into InformRec and loads the background picture,
        // without any message.
        e.w->FormActivate();
        QCOMPARE(appState().InformRec.UnitSystem, 1);
        QVERIFY(e.w->findChild<PictureBox*>(QStringLiteral("ImgBackGround"))->hasPicture());
        QCOMPARE(e.messages.count(), 0);
    }

    void missingPictureIsReportedOnce()
    {
        Env e({}, false);
        e.w->FormActivate();
        e.w->FormActivate();
        e.w->FormActivate();
        // Three activations with the pictures left out still give only two messages, one for the
        // background and one for the icon, so each missing picture is reported the first time
        // only.
        QCOMPARE(e.messages.count(), 2);  // the background and the icon, once each
        QVERIFY(e.messages.texts().join(QLatin1Char('\n')).contains(QStringLiteral("corvane_main1.jpg")));
        QVERIFY(!e.w->findChild<PictureBox*>(QStringLiteral("ImgBackGround"))->hasPicture());
    }

    void fileCopy()
    {
        Env e;
        const QString dir = e.db.dir();
        QDir(dir).mkpath(QStringLiteral("Templates"));
        QFile src(dir + QStringLiteral("Templates/Rating.xlsx"));
        QVERIFY(src.open(QIODevice::WriteOnly));
        src.write("template");
        src.close();
        QFile old(dir + QStringLiteral("output.xlsx"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents, longer than the template");
        old.close();

        // Program-directory names with backslashes, other letter case and
        // blanks around them; an existing target is replaced.
        QVERIFY(e.w->FileCopy(QStringLiteral("  ") + dir + QStringLiteral("templates\\RATING.xlsx "),
                              dir + QStringLiteral("output.xlsx")));
        QCOMPARE(fileBytes(dir + QStringLiteral("output.xlsx")), QByteArray("template"));
        // Relative names resolve in the program directory.
        QVERIFY(e.w->FileCopy(QStringLiteral("Templates\\Rating.xlsx"), QStringLiteral("copy2.xlsx")));
        QCOMPARE(fileBytes(dir + QStringLiteral("copy2.xlsx")), QByteArray("template"));
        // A file onto itself stays as it is.
        QVERIFY(e.w->FileCopy(dir + QStringLiteral("copy2.xlsx"), dir + QStringLiteral("copy2.xlsx")));
        QCOMPARE(fileBytes(dir + QStringLiteral("copy2.xlsx")), QByteArray("template"));
        // Failures answer false and leave the target alone.
        QVERIFY(!e.w->FileCopy(dir + QStringLiteral("missing.xlsx"), dir + QStringLiteral("copy2.xlsx")));
        QCOMPARE(fileBytes(dir + QStringLiteral("copy2.xlsx")), QByteArray("template"));
        // A directory as the source and a target in a missing directory both fail.
        QVERIFY(!e.w->FileCopy(dir + QStringLiteral("Templates"), dir + QStringLiteral("x.xlsx")));
        QVERIFY(!e.w->FileCopy(dir + QStringLiteral("copy2.xlsx"), dir + QStringLiteral("no/such/dir/x.xlsx")));
        // A full disk: an older export stays whole (a small copy lives in
        // the write buffer until the last flush), and the answer says why.
        QString error;
        {
            // The limit lasts only for this block, so reading the file afterwards is not affected
            // by it. The copy must fail, and the output must still hold its earlier "template"
            // contents.
            FileSizeLimit full(4);
            QVERIFY(full.active());
            QVERIFY(
                !e.w->FileCopy(QStringLiteral("Templates\\Rating.xlsx"), dir + QStringLiteral("output.xlsx"), &error));
        }
        QCOMPARE(fileBytes(dir + QStringLiteral("output.xlsx")), QByteArray("template"));
        QVERIFY2(error.contains(QStringLiteral("could not be written completely")), qPrintable(error));
        // Failures are reported only through the return value and the error text. FileCopy itself
        // shows no message.
        QCOMPARE(e.messages.count(), 0);
    }

    void openDocument()
    {
        Env e;
        QList<QUrl> opened;
        setUrlOpener([&](const QUrl& u) {
            opened << u;
            return true;
        });
        const QString missing = e.db.dir() + QStringLiteral("Tdata/none.pdf");
        // A missing document gives one message that quotes the full path, and no URL is opened.
        e.w->OpenDocument(missing);
        QCOMPARE(e.messages.last(),
                 QStringLiteral("This file(") + missing + QStringLiteral(") is not exist, please contact Corvane!"));
        QVERIFY(opened.isEmpty());

        QFile doc(e.db.dir() + QStringLiteral("Tdata/Manual.pdf"));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.write("%PDF");
        doc.close();
        // A relative name with a backslash and other letter case resolves to the existing
        // Tdata/Manual.pdf, and is opened as a local-file URL through the installed opener.
        e.w->OpenDocument(QStringLiteral("Tdata\\manual.pdf"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.front(), QUrl::fromLocalFile(e.db.dir() + QStringLiteral("Tdata/Manual.pdf")));

        // A window of the program already showing that document comes to the
        // front instead.
        QWidget viewer;
        viewer.setWindowTitle(QStringLiteral("Tdata\\manual.pdf"));
        viewer.show();
        // The viewer's title matches the name as it was passed, so OpenDocument brings that window
        // to the front and the opener is not called again.
        e.w->OpenDocument(QStringLiteral("Tdata\\manual.pdf"));
        QCOMPARE(opened.size(), 1);
    }

    void webLabelOpensTheMakersHost()
    {
        Env e;
        QList<QUrl> opened;
        setUrlOpener([&](const QUrl& u) {
            opened << u;
            return true;
        });
        appState().LangSuffix = QStringLiteral("_eng");
        // The web host depends on LangSuffix: "_eng" opens makerWebHost() and "_GB" opens
        // makerMainlandWebHost(), in that order.
        e.w->lbl_websiteClick();
        appState().LangSuffix = QStringLiteral("_GB");
        e.w->lbl_websiteClick();
        QCOMPARE(opened, (QList<QUrl>{QUrl(makerWebHost()), QUrl(makerMainlandWebHost())}));
    }

    void showClearsViCorrection()
    {
        Env e;
        appState().ViCorrectionActive = true;
        e.w->show();
        // Showing the window switches ViCorrectionActive off and lays out the central area at 886
        // by 608.
        QVERIFY(!appState().ViCorrectionActive);
        QCOMPARE(e.w->centralWidget()->size(), QSize(886, 608));
    }

    void shippedLanguageFilesFitTheWindow()
    {
        Env e;
        // The helper checks the shipped language files for the listed object names. Its problems
        // are joined into the failure text, so every problem is reported at once.
        const QStringList problems = shippedLanguageFileProblems(
            e.w, {"language1", "English1", "Chinese1", "Unit1", "SI1", "Imperial1", "lbl_resoultion"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void screenshot()
    {
        const QString out = qEnvironmentVariable("CS_SCREENSHOT_DIR");
        // The screenshot test writes files, so it runs only when a target directory is given.
        if (out.isEmpty())
            QSKIP("set CS_SCREENSHOT_DIR to write the screenshot");
        Env e;
        useShippedPictures(e.db.dir());
        e.w->show();
        e.w->FormActivate();
        QVERIFY(e.w->grab().save(out + QStringLiteral("/mainwindow_en.png")));
        e.w->Chinese1Click();
        // The short wait lets the new texts lay out before the second grab.
        QTest::qWait(50);
        QVERIFY(e.w->grab().save(out + QStringLiteral("/mainwindow_tr.png")));
    }
};

// QTEST_MAIN supplies the application and main(). The moc include is needed because the Q_OBJECT
// test class is declared in this .cpp file.
QTEST_MAIN(MainWindowForm)
#include "form_mainwindow.moc"
