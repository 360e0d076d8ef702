// The start menu: its series list, SetSerial, the button layout, the
// remembered entry, the child windows with Close and Back, and translation.
#include "engine/base/messages.h"
#include "shell/documents.h"
#include "shell/mainwindow.h"
#include "shell/notesmemo.h"
#include "shellforms_fixture.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Per-test fixture: a fixture data folder written with the given options, plus a capture of the
// messages the shell shows, which the tests count and search.
struct Env {
    FixtureDb db;
    MessageCapture messages;

    // The default options give the standard fixture. listNeverOverflowsItsSlots passes
    // extraBigSeries to get a series with more rows than the list can hold.
    explicit Env(const ShellFixtureOptions& o = {})
    {
        writeShellFolder(db, o);
        // If the data module cannot open, qFatal ends the whole test program rather than failing
        // one test, since no check here can run without the tables.
        if (!db.open())
            qFatal("data module: %s", qPrintable(db.error()));
    }
};

// A start menu as a series button leaves it: the main series and the seed
// series set, then shown.
struct Menu {
    // A QPointer, so that a form that frees itself after Close or Exit reads as null. The tests
    // check !m.t, and the destructor then skips the delete.
    QPointer<TfrmTitle> t;
    // The four app-state fields are set before the form is built and shown. The list, layout and
    // name-table checks below therefore reflect this series and tag.
    Menu(const QString& mainSeries, int tag, const QString& shortName)
    {
        AppState& st = appState();
        st.MainSerialName = mainSeries;
        st.SerialNo = tag;
        st.Serial_Type = serialTypeOf(tag);
        st.SerialShortName = shortName;
        t = new TfrmTitle();
        t->show();
    }
    ~Menu()
    {
        // Deletes only a form that still exists; deleting through a null QPointer would be skipped
        // anyway, but a freed form must not be deleted twice.
        if (t)
            delete t.data();
    }
    // Looked up by object name on each call, so it gives null if the form has no child of that
    // name.
    QComboBox* combo() const { return t->findChild<QComboBox*>(QStringLiteral("ComboKJ_option")); }
    QPushButton* button(const char* name) const { return t->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Collects every combo item's text in order, so a whole list can be compared at once.
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < combo()->count(); ++i)
            out << combo()->itemText(i);
        return out;
    }
    // Sets the index, then calls the form's change handler itself. The tests expect SerialNo,
    // SerialName and the remembered index to follow the pick as soon as pick returns.
    void pick(int index)
    {
        combo()->setCurrentIndex(index);
        t->ComboKJ_optionChange();
    }
};

// Walks tbRef_Kind from First until Eof and collects Ref_Kind. The table is filtered as "SerialNo
// = n", so this lists only the current series' refrigerants, e.g. {"R134a"} for 31.
QStringList refrigerants()
{
    TSafeTable& rk = DMAllData().tbRef_Kind;
    QStringList out;
    for (rk.First(); !rk.Eof(); rk.Next())
        out << rk.FieldByName(QStringLiteral("Ref_Kind")).AsString();
    return out;
}

// A child window standing in for the rating or selection form: when shown it
// sets the close-all flag as its Close (true) or Back (false) button would,
// and closes.
QWidget* closingChild(QWidget* parent, bool closeAll, int* shown, QPointer<QDialog>* last)
{
    // The dialog is parented to the form that opens it. The QPointer in *last lets a test see
    // whether it has been freed.
    auto* d = new QDialog(parent);
    *last = d;
    // The lambda runs at the next pass of the event loop, so the child counts itself and closes
    // only once the caller runs a loop while showing it. Using d as context drops the call if d is
    // deleted first.
    QTimer::singleShot(0, d, [d, closeAll, shown] {
        ++*shown;
        // The flag is set before close, so it is already in place when the form regains control
        // from the child.
        appState().CloseAllRequested = closeAll;
        d->close();
    });
    return d;
}

}  // namespace

class StartMenuForm : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test.
    void initTestCase() { createTableRegistryFirst(); }
    // Every test starts from a reset shell state, so a remembered index, language or series left
    // by one test cannot change the next.
    void init() { resetShellState(0x0404); }
    void cleanup()
    {
        // Clears the URL opener and every child factory. Their lambdas capture a finished test's
        // locals by reference and must never be called by a later test.
        setUrlOpener({});
        for (StartMenuChild c : {StartMenuChild::Performance, StartMenuChild::Selection, StartMenuChild::TData,
                                 StartMenuChild::Tool, StartMenuChild::About})
            registerStartMenuChild(c, {});
    }

    // The title joins the name with Version, e.g. "2.5" gives "Corvane(2.5)". SeriesNumbers holds
    // each entry's tag in list order (31, 32, 34), and the slot after the last entry is empty.
    void listsTheRowsOfTheMainSeries()
    {
        Env e;
        appState().Version = QStringLiteral("2.5");
        Menu m(QStringLiteral("KJ"), 31, QStringLiteral("KJ"));
        QCOMPARE(m.t->windowTitle(), QStringLiteral("Corvane(2.5)"));
        QCOMPARE(m.entries(), (QStringList{"KJ", "KJ-High Eff.", "KJ-V"}));
        const auto& numbers = startMenuState().SeriesNumbers;
        QCOMPARE(numbers[0], QStringLiteral("31"));
        QCOMPARE(numbers[1], QStringLiteral("32"));
        QCOMPARE(numbers[2], QStringLiteral("34"));
        QCOMPARE(numbers[3], QString());
        QCOMPARE(m.combo()->currentIndex(), 0);
        // Entry 0 keeps the seeded tag 31 with serial type 3, filters the refrigerants to R134a
        // and moves tbSerials to 31, all without a message.
        QCOMPARE(appState().SerialNo, 31);
        QCOMPARE(appState().Serial_Type, 3);
        QCOMPARE(refrigerants(), QStringList{"R134a"});
        QCOMPARE(DMAllData().tbSerials.FieldByName(QStringLiteral("SerialNo")).AsInteger(), 31);
        QCOMPARE(e.messages.count(), 0);
    }

    // Under TRChinese, KJ lists two entries instead of three and VD5 lists one instead of two;
    // under GBChinese, VD5 lists both. The inner braces free each menu before the next is built.
    void traditionalChineseLeavesOutRegionS()
    {
        Env e;
        appState().LangName = QStringLiteral("TRChinese");
        {
            Menu m(QStringLiteral("KJ"), 31, QStringLiteral("KJ"));
            QCOMPARE(m.entries(), (QStringList{"KJ", "KJ-High Eff."}));
        }
        {
            Menu m(QStringLiteral("VD5"), 4, QStringLiteral("VD5"));
            QCOMPARE(m.entries(), QStringList{"VD5-A"});
        }
        appState().LangName = QStringLiteral("GBChinese");
        Menu m(QStringLiteral("VD5"), 4, QStringLiteral("VD5"));
        QCOMPARE(m.entries(), (QStringList{"VD5-A", "VD5-B"}));
    }

    // Columns: the button's main series, tag and seed short name; the entry to pick (0 means
    // none); and the SerialNo, Serial_Type and short name expected afterwards. The GQ row, for
    // example, is seeded as VD5 with tag 4, and its row turns that into 101, type 10, "GQ".
    void setSerialUsesTheStartMenusNameTable_data()
    {
        QTest::addColumn<QString>("mainSeries");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("seedName");
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<int>("serialType");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("WYII-PLUS row reads WY-PLUS") << "WYII-PLUS" << 81 << "WYII-PLUS" << 0 << 81 << 8 << "WY-PLUS";
        QTest::newRow("KJ-High Eff. (32) is KJ") << "KJ" << 31 << "KJ" << 1 << 32 << 3 << "KJ";
        QTest::newRow("KJ-V") << "KJ" << 31 << "KJ" << 2 << 34 << 3 << "KJ-V";
        QTest::newRow("GQ button seeds VD5, the row makes it GQ") << "GQ" << 4 << "VD5" << 0 << 101 << 10 << "GQ";
        QTest::newRow("ZF button seeds VD5, the row makes it ZF-A") << "ZF" << 4 << "VD5" << 0 << 91 << 9 << "ZF-A";
        QTest::newRow("GQII is not in the table: seed name stays")
            << "GQII" << 121 << "GQII" << 0 << 121 << 12 << "GQII";
        QTest::newRow("GW") << "GW" << 141 << "GW" << 0 << 141 << 14 << "GW";
    }
    void setSerialUsesTheStartMenusNameTable()
    {
        QFETCH(QString, mainSeries);
        QFETCH(int, tag);
        QFETCH(QString, seedName);
        QFETCH(int, pick);
        QFETCH(int, serialNo);
        QFETCH(int, serialType);
        QFETCH(QString, shortName);
        Env e;
        Menu m(mainSeries, tag, seedName);
        // With pick 0 the entry chosen when the form is shown decides the series.
        if (pick != 0)
            m.pick(pick);
        QCOMPARE(appState().SerialNo, serialNo);
        QCOMPARE(appState().Serial_Type, serialType);
        QCOMPARE(appState().SerialShortName, shortName);
        // The refrigerant table's filter must name the final series, e.g. "SerialNo = 101" for the
        // GQ row.
        QCOMPARE(DMAllData().tbRef_Kind.Filter(), QStringLiteral("SerialNo = ") + QString::number(serialNo));
    }

    // With SELECTION hidden, MANUAL sits at 184, in SELECTION's place. With it visible, MANUAL,
    // TOOL, ABOUT and EXIT each move down one 64-pixel step, from 184 to 248 and so on.
    void buttonLayoutBySeries_data()
    {
        QTest::addColumn<QString>("mainSeries");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<QList<int>>("tops");  // MANUAL, TOOL, ABOUT, EXIT
        QTest::newRow("KJ") << "KJ" << 31 << "KJ" << false << QList<int>{184, 248, 312, 376};
        QTest::newRow("YD") << "YD" << 151 << "YD" << false << QList<int>{184, 248, 312, 376};
        QTest::newRow("VD5") << "VD5" << 4 << "VD5" << true << QList<int>{248, 312, 376, 440};
        QTest::newRow("KJ-V") << "KJ" << 34 << "KJ-V" << true << QList<int>{248, 312, 376, 440};
    }
    void buttonLayoutBySeries()
    {
        QFETCH(QString, mainSeries);
        QFETCH(int, tag);
        QFETCH(QString, shortName);
        QFETCH(bool, selection);
        QFETCH(QList<int>, tops);
        Env e;
        Menu m(mainSeries, tag, shortName);
        // PERFORMANCE stays at 120 and SELECTION at 184 whether or not SELECTION is shown. The
        // three sampled buttons share x 665 and size 144×42, and OUTLINE is hidden in every row.
        QCOMPARE(m.button("bnSelection")->isVisible(), selection);
        QCOMPARE(m.button("bnPerformance")->y(), 120);
        QCOMPARE(m.button("bnSelection")->y(), 184);
        const QList<int> got{m.button("bnTData")->y(), m.button("bnExtra")->y(), m.button("bnAbout")->y(),
                             m.button("bnClose")->y()};
        QCOMPARE(got, tops);
        for (const char* b : {"bnPerformance", "bnTData", "bnClose"}) {
            QCOMPARE(m.button(b)->x(), 665);
            QCOMPARE(m.button(b)->size(), QSize(144, 42));
        }
        QVERIFY(!m.button("bnOutline")->isVisible());
    }

    // The layout follows the series chosen at the last show. Picking KJ-V (tag 34) and showing the
    // form again brings SELECTION back and moves MANUAL to 248.
    void layoutComesBackWhenTheSeriesChanges()
    {
        Env e;
        Menu m(QStringLiteral("KJ"), 31, QStringLiteral("KJ"));
        QVERIFY(!m.button("bnSelection")->isVisible());
        m.pick(2);  // KJ-V: the next show offers SELECTION without overlapping MANUAL
        m.t->hide();
        m.t->show();
        QVERIFY(m.button("bnSelection")->isVisible());
        QCOMPARE(m.button("bnTData")->y(), 248);
    }

    // A pick is stored as RememberedSeriesIndex and used by the next menu only, which then resets
    // it to 0. SerialName drops the entry's trailing full stop: "KJ-High Eff." becomes "KJ-High
    // Eff".
    void remembersTheUsersPick()
    {
        Env e;
        {
            Menu m(QStringLiteral("KJ"), 31, QStringLiteral("KJ"));
            m.pick(1);
            QCOMPARE(startMenuState().RememberedSeriesIndex, 1);
            QCOMPARE(appState().SerialName, QStringLiteral("KJ-High Eff"));  // no full stop
            QCOMPARE(appState().SerialNo, 32);
        }
        {
            Menu m(QStringLiteral("KJ"), 31, QStringLiteral("KJ"));
            QCOMPARE(m.combo()->currentIndex(), 1);
            QCOMPARE(appState().SerialNo, 32);
            QCOMPARE(startMenuState().RememberedSeriesIndex, 0);  // used once
        }
        Menu m(QStringLiteral("KJ"), 31, QStringLiteral("KJ"));
        QCOMPARE(m.combo()->currentIndex(), 0);
        QCOMPARE(appState().SerialNo, 31);
    }

    // For a three-entry list, a remembered index of 3 or 7 falls back to entry 0 and is cleared.
    void rememberedIndexBeyondTheListGivesEntryZero_data()
    {
        QTest::addColumn<int>("remembered");
        QTest::newRow("equal to the count") << 3;
        QTest::newRow("above the count") << 7;
    }
    void rememberedIndexBeyondTheListGivesEntryZero()
    {
        QFETCH(int, remembered);
        Env e;
        startMenuState().RememberedSeriesIndex = remembered;
        Menu m(QStringLiteral("KJ"), 31, QStringLiteral("KJ"));
        QCOMPARE(m.combo()->currentIndex(), 0);
        QCOMPARE(appState().SerialNo, 31);
        QCOMPARE(startMenuState().RememberedSeriesIndex, 0);
    }

    // The fixture gives BIG more rows than SeriesSlotCount. The list is capped at the slot count
    // and the overflow is reported once, not again on a later show. Slot 11 still holds tag 211
    // and can be picked.
    void listNeverOverflowsItsSlots()
    {
        ShellFixtureOptions o;
        o.extraBigSeries = 14;
        Env e(o);
        Menu m(QStringLiteral("BIG"), 200, QStringLiteral("X"));
        QCOMPARE(m.combo()->count(), SeriesSlotCount);
        QCOMPARE(startMenuState().SeriesNumbers[11], QStringLiteral("211"));
        QCOMPARE(e.messages.count(), 1);
        m.t->hide();
        m.t->show();  // shown again: no second message
        QCOMPARE(e.messages.count(), 1);
        m.pick(11);
        QCOMPARE(appState().SerialNo, 211);
    }

    // A main series with no rows leaves the combo empty and keeps the seeded SerialNo 21. One
    // message names the series.
    void emptyListKeepsTheSeries()
    {
        Env e;
        Menu m(QStringLiteral("NOSUCH"), 21, QStringLiteral("JZ"));
        QCOMPARE(m.combo()->count(), 0);
        QCOMPARE(appState().SerialNo, 21);
        QCOMPARE(e.messages.count(), 1);
        QVERIFY(e.messages.last().contains(QStringLiteral("NOSUCH")));
    }

    void closeAndBackOfAChild()
    {
        Env e;
        int shown = 0;
        QPointer<QDialog> child;
        bool closeAll = false;
        // The factory reads closeAll by reference at each click, so setting it to true before the
        // second click makes that child act as Close.
        registerStartMenuChild(StartMenuChild::Performance,
                               [&](QWidget* parent) { return closingChild(parent, closeAll, &shown, &child); });
        Menu m(QStringLiteral("KJ"), 31, QStringLiteral("KJ"));
        m.pick(1);

        // Back: the start menu shows itself again and rebuilds its list.
        m.t->bnPerformanceClick();
        QCOMPARE(shown, 1);
        QCOMPARE(appState().SerialName, QStringLiteral("KJ-High Eff"));
        // After Back the child is freed and the form is shown again. Its rebuilt list reselects
        // entry 1 from the remembered pick, so SerialName is unchanged.
        QVERIFY(!child);  // the child window is gone
        QVERIFY(m.t);
        QVERIFY(m.t->isVisible());
        QCOMPARE(m.combo()->currentIndex(), 1);  // the rebuilt list selected the pick again
        QVERIFY(!appState().CloseAllRequested);

        // Close: the start menu closes after the child returns.
        closeAll = true;
        // The spy must be attached before the click, or the formClosed emission would be missed.
        QSignalSpy closed(m.t.data(), &TfrmTitle::formClosed);
        m.t->bnPerformanceClick();
        QCOMPARE(shown, 2);
        QCOMPARE(closed.count(), 1);
        // QTRY_VERIFY runs the event loop until the QPointer is null, allowing a deletion that
        // waits for the loop. frmTitle() must no longer return the form.
        QTRY_VERIFY(!m.t);  // freed
        QVERIFY(!frmTitle());
    }

    // The About child sets the close-all flag, yet the menu stays open and visible.
    void aboutBoxReturnsToTheMenuWhatever_theFlag()
    {
        Env e;
        int shown = 0;
        QPointer<QDialog> child;
        registerStartMenuChild(StartMenuChild::About,
                               [&](QWidget* parent) { return closingChild(parent, true, &shown, &child); });
        Menu m(QStringLiteral("VD5"), 4, QStringLiteral("VD5"));
        m.t->bnAboutClick();
        QCOMPARE(shown, 1);
        QVERIFY(m.t && m.t->isVisible());
    }

    // SELECTION returning with Back keeps the menu; TOOL returning with Close ends it. Both
    // children were shown, so shown reaches 2.
    void selectionChildAndToolUseTheSameProtocol()
    {
        Env e;
        int shown = 0;
        QPointer<QDialog> child;
        registerStartMenuChild(StartMenuChild::Selection,
                               [&](QWidget* parent) { return closingChild(parent, false, &shown, &child); });
        registerStartMenuChild(StartMenuChild::Tool,
                               [&](QWidget* parent) { return closingChild(parent, true, &shown, &child); });
        Menu m(QStringLiteral("VD5"), 4, QStringLiteral("VD5"));
        m.t->bnSelectionClick();
        QVERIFY(m.t && m.t->isVisible());
        m.t->bnExtraClick();
        QCOMPARE(shown, 2);
        QTRY_VERIFY(!m.t);
    }

    // cleanup left no factory registered, so each of these clicks shows one message naming its
    // window and the menu stays open.
    void windowsNotInThisBuildSaySo()
    {
        Env e;
        Menu m(QStringLiteral("VD5"), 4, QStringLiteral("VD5"));
        m.t->bnPerformanceClick();
        m.t->bnSelectionClick();
        QCOMPARE(e.messages.count(), 2);
        QVERIFY(e.messages.texts()[0].contains(QStringLiteral("PERFORMANCE")));
        QVERIFY(e.messages.texts()[1].contains(QStringLiteral("SELECTION")));
        QVERIFY(m.t->isVisible());
    }

    // MANUAL shows the notes child first, then opens the manual. The URL joins the host,
    // "Tdata-1", the main series, the SerialName folder without a full stop, the entry text with
    // its full stop and LangSuffix. OUTLINE uses "Tdata" and "<main series>-Outline.pdf".
    void manualShowsNotesThenOpensTheManual()
    {
        Env e;
        QStringList events;
        // The opener only records the URL and reports success, so nothing outside the test is
        // started.
        setUrlOpener([&](const QUrl& u) {
            events << u.toString();
            return true;
        });
        registerStartMenuChild(StartMenuChild::TData, [&](QWidget* parent) -> QWidget* {
            auto* d = new QDialog(parent);
            QTimer::singleShot(0, d, [d, &events] {
                events << QStringLiteral("notes");
                d->close();
            });
            return d;
        });
        appState().LangSuffix = QStringLiteral("_eng");
        Menu m(QStringLiteral("KJ"), 31, QStringLiteral("KJ"));
        m.pick(1);
        m.t->bnTDataClick();
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0], QStringLiteral("notes"));
        QCOMPARE(events[1],
                 QUrl(makerDocumentHost() +
                      QStringLiteral("/product/Tdata-1/KJ/KJ-High Eff/KJ-High Eff.-Technical Manual_eng.pdf"))
                     .toString());
        QVERIFY(m.t->isVisible());

        m.t->bnOutlineClick();
        QCOMPARE(events.last(),
                 QUrl(makerDocumentHost() + QStringLiteral("/product/Tdata/KJ/KJ-Outline.pdf")).toString());
    }

    void exitClosesAndShowsTheMainWindow()
    {
        Env e;
        TfrmMain main(e.db.dir());
        main.hide();
        Menu m(QStringLiteral("VD5"), 4, QStringLiteral("VD5"));
        // Escape must not close the menu; only the EXIT button does, and it shows the main window
        // again before the menu is freed.
        QTest::keyClick(m.t.data(), Qt::Key_Escape);  // not a way out
        QVERIFY(m.t->isVisible());
        m.button("bnClose")->click();
        QVERIFY(main.isVisible());
        QTRY_VERIFY(!m.t);
    }

    // With Language 1, texts and tooltips come from the language file. A button with no key there,
    // such as OUTLINE, keeps its English text. English1Click switches back and sets Language to 0.
    void translatesFromTheLanguageFile()
    {
        Env e;
        appState().Language = 1;
        Menu m(QStringLiteral("KJ"), 31, QStringLiteral("KJ"));
        m.t->FormActivate();
        QCOMPARE(m.button("bnPerformance")->text(), QStringLiteral("性能計算"));
        QCOMPARE(m.button("bnPerformance")->toolTip(), QStringLiteral("性能說明"));
        QCOMPARE(m.button("bnClose")->text(), QStringLiteral("離開"));
        QCOMPARE(m.button("bnOutline")->text(), QStringLiteral("OUTLINE"));  // no key
        QCOMPARE(m.t->findChild<QLabel*>(QStringLiteral("lbl_KJ_option"))->text(), QStringLiteral("機型"));
        m.t->English1Click();
        QCOMPARE(m.button("bnPerformance")->text(), QStringLiteral("PERFORMANCE"));
        QCOMPARE(appState().Language, 0);
    }

    // The series notes are cut as the notes windows cut a text too long to
    // show at once, on show and on a pick alike.
    void seriesNotesAreCutAsTheNotesWindowsCutThem()
    {
        Env e;
        // The file's first line is kMaxNotesLineChars+1 characters, and the loop adds
        // kMaxNotesLines+1 more lines, each ended by a carriage return. That is kMaxNotesLines+2
        // lines in all, of which kMaxNotesLines are kept and 2 dropped.
        QByteArray file = QByteArray(kMaxNotesLineChars + 1, 'x') + '\r';
        for (qsizetype i = 1; i < kMaxNotesLines + 2; ++i)
            file += "line\r";
        QFile notes(e.db.dir() + QStringLiteral("Tdata/VD5_TR.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write(file) == file.size());
        notes.close();
        // The expected text is a notice line, then the first line cut to kMaxNotesLineChars
        // characters plus an ellipsis, then the remaining kMaxNotesLines-1 kept lines.
        const QString shown = QStringLiteral(
                                  "[Cut to what this window shows: 1 line longer than %1 characters ends "
                                  "at \"%2\"; the last 2 lines of the file are left out.]\n")
                                  .arg(kMaxNotesLineChars)
                                  .arg(QChar(0x2026)) +
                              QString(kMaxNotesLineChars, u'x') + QChar(0x2026) +
                              QStringLiteral("\nline").repeated(kMaxNotesLines - 1);
        Menu m(QStringLiteral("KJ"), 31, QStringLiteral("KJ"));
        auto* memo = m.t->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        QCOMPARE(memo->toPlainText(), shown);
        // The memo is cleared so the second check proves the pick refilled it rather than leaving
        // the old text.
        memo->clear();
        m.pick(1);
        QCOMPARE(memo->toPlainText(), shown);
        QVERIFY(e.messages.texts().isEmpty());
    }

    // The missing file is reported once across show, pick and a second show. The pick was stored
    // and then used up by the second show, so the index is back to 0 while SerialNo stays 32.
    void missingNotesFileIsReportedOnce()
    {
        Env e;
        QFile::remove(e.db.dir() + QStringLiteral("Tdata/VD5_TR.txt"));
        Menu m(QStringLiteral("KJ"), 31, QStringLiteral("KJ"));
        m.pick(1);
        m.t->hide();
        m.t->show();
        QCOMPARE(e.messages.count(), 1);
        QVERIFY(e.messages.last().contains(QStringLiteral("VD5_TR.txt")));
        QCOMPARE(startMenuState().RememberedSeriesIndex, 0);  // the pick was still stored, then used
        QCOMPARE(appState().SerialNo, 32);
    }

    // Only the listed widgets are checked; each problem found becomes one line of the failure
    // message.
    void shippedLanguageFilesFitTheWindow()
    {
        Env e;
        Menu m(QStringLiteral("VD5"), 4, QStringLiteral("VD5"));
        const QStringList problems = shippedLanguageFileProblems(
            m.t, {"lbl_KJ_option", "bnPerformance", "bnSelection", "bnTData", "bnExtra", "bnAbout", "bnClose"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void screenshot()
    {
        // The test is skipped unless CS_SCREENSHOT_DIR names a folder to write into.
        const QString out = qEnvironmentVariable("CS_SCREENSHOT_DIR");
        if (out.isEmpty())
            QSKIP("set CS_SCREENSHOT_DIR to write the screenshot");
        Env e;
        useShippedPictures(e.db.dir());
        appState().Version = QStringLiteral("2.5");
        {
            Menu m(QStringLiteral("VD5"), 4, QStringLiteral("VD5"));
            m.t->FormActivate();
            QVERIFY(m.t->grab().save(out + QStringLiteral("/startmenu_en.png")));
        }
        appState().Language = 1;
        Menu m(QStringLiteral("KJ"), 31, QStringLiteral("KJ"));
        m.t->FormActivate();
        // The short wait lets events still pending after FormActivate be handled before the window
        // is grabbed.
        QTest::qWait(20);
        QVERIFY(m.t->grab().save(out + QStringLiteral("/startmenu_kj_tr.png")));
    }
};

QTEST_MAIN(StartMenuForm)
#include "form_startmenu.moc"
