// The selection window on the demonstration program directory: its widgets,
// default entries and units (SI and Imperial), the speed row per series
// group, the entry-mode conversions, the exit checks, a search through
// "Calculate", the report page and leaving.
#include "fixtures/modalfocus.h"
#include "fixtures/xlsx.h"
#include "selection/selectionform.h"
#include "selection/selectionreport.h"
#include "shell/documents.h"
#include "shell/excelexport.h"
#include "shell/guardedapplication.h"
#include "shell/startmenu.h"
#include "shell/workbook/excelworkbook.h"
#include "support_selection.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <utility>

namespace {

template <typename W>
W* child(QWidget* w, const char* name)
{
    return w->findChild<W*>(QString::fromLatin1(name));
}

QString text(QWidget* w, const char* name)
{
    if (auto* e = child<QLineEdit>(w, name))
        return e->text();
    if (auto* c = child<QComboBox>(w, name))
        return c->currentText();
    if (auto* l = child<QLabel>(w, name))
        return l->text();
    return QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

void setText(QWidget* w, const char* name, const QString& t)
{
    child<QLineEdit>(w, name)->setText(t);
}

// One field of some rows of a table (`rows`: a where clause) set to `value`
// on this test program's copy of the demonstration tables, and put back as
// it was when the guard goes.
class Damage {
public:
    Damage(const QString& table, const QString& field, const QString& value, const QString& rows)
        : m_table(table), m_field(field)
    {
        run(QStringLiteral("create table DamageKept as select rowid as r, %1 as v from %2 where %3")
                .arg(field, table, rows));
        run(QStringLiteral("update %1 set %2 = %3 where %4").arg(table, field, value, rows));
    }
    ~Damage()
    {
        run(QStringLiteral("update %1 set %2 = (select v from DamageKept where r = %1.rowid) where rowid in (select r "
                           "from DamageKept)")
                .arg(m_table, m_field));
        run(QStringLiteral("drop table DamageKept"));
    }
    Damage(const Damage&) = delete;
    Damage& operator=(const Damage&) = delete;

    // The rows of the model named `model` (of every refrigerant).
    static QString ofModel(const QString& model)
    {
        return QStringLiteral("ModelNo in (select ModelNo from Model where ModelName = '%1')").arg(model);
    }

private:
    static void run(const QString& sql)
    {
        QString error;
        if (!openDemo(&error))
            qFatal("demonstration tables: %s", qPrintable(error));
        DMAllData().Query1.ExecSQL(sql);
    }
    QString m_table, m_field;
};

// The window active with `text` typed key by key into `entry`
// ("ComboPower": the supply entry) in place of what it held; the entry's
// line edit, or nullptr when it did not take the text.
QLineEdit* typeIntoEntry(QWidget* f, const QString& entry, const QString& text)
{
    f->activateWindow();
    if (!QTest::qWaitForWindowActive(f))
        return nullptr;
    QLineEdit* edit = entry == QLatin1String("ComboPower") ? child<QComboBox>(f, "ComboPower")->lineEdit()
                                                           : child<QLineEdit>(f, qPrintable(entry));
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Delete);  // a list's inline completion
    QCoreApplication::processEvents();
    return edit->text() == text ? edit : nullptr;
}

void settle()
{
    QTest::qWait(20);
    QCoreApplication::processEvents();
}

}  // namespace

class SelectionFormTest : public QObject {
    Q_OBJECT

private:
    // A window of series `serialNo`, shown and activated as the start menu
    // would (the caller deletes it).
    // language as the main window's choice: 0 English, 2 Russian.
    TfrmSelection* open(int serialNo, int unitSystem = 0, int language = 0)
    {
        resetSelectionLayerState();
        QString error;
        if (!openDemo(&error))
            qFatal("demonstration tables: %s", qPrintable(error));
        appState().UnitSystem = unitSystem;
        appState().Language = language;
        appState().MessageLangID = 1033;
        if (!makeSeriesCurrent(serialNo))
            qFatal("no series %d", serialNo);
        auto* f = new TfrmSelection;
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        f->FormActivate();
        return f;
    }

private slots:
    void widgetsCarryTheirComponentNames()
    {
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(4));
        QCOMPARE(f->objectName(), QStringLiteral("frmSelection"));
        QCOMPARE(frmSelection(), f.get());
        QCOMPARE(f->size(), QSize(666, 593));
        QVERIFY(f->windowTitle().startsWith(QStringLiteral("Compressor Selection(")));
        for (const char* name :
             {"ComboRefrigerant", "EditCoolCapac",     "ComboPower",    "EditTE",        "EditTC",
              "ComboTLiquid",     "EditLiquidTemp",    "ComboTGas",     "EditSuctionSH", "EditUsefulSH",
              "EditDischTemp",    "EditRPM",           "UpDownRPM",     "lblRpm_Title",  "lblRpm_Range",
              "lblRpm_Unit",      "lblSST_Range",      "lblSCT_Range",  "bnCalculate",   "bnPrint",
              "bnExport",         "bnTData",           "bnBack",        "bnClose",       "Panel1",
              "Panel_RPT_label",  "lbl_ComboTLiquid1", "lbl_Frequency", "lbl_Actuator"})
            QVERIFY2(f->findChild<QWidget*>(QString::fromLatin1(name)), name);
        for (int m = 1; m <= 2; ++m)
            for (int r = 0; r < 14; ++r) {
                QVERIFY(f->resultLabel(m, r));
                QCOMPARE(f->resultLabel(m, r)->objectName(), QStringLiteral("Edit_%1_%2").arg(m).arg(r));
                // Rows 2, 7 and 10..13 are hidden.
                QCOMPARE(f->resultLabel(m, r)->isVisible(), !(r == 2 || r == 7 || r >= 10));
            }
        QVERIFY(!child<QPushButton>(f.get(), "bnTData")->isVisible());
        QVERIFY(!child<QPushButton>(f.get(), "bnPrint")->isEnabled());

        // A blend chosen in the list brings the dew-point notice; the same
        // refrigerant reached by a search does not.
        auto* ref = child<QComboBox>(f.get(), "ComboRefrigerant");
        ref->setCurrentIndex(ref->findText(QStringLiteral("R407C")));
        msgs.clear();
        QVERIFY(f->ComboRefrigerantChange(true));
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Calculation Based on Dew Point!")});
        msgs.clear();
        QVERIFY(static_cast<SelectionFormPort*>(f.get())->ComboRefrigerantChange());
        QCOMPARE(msgs.count(), 0);
        ref->setCurrentIndex(ref->findText(QStringLiteral("R134a")));
        QVERIFY(f->ComboRefrigerantChange(true));
        QCOMPARE(msgs.count(), 0);

        // The technical manual: the KJ series' name carries the language.
        appState().SerialShortName = QStringLiteral("VD5");
        QVERIFY(SelectionTechnicalManualPath().endsWith(QStringLiteral("Tdata\\VD5\\VD5-Technical Manual.pdf")));
        appState().SerialShortName = QStringLiteral("KJ");
        appState().LangSuffix = QStringLiteral("_TR");
        QVERIFY(SelectionTechnicalManualPath().endsWith(QStringLiteral("KJ-Technical Manual_TR.pdf")));
        appState().LangSuffix = QStringLiteral("_eng");
    }

    void fixedSpeedSeriesDefaultsAndSearch()
    {
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(4));
        // VD5: the fourth... the third refrigerant is preferred (R407C), the
        // speed row hidden, supplies with their frequency.
        auto* ref = child<QComboBox>(f.get(), "ComboRefrigerant");
        QCOMPARE(ref->count(), 4);
        QCOMPARE(ref->currentIndex(), 2);
        QCOMPARE(ref->currentText(), QStringLiteral("R407C"));
        QVERIFY(!child<QLineEdit>(f.get(), "EditRPM")->isVisible());
        QVERIFY(!child<QLabel>(f.get(), "lblRpm_Title")->isVisible());
        QVERIFY(text(f.get(), "ComboPower").endsWith(QStringLiteral("Hz")));
        QCOMPARE(text(f.get(), "EditTE"), QStringLiteral("5"));
        QCOMPARE(text(f.get(), "EditTC"), QStringLiteral("40"));
        QCOMPARE(text(f.get(), "EditSuctionSH"), QStringLiteral("5"));
        QCOMPARE(text(f.get(), "EditDischTemp"), QStringLiteral("80"));
        QCOMPARE(text(f.get(), "lbl_Temp_1"), QStringLiteral("Deg. C"));
        QCOMPARE(text(f.get(), "lbl_Capa_2"), QStringLiteral("kW"));
        QCOMPARE(text(f.get(), "lbl_Flow_1"), QStringLiteral("kg/h"));
        QVERIFY(text(f.get(), "lblSST_Range").endsWith(QStringLiteral(" Deg. C )")));
        QCOMPARE(child<QComboBox>(f.get(), "ComboTLiquid")->itemText(1), QStringLiteral("Liquid temperature"));

        // A search: both columns filled, Print and Output enabled.
        setText(f.get(), "EditCoolCapac", QStringLiteral("200"));
        msgs.clear();
        QTest::mouseClick(child<QPushButton>(f.get(), "bnCalculate"), Qt::LeftButton);
        QCOMPARE(msgs.count(), 0);
        QVERIFY(!f->resultLabel(1, 0)->text().isEmpty());
        QVERIFY(!f->resultLabel(2, 0)->text().isEmpty());
        const double below = StrToFloat(f->resultLabel(1, 1)->text()).value_or(-1);
        const double above = StrToFloat(f->resultLabel(2, 1)->text()).value_or(-1);
        QVERIFY(below <= 200 && 200 <= above);
        QVERIFY(child<QPushButton>(f.get(), "bnPrint")->isEnabled());
        QVERIFY(child<QPushButton>(f.get(), "bnExport")->isEnabled());

        f->grab().save(QStringLiteral("/tmp/selection_form_fixed.png"));

        // The report page carries what the window shows.
        const ReportPage page = BuildSelectionReport(*f);
        QCOMPARE(page.item(QStringLiteral("lbl1"))->text, QStringLiteral("Refrigerant :"));
        QCOMPARE(page.item(QStringLiteral("lbl_Input_1"))->text, QStringLiteral(" R407C  "));
        QCOMPARE(page.item(QStringLiteral("lbl_Input_2"))->text, QStringLiteral(" 200  kW"));
        QCOMPARE(page.item(QStringLiteral("lbl_Output_1_0"))->text,
                 QLatin1Char(' ') + f->resultLabel(1, 0)->text() + QStringLiteral("  "));
        QCOMPARE(page.item(QStringLiteral("lbl_Output_2_1"))->text,
                 QLatin1Char(' ') + f->resultLabel(2, 1)->text() + QStringLiteral("  kW"));
        QCOMPARE(page.item(QStringLiteral("lbl_Input_10"))->text, QString());
        QVERIFY(!page.item(QStringLiteral("lbl_Output_1_2")));  // row 2 is not printed
        const QString pdf = QDir::temp().filePath(QStringLiteral("selection_report_test.pdf"));
        QVERIFY(WriteReportPdf(page, pdf));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(4) == "%PDF");
        file.close();
        QFile::remove(pdf);
        QImage img(794, 1123, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            RenderReportPage(p, page, QRectF(38, 38, 718, 1047));
        }
        img.save(QStringLiteral("/tmp/selection_report.png"));

        // Any change of an entry withdraws the result.
        setText(f.get(), "EditTC", QStringLiteral("42"));
        QVERIFY(f->resultLabel(1, 0)->text().isEmpty());
        QVERIFY(!child<QPushButton>(f.get(), "bnPrint")->isEnabled());

        // A refused entry: a message, no result, nothing to print.
        setText(f.get(), "EditLiquidTemp", QStringLiteral("0.05"));
        msgs.clear();
        f->bnCalculateClick();
        QCOMPARE(msgs.count(), 1);
        QVERIFY(msgs.last().startsWith(QStringLiteral("Liquid subcooling is too low!")));
        QVERIFY(!child<QPushButton>(f.get(), "bnPrint")->isEnabled());
    }

    void calculateKeepsTheFocusAndEnterCalculatesAgain()
    {
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(4));
        QApplication::setActiveWindow(f.get());
        auto* calc = child<QPushButton>(f.get(), "bnCalculate");
        QVERIFY(calc->isDefault());
        for (const char* name : {"bnPrint", "bnExport", "bnBack", "bnClose"})
            QVERIFY2(!child<QPushButton>(f.get(), name)->autoDefault(), name);
        setText(f.get(), "EditCoolCapac", QStringLiteral("200"));
        QTest::mouseClick(calc, Qt::LeftButton);
        QCOMPARE(msgs.count(), 0);
        QVERIFY(!f->resultLabel(1, 0)->text().isEmpty());
        QCOMPARE(f->focusWidget(), static_cast<QWidget*>(calc));
        // Enter and Space now calculate again; the window and its entries
        // stay.
        for (auto [key, capacity] : {std::pair{Qt::Key_Return, "300"}, std::pair{Qt::Key_Space, "310"}}) {
            setText(f.get(), "EditCoolCapac", QString::fromLatin1(capacity));
            QVERIFY(f->resultLabel(1, 0)->text().isEmpty());
            QTest::keyClick(f->focusWidget(), key);
            QVERIFY(f->isVisible());
            QVERIFY(!f->resultLabel(1, 0)->text().isEmpty());
            QCOMPARE(text(f.get(), "EditCoolCapac"), QString::fromLatin1(capacity));
            QCOMPARE(f->focusWidget(), static_cast<QWidget*>(calc));
        }
        // Enter in an entry calculates too.
        auto* capac = child<QLineEdit>(f.get(), "EditCoolCapac");
        capac->setFocus();
        setText(f.get(), "EditCoolCapac", QStringLiteral("250"));
        QTest::keyClick(capac, Qt::Key_Return);
        QVERIFY(f->isVisible());
        QVERIFY(!f->resultLabel(1, 0)->text().isEmpty());
    }

    // A supply typed into the entry key by key is read as the rating form
    // reads one, and Return adds it to no list. A text the rating form
    // refuses is refused once and set back to the first listed supply:
    // the click that leaves the entry (on Calculate) and a Calculate run
    // from the entry (Return) are answered by the refusal alone, a
    // Calculate after it was left searches on the supply set back. A
    // readable one stays in the entry and is searched on.
    void typedSupplyIsReadAsTheRatingFormReadsIt_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("leave");  // the click or key that ends the typing
        const QString noVolt =
            QStringLiteral("The power supply \"%1\" gives no voltage from 1 to 32767 V (such as \"400V-3-50Hz\").");
        const QString noHz = QStringLiteral("The power supply \"%1\" gives no frequency (such as \"400V-3-50Hz\").");
        const QString hzRange =
            QStringLiteral("The power supply \"%1\" gives no frequency from 10 to 99 Hz (such as \"400V-3-50Hz\").");
        const QString notRated = QStringLiteral(
            "The power supply \"%1\" gives 20 Hz: the figures of this series are for 50 Hz and 60 Hz only.");
        for (const char* leave : {"bnCalculate", "EditTE", "Return"}) {
            auto row = [leave](const char* name) { return QStringLiteral("%1, %2").arg(name, leave).toUtf8(); };
            QTest::newRow(row("VD5 letters").constData()) << 4 << "abc" << noVolt.arg("abc") << leave;
            QTest::newRow(row("VD5 60 Hz").constData()) << 4 << "575V-3-60Hz" << QString() << leave;
        }
        QTest::newRow("VD5 no frequency") << 4 << "575V" << noHz.arg("575V") << "bnCalculate";
        QTest::newRow("VD5 120 Hz") << 4 << "575V-3-120Hz" << hzRange.arg("575V-3-120Hz") << "bnCalculate";
        QTest::newRow("VD5 160 Hz") << 4 << "575V-3-160Hz" << hzRange.arg("575V-3-160Hz") << "EditTE";
        QTest::newRow("VD5 20 Hz") << 4 << "575V-3-20Hz" << notRated.arg("575V-3-20Hz") << "Return";
        QTest::newRow("VD5-AV 120 Hz") << 41 << "575V-3-120Hz" << hzRange.arg("575V-3-120Hz") << "bnCalculate";
        QTest::newRow("GQ-V voltage list, 20 Hz") << 105 << "575V-3-20Hz" << notRated.arg("575V-3-20Hz") << "Return";
        // The frequency screws' rating reads the supply's frequency (their
        // speed range follows it), so a supply without one is refused here
        // too; the list's own entries carry theirs.
        QTest::newRow("VD5-AV no frequency") << 41 << "575V" << noHz.arg("575V") << "Return";
    }
    void typedSupplyIsReadAsTheRatingFormReadsIt()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, leave);
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(serialNo));
        auto* supply = child<QComboBox>(f.get(), "ComboPower");
        auto* calc = child<QPushButton>(f.get(), "bnCalculate");
        const QString first = supply->itemText(0);
        const int listed = supply->count();
        QVERIFY(!first.isEmpty());
        auto columns = [&f] {
            QStringList out;
            for (int m = 1; m <= 2; ++m)
                for (int r = 0; r < 14; ++r)
                    out << f->resultLabel(m, r)->text();
            return out;
        };
        auto settle = [] {
            QTest::qWait(20);
            QCoreApplication::processEvents();
        };
        setText(f.get(), "EditCoolCapac", QStringLiteral("200"));
        QTest::mouseClick(calc, Qt::LeftButton);
        const QStringList onFirst = columns();
        QVERIFY2(!onFirst.value(1).isEmpty(), qPrintable(msgs.texts().join(" | ")));

        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        supply->lineEdit()->setFocus(Qt::MouseFocusReason);
        supply->lineEdit()->selectAll();
        QTest::keyClicks(supply->lineEdit(), typed);
        QTest::keyClick(supply->lineEdit(), Qt::Key_Delete);  // the list's inline completion
        QCOMPARE(supply->currentText(), typed);
        msgs.clear();
        if (leave == QLatin1String("Return")) {
            QTest::keyClick(supply->lineEdit(), Qt::Key_Return);
        } else {
            if (leave == QLatin1String("EditTE")) {
                QTest::mouseClick(child<QLineEdit>(f.get(), "EditTE"), Qt::LeftButton);
                settle();
            }
            QTest::mouseClick(calc, Qt::LeftButton);
        }
        settle();
        QCOMPARE(msgs.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(supply->count(), listed);
        if (refusal.isEmpty()) {
            QCOMPARE(supply->currentText(), typed);
            QCOMPARE(selectionState().SelSupplyVolt, 575);
            // (At 60 Hz no model lies below the capacity: the model above.)
            QVERIFY(!columns().value(1).isEmpty() || !columns().value(15).isEmpty());
        } else {
            QCOMPARE(supply->currentText(), first);
            if (leave != QLatin1String("EditTE")) {
                QCOMPARE(columns(), QStringList(onFirst.size(), QString()));
                QTest::mouseClick(calc, Qt::LeftButton);
                settle();
            }
            QCOMPARE(columns(), onFirst);
        }
        // Printed as searched.
        const ReportPage page = BuildSelectionReport(*f);
        QVERIFY(page.item(QStringLiteral("lbl_Input_3")));
        QCOMPARE(page.item(QStringLiteral("lbl_Input_3"))->text, QLatin1Char(' ') + supply->currentText() + "  ");
        QTest::mouseClick(calc, Qt::LeftButton);
        settle();
        QCOMPARE(msgs.count(), refusal.isEmpty() ? 0 : 1);
    }

    // One click, one answer: a click that takes the focus from an entry
    // refused when it is left (SST or SCT outside the range or no number,
    // a supply the search cannot read) is answered by that refusal alone,
    // however soon the button comes up: no search, report, export or
    // closed window, the button not left down, and the focus
    // back in the SST or SCT entry. Messages are shown by a sink that
    // takes the activation and the focus as a modal box does.
    void clickLeavingARefusedEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("quick");
        const QString limits = QStringLiteral("Refer to suggestion in Application Limits !");
        const QList<std::tuple<const char*, const char*, QString>> entries{
            {"EditTE", "50", limits},
            {"EditTC", "abc", QStringLiteral("The condensing temperature (SCT) \"abc\" is not a number.")},
            {"ComboPower", "abc",
             QStringLiteral("The power supply \"abc\" gives no voltage from 1 to 32767 V (such as \"400V-3-50Hz\").")}};
        for (const auto& [entry, text, said] : entries)
            for (const char* control : {"bnCalculate", "bnPrint", "bnExport", "bnBack", "bnClose"})
                for (const bool quick : {true, false})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                                 .arg(QLatin1String(entry), QLatin1String(control),
                                                      quick ? QStringLiteral("quick") : QStringLiteral("slow"))))
                        << QString::fromLatin1(entry) << QString::fromLatin1(text) << said
                        << QString::fromLatin1(control) << quick;
    }
    void clickLeavingARefusedEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, text);
        QFETCH(QString, said);
        QFETCH(QString, control);
        QFETCH(bool, quick);
        std::unique_ptr<TfrmSelection> f(open(4));
        setText(f.get(), "EditCoolCapac", QStringLiteral("200"));
        f->bnCalculateClick();
        QStringList seen;
        const UrlOpener urls = setUrlOpener([&seen](const QUrl& url) {
            seen << url.toString();
            return true;
        });
        const ReportPreviewer previews = setReportPreviewer([&seen](const ReportPage&) { seen << "report"; });
        const ExportTargetAsker targets = setExportTargetAsker([&seen](QWidget*, const QString&) {
            seen << "export";
            return QString();
        });
        const auto restore = qScopeGuard([&] {
            setUrlOpener(urls);
            setReportPreviewer(previews);
            setExportTargetAsker(targets);
        });

        QLineEdit* edit = typeIntoEntry(f.get(), entry, text);
        QVERIFY(edit);
        auto* clicked = child<QPushButton>(f.get(), qPrintable(control));
        clicked->setEnabled(true);  // the entry's change disabled Print and Output

        ModalBoxMessages modal;
        QTest::mousePress(clicked, Qt::LeftButton);
        if (!quick)
            settle();
        QTest::mouseRelease(clicked, Qt::LeftButton);
        for (int i = 0; i < 3; ++i)
            settle();
        QCOMPARE(modal.said, QStringList{said});
        QCOMPARE(seen, QStringList());
        QVERIFY2(f->isVisible(), "the window closed");
        QVERIFY(f->resultLabel(1, 1)->text().isEmpty() && f->resultLabel(2, 1)->text().isEmpty());
        QVERIFY(!clicked->isDown());
        if (entry != QLatin1String("ComboPower"))
            QTRY_COMPARE(f->focusWidget(), static_cast<QWidget*>(edit));
    }

    // Input other than a click that acts on the window from a refused
    // entry gets the refusal alone as well: Return, which runs Calculate
    // (the default button) with the focus left in the entry; Close's
    // mnemonic (Alt+C), also typed at once after a click that left the
    // entry; the wheel over the refrigerant list, which takes the focus and
    // would turn the list. No search, the window and its refrigerant stay,
    // and the focus is back in the entry.
    void otherInputOnARefusedEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("input");
        const QString limits = QStringLiteral("Refer to suggestion in Application Limits !");
        const QString notANumber = QStringLiteral("The condensing temperature (SCT) \"abc\" is not a number.");
        const QString noVolt =
            QStringLiteral("The power supply \"abc\" gives no voltage from 1 to 32767 V (such as \"400V-3-50Hz\").");
        const QList<std::tuple<const char*, const char*, const char*, QString, const char*>> rows{
            {"SST -30, Return", "EditTE", "-30", limits, "Return"},
            {"SST 40, Return", "EditTE", "40", limits, "Return"},
            {"SCT abc, Return", "EditTC", "abc", notANumber, "Return"},
            {"supply abc, Return", "ComboPower", "abc", noVolt, "Return"},
            {"SST -30, Alt+C", "EditTE", "-30", limits, "Alt+C"},
            {"SST -30, a click on Print and Alt+C at once", "EditTE", "-30", limits, "click, Alt+C"},
            {"SST -30, wheel over the refrigerant list", "EditTE", "-30", limits, "wheel"}};
        for (const auto& [name, entry, text, said, input] : rows)
            QTest::newRow(name) << QString::fromLatin1(entry) << QString::fromLatin1(text) << said
                                << QString::fromLatin1(input);
    }
    void otherInputOnARefusedEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, text);
        QFETCH(QString, said);
        QFETCH(QString, input);
        std::unique_ptr<TfrmSelection> f(open(4));
        setText(f.get(), "EditCoolCapac", QStringLiteral("200"));
        f->bnCalculateClick();
        auto* refrigerants = child<QComboBox>(f.get(), "ComboRefrigerant");
        QVERIFY(refrigerants->count() > 1);
        const int refrigerant = refrigerants->currentIndex();
        QLineEdit* edit = typeIntoEntry(f.get(), entry, text);
        QVERIFY(edit);
        QWidget* entered = f->focusWidget();

        ModalBoxMessages modal;
        if (input == QLatin1String("Return")) {
            QTest::keyClick(entered, Qt::Key_Return);
        } else if (input == QLatin1String("wheel")) {
            QWheelEvent wheel(QPointF(10, 10), refrigerants->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            qApp->notify(refrigerants, &wheel);
        } else {
            if (input.startsWith(QLatin1String("click"))) {
                auto* print = child<QPushButton>(f.get(), "bnPrint");
                print->setEnabled(true);
                QTest::mouseClick(print, Qt::LeftButton);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        }
        // (A mnemonic clicks its button a moment later.)
        QTest::qWait(150);
        for (int i = 0; i < 3; ++i)
            settle();
        QCOMPARE(modal.said, QStringList{said});
        QVERIFY2(f->isVisible(), "the window closed");
        QCOMPARE(refrigerants->currentIndex(), refrigerant);
        QVERIFY(f->resultLabel(1, 0)->text().isEmpty() && f->resultLabel(2, 0)->text().isEmpty());
        QTRY_COMPARE(f->focusWidget(), entered);
        if (entry == QLatin1String("ComboPower"))
            QCOMPARE(edit->text(), child<QComboBox>(f.get(), "ComboPower")->itemText(0));
        else
            QCOMPARE(edit->text(), text);
    }

    // The hold ends with the refusal, however its saying ends: the next
    // click and keys act (into the entry, a value in range typed,
    // Calculate searches), also when the saying was stopped by an
    // exception.
    void inputActsAfterARefusal_data()
    {
        QTest::addColumn<bool>("sayingThrows");
        QTest::newRow("said") << false;
        QTest::newRow("saying throws") << true;
    }
    void inputActsAfterARefusal()
    {
        QFETCH(bool, sayingThrows);
        std::unique_ptr<TfrmSelection> f(open(4));
        setText(f.get(), "EditCoolCapac", QStringLiteral("200"));
        QLineEdit* sst = typeIntoEntry(f.get(), QStringLiteral("EditTE"), QStringLiteral("50"));
        QVERIFY(sst);
        auto* calc = child<QPushButton>(f.get(), "bnCalculate");
        {
            ModalBoxMessages modal(sayingThrows);
            QTest::mouseClick(calc, Qt::LeftButton);
            for (int i = 0; i < 3; ++i)
                settle();
            QCOMPARE(modal.said.value(0), QStringLiteral("Refer to suggestion in Application Limits !"));
        }
        QVERIFY(f->resultLabel(1, 0)->text().isEmpty());

        ModalBoxMessages modal;
        QTest::mouseClick(sst, Qt::LeftButton);
        settle();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sst));
        sst->selectAll();
        QTest::keyClicks(sst, QStringLiteral("0"));
        QCOMPARE(sst->text(), QStringLiteral("0"));
        QTest::mouseClick(calc, Qt::LeftButton);
        settle();
        QCOMPARE(modal.said, QStringList());
        QVERIFY(!f->resultLabel(1, 0)->text().isEmpty());
    }

    void everyEntryChangeWithdrawsTheResult_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("value");
        for (auto [entry, value] : QList<QPair<QString, QString>>{{"EditCoolCapac", "210"},
                                                                  {"EditTE", "4"},
                                                                  {"EditTC", "41"},
                                                                  {"EditLiquidTemp", "6"},
                                                                  {"EditSuctionSH", "6"},
                                                                  {"EditUsefulSH", "4"},
                                                                  {"EditDischTemp", "85"},
                                                                  {"ComboPower", "x"},
                                                                  {"ComboTGas", "1"},
                                                                  {"ComboTLiquid", "1"}})
            QTest::newRow(qPrintable(entry)) << entry << value;
    }
    void everyEntryChangeWithdrawsTheResult()
    {
        QFETCH(QString, entry);
        QFETCH(QString, value);
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(4));
        setText(f.get(), "EditCoolCapac", QStringLiteral("200"));
        f->bnCalculateClick();
        QVERIFY(!f->resultLabel(1, 1)->text().isEmpty());
        QVERIFY(child<QPushButton>(f.get(), "bnPrint")->isEnabled());

        if (auto* combo = f->findChild<QComboBox*>(entry); combo && !combo->isEditable()) {
            combo->setCurrentIndex(value.toInt());
            emit combo->activated(value.toInt());
        } else if (combo) {
            QTest::keyClicks(combo->lineEdit(), value);  // typed into the supply
        } else {
            setText(f.get(), qPrintable(entry), value);
        }
        QCOMPARE(msgs.count(), 0);
        for (int m = 1; m <= 2; ++m)
            QVERIFY2(f->resultLabel(m, 1)->text().isEmpty(), qPrintable(f->resultLabel(m, 1)->text()));
        QVERIFY(!child<QPushButton>(f.get(), "bnPrint")->isEnabled());
        QVERIFY(!child<QPushButton>(f.get(), "bnExport")->isEnabled());
    }

    // A vertex of the envelope of the refrigerant the window opens on (VD5:
    // R407C) whose TE is no number (a "nan" text): opening the window and,
    // after the window opened on whole tables, a search each name the
    // vertex by its refrigerant record, sequence and table, once, and no
    // result is shown.
    void aDamagedVertexIsNamedOnce()
    {
        MessageCapture msgs;
        QString error;
        QVERIFY2(openDemo(&error), qPrintable(error));
        TQuery& q = DMAllData().Query1;
        q.Open(QStringLiteral("select Ref_No from Ref_Kind where SerialNo = 4 and Ref_Kind = 'R407C'"));
        const QString refNo = q.Fields(0).AsString();
        q.Open(QStringLiteral("select TE from Ref_Range where Ref_No = ? and Sequence = 2"), {refNo});
        const QString whole = q.Fields(0).AsString();
        auto setTE = [&refNo](const QString& value) {
            DMAllData().Query1.ExecSQL(
                QStringLiteral("update Ref_Range set TE = %1 where Ref_No = ? and Sequence = 2").arg(value), {refNo});
        };
        const auto mended = qScopeGuard([&] {
            QVERIFY(openDemo());
            setTE(whole);
        });
        const QString expected = QStringLiteral(
                                     "The tables cannot be read: NAN is not a finite number (field 'TE' of "
                                     "the application-range vertex of Ref_No %1, Sequence 2 in Ref_Range)")
                                     .arg(refNo);
        setTE(QStringLiteral("'nan'"));
        {
            const std::unique_ptr<TfrmSelection> f(open(4));
            QCOMPARE(msgs.texts().filter(QStringLiteral("The tables cannot be read: ")), QStringList{expected});
        }

        setTE(whole);
        const std::unique_ptr<TfrmSelection> f(open(4));
        QCOMPARE(text(f.get(), "ComboRefrigerant"), QStringLiteral("R407C"));
        setText(f.get(), "EditCoolCapac", QStringLiteral("200"));
        setTE(QStringLiteral("'nan'"));
        msgs.clear();
        QTest::mouseClick(child<QPushButton>(f.get(), "bnCalculate"), Qt::LeftButton);
        QCOMPARE(msgs.texts(), QStringList{expected});
        QVERIFY(f->resultLabel(1, 0)->text().isEmpty());
        QVERIFY(f->resultLabel(2, 0)->text().isEmpty());
    }

    void seriesWithoutSearchSayItWhenOpened_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::newRow("DZ") << 131;
        QTest::newRow("GQII") << 121;
        QTest::newRow("GQII-V") << 122;
        QTest::newRow("GW") << 141;
        QTest::newRow("YD") << 151;
    }
    void seriesWithoutSearchSayItWhenOpened()
    {
        QFETCH(int, serialNo);
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(serialNo));
        // (A blend may bring its dew-point notice first.)
        const QString notCovered = QStringLiteral("The model selection does not cover the series ");
        QVERIFY2(msgs.last().startsWith(notCovered), qPrintable(msgs.texts().join('|')));
        const int shown = msgs.count();
        // No speed row, no Calculate.
        for (const char* name : {"lblRpm_Title", "lblRpm_Range", "EditRPM", "UpDownRPM", "lblRpm_Unit"})
            QVERIFY2(!child<QWidget>(f.get(), name)->isVisible(), name);
        QVERIFY(!child<QPushButton>(f.get(), "bnCalculate")->isEnabled());
        // A later activation or refrigerant change does not enable it.
        f->FormActivate();
        (void)f->ComboRefrigerantChange(false);
        QVERIFY(!child<QPushButton>(f.get(), "bnCalculate")->isEnabled());
        QCOMPARE(msgs.count(), shown);
        QCOMPARE(msgs.texts().filter(notCovered).size(), 1);
    }

    void guideVaneSeriesInImperialRatesItsDefaultsAndBracketsTheShownCapacity()
    {
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(31, 1));
        // The settings' 0.1 K superheats shown as 0.18 °F, the 1 K
        // subcooling as 1.8 °F.
        QCOMPARE(text(f.get(), "EditSuctionSH"), FloatToStr(1.8 * appState().ST_Superheat_Suction));
        QCOMPARE(text(f.get(), "EditUsefulSH"), FloatToStr(1.8 * appState().ST_Superheat_Useful));
        for (const char* subcooling : {"1.8", "9"}) {  // 1 K and 5 K
            setText(f.get(), "EditLiquidTemp", QString::fromLatin1(subcooling));
            for (const char* kbtu : {"1500", "2400", "3500"}) {
                setText(f.get(), "EditCoolCapac", QString::fromLatin1(kbtu));
                msgs.clear();
                f->bnCalculateClick();
                QVERIFY2(msgs.count() == 0, qPrintable(msgs.last()));
                const double wanted = StrToFloat(QString::fromLatin1(kbtu)).value();
                const auto below = StrToFloat(f->resultLabel(1, 1)->text());
                const auto above = StrToFloat(f->resultLabel(2, 1)->text());
                QVERIFY(below || above);
                if (below)
                    QVERIFY2(*below <= wanted, qPrintable(f->resultLabel(1, 1)->text() + " " + subcooling));
                if (above)
                    QVERIFY2(*above >= wanted, qPrintable(f->resultLabel(2, 1)->text() + " " + subcooling));
            }
        }
    }

    void imperialDisplay()
    {
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(4, 1));
        QCOMPARE(text(f.get(), "EditDischTemp"), QStringLiteral("176"));
        QCOMPARE(text(f.get(), "EditSuctionSH"), QStringLiteral("9"));
        QCOMPARE(text(f.get(), "EditUsefulSH"), QStringLiteral("9"));
        QCOMPARE(text(f.get(), "EditTE"), QStringLiteral("41"));
        QCOMPARE(text(f.get(), "EditTC"), QStringLiteral("104"));
        QCOMPARE(text(f.get(), "lbl_Temp_8"), QStringLiteral("Deg. F"));
        QCOMPARE(text(f.get(), "lbl_Capa_1"), QStringLiteral("kBTU"));
        QCOMPARE(text(f.get(), "lbl_Flow_2"), QStringLiteral("lb/h"));
        QCOMPARE(text(f.get(), "lbl_EER_1"), QStringLiteral("kBTU/kWh"));
        QCOMPARE(text(f.get(), "lbl_OilFlow"), QStringLiteral("GPM"));
        QVERIFY(text(f.get(), "lblSST_Range").endsWith(QStringLiteral(" Deg. F )")));

        // 41 °F = 5 °C lies inside the envelope: leaving the edit is quiet;
        // -40 °F lies below it: message, the focus back in the edit.
        msgs.clear();
        f->EditTEExit();
        QCOMPARE(msgs.count(), 0);
        setText(f.get(), "EditTE", QStringLiteral("-40"));
        f->EditTEExit();
        QCOMPARE(msgs.last(), QStringLiteral("Refer to suggestion in Application Limits !"));

        setText(f.get(), "EditTE", QStringLiteral("41"));
        setText(f.get(), "EditCoolCapac", QStringLiteral("600"));
        msgs.clear();
        f->bnCalculateClick();
        QCOMPARE(msgs.count(), 0);
        const double below = StrToFloat(f->resultLabel(1, 1)->text()).value_or(-1);
        const double above = StrToFloat(f->resultLabel(2, 1)->text()).value_or(-1);
        QVERIFY2(below <= 600 && 600 <= above, qPrintable(f->resultLabel(1, 1)->text()));
    }

    void exitChecksAtTheLimits()
    {
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(4));
        const SelectionLimits l = selectionLimits();
        struct Case {
            double value;
            bool message;
        };
        for (const Case& c : {Case{l.SelTEMin, false}, Case{l.SelTEMax, false}, Case{l.SelTEMin - 0.1, true},
                              Case{l.SelTEMax + 0.1, true}}) {
            setText(f.get(), "EditTE", FloatToStr(c.value));
            msgs.clear();
            f->EditTEExit();
            QCOMPARE(msgs.count(), c.message ? 1 : 0);
        }
        // Russian language files: the English text (there is no Russian
        // one), the traditional-Chinese one for "_TR".
        for (const char* suffix : {"_RUS", "_TR"}) {
            appState().LangSuffix = QString::fromLatin1(suffix);
            setText(f.get(), "EditTC", QStringLiteral("99"));
            msgs.clear();
            f->EditTCExit();
            QCOMPARE(msgs.texts(), QStringList{appState().LangSuffix == QLatin1String("_TR")
                                                   ? QStringLiteral("超出應用範圍 (參見各冷媒應用範圍)!")
                                                   : QStringLiteral("Refer to suggestion in Application Limits !")});
        }
        appState().LangSuffix = QStringLiteral("_eng");
    }

    // Under the Russian windows an SST or SCT outside the limits, left with
    // the Tab key, says why once (in English: the check has no Russian
    // text) and the focus goes back into the edit.
    void outOfRangeEntryLeftSaysWhyUnderRussianWindows_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::newRow("SST 90") << "EditTE"
                                << "90";
        QTest::newRow("SCT 99") << "EditTC"
                                << "99";
    }
    void outOfRangeEntryLeftSaysWhyUnderRussianWindows()
    {
        QFETCH(QString, entry);
        QFETCH(QString, text);
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(41, 0, 2));
        QCOMPARE(appState().LangSuffix, QStringLiteral("_RUS"));
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        auto* edit = f->findChild<QLineEdit*>(entry);
        QVERIFY(edit);
        edit->setFocus(Qt::OtherFocusReason);
        edit->setText(text);
        msgs.clear();
        QTest::keyClick(edit, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Refer to suggestion in Application Limits !")});
        QCOMPARE(msgs.entries().first().kind, MsgKind::Warning);
        QTRY_VERIFY(edit->hasFocus());
    }

    void entryModeConversionsAreTheirOwnInverse()
    {
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(4));
        auto* liquid = child<QComboBox>(f.get(), "ComboTLiquid");
        setText(f.get(), "EditLiquidTemp", QStringLiteral("5"));
        liquid->setCurrentIndex(1);
        f->ComboTLiquidChange();
        QVERIFY(!selectionState().SelLiquidIsSubcooling);
        const double t = StrToFloat(text(f.get(), "EditLiquidTemp")).value_or(0);
        QVERIFY2(t > 27 && t < 33, qPrintable(FloatToStr(t)));  // R407C at 40 °C SCT: bubble about 35 °C, 5 K below
        liquid->setCurrentIndex(0);
        f->ComboTLiquidChange();
        QCOMPARE(text(f.get(), "EditLiquidTemp"), QStringLiteral("5.0"));
        QVERIFY(selectionState().SelLiquidIsSubcooling);
        // An empty entry switches the mode without a text.
        setText(f.get(), "EditLiquidTemp", QString());
        liquid->setCurrentIndex(1);
        f->ComboTLiquidChange();
        QCOMPARE(text(f.get(), "EditLiquidTemp"), QString());
        QVERIFY(!selectionState().SelLiquidIsSubcooling);
        // The list follows the mode at the next activation.
        f->FormActivate();
        QCOMPARE(child<QComboBox>(f.get(), "ComboTLiquid")->currentIndex(), 1);
        child<QComboBox>(f.get(), "ComboTLiquid")->setCurrentIndex(0);
        f->ComboTLiquidChange();

        auto* gas = child<QComboBox>(f.get(), "ComboTGas");
        setText(f.get(), "EditTE", QStringLiteral("0"));
        setText(f.get(), "EditSuctionSH", QStringLiteral("5"));
        gas->setCurrentIndex(1);
        f->ComboTGasChange();
        QCOMPARE(text(f.get(), "EditSuctionSH"), QStringLiteral("5"));
        QVERIFY(!selectionState().SelSuctionIsSuperheat);
        setText(f.get(), "EditTE", QStringLiteral("-3"));
        gas->setCurrentIndex(0);
        f->ComboTGasChange();
        QCOMPARE(text(f.get(), "EditSuctionSH"), QStringLiteral("8"));
        // A text that is not a number: message, mode and list unchanged.
        setText(f.get(), "EditSuctionSH", QStringLiteral("x"));
        gas->setCurrentIndex(1);
        msgs.clear();
        f->ComboTGasChange();
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(gas->currentIndex(), 0);
        QVERIFY(selectionState().SelSuctionIsSuperheat);
    }

    void variableFrequencySeriesSpeedRow()
    {
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(41));
        QVERIFY(child<QLineEdit>(f.get(), "EditRPM")->isVisible());
        QCOMPARE(text(f.get(), "EditRPM"), QStringLiteral("60"));
        QCOMPARE(text(f.get(), "lblRpm_Unit"), QStringLiteral("Hz"));
        QCOMPARE(text(f.get(), "lblRpm_Title"), QStringLiteral("Frequency"));
        QCOMPARE(text(f.get(), "lblRpm_Range"), QStringLiteral("( 20 ~ 60 Hz )"));
        // The supplies with their frequency, as the rating form lists them
        // (the rating's speed range follows it).
        QCOMPARE(text(f.get(), "ComboPower"), QStringLiteral("380V-3-50Hz"));
        // The up-down steps the frequency by 10.
        auto* upDown = static_cast<SelUpDown*>(child<QWidget>(f.get(), "UpDownRPM"));
        upDown->click(false);
        QCOMPARE(text(f.get(), "EditRPM"), QStringLiteral("50"));

        setText(f.get(), "EditCoolCapac", QStringLiteral("130"));
        msgs.clear();
        f->bnCalculateClick();
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(f->resultLabel(1, 0)->text(), QStringLiteral("VD5-100AV"));
        QCOMPARE(f->resultLabel(2, 0)->text(), QStringLiteral("VD5-140AV"));
        f->grab().save(QStringLiteral("/tmp/selection_form_vf.png"));

        // Above the rated frequencies: message, the entry set to the limit.
        setText(f.get(), "EditRPM", QStringLiteral("85"));
        msgs.clear();
        f->bnCalculateClick();
        QCOMPARE(msgs.last(), QStringLiteral("Frequency is too high!\r\nFrequency high limit : 60 Hz"));
        QCOMPARE(text(f.get(), "EditRPM"), QStringLiteral("60"));
        QVERIFY(!child<QPushButton>(f.get(), "bnPrint")->isEnabled());
    }

    // A frequency 5 Hz beyond the range the selection's label shows is
    // refused by the same rule as on the rating form: the limit named, the
    // entry set to it, no figures, nothing to print or export.
    void frequencyOutsideTheShownRangeIsRefused_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("message");
        for (int serialNo : {41, 51}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 at 65 Hz").arg(serialNo)))
                << serialNo << "65"
                << "60"
                << "Frequency is too high!\r\nFrequency high limit : 60 Hz";
            QTest::newRow(qPrintable(QStringLiteral("%1 at 15 Hz").arg(serialNo)))
                << serialNo << "15"
                << "20"
                << "Frequency is too low!\r\nFrequency low limit : 20 Hz";
        }
    }
    void frequencyOutsideTheShownRangeIsRefused()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, typed);
        QFETCH(QString, limit);
        QFETCH(QString, message);
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(serialNo));
        QCOMPARE(text(f.get(), "lblRpm_Range"), QStringLiteral("( 20 ~ 60 Hz )"));
        setText(f.get(), "EditCoolCapac", QStringLiteral("130"));
        f->bnCalculateClick();
        QVERIFY(!f->resultLabel(2, 0)->text().isEmpty());
        QVERIFY(child<QPushButton>(f.get(), "bnPrint")->isEnabled());

        setText(f.get(), "EditRPM", typed);
        msgs.clear();
        f->bnCalculateClick();
        QCOMPARE(msgs.texts(), QStringList{message});
        QCOMPARE(text(f.get(), "EditRPM"), limit);
        for (int m = 1; m <= 2; ++m)
            for (int r = 0; r <= 13; ++r)
                QVERIFY(f->resultLabel(m, r)->text().isEmpty());
        QVERIFY(!child<QPushButton>(f.get(), "bnPrint")->isEnabled());
        QVERIFY(!child<QPushButton>(f.get(), "bnExport")->isEnabled());
    }

    void guideVaneSeriesSpeedRow()
    {
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(31));
        QCOMPARE(text(f.get(), "lblRpm_Title"), QStringLiteral("IGV position"));
        QCOMPARE(text(f.get(), "EditRPM"), QStringLiteral("100"));
        QVERIFY(child<QLineEdit>(f.get(), "EditRPM")->isReadOnly());
        QCOMPARE(text(f.get(), "lblRpm_Range"), QStringLiteral("( 10 ~ 100 % )"));
        // KJ defaults from the settings.
        QCOMPARE(text(f.get(), "EditSuctionSH"), FloatToStr(appState().ST_Superheat_Suction));
        QCOMPARE(text(f.get(), "EditLiquidTemp"), FloatToStr(appState().CT_SubCooling));
        auto* upDown = static_cast<SelUpDown*>(child<QWidget>(f.get(), "UpDownRPM"));
        upDown->click(true);
        QCOMPARE(text(f.get(), "EditRPM"), QStringLiteral("100"));
        for (int i = 0; i < 4; ++i)
            upDown->click(false);
        QCOMPARE(text(f.get(), "EditRPM"), QStringLiteral("60"));
        // A later activation (after a message box) keeps the opening.
        f->FormActivate();
        QCOMPARE(text(f.get(), "EditRPM"), QStringLiteral("60"));

        setText(f.get(), "EditCoolCapac", QStringLiteral("500"));
        msgs.clear();
        f->bnCalculateClick();
        QCOMPARE(msgs.count(), 0);
        QVERIFY(!f->resultLabel(2, 0)->text().isEmpty());
        const ReportPage page = BuildSelectionReport(*f);
        QCOMPARE(page.item(QStringLiteral("clbl_Input_10"))->text, QStringLiteral("IGV position"));
        QCOMPARE(page.item(QStringLiteral("lbl_Input_10"))->text, QStringLiteral("60 %"));
        f->grab().save(QStringLiteral("/tmp/selection_form_igv.png"));
    }

    // One model whose own rows cannot be read (a field of its row, its
    // power-factor curve, its factor far beyond any size, so that its
    // polynomials give no finite value) is left out of the search, and the
    // search goes on with the others. The required capacity is stepped up
    // over the models' range: every other model is found with the figures it
    // has on whole tables, the damaged one is never shown, and each Calculate
    // that meets it says so in one message (in the language of the message
    // setting, the input checks' rule). Damage the models share (a rating
    // point of the series group, the series' stored polynomials) ends every
    // search with one message and no results, as before.
    void aModelWithADamagedRowIsLeftOutOfTheSearch_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("model");  // the damaged model; empty: damage the models share
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("messageLangID");
        const struct {
            int serialNo;
            const char* model;
            const char* table;
            const char* field;
            const char* value;
            int messageLangID;
        } models[] = {
            {4, "VD5-140", "Model", "PF_X0", "'nan'", 1033},
            {91, "ZF-A250", "Model", "PF_X0", "'nan'", 1033},
            {91, "ZF-A160", "Model", "PF_s", "'nan'", 1028},
            {4, "VD5-280", "Model", "Q_Times", "1e308", 1033},
            {41, "VD5-140AV", "Model", "RPM_Limit_Hi", "'nan'", 1033},
            {41, "VD5-100AV", "Model", "Q_Times", "'nan'", 1033},
            {31, "KJ-300", "Model", "V_Ratio", "'nan'", 1033},
            {341, "KJV-200", "Model", "P_Times", "'nan'", 1033},
            {331, "KJ-300HP", "Model", "Q_Times", "'nan'", 1033},
        };
        for (const auto& r : models)
            QTest::addRow("%d %s %s %s", r.serialNo, r.model, r.field, r.value)
                << r.serialNo << QString::fromLatin1(r.model) << QString::fromLatin1(r.table)
                << QString::fromLatin1(r.field) << QString::fromLatin1(r.value)
                << Damage::ofModel(QString::fromLatin1(r.model)) << r.messageLangID;
        QTest::newRow("4 rating point CAPACITY 'nan'") << 4 << QString() << "Data"
                                                       << "CAPACITY"
                                                       << "'nan'"
                                                       << "Serial_Type = 0 and TE = 0 and TC = 40" << 1033;
        QTest::newRow("331 series' stored C0 'nan'") << 331 << QString() << "DataNEW"
                                                     << "C0"
                                                     << "'nan'"
                                                     << "ModelNo = 0" << 1033;
    }
    void aModelWithADamagedRowIsLeftOutOfTheSearch()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, model);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, rows);
        QFETCH(int, messageLangID);
        MessageCapture msgs;
        auto column = [](TfrmSelection* f, int m) {
            QStringList texts;
            for (int r = 0; r < 14; ++r)
                texts << f->resultLabel(m, r)->text();
            return texts;
        };
        auto calculate = [&msgs](TfrmSelection* f, double kw) {
            setText(f, "EditCoolCapac", FloatToStr(kw));
            msgs.clear();
            f->bnCalculateClick();
        };
        auto capacity = [](const QStringList& c) { return StrToFloat(c[1]).value_or(-1); };

        // Whole tables: each model's column, in table order, found by
        // stepping the requirement just past the model found last.
        QList<QStringList> clean;
        {
            std::unique_ptr<TfrmSelection> f(open(serialNo));
            double kw = 1;
            for (int step = 0; step < 20; ++step) {
                calculate(f.get(), kw);
                QVERIFY2(msgs.count() == 0, qPrintable(msgs.texts().join(" | ")));
                const QStringList upper = column(f.get(), 2);
                if (upper[0].isEmpty())
                    break;
                clean << upper;
                kw = capacity(upper) + 1;
            }
        }
        qsizetype damaged = model.isEmpty() ? clean.size() : -1;
        for (qsizetype i = 0; i < clean.size(); ++i)
            if (clean[i][0] == model)
                damaged = i;
        QVERIFY2(damaged >= 0 && clean.size() >= 2, qPrintable(model));

        // The requirements: below the smallest model, between each two, and
        // above the largest.
        QList<double> targets{capacity(clean.first()) / 2};
        for (qsizetype i = 0; i + 1 < clean.size(); ++i)
            targets << (capacity(clean[i]) + capacity(clean[i + 1])) / 2;
        targets << capacity(clean.last()) + 100;

        Damage damage(table, field, value, rows);
        std::unique_ptr<TfrmSelection> f(open(serialNo));
        appState().MessageLangID = messageLangID;
        const QString leftOut = messageLangID == 1033
                                    ? QStringLiteral("\n\nThe model %1 was left out of the search.").arg(model)
                                    : QStringLiteral("\n\n型號 %1 已排除於選型之外。").arg(model);
        const QStringList none(14, QString());
        for (double kw : targets) {
            calculate(f.get(), kw);
            const QString at = QStringLiteral("at %1 kW: ").arg(kw);
            QVERIFY2(msgs.count() <= 1, qPrintable(at + msgs.texts().join(" | ")));
            const QString said = msgs.last();
            QVERIFY2(msgs.count() == 0 || said.contains(QStringLiteral("(field '%1'").arg(field)),
                     qPrintable(at + said));
            if (model.isEmpty()) {
                // Damage the models share: one message, no results.
                QVERIFY2(msgs.count() == 1, qPrintable(at));
                QCOMPARE(msgs.entries().first().kind, MsgKind::Error);
                QCOMPARE(column(f.get(), 1), none);
                QCOMPARE(column(f.get(), 2), none);
                QVERIFY(!child<QPushButton>(f.get(), "bnPrint")->isEnabled());
                continue;
            }
            // The columns of the search on whole tables without the damaged
            // model, and whether its walk comes to that model.
            SelectionBracket b;
            b.target = kw * 1000;
            bool meets = true;
            for (qsizetype i = 0; i < clean.size(); ++i) {
                if (i == damaged)
                    continue;
                if (i < damaged && capacity(clean[i]) >= kw)
                    meets = false;
                if (b.take(static_cast<int>(i), capacity(clean[i]) * 1000))
                    break;
            }
            QCOMPARE(column(f.get(), 1), b.lower < 0 ? none : clean[b.lower]);
            QCOMPARE(column(f.get(), 2), b.upper < 0 ? none : clean[b.upper]);
            QVERIFY(f->resultLabel(1, 0)->text() != model && f->resultLabel(2, 0)->text() != model);
            QVERIFY2(child<QPushButton>(f.get(), "bnPrint")->isEnabled(), qPrintable(at));
            QVERIFY2(msgs.count() == (meets ? 1 : 0), qPrintable(at + msgs.texts().join(" | ")));
            if (!meets)
                continue;
            QCOMPARE(msgs.entries().first().kind, MsgKind::Warning);
            QVERIFY2(said.startsWith(QStringLiteral("The tables cannot be read: ")), qPrintable(at + said));
            QVERIFY2(said.endsWith(leftOut), qPrintable(at + said));
        }
    }

    // A supply row no supply can have (a voltage or frequency that is no
    // number, empty, zero or below): named with its model once when the
    // window lists the supplies, and left out of the list; the search on
    // each supply left gives what it gives on whole tables.
    void aDamagedSupplyRowIsNamedAndLeftOut_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("why");
        QTest::newRow("Volt nan") << "Volt"
                                  << "'nan'"
                                  << "Volt = 380"
                                  << "'nan' is not a valid integer value";
        QTest::newRow("Volt null") << "Volt"
                                   << "null"
                                   << "Volt = 380"
                                   << "an empty value is not accepted";
        QTest::newRow("Volt -380") << "Volt"
                                   << "-380"
                                   << "Volt = 380"
                                   << "'-380' is outside the accepted range 1 to 32767";
        QTest::newRow("Volt 0") << "Volt"
                                << "0"
                                << "Volt = 380"
                                << "'0' is outside the accepted range 1 to 32767";
        QTest::newRow("Hz null") << "Hz"
                                 << "null"
                                 << "Volt = 460"
                                 << "an empty value is not accepted";
        QTest::newRow("Hz 0") << "Hz"
                              << "0"
                              << "Volt = 380"
                              << "'0' is outside the accepted range 10 to 99";
    }
    void aDamagedSupplyRowIsNamedAndLeftOut()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, rows);
        QFETCH(QString, why);
        MessageCapture msgs;
        auto columns = [](TfrmSelection* f) {
            QStringList texts;
            for (int m = 1; m <= 2; ++m)
                for (int r = 0; r < 14; ++r)
                    texts << f->resultLabel(m, r)->text();
            return texts;
        };
        auto supplies = [](TfrmSelection* f) {
            auto* c = child<QComboBox>(f, "ComboPower");
            QStringList items;
            for (int i = 0; i < c->count(); ++i)
                items << c->itemText(i);
            return items;
        };
        auto search = [&msgs, &columns](TfrmSelection* f, const QString& supply) {
            auto* c = child<QComboBox>(f, "ComboPower");
            c->setCurrentIndex(c->findText(supply));
            setText(f, "EditCoolCapac", QStringLiteral("250"));
            msgs.clear();
            f->bnCalculateClick();
            return msgs.count() == 0 ? columns(f) : msgs.texts();
        };
        const QString damagedVolt = rows.mid(rows.indexOf(QLatin1Char('=')) + 2);
        QStringList cleanSupplies;
        QHash<QString, QStringList> cleanColumns;
        {
            std::unique_ptr<TfrmSelection> f(open(4));
            cleanSupplies = supplies(f.get());
            QCOMPARE(cleanSupplies.size(), 3);
            for (const QString& supply : cleanSupplies) {
                cleanColumns[supply] = search(f.get(), supply);
                QVERIFY2(!cleanColumns[supply].value(0).isEmpty() && !cleanColumns[supply].value(0).contains(' '),
                         qPrintable(cleanColumns[supply].join(QLatin1Char('|'))));
            }
        }
        Damage damage(QStringLiteral("Power"), field, value, rows);
        msgs.clear();
        std::unique_ptr<TfrmSelection> f(open(4));
        QCOMPARE(msgs.count(), 1);
        QVERIFY2(msgs.last().contains(QStringLiteral("%1 (field '%2' of a 'Power' row of the model '").arg(why, field)),
                 qPrintable(msgs.last()));
        QStringList left = cleanSupplies;
        left.removeIf([&](const QString& s) { return s.startsWith(damagedVolt + QLatin1Char('V')); });
        QCOMPARE(left.size(), 2);
        QCOMPARE(supplies(f.get()), left);
        for (const QString& supply : left)
            QCOMPARE(search(f.get(), supply), cleanColumns.value(supply));
    }

    // Every supply row damaged alike: named once, and Calculate searches on
    // no supply (the default voltage an empty supply text would take) but
    // says why; a supply the user types is searched on.
    void noUsableSupplyIsNotSearchedOn()
    {
        MessageCapture msgs;
        QStringList typedColumns;
        {
            std::unique_ptr<TfrmSelection> f(open(4));
            child<QComboBox>(f.get(), "ComboPower")->setEditText(QStringLiteral("400V-3-50Hz"));
            setText(f.get(), "EditCoolCapac", QStringLiteral("250"));
            msgs.clear();
            f->bnCalculateClick();
            QVERIFY2(msgs.count() == 0, qPrintable(msgs.texts().join(" | ")));
            typedColumns << f->resultLabel(1, 0)->text() << f->resultLabel(2, 0)->text();
            QVERIFY(!typedColumns.first().isEmpty());
        }
        Damage damage(QStringLiteral("Power"), QStringLiteral("Volt"), QStringLiteral("null"),
                      QStringLiteral("Volt is not null"));
        msgs.clear();
        std::unique_ptr<TfrmSelection> f(open(4));
        QCOMPARE(msgs.count(), 1);
        const QString named = msgs.last();
        QVERIFY2(named.contains(QStringLiteral("an empty value is not accepted (field 'Volt' of a 'Power' row")),
                 qPrintable(named));
        QCOMPARE(child<QComboBox>(f.get(), "ComboPower")->count(), 0);
        setText(f.get(), "EditCoolCapac", QStringLiteral("250"));
        for (int press = 0; press < 2; ++press) {
            msgs.clear();
            f->bnCalculateClick();
            QCOMPARE(msgs.texts(), QStringList{named});
            QVERIFY(f->resultLabel(1, 0)->text().isEmpty() && f->resultLabel(2, 0)->text().isEmpty());
            QVERIFY(!child<QPushButton>(f.get(), "bnPrint")->isEnabled());
        }
        child<QComboBox>(f.get(), "ComboPower")->setEditText(QStringLiteral("400V-3-50Hz"));
        msgs.clear();
        f->bnCalculateClick();
        QVERIFY2(msgs.count() == 0, qPrintable(msgs.texts().join(" | ")));
        QCOMPARE((QStringList{f->resultLabel(1, 0)->text(), f->resultLabel(2, 0)->text()}), typedColumns);
    }

    void leavingSetsTheCloseAllFlag()
    {
        MessageCapture msgs;
        TfrmSelection* f = open(4);
        f->setAttribute(Qt::WA_DeleteOnClose, true);
        QPointer<TfrmSelection> guard(f);
        appState().CloseAllRequested = false;
        QTest::mouseClick(child<QPushButton>(f, "bnClose"), Qt::LeftButton);
        QVERIFY(appState().CloseAllRequested);
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!frmSelection());

        f = open(4);
        f->setAttribute(Qt::WA_DeleteOnClose, true);
        guard = f;
        f->bnBackClick();
        QVERIFY(!appState().CloseAllRequested);
        QTRY_VERIFY(guard.isNull());
    }

    void exportFillsACopyOfTheTemplate()
    {
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(41));
        setText(f.get(), "EditCoolCapac", QStringLiteral("200"));
        f->bnCalculateClick();
        QVERIFY(!f->resultLabel(1, 0)->text().isEmpty());
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("my selection.xls"));

        // Without the language's template: a message, nothing written.
        const QString templ = appState().AppDir + QStringLiteral("sourceSelection_eng.xls");
        QFile::remove(templ);
        msgs.clear();
        QVERIFY(!ExportSelection(f.get(), target));
        QVERIFY(msgs.last().contains(QStringLiteral("sourceSelection_eng.xls")));
        QVERIFY(!QFile::exists(target));

        XlsxFixtureSheet sheet;
        sheet.name = QStringLiteral("Selection");
        sheet.cells = {{1, 1, QStringLiteral("Selection"), XlsxBold}, {23, 3, QStringLiteral("Model :")}};
        QVERIFY(writeXlsxFixture(templ, {sheet}));
        msgs.clear();
        QVERIFY2(ExportSelection(f.get(), target), qPrintable(msgs.last()));
        const auto book = ExcelWorkbook::load(target);
        QVERIFY(book);
        QCOMPARE(book->cellText(0, 1, 1), QStringLiteral("Selection"));  // the template's own cells stay
        QCOMPARE(book->cellText(0, 9, 5), QStringLiteral("R134a  "));
        QCOMPARE(book->cellText(0, 10, 5), QStringLiteral("200  kW"));
        QCOMPARE(book->cellText(0, 12, 5), QStringLiteral("5  Deg. C"));
        QCOMPARE(book->cellText(0, 14, 3), QStringLiteral("Liquid subcooling :"));
        QCOMPARE(book->cellText(0, 18, 3), QStringLiteral("Frequency"));
        QCOMPARE(book->cellText(0, 18, 5), text(f.get(), "EditRPM") + QStringLiteral(" Hz"));
        QCOMPARE(book->cellText(0, 23, 4), QLatin1Char(' ') + f->resultLabel(1, 0)->text() + QStringLiteral("  "));
        QCOMPARE(book->cellText(0, 24, 6), QLatin1Char(' ') + f->resultLabel(2, 1)->text() + QStringLiteral("  kW"));

        // No second model: " - - - -" in its column.
        setText(f.get(), "EditCoolCapac", QStringLiteral("100000"));
        f->bnCalculateClick();
        QVERIFY(f->resultLabel(2, 0)->text().isEmpty());
        QVERIFY(ExportSelection(f.get(), target));
        const auto again = ExcelWorkbook::load(target);
        QVERIFY(again);
        QCOMPARE(again->cellText(0, 23, 6), QStringLiteral(" - - - -"));
        QFile::remove(templ);
    }

    // A result the link refuses stops the export: the link's message, not
    // "saved", and the earlier export stays as it was with no other file
    // beside it.
    void aFailedExportKeepsTheEarlierExport()
    {
        MessageCapture msgs;
        std::unique_ptr<TfrmSelection> f(open(41));
        setText(f.get(), "EditCoolCapac", QStringLiteral("200"));
        f->bnCalculateClick();
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("selection.xlsx"));
        const QString templ = appState().AppDir + QStringLiteral("sourceSelection_eng.xls");
        XlsxFixtureSheet sheet;
        sheet.name = QStringLiteral("Selection");
        sheet.cells = {{1, 1, QStringLiteral("Selection"), XlsxBold}};
        QVERIFY(writeXlsxFixture(templ, {sheet}));
        QVERIFY(ExportSelection(f.get(), target));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray earlier = file.readAll();
        file.close();

        f->resultLabel(1, 0)->setText(QString(40000, u'9'));
        msgs.clear();
        QVERIFY(!ExportSelection(f.get(), target));
        QCOMPARE(msgs.count(), 1);
        QVERIFY2(msgs.last().contains(QStringLiteral("not accepted")), qPrintable(msgs.last()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == earlier);
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("selection.xlsx")});
        QFile::remove(templ);
    }

    void openedFromTheStartMenu()
    {
        // The start menu of the main series VD5 with its second row
        // (VD5-AV) chosen: SELECTION opens the window on that series.
        MessageCapture msgs;
        resetSelectionLayerState();
        QString error;
        QVERIFY2(openDemo(&error), qPrintable(error));
        AppState& st = appState();
        st.MainSerialName = QStringLiteral("VD5");
        st.SerialNo = 4;
        st.Serial_Type = 0;
        registerStartMenuChild(StartMenuChild::Selection,
                               [](QWidget* parent) -> QWidget* { return new TfrmSelection(parent); });
        QPointer<TfrmTitle> menu = new TfrmTitle;
        menu->show();
        auto* list = menu->findChild<QComboBox*>(QStringLiteral("ComboKJ_option"));
        const int row = list->findText(QStringLiteral("VD5-AV"));
        QVERIFY(row >= 0);
        list->setCurrentIndex(row);
        menu->ComboKJ_optionChange();
        int serialSeen = 0;
        QString upperModel;
        QTimer::singleShot(0, [&] {
            TfrmSelection* f = frmSelection();
            if (!f)
                return;
            serialSeen = appState().SerialNo;
            f->findChild<QLineEdit*>(QStringLiteral("EditCoolCapac"))->setText(QStringLiteral("130"));
            f->bnCalculateClick();
            upperModel = f->resultLabel(2, 0)->text();
            f->bnCloseClick();
        });
        menu->bnSelectionClick();
        QCOMPARE(serialSeen, 41);
        QVERIFY2(!upperModel.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QTRY_VERIFY(menu.isNull() || !menu->isVisible());
        delete menu.data();
        registerStartMenuChild(StartMenuChild::Selection, {});
    }

    void cleanupTestCase() { resetSelectionLayerState(); }
};

// The program's application object: an exception that escapes a handler
// is caught where the event is delivered and the program goes on.
int main(int argc, char** argv)
{
    TGuardedApplication app(argc, argv);
    SelectionFormTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "form_selection.moc"
