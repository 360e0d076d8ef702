// The data-maintenance window: grids on the tables, master/detail, the
// rating-point filter, the supply copy, the part-load edits, the menu
// editors and switches, and the hooks that open the window and the imports.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/data/datamodule.h"
#include "fixtures/fixturedb.h"
#include "fixtures/modalfocus.h"
#include "shell/about.h"
#include "shell/dataimports.h"
#include "shell/datainput.h"
#include "shell/dbgrid.h"
#include "shell/formwidgets.h"
#include "shell/guimessages.h"
#include "shell/inputbox.h"
#include "shell/password.h"
#include "shell/tuningconstants.h"
#include "shell/workbook/excel.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Rows of a table as they are on disk, read through a connection of its
// own: each row's fields joined by '|', in the table's insertion order.
QStringList onDisk(const QString& dbPath, const QString& sql)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(sql);
            while (q.next()) {
                QStringList f;
                for (int i = 0; i < q.record().count(); ++i)
                    f << (q.value(i).isNull() ? QString() : q.value(i).toString());
                rows << f.join(QLatin1Char('|'));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return rows;
}

void clickNavigator(TfrmDataInput* w, const char* navigator, const char* button)
{
    auto* nav = w->findChild<TDBNavigator*>(QString::fromLatin1(navigator));
    QVERIFY2(nav, navigator);
    QToolButton* b = nav->button(QString::fromLatin1(button));
    QVERIFY2(b, button);
    b->click();
}

// Types a text into a cell as the user does: the cell's editor opens, the
// text replaces its contents, Return confirms it.
void typeInto(TDBGrid* grid, int row, const QString& field, const QString& text)
{
    const int col = grid->columnOf(field);
    QVERIFY2(col >= 0, qPrintable(field));
    const QModelIndex idx = grid->model()->index(row, col);
    grid->setCurrentIndex(idx);
    grid->edit(idx);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(idx));
    QVERIFY2(editor, "no cell editor");
    editor->selectAll();
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the delegate commits after the key
    QApplication::processEvents();  // a refusal is said once the editor has closed
    // Taken, the text closes the editor; refused, it is back in the cell's
    // editor.
    editor = qobject_cast<QLineEdit*>(grid->indexWidget(idx));
    QVERIFY(!editor || editor->text() == text);
}

// Drops a refused text the cell's editor holds again, as Escape does.
void dropRefusedText(TDBGrid* grid, const QString& text)
{
    QLineEdit* editor = nullptr;
    QTRY_VERIFY((editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()))) != nullptr);
    QCOMPARE(editor->text(), text);
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!grid->indexWidget(grid->currentIndex()));
}

QStringList column(TDBGrid* grid, const QString& field)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->cellText(r, field);
    return out;
}

// Chooses a row of a grid as a click does (the column stays).
void chooseRow(TDBGrid* grid, int row)
{
    int col = grid->currentIndex().isValid() ? grid->currentIndex().column() : -1;
    for (int c = 0; col < 0 || grid->isColumnHidden(col); ++c)
        col = c;
    grid->setCurrentIndex(grid->model()->index(row, col));
}

// Messages as a desktop shows them: each one a modal message box, owned as
// the program owns its boxes, that takes the activation and the focus from
// the window it is said over while it is up; its OK closes it, and then the
// window manager gives the activation back to the window that had it (the
// focus goes back to that window's grid or cell editor). Records each text
// with whether the box's owner was a window being closed or one that frees
// itself on close.
class DesktopMessages {
public:
    struct Said {
        QString text;
        bool ownerCloses;
    };
    DesktopMessages()
        : m_scope([this](const QString& text, MsgKind, const QString&) {
              show(text);
              return MsgAnswer::Ok;
          })
    {}
    QList<Said> said;
    QStringList texts() const
    {
        QStringList out;
        for (const Said& s : said)
            out << s.text;
        return out;
    }
    // Lets the window system's events run until `window` is active again
    // (or gone: a window that frees itself on close may go while they run).
    template <typename W>
    static bool settle(const QPointer<W>& window)
    {
        QApplication::processEvents();
        return !window || !window->isVisible() || QTest::qWaitForWindowActive(window);
    }

private:
    void show(const QString& text)
    {
        QPointer<QWidget> under = QApplication::activeWindow();
        QWidget* owner = MessageBoxParent();
        said.append({text, owner && (owner->testAttribute(Qt::WA_DeleteOnClose) || !owner->isVisible())});
        QMessageBox box(QMessageBox::Critical, QStringLiteral("message"), text, QMessageBox::Ok, owner);
        // OK once the box has the activation (or after a bounded number of
        // looks, should the window system never give it).
        int looks = 0;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            if (QApplication::activeWindow() == &box || ++looks > 200)
                box.accept();
        });
        QTimer::singleShot(0, &box, [&box, &poll] {
            box.activateWindow();
            poll.start();
        });
        box.exec();
        if (under)
            QTimer::singleShot(0, under, [under] {
                if (under && under->isVisible())
                    under->activateWindow();
            });
    }
    MessageSinkScope m_scope;
};

}  // namespace

class FormDataInput : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<FixtureDb> db;
    QPointer<TfrmDataInput> w;
    std::unique_ptr<MessageCapture> messages;

    void openDatabase(int extraSupplies = 0)
    {
        db = std::make_unique<FixtureDb>();
        db->add("Param", {"Version", "Version2", "BuildDate", "Set_Unit", "int_Lang", "PassWord"},
                {{"3.2", "3.2.1", "2024-05-01", 0, 0, "pw"}});
        db->add("Serial", {"SerialName", "SerialNo", "MainSerialName"},
                {{"RC2-A", 11, "RC2"}, {"VD5-AV", 41, "VD5"}, {"GQ-A", 101, "GQ"}});
        db->add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No", "K_Value", "SH", "SC"},
                {{11, "R22", 1, 1.18, 5, 0}, {11, "R134a", 2, 1.1, 5, 0}, {41, "R407C", 3, 1.14, 10, 2}});
        db->add("Model", {"RefNo", "ModelName", "ModelSerial", "ModelNo", "V_Ratio", "PF_X0"},
                {{1, "M1", 1, 10, 1.5, 0.5},
                 {1, "M2", 2, 11, 1.6, 0.25},
                 {2, "M3", 1, 12, 1.7, 0},
                 {3, "M4", 1, 13, 1.8, 0}});
        QList<QVariantList> power = {{10, 50, 380}, {10, 60, 460}, {11, 50, 400}, {11, 50, 400}, {13, 50, 415}};
        for (int i = 0; i < extraSupplies; ++i)
            power.append({10, 50, 1000 + i});
        db->add("Power", {"ModelNo", "Hz", "Volt"}, power);
        db->add("Ref_Range", {"Ref_No", "Sequence", "TE", "TC"},
                {{1, 1, -10, 20}, {1, 2, -10, 55}, {1, 3, 10, 55}, {3, 1, -20, 25}});
        db->add("Ref_Range_7", {"Ref_No", "Sequence", "TE", "TC"}, {{3, 1, -21, 26}, {1, 1, -11, 21}});
        db->add("Ref_Range_8", {"Ref_No", "Sequence", "TE", "TC"}, {{3, 1, -22, 27}});
        db->add("KJ_Range_100", {"Ref_No", "ModelName", "Sequence", "TE", "TC"}, {{1, "M1", 1, 0, 30}});
        db->add("KJ_Range_30", {"Ref_No", "ModelName", "Sequence", "TE", "TC"},
                {{1, "M1", 1, 3, 33}, {1, "M1", 2, 4, 34}});
        QList<QVariantList> data;
        for (int t : {0, 0, 1, 2, 3, 33, 4, 5, 8, 9, 10, 10, 10, 101})
            data.append({t, "R22", -5, 40, 50, 100, 20});
        db->add("Data", {"Serial_Type", "REFRI", "TE", "TC", "RPM", "CAPACITY", "POWER"}, data);
        db->add("DataNEW", {"Ref_No", "ModelNo", "Performance", "RPMIGV", "C0"}, {{1, 10, "Q", 100, 1.25}});
        QVERIFY2(db->open(), qPrintable(db->error()));
    }

    void openWindow()
    {
        w = new TfrmDataInput;
        w->show();
        w->FormActivate();
    }

private slots:
    void init()
    {
        resetAppState();
        resetDataInputUnitState();
        messages = std::make_unique<MessageCapture>();
        openDatabase();
        openWindow();
    }
    void cleanup()
    {
        delete w;
        messages.reset();
        db.reset();
        destroyPasswordWindows();
    }

    void gridsShowTheirTables()
    {
        QCOMPARE(column(w->DBGrid1, "SerialName"), (QStringList{"RC2-A", "VD5-AV", "GQ-A"}));
        QCOMPARE(column(w->DBGrid7, "Ref_Kind"), (QStringList{"R22", "R134a"}));
        QCOMPARE(column(w->grdModel, "ModelName"), (QStringList{"M1", "M2"}));
        QCOMPARE(column(w->DBGrid3, "Volt"), (QStringList{"380", "460"}));
        QCOMPARE(column(w->DBGrid4, "TC"), (QStringList{"20", "55", "55"}));
        QCOMPARE(column(w->DBGrid_KJ, "TC"), (QStringList{"30"}));
        QCOMPARE(w->DBGrid2->model()->rowCount(), 14);
        QCOMPARE(column(w->DBGrid8, "C0"), (QStringList{"1.25"}));
        // Titles and the power-factor coefficients' format.
        QAbstractItemModel* m = w->grdModel->model();
        QCOMPARE(m->headerData(w->grdModel->columnOf("ModelName"), Qt::Horizontal).toString(), QStringLiteral("機型"));
        QCOMPARE(m->headerData(w->grdModel->columnOf("PF_X9"), Qt::Horizontal).toString(),
                 QStringLiteral("功因函數(X9)"));
        QCOMPARE(w->grdModel->cellText(0, "PF_X0"), QStringLiteral("0.5000000000000"));
        QVERIFY(w->grdModel->isColumnHidden(w->grdModel->columnOf("ModelNo")));
        // PF_X9 .. PF_X0 stand in descending order.
        QHeaderView* h = w->grdModel->horizontalHeader();
        QVERIFY(h->visualIndex(w->grdModel->columnOf("PF_X9")) < h->visualIndex(w->grdModel->columnOf("PF_X0")));
        QCOMPARE(h->visualIndex(w->grdModel->columnOf("ModelSerial")), 0);
    }

    // Every column is as wide as its title and the texts it shows (a long
    // model name, a rating point with all its digits), also after an edit;
    // the small grids leave no part of their width empty; a width the user
    // sets stays.
    void gridsSizeTheirColumnsToTheirContent()
    {
        auto fits = [](TDBGrid* g, const char* field) {
            const int col = g->columnOf(QString::fromLatin1(field));
            int need = g->horizontalHeader()->fontMetrics().horizontalAdvance(
                g->model()->headerData(col, Qt::Horizontal).toString());
            for (int r = 0; r < g->model()->rowCount(); ++r)
                need = std::max(need,
                                QFontMetrics(g->font()).horizontalAdvance(g->cellText(r, QString::fromLatin1(field))));
            const int width = g->columnWidth(col);
            if (width <= need)
                qWarning("%s: %s is %d wide for %d", qPrintable(g->objectName()), field, width, need);
            return width > need;
        };
        typeInto(w->grdModel, 0, "ModelName", "VD5-1400AVI-HIGHLIFT");
        QVERIFY(w->grdModel->post());
        typeInto(w->DBGrid2, 0, "CAPACITY", "45.3787123456789");
        QVERIFY(w->DBGrid2->post());
        QApplication::processEvents();
        for (const char* f : {"ModelName", "PF_X0", "Q_Times", "Std_50Hz_Volume"})
            QVERIFY2(fits(w->grdModel, f), f);
        for (const char* f : {"CAPACITY", "POWER", "REFRI", "TE"})
            QVERIFY2(fits(w->DBGrid2, f), f);
        for (const char* f : {"C0", "Performance", "Tem"})
            QVERIFY2(fits(w->DBGrid8, f), f);
        for (TDBGrid* g : {w->DBGrid1, w->DBGrid7, w->DBGrid3, w->DBGrid4}) {
            int sum = 0;
            QHeaderView* h = g->horizontalHeader();
            for (int c = 0; c < h->count(); ++c)
                if (!g->isColumnHidden(c))
                    sum += h->sectionSize(c);
            QVERIFY2(sum >= g->viewport()->width() - 2, qPrintable(g->objectName()));
        }
        QVERIFY(fits(w->DBGrid1, "SerialName"));
        QVERIFY(fits(w->DBGrid7, "Ref_Kind"));
        // The user's width.
        const int col = w->grdModel->columnOf("ModelName");
        w->grdModel->horizontalHeader()->resizeSection(col, 33);
        w->grdModel->refresh();
        QCOMPARE(w->grdModel->columnWidth(col), 33);
    }

    // An edit typed into a grid is on disk once the row is posted: by the
    // navigator, by moving to another row, or by closing the window.
    void editInEachGridIsOnDisk_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("navigator");  // "": posted by closing the window
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("series") << "DBGrid1"
                                << "DBNavigator1" << 0 << "SerialName"
                                << "RC2-B"
                                << "select SerialName from Serial order by rowid"
                                << QStringList{"RC2-B", "VD5-AV", "GQ-A"};
        QTest::newRow("refrigerant") << "DBGrid7"
                                     << "DBNavigator7" << 1 << "K_Value"
                                     << "1.105"
                                     << "select K_Value from Ref_Kind where Ref_No=2" << QStringList{"1.105"};
        QTest::newRow("model") << "grdModel"
                               << "DBNavigator4" << 1 << "V_Ratio"
                               << "1.65"
                               << "select V_Ratio from Model where ModelNo=11" << QStringList{"1.65"};
        QTest::newRow("power factor coefficient")
            << "grdModel"
            << "DBNavigator4" << 0 << "PF_X9"
            << "-2.5E-3"
            << "select PF_X9 from Model where ModelNo=10" << QStringList{"-0.0025"};
        QTest::newRow("supplies") << "DBGrid3"
                                  << "DBNavigator5" << 1 << "Volt"
                                  << "480"
                                  << "select Volt from Power where ModelNo=10 order by rowid"
                                  << QStringList{"380", "480"};
        QTest::newRow("envelope A") << "DBGrid4"
                                    << "DBNavigator2" << 2 << "TE"
                                    << "12.5"
                                    << "select TE from Ref_Range where Ref_No=1 order by Sequence"
                                    << QStringList{"-10", "-10", "12.5"};
        QTest::newRow("envelope B") << "DBGrid5"
                                    << "DBNavigator6" << 0 << "TC"
                                    << "22"
                                    << "select TC from Ref_Range_7 order by rowid" << QStringList{"26", "22"};
        QTest::newRow("KJ envelope") << "DBGrid_KJ"
                                     << "DBNavigator9" << 0 << "TC"
                                     << "31"
                                     << "select TC from KJ_Range_100" << QStringList{"31"};
        QTest::newRow("rating points") << "DBGrid2"
                                       << "DBNavigator3" << 0 << "CAPACITY"
                                       << "55.5"
                                       << "select CAPACITY from Data where rowid<=2 order by rowid"
                                       << QStringList{"55.5", "100"};
        QTest::newRow("stored polynomials") << "DBGrid8"
                                            << "" << 0 << "C0"
                                            << "2.5"
                                            << "select C0 from DataNEW" << QStringList{"2.5"};
    }
    void editInEachGridIsOnDisk()
    {
        QFETCH(QString, grid);
        QFETCH(QString, navigator);
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        auto* g = w->findChild<TDBGrid*>(grid);
        QVERIFY(g);
        typeInto(g, row, field, text);
        QVERIFY(onDisk(db->dbPath(), sql) != expected);  // pending until posted
        if (navigator.isEmpty())
            QVERIFY(w->close());
        else
            clickNavigator(w, qPrintable(navigator), "Post");
        QCOMPARE(onDisk(db->dbPath(), sql), expected);
        QCOMPARE(messages->count(), 0);
    }

    void movingToAnotherRowPosts()
    {
        typeInto(w->DBGrid2, 0, "POWER", "21.5");
        chooseRow(w->DBGrid2, 3);
        QCOMPARE(onDisk(db->dbPath(), "select POWER from Data where rowid=1"), QStringList{"21.5"});
        QCOMPARE(w->DBGrid2->currentIndex().row(), 3);
        QCOMPARE(DMAllData().tbData.RecNo(), 4);
    }

    // A change left pending in one grid is posted, not lost, when another
    // grid writes.
    void pendingEditSurvivesAnotherGridsPost()
    {
        typeInto(w->grdModel, 0, "V_Ratio", "2.5");
        typeInto(w->DBGrid3, 0, "Volt", "390");
        clickNavigator(w, "DBNavigator5", "Post");
        QCOMPARE(onDisk(db->dbPath(), "select V_Ratio from Model where ModelNo=10"), QStringList{"2.5"});
        QCOMPARE(onDisk(db->dbPath(), "select Volt from Power where ModelNo=10 order by rowid"),
                 (QStringList{"390", "460"}));
        QCOMPARE(w->grdModel->cellText(0, "V_Ratio"), QStringLiteral("2.5"));
        QCOMPARE(messages->count(), 0);
    }

    void cancelDropsTheEdit()
    {
        typeInto(w->grdModel, 0, "ModelName", "M1X");
        QCOMPARE(w->grdModel->cellText(0, "ModelName"), QStringLiteral("M1X"));
        clickNavigator(w, "DBNavigator4", "Cancel");
        QCOMPARE(w->grdModel->cellText(0, "ModelName"), QStringLiteral("M1"));
        QVERIFY(w->close());
        QCOMPARE(onDisk(db->dbPath(), "select ModelName from Model where ModelNo=10"), QStringList{"M1"});
    }

    void refusedTextKeepsTheCell_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("comma") << "DBGrid3"
                               << "Hz"
                               << "5,0"
                               << "is not a valid";
        QTest::newRow("smallint range") << "DBGrid3"
                                        << "Volt"
                                        << "40000"
                                        << "out of the range";
        QTest::newRow("not a number") << "DBGrid3"
                                      << "Hz"
                                      << "fifty"
                                      << "is not a valid";
        QTest::newRow("huge integer") << "DBGrid3"
                                      << "Volt"
                                      << "99999999999999999999"
                                      << "not a valid integer";
        QTest::newRow("overflow") << "DBGrid2"
                                  << "TE"
                                  << "1e400"
                                  << "not a valid floating point value";
        QTest::newRow("infinity") << "DBGrid2"
                                  << "TC"
                                  << "inf"
                                  << "not a valid floating point value";
        QTest::newRow("nan") << "DBGrid2"
                             << "TC"
                             << "nan"
                             << "not a valid floating point value";
        // Rating points and polynomial sets take what the imports take.
        QTest::newRow("TE 1e308") << "DBGrid2"
                                  << "TE"
                                  << "1e308"
                                  << "outside the accepted range -100 to 200 of field 'TE'";
        QTest::newRow("RPM 1e300") << "DBGrid2"
                                   << "RPM"
                                   << "1E300"
                                   << "outside the accepted range 0 to 100000";
        QTest::newRow("negative capacity") << "DBGrid2"
                                           << "CAPACITY"
                                           << "-1"
                                           << "outside the accepted range 0 to";
        QTest::newRow("negative power") << "DBGrid2"
                                        << "POWER"
                                        << "-0.5"
                                        << "outside the accepted range 0 to";
        QTest::newRow("negative speed of a set") << "DBGrid8"
                                                 << "RPMIGV"
                                                 << "-90"
                                                 << "outside the accepted range 0 to";
        QTest::newRow("empty TE") << "DBGrid2"
                                  << "TE"
                                  << ""
                                  << "Field 'TE' cannot be empty";
        QTest::newRow("blank POWER") << "DBGrid2"
                                     << "POWER"
                                     << "   "
                                     << "Field 'POWER' cannot be empty";
    }
    void refusedTextKeepsTheCell()
    {
        QFETCH(QString, grid);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        auto* g = w->findChild<TDBGrid*>(grid);
        QVERIFY(g);
        const QString before = g->cellText(0, field);
        typeInto(g, 0, field, text);
        QCOMPARE(messages->count(), 1);
        QCOMPARE(messages->entries().first().kind, MsgKind::Error);
        QVERIFY2(messages->last().contains(reason), qPrintable(messages->last()));
        QCOMPARE(g->cellText(0, field), before);
        QVERIFY(!g->tableModel()->isDirty());
    }

    // A refused text said in a modal message box, as the program shows it:
    // the box takes the focus from the cell's editor while it is up (the
    // editor then commits and closes once more), and the window goes on
    // with the cell as it was. Said while the editor was still committing,
    // the message let the editor be freed under that commit.
    void refusedTextUnderAModalMessageKeepsTheWindow()
    {
        // (The window leaves the refrigerants of the chosen series in scope
        // while another window is active.)
        appState().SerialNo = 11;
        w->show();
        QStringList said;
        const MessageSinkScope modal([&said](const QString& text, MsgKind, const QString&) {
            takeFocusAsAModalBoxDoes();
            said << text;
            return MsgAnswer::Ok;
        });
        for (const char* text : {"fifty", "0"}) {
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            typeInto(w->DBGrid3, 0, "Hz", QString::fromLatin1(text));
            QTest::qWait(100);
        }
        QCOMPARE(said.size(), 2);
        QVERIFY2(said.at(0).contains(QLatin1String("'fifty' is not a valid")), qPrintable(said.at(0)));
        QVERIFY2(said.at(1).contains(QLatin1String("outside the accepted range 10 to 99")), qPrintable(said.at(1)));
        QCOMPARE(column(w->DBGrid3, "Hz"), (QStringList{"50", "60"}));
        QVERIFY(!w->DBGrid3->tableModel()->isDirty());
    }

    // The window as the program shows it: application-modal and active, with
    // the series the program has chosen (its refrigerants are the scope
    // while another window is active).
    void openAsTheProgramDoes()
    {
        delete w;
        appState().SerialNo = 11;
        w = new TfrmDataInput;
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    // Leaving a new supply row nothing was typed into, under the desktop's
    // message boxes: it goes without a word and nothing is stored, as a
    // cancelled insert. (Posted on leaving, it was refused, the box's going
    // woke the window again, which posted and refused it once more, and
    // dropped it.)
    void newRowNothingTypedIntoLeavesWithoutAWord_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("three presses of Up") << "Up";
        QTest::newRow("its cell opened by a click, then three presses of Up") << "open, Up";
        QTest::newRow("a click on another row") << "click";
        QTest::newRow("another insert") << "insert";
        QTest::newRow("closing the window") << "close";
    }
    void newRowNothingTypedIntoLeavesWithoutAWord()
    {
        QFETCH(QString, leave);
        openAsTheProgramDoes();
        DesktopMessages boxes;
        TDBGrid* g = w->DBGrid3;
        g->setFocus();
        clickNavigator(w, "DBNavigator5", "Insert");
        QCOMPARE(g->model()->rowCount(), 3);
        QCOMPARE(g->currentIndex().row(), 2);
        if (leave.startsWith("open")) {
            // A click on the chosen cell opens its editor (after the double
            // click's interval); nothing is typed.
            const QRect cell = g->visualRect(g->currentIndex());
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
            QTRY_VERIFY(g->indexWidget(g->currentIndex()) != nullptr);
        }
        if (leave.endsWith("Up")) {
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(g, Qt::Key_Up);
                QVERIFY(DesktopMessages::settle(w));
            }
        } else if (leave == "click") {
            const QRect cell = g->visualRect(g->model()->index(0, g->columnOf("Volt")));
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        } else if (leave == "insert") {
            clickNavigator(w, "DBNavigator5", "Insert");
        } else {
            QVERIFY(w->close());
        }
        QVERIFY(DesktopMessages::settle(w));
        QCOMPARE(boxes.texts(), QStringList{});
        QCOMPARE(onDisk(db->dbPath(), "select Hz,Volt from Power where ModelNo=10 order by rowid"),
                 (QStringList{"50|380", "60|460"}));
        if (leave == "close") {
            QTRY_VERIFY(w.isNull());
            return;
        }
        QVERIFY(w->isVisible());
        QCOMPARE(g->model()->rowCount(), leave == "insert" ? 3 : 2);
        QCOMPARE(g->currentIndex().row(), leave == "insert" ? 2 : 0);
        if (leave != "insert")
            QVERIFY(!g->isModified());
    }

    // A new supply row that cannot be stored, posted or left in each way,
    // under the desktop's message boxes: one message, nothing stored, and
    // the row stays as typed with the cursor on it until it is mended (then
    // it posts) or cancelled. (The box's going woke the window again, which
    // posted and refused the row once more and dropped it with what was
    // typed.)
    void newRowThatCannotBeStoredStaysAsTyped_data()
    {
        QTest::addColumn<QString>("typed");  // into Hz; "" for nothing
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("then");  // "mend" or "cancel"
        QTest::addColumn<QString>("said");
        QTest::newRow("Hz 50, navigator's post") << "50"
                                                 << "post"
                                                 << "mend"
                                                 << "Field 'Volt' cannot be empty";
        QTest::newRow("Hz 50, Up") << "50"
                                   << "Up"
                                   << "cancel"
                                   << "Field 'Volt' cannot be empty";
        QTest::newRow("Hz 50, a click on another row") << "50"
                                                       << "click"
                                                       << "mend"
                                                       << "Field 'Volt' cannot be empty";
        QTest::newRow("Hz 50, closing the window") << "50"
                                                   << "close"
                                                   << "cancel"
                                                   << "Field 'Volt' cannot be empty";
        QTest::newRow("nothing typed, navigator's post") << ""
                                                         << "post"
                                                         << "mend"
                                                         << "Field 'Hz' cannot be empty";
    }
    void newRowThatCannotBeStoredStaysAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(QString, then);
        QFETCH(QString, said);
        const QString m10 = "select Hz,Volt from Power where ModelNo=10 order by rowid";
        openAsTheProgramDoes();
        DesktopMessages boxes;
        TDBGrid* g = w->DBGrid3;
        g->setFocus();
        clickNavigator(w, "DBNavigator5", "Insert");
        if (!typed.isEmpty())
            typeInto(g, 2, "Hz", typed);
        if (leave == "post") {
            clickNavigator(w, "DBNavigator5", "Post");
        } else if (leave == "Up") {
            QTest::keyClick(g, Qt::Key_Up);
        } else if (leave == "click") {
            const QRect cell = g->visualRect(g->model()->index(0, g->columnOf("Volt")));
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            QVERIFY(!w->close());
        }
        QVERIFY(DesktopMessages::settle(w));
        QCOMPARE(boxes.texts(), QStringList{said});
        QVERIFY(w && w->isVisible());
        QCOMPARE(onDisk(db->dbPath(), m10), (QStringList{"50|380", "60|460"}));
        QCOMPARE(g->model()->rowCount(), 3);
        QCOMPARE(g->currentIndex().row(), 2);
        QCOMPARE(g->selectionModel()->selectedIndexes(), QModelIndexList{g->currentIndex()});  // shown chosen
        QCOMPARE(g->cellText(2, "Hz"), typed);
        QVERIFY(g->isModified());

        if (then == "cancel") {
            clickNavigator(w, "DBNavigator5", "Cancel");
            QCOMPARE(g->model()->rowCount(), 2);
            QVERIFY(w->close());
            QCOMPARE(onDisk(db->dbPath(), m10), (QStringList{"50|380", "60|460"}));
        } else {
            if (typed.isEmpty())
                typeInto(g, 2, "Hz", "50");
            typeInto(g, 2, "Volt", "400");
            clickNavigator(w, "DBNavigator5", "Post");
            QVERIFY(DesktopMessages::settle(w));
            QCOMPARE(onDisk(db->dbPath(), m10), (QStringList{"50|380", "60|460", "50|400"}));
            QCOMPARE(g->cellText(2, "Volt"), QStringLiteral("400"));
        }
        QCOMPARE(boxes.said.size(), 1);
    }

    // A text a cell refuses, in a stored row, and each way of leaving the
    // cell, under the desktop's message boxes: one box per attempt, nothing
    // stored, and the grid stays on the cell with the text back in its
    // editor, ready to be mended; mended, it is taken. (The grid moved on as
    // if the text had been taken, Tab to the next cell and a click to the
    // other row, and the text was lost.)
    void refusedTextStaysInItsCellToBeMended_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mended");
        QTest::addColumn<QString>("beside");  // another cell of its row
        QTest::addColumn<QString>("leave");
        const struct {
            const char* name;
            const char* grid;
            const char* field;
            const char* text;
            const char* mended;
            const char* beside;
        } inputs[] = {{"K_Value abc", "DBGrid7", "K_Value", "abc", "1.25", "SH"},
                      {"Hz 5,0", "DBGrid3", "Hz", "5,0", "55", "Volt"},
                      {"TE 1e308", "DBGrid2", "TE", "1e308", "-7", "TC"}};
        const char* ways[] = {
            "Tab",    "Shift+Tab", "click on another cell", "click on another row", "Return", "Post", "Insert",
            "Delete", "close"};
        for (const auto& in : inputs)
            for (const char* way : ways)
                QTest::addRow("%s, %s", in.name, way)
                    << in.grid << in.field << in.text << in.mended << in.beside << way;
    }
    void refusedTextStaysInItsCellToBeMended()
    {
        QFETCH(QString, grid);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, mended);
        QFETCH(QString, beside);
        QFETCH(QString, leave);
        openAsTheProgramDoes();
        DesktopMessages boxes;
        auto* g = w->findChild<TDBGrid*>(grid);
        QVERIFY(g);
        TDBNavigator* nav = nullptr;
        for (TDBNavigator* n : w->findChildren<TDBNavigator*>())
            if (n->grid() == g)
                nav = n;
        QVERIFY(nav);
        const QString table = g->dataSet()->TableName();
        const qint64 rowid = g->tableModel()->rowIdAt(0);
        const QString stored = QStringLiteral("select * from %1 order by rowid").arg(table);
        const QStringList before = onDisk(db->dbPath(), stored);
        const QModelIndex cell = g->model()->index(0, g->columnOf(field));
        const int recNo = g->dataSet()->RecNo();
        const QString shown = g->cellText(0, field);
        const int rows = g->model()->rowCount();
        QVERIFY(rows >= 2);
        for (QWidget* p = g; p; p = p->parentWidget())
            if (auto* pages =
                    qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                pages->setCurrentWidget(p);
        QVERIFY(g->isVisible());
        g->setFocus();
        g->setCurrentIndex(cell);
        g->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(cell));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);

        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (leave == "Tab") {
                QTest::keyClick(editor, Qt::Key_Tab);
            } else if (leave == "Shift+Tab") {
                QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
            } else if (leave.startsWith("click")) {
                const QModelIndex there = leave.endsWith("row") ? g->model()->index(1, cell.column())
                                                                : g->model()->index(0, g->columnOf(beside));
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(there).center());
            } else if (leave == "Return") {
                QTest::keyClick(editor, Qt::Key_Return);
            } else if (leave == "close") {
                QVERIFY(!w->close());
            } else {
                nav->button(leave)->click();
            }
            QTRY_COMPARE(boxes.said.size(), attempt);
            QVERIFY(DesktopMessages::settle(w));
            QVERIFY(w && w->isVisible());
            QCOMPARE(boxes.said.size(), attempt);
            QVERIFY2(boxes.said.last().text.contains(QStringLiteral("'%1'").arg(text)),
                     qPrintable(boxes.said.last().text));
            QCOMPARE(onDisk(db->dbPath(), stored), before);
            QCOMPARE(g->model()->rowCount(), rows);
            QCOMPARE(g->currentIndex(), cell);
            QCOMPARE(g->selectionModel()->selectedIndexes(), QModelIndexList{cell});
            QCOMPARE(g->dataSet()->RecNo(), recNo);
            QCOMPARE(g->cellText(0, field), shown);
            editor = qobject_cast<QLineEdit*>(g->indexWidget(cell));
            QVERIFY2(editor, "the cell's editor is open again");
            QCOMPARE(editor->text(), text);
            QTRY_COMPARE(QApplication::focusWidget(), editor);
        }

        // Mended, the text is taken and the row stored; nothing more is said.
        editor->selectAll();
        QTest::keyClicks(editor, mended);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!g->indexWidget(cell));
        nav->button("Post")->click();
        QVERIFY(DesktopMessages::settle(w));
        QCOMPARE(boxes.said.size(), 2);
        QCOMPARE(g->cellText(0, field), mended);
        QCOMPARE(onDisk(db->dbPath(), QStringLiteral("select %1 from %2 where rowid=%3").arg(field, table).arg(rowid)),
                 QStringList{mended});
    }

    // Closing the window while a cell's editor holds a text the cell
    // refuses: the window stays open with the one message, said over it, as
    // it does for a row that cannot be written. (The window closed, the text
    // was dropped, and the refusal came afterwards over an empty screen.)
    void closingWithARefusedCellKeepsTheWindow()
    {
        openAsTheProgramDoes();
        DesktopMessages boxes;
        TDBGrid* g = w->DBGrid3;
        const QModelIndex idx = g->model()->index(0, g->columnOf("Hz"));
        g->setFocus();
        g->setCurrentIndex(idx);
        g->edit(idx);
        auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(idx));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("fifty"));
        QVERIFY(!w->close());
        QVERIFY(DesktopMessages::settle(w));
        QVERIFY(w && w->isVisible());
        QCOMPARE(boxes.texts(), QStringList{"'fifty' is not a valid integer value for field 'Hz'"});
        QVERIFY(!boxes.said.first().ownerCloses);
        QCOMPARE(g->cellText(0, "Hz"), QStringLiteral("50"));
        dropRefusedText(g, QStringLiteral("fifty"));
        // A pending change of the row beside it stays pending too.
        typeInto(g, 0, "Volt", "390");
        g->setCurrentIndex(idx);
        g->edit(idx);
        editor = qobject_cast<QLineEdit*>(g->indexWidget(idx));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("5O"));
        QVERIFY(!w->close());
        QVERIFY(DesktopMessages::settle(w));
        QCOMPARE(boxes.said.size(), 2);
        QCOMPARE(g->cellText(0, "Volt"), QStringLiteral("390"));
        QCOMPARE(onDisk(db->dbPath(), "select Hz,Volt from Power where ModelNo=10 order by rowid"),
                 (QStringList{"50|380", "60|460"}));
        // The text dropped, the window writes the row and goes.
        dropRefusedText(g, QStringLiteral("5O"));
        QVERIFY(w->close());
        QTRY_VERIFY(w.isNull());
        QCOMPARE(boxes.said.size(), 2);
        QCOMPARE(onDisk(db->dbPath(), "select Hz,Volt from Power where ModelNo=10 order by rowid"),
                 (QStringList{"50|390", "60|460"}));
    }

    // A part-load text that is not a number ends the storing on closing, as
    // before, and is said once, naming it and the changes after it that were
    // not stored; the box does not belong to the closing window, and its
    // going does not wake the window. (Nothing was said, and the changes
    // were lost.)
    void partLoadTextThatIsNotANumberIsToldOnClosing()
    {
        openAsTheProgramDoes();
        DesktopMessages boxes;
        const TInformRec before = appState().InformRec;
        w->partLoadEdit("edtPartLoad_Capa_Percent_A")->setText("abc");
        w->partLoadEdit("edtPartLoad_Capa_Percent_C")->setText("7");
        QVERIFY(w->close());
        QVERIFY(DesktopMessages::settle(w));
        QTRY_VERIFY(w.isNull());
        QCOMPARE(boxes.said.size(), 1);
        const QString said = boxes.said.first().text;
        QVERIFY2(said.contains("PartLoad_Capa_Percent_A: 'abc' is not a number. It and the fields after it were not "
                               "stored; changed among them: PartLoad_Capa_Percent_C '7'."),
                 qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("PartLoad_Capa_Percent_A：「abc」不是數字")), qPrintable(said));
        QVERIFY2(!said.contains("Percent_B"), qPrintable(said));  // unchanged: nothing lost there
        QVERIFY(!boxes.said.first().ownerCloses);
        const TInformRec& rec = appState().InformRec;
        QCOMPARE(rec.PartLoad_Capa_Percent_A, before.PartLoad_Capa_Percent_A);
        QCOMPARE(rec.PartLoad_Capa_Percent_C, before.PartLoad_Capa_Percent_C);
        // The rest of the program finds the refrigerant filter of its series.
        QVERIFY(DMAllData().tbRef_Kind.Filtered());
        QCOMPARE(DMAllData().tbRef_Kind.Filter(), QStringLiteral("SerialNo = 11"));
    }

    // Two equal rows stay two rows: changing or deleting one leaves the other.
    void equalRowsStayDistinct()
    {
        chooseRow(w->grdModel, 1);  // M2: two supplies 50 Hz / 400 V
        QCOMPARE(column(w->DBGrid3, "Volt"), (QStringList{"400", "400"}));
        typeInto(w->DBGrid3, 1, "Volt", "440");
        clickNavigator(w, "DBNavigator5", "Post");
        QCOMPARE(onDisk(db->dbPath(), "select Volt from Power where ModelNo=11 order by rowid"),
                 (QStringList{"400", "440"}));
        chooseRow(w->DBGrid3, 0);
        clickNavigator(w, "DBNavigator5", "Delete");
        QCOMPARE(messages->texts(), QStringList{"Delete record?"});
        QCOMPARE(onDisk(db->dbPath(), "select Volt from Power where ModelNo=11"), QStringList{"440"});
        QCOMPARE(column(w->DBGrid3, "Volt"), QStringList{"440"});

        messages->setConfirmationAnswer(MsgAnswer::No);
        clickNavigator(w, "DBNavigator5", "Delete");
        QCOMPARE(onDisk(db->dbPath(), "select Volt from Power where ModelNo=11"), QStringList{"440"});
    }

    void newRowTakesTheMasterKeys()
    {
        chooseRow(w->DBGrid7, 1);  // R134a, Ref_No 2: no envelope yet
        QCOMPARE(w->DBGrid6->model()->rowCount(), 0);
        clickNavigator(w, "DBNavigator8", "Insert");
        typeInto(w->DBGrid6, 0, "Sequence", "1");
        typeInto(w->DBGrid6, 0, "TE", "-15");
        typeInto(w->DBGrid6, 0, "TC", "45");
        clickNavigator(w, "DBNavigator8", "Post");
        QCOMPARE(onDisk(db->dbPath(), "select Ref_No,Sequence,TE,TC from Ref_Range_8 order by rowid"),
                 (QStringList{"3|1|-22|27", "2|1|-15|45"}));
        QCOMPARE(column(w->DBGrid6, "TC"), QStringList{"45"});

        // A new model gets the refrigerant and a number of its own.
        clickNavigator(w, "DBNavigator4", "Insert");
        typeInto(w->grdModel, 1, "ModelName", "M5");
        chooseRow(w->grdModel, 0);  // leaving the new row posts it
        QCOMPARE(onDisk(db->dbPath(), "select RefNo,ModelName,ModelNo from Model where ModelName='M5'"),
                 QStringList{"2|M5|14"});
        // Deleting a new row before it is posted drops it.
        clickNavigator(w, "DBNavigator4", "Insert");
        QCOMPARE(w->grdModel->model()->rowCount(), 3);
        clickNavigator(w, "DBNavigator4", "Delete");
        QCOMPARE(w->grdModel->model()->rowCount(), 2);
        QCOMPARE(messages->count(), 0);
    }

    void masterDetailChain()
    {
        TDMAllData& dm = DMAllData();
        chooseRow(w->DBGrid1, 1);  // VD5-AV
        QCOMPARE(dm.tbSerials.RecNo(), 2);
        QCOMPARE(column(w->DBGrid7, "Ref_Kind"), QStringList{"R407C"});
        QCOMPARE(column(w->grdModel, "ModelName"), QStringList{"M4"});
        QCOMPARE(column(w->DBGrid3, "Volt"), QStringList{"415"});
        QCOMPARE(column(w->DBGrid4, "TC"), QStringList{"25"});
        QCOMPARE(column(w->DBGrid5, "TC"), QStringList{"26"});
        QCOMPARE(column(w->DBGrid6, "TC"), QStringList{"27"});
        QCOMPARE(w->DBGrid_KJ->model()->rowCount(), 0);

        chooseRow(w->DBGrid1, 0);
        chooseRow(w->DBGrid7, 1);  // R134a
        QCOMPARE(dm.tbRef_Kind.FieldByName("Ref_No").AsInteger(), 2);
        QCOMPARE(column(w->grdModel, "ModelName"), QStringList{"M3"});
        QCOMPARE(w->DBGrid3->model()->rowCount(), 0);
        QCOMPARE(w->DBGrid4->model()->rowCount(), 0);

        chooseRow(w->DBGrid7, 0);   // R22
        chooseRow(w->grdModel, 1);  // M2
        QCOMPARE(dm.tbModel.FieldByName("ModelNo").AsInteger(), 11);
        QCOMPARE(column(w->DBGrid3, "Volt"), (QStringList{"400", "400"}));

        // The tables moved by code: the grids follow.
        QVERIFY(dm.tbModel.Locate("ModelNo", 10));
        QCOMPARE(w->grdModel->currentIndex().row(), 0);
        QCOMPARE(column(w->DBGrid3, "Volt"), (QStringList{"380", "460"}));
        QCOMPARE(column(w->DBGrid_KJ, "TC"), QStringList{"30"});
    }

    // With another load step chosen the grid and its navigator work on that
    // step's table.
    void kjNavigatorEditsTheTableShown()
    {
        w->ComboBox_KJHP->setCurrentIndex(3);
        emit w->ComboBox_KJHP->activated(3);
        QCOMPARE(w->DBGrid_KJ->dataSet(), DMAllData().KJRangeTable(3));
        QCOMPARE(column(w->DBGrid_KJ, "TC"), (QStringList{"33", "34"}));
        clickNavigator(w, "DBNavigator9", "Insert");
        typeInto(w->DBGrid_KJ, 2, "Sequence", "3");
        typeInto(w->DBGrid_KJ, 2, "TC", "35");
        clickNavigator(w, "DBNavigator9", "Post");
        QCOMPARE(onDisk(db->dbPath(), "select Ref_No,ModelName,Sequence,TC from KJ_Range_30 order by rowid"),
                 (QStringList{"1|M1|1|33", "1|M1|2|34", "1|M1|3|35"}));
        QCOMPARE(onDisk(db->dbPath(), "select count(*) from KJ_Range_100"), QStringList{"1"});
        chooseRow(w->DBGrid_KJ, 0);
        clickNavigator(w, "DBNavigator9", "Delete");
        QCOMPARE(onDisk(db->dbPath(), "select Sequence from KJ_Range_30 order by rowid"), (QStringList{"2", "3"}));
        QCOMPARE(onDisk(db->dbPath(), "select count(*) from KJ_Range_100"), QStringList{"1"});
    }

    void ratingPointFilter_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows");
        const struct {
            const char* caption;
            const char* filter;
            int rows;
        } items[] = {
            {"All", "", 14},
            {"定頻", "Serial_Type = 0", 2},
            {"變頻MW", "Serial_Type = 1", 1},
            {"JZ", "Serial_Type = 2", 1},
            {"KJ", "Serial_Type = 3", 1},
            {"KJ-HP", "Serial_Type = 33", 1},
            {"VD5AV", "Serial_Type = 4", 1},
            {"VD5AVI", "Serial_Type = 5", 1},
            {"WY", "Serial_Type = 8", 1},
            {"ZF", "Serial_Type = 9", 1},
            {"GQ", "Serial_Type = 10", 3},
        };
        for (int i = 0; i < 11; ++i)
            QTest::newRow(items[i].caption)
                << i << QString::fromUtf8(items[i].caption) << QString::fromUtf8(items[i].filter) << items[i].rows;
    }
    void ratingPointFilter()
    {
        QFETCH(int, item);
        QFETCH(QString, caption);
        QFETCH(QString, filter);
        QFETCH(int, rows);
        // Start from another item so that the click changes something.
        w->rdoSerial_TypeItems->button(item == 1 ? 2 : 1)->click();
        QAbstractButton* b = w->rdoSerial_TypeItems->button(item);
        QCOMPARE(b->text(), caption);
        b->click();
        TSafeTable& data = DMAllData().tbData;
        QCOMPARE(data.Filtered(), !filter.isEmpty());
        if (!filter.isEmpty())
            QCOMPARE(data.Filter(), filter);
        QCOMPARE(w->DBGrid2->model()->rowCount(), rows);
        QCOMPARE(data.RecordCount(), rows);
        // The choice holds when the window is activated again.
        w->FormDeactivate();
        w->FormActivate();
        QCOMPARE(w->DBGrid2->model()->rowCount(), rows);
    }

    void newRatingPointTakesTheFilteredGroup()
    {
        w->rdoSerial_TypeItems->button(10)->click();  // GQ
        clickNavigator(w, "DBNavigator3", "Insert");
        typeInto(w->DBGrid2, 3, "REFRI", "R134a");
        // A point without its temperatures, speed, capacity and power is
        // none: refused, naming the first field it lacks.
        clickNavigator(w, "DBNavigator3", "Post");
        QCOMPARE(messages->texts(), QStringList{"Field 'TE' cannot be empty"});
        QCOMPARE(onDisk(db->dbPath(), "select count(*) from Data where REFRI='R134a'"), QStringList{"0"});
        const char* fields[] = {"TE", "TC", "RPM", "CAPACITY", "POWER"};
        const char* values[] = {"-5", "40", "2950", "120", "30"};
        for (int i = 0; i < 5; ++i)
            typeInto(w->DBGrid2, 3, QString::fromLatin1(fields[i]), QString::fromLatin1(values[i]));
        clickNavigator(w, "DBNavigator3", "Post");
        QCOMPARE(messages->count(), 1);
        QCOMPARE(onDisk(db->dbPath(), "select Serial_Type from Data where REFRI='R134a'"), QStringList{"10"});
        QCOMPARE(w->DBGrid2->model()->rowCount(), 4);
    }

    // A supply the program could not rate on (no voltage or frequency, or
    // none a supply has) is never stored: not typed into the grid, not as a
    // new row left without it, not by an edit of a row stored so by other
    // means, and not copied from such a row.
    void unusableSupplyIsNeverStored_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty Volt") << "Volt"
                                    << ""
                                    << "Field 'Volt' cannot be empty";
        QTest::newRow("Volt 0") << "Volt"
                                << "0"
                                << "'0' is outside the accepted range 1 to 32767 of field 'Volt'";
        QTest::newRow("Volt -380") << "Volt"
                                   << "-380"
                                   << "'-380' is outside the accepted range 1 to 32767 of field 'Volt'";
        QTest::newRow("blank Hz") << "Hz"
                                  << " "
                                  << "Field 'Hz' cannot be empty";
        QTest::newRow("Hz 0") << "Hz"
                              << "0"
                              << "'0' is outside the accepted range 10 to 99 of field 'Hz'";
        QTest::newRow("Hz 5") << "Hz"
                              << "5"
                              << "'5' is outside the accepted range 10 to 99 of field 'Hz'";
        QTest::newRow("Hz 120") << "Hz"
                                << "120"
                                << "'120' is outside the accepted range 10 to 99 of field 'Hz'";
    }
    void unusableSupplyIsNeverStored()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        const QString m1 = "select Hz,Volt from Power where ModelNo=10 order by rowid";
        const QStringList stored{"50|380", "60|460"};
        // Typed into a stored row.
        typeInto(w->DBGrid3, 0, field, text);
        QCOMPARE(messages->texts(), QStringList{reason});
        QCOMPARE(w->DBGrid3->cellText(0, field), field == "Volt" ? "380" : "50");
        dropRefusedText(w->DBGrid3, text);
        clickNavigator(w, "DBNavigator5", "Post");
        QCOMPARE(onDisk(db->dbPath(), m1), stored);

        // A new row: with it, or without it at all.
        messages->clear();
        const QString other = field == "Volt" ? "Hz" : "Volt";
        clickNavigator(w, "DBNavigator5", "Insert");
        typeInto(w->DBGrid3, 2, other, other == "Volt" ? "400" : "50");
        typeInto(w->DBGrid3, 2, field, text);
        if (!text.trimmed().isEmpty())
            dropRefusedText(w->DBGrid3, text);
        clickNavigator(w, "DBNavigator5", "Post");
        // (Blanks typed into a new row's empty cell leave it as it was: the
        // post alone says what the row lacks.)
        const QString lacks = QStringLiteral("Field '%1' cannot be empty").arg(field);
        const QStringList said = text.trimmed().isEmpty() ? QStringList{lacks} : QStringList{reason, lacks};
        QCOMPARE(messages->texts(), said);
        QCOMPARE(onDisk(db->dbPath(), m1), stored);
        clickNavigator(w, "DBNavigator5", "Cancel");
        QCOMPARE(column(w->DBGrid3, "Volt"), (QStringList{"380", "460"}));

        // A row stored so by other means is mended before anything else of
        // it is stored, and is not copied.
        messages->clear();
        const QString damage = text.trimmed().isEmpty() ? QStringLiteral("null") : text;
        DMAllData().Query1.ExecSQL(
            QStringLiteral("update Power set %1 = %2 where rowid = (select min(rowid) from Power where ModelNo = 10)")
                .arg(field, damage));
        w->DBGrid3->refresh();
        typeInto(w->DBGrid3, 0, other, other == "Volt" ? "400" : "60");
        clickNavigator(w, "DBNavigator5", "Post");
        QCOMPARE(messages->count(), 1);
        QVERIFY2(messages->last().contains(QStringLiteral("field '%1'").arg(field), Qt::CaseInsensitive),
                 qPrintable(messages->last()));
        // (The row kept for mending shows the field as it is stored.)
        if (damage == QLatin1String("null"))
            QCOMPARE(w->DBGrid3->cellText(0, field), QString());
        const QString damagedRow = onDisk(db->dbPath(), m1).value(0);
        QVERIFY2(damagedRow != stored.at(0) && !damagedRow.contains(other == "Volt" ? "|400" : "60|"),
                 qPrintable(damagedRow));
        clickNavigator(w, "DBNavigator5", "Cancel");

        messages->clear();
        w->grdModelDblClick();     // M1, the source
        chooseRow(w->DBGrid7, 1);  // onto M3, which has no supplies
        w->bnCopy->click();
        QCOMPARE(messages->count(), 1);
        QVERIFY2(messages->last().contains(
                     QStringLiteral("(field '%1' of a 'Power' row of the model 'M1', ModelNo 10)").arg(field)),
                 qPrintable(messages->last()));
        QCOMPARE(onDisk(db->dbPath(), "select count(*) from Power where ModelNo=12"), QStringList{"0"});
        QCOMPARE(DMAllData().tbModel.FieldByName("ModelNo").AsInteger(), 12);  // back on the target
    }

    void copySupplies()
    {
        TDMAllData& dm = DMAllData();
        // The source: M1 (two supplies), by a double click.
        chooseRow(w->grdModel, 0);
        const QRect cell = w->grdModel->visualRect(w->grdModel->currentIndex());
        // A double click as the window system sends it: press, release,
        // double click, release.
        QTest::mousePress(w->grdModel->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(w->grdModel->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w->grdModel->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(w->grdModel->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!w->grdModel->isModified());  // no cell editor opened
        QCOMPARE(w->edtCopy_Source->text(), QStringLiteral("M1"));
        const DataInputUnitState& u = dataInputUnitState();
        QCOMPARE(u.CopySerialNo, 11);
        QCOMPARE(u.CopyRefNo, 1);
        QCOMPARE(u.CopyModelNo, 10);

        // Onto M3 of the other refrigerant.
        chooseRow(w->DBGrid7, 1);
        QCOMPARE(column(w->grdModel, "ModelName"), QStringList{"M3"});
        const QString m3 = "select Hz,Volt from Power where ModelNo=12 order by rowid";
        w->bnCopy->click();
        QCOMPARE(onDisk(db->dbPath(), m3), (QStringList{"50|380", "60|460"}));
        QCOMPARE(dm.tbModel.FieldByName("ModelNo").AsInteger(), 12);  // back on the target
        QCOMPARE(column(w->DBGrid3, "Volt"), (QStringList{"380", "460"}));
        // Again: nothing is doubled.
        w->bnCopy->click();
        QCOMPARE(onDisk(db->dbPath(), m3), (QStringList{"50|380", "60|460"}));
        // Onto itself: nothing changes.
        chooseRow(w->DBGrid7, 0);
        chooseRow(w->grdModel, 0);
        w->bnCopy->click();
        QCOMPARE(onDisk(db->dbPath(), "select Volt from Power where ModelNo=10"), (QStringList{"380", "460"}));
        QCOMPARE(messages->count(), 0);
    }

    void copyWithoutSourceOrSupplies()
    {
        w->bnCopy->click();  // no source chosen yet
        QCOMPARE(messages->count(), 1);

        // A source without supplies: nothing is copied, the tables stay on it.
        chooseRow(w->DBGrid7, 1);
        w->grdModelDblClick();  // M3
        chooseRow(w->DBGrid7, 0);
        chooseRow(w->grdModel, 1);  // M2
        w->bnCopy->click();
        QCOMPARE(onDisk(db->dbPath(), "select count(*) from Power"), QStringList{"5"});
        QCOMPARE(DMAllData().tbModel.FieldByName("ModelNo").AsInteger(), 12);
        QCOMPARE(column(w->grdModel, "ModelName"), QStringList{"M3"});
    }

    void copyManySupplies()
    {
        delete w;
        openDatabase(150);
        openWindow();
        w->grdModelDblClick();  // M1: 152 supplies
        chooseRow(w->DBGrid7, 1);
        w->bnCopy->click();
        QCOMPARE(onDisk(db->dbPath(), "select count(*) from Power where ModelNo=12"), QStringList{"152"});
        QCOMPARE(w->DBGrid3->model()->rowCount(), 152);
    }

    void partLoadEditsLoadOnActivation()
    {
        const TInformRec& rec = appState().InformRec;
        for (const PartLoadEdit& p : partLoadEdits())
            QCOMPARE(w->partLoadEdit(p.edit)->text(), FloatToStr(rec.*p.field));
        QCOMPARE(w->partLoadEdit("edtPartLoad_Motor_Effect_A")->text(), QStringLiteral("-0.004167"));
        QCOMPARE(w->partLoadEdit("edtPartLoad_PF_C")->text(), QStringLiteral("55.6089"));
        QCOMPARE(partLoadEdits().size(), 18);
    }

    // Deactivation stores the edits in their order up to the first text that
    // is not a number, and says where it stopped; the working variables of
    // the capacity, power, compression and power-factor coefficients follow
    // at once, those of the motor efficiency and heat loss at the next start.
    void partLoadEditsStoreUpToTheFirstNonNumber_data()
    {
        QTest::addColumn<QString>("badEdit");  // "" when every text is a new number
        QTest::addColumn<QString>("badText");
        QTest::addColumn<bool>("stops");      // the storing stops at badEdit
        QTest::addColumn<QString>("saying");  // the message, in part ("": none)
        QTest::newRow("all numbers") << ""
                                     << "" << false << "";
        QTest::newRow("letters in Capa_B")
            << "edtPartLoad_Capa_Percent_B"
            << "abc" << true
            << "PartLoad_Capa_Percent_B: 'abc' is not a number. It and the fields after it were not stored; "
               "changed among them: PartLoad_Capa_Percent_C '3.5', PartLoad_Power_Percent_A '4.5', ";
        QTest::newRow("comma in PF_A") << "edtPartLoad_PF_A"
                                       << "1,5" << true
                                       << "PartLoad_PF_A: '1,5' is not a number. It and the fields after it were "
                                          "not stored; changed among them: PartLoad_PF_B '10.5', ";
        QTest::newRow("empty Motor_Effect_C") << "edtPartLoad_Motor_Effect_C"
                                              << "" << true << "PartLoad_Motor_Effect_C: '' is not a number.";
        QTest::newRow("last one") << "edtHeatLoss_PercentEnd"
                                  << "9O" << true
                                  << "HeatLoss_PercentEnd: '9O' is not a number. It and the fields after it were "
                                     "not stored.";
        QTest::newRow("overflow in Capa_A") << "edtPartLoad_Capa_Percent_A"
                                            << "1e400" << true << "PartLoad_Capa_Percent_A: '1e400' is not a number.";
        // Any number a calculation can use is stored.
        QTest::newRow("huge PF_B") << "edtPartLoad_PF_B"
                                   << "1e308" << false << "";
        QTest::newRow("negative heat-loss percentage") << "edtHeatLoss_PercentStart"
                                                       << "-5" << false << "";
        QTest::newRow("zero limit") << "edtPartLoad_Power_Comp_Limit"
                                    << "0" << false << "";
        // A heat-loss ramp whose start equals its end (16.5, the number the
        // end edit gets) cannot be used: the storing stops at its start.
        QTest::newRow("heat-loss start at its end")
            << "edtHeatLoss_TempStart"
            << "16.5" << true
            << "HeatLoss_TempStart: 16.5 cannot be used: the start and end temperatures of the motor heat loss are "
               "equal";
    }
    void partLoadEditsStoreUpToTheFirstNonNumber()
    {
        QFETCH(QString, badEdit);
        QFETCH(QString, badText);
        QFETCH(bool, stops);
        QFETCH(QString, saying);
        AppState& s = appState();
        const TInformRec before = s.InformRec;
        const AppState workingBefore = s;
        // Every edit gets a new number: 1, 2, 3, ... in storing order.
        int n = 0;
        for (const PartLoadEdit& p : partLoadEdits())
            w->partLoadEdit(p.edit)->setText(IntToStr(++n) + QStringLiteral(".5"));
        if (!badEdit.isEmpty())
            w->partLoadEdit(badEdit)->setText(badText);
        w->FormDeactivate();

        bool stopped = false;
        n = 0;
        for (const PartLoadEdit& p : partLoadEdits()) {
            ++n;
            if (p.edit == badEdit && stops)
                stopped = true;
            const double expected = stopped             ? before.*p.field
                                    : p.edit == badEdit ? StrToFloat(badText).value()
                                                        : n + 0.5;
            QCOMPARE(s.InformRec.*p.field, expected);
            QCOMPARE(s.*p.working, p.workingAtOnce ? expected : workingBefore.*p.working);
        }
        QCOMPARE(messages->count(), saying.isEmpty() ? 0 : 1);
        if (!saying.isEmpty())
            QVERIFY2(messages->last().contains(saying), qPrintable(messages->last()));
        // Activation shows the record again.
        w->FormActivate();
        for (const PartLoadEdit& p : partLoadEdits())
            QCOMPARE(w->partLoadEdit(p.edit)->text(), FloatToStr(s.InformRec.*p.field));
    }

    void showCaptionsAndTicks()
    {
        AppState& s = appState();
        auto text = [&](const char* item) { return w->menuItem(QString::fromLatin1(item))->text(); };
        auto checked = [&](const char* item) { return w->menuItem(QString::fromLatin1(item))->isChecked(); };
        // The window was shown with the defaults.
        QCOMPARE(text("muSetupST_SST"), QStringLiteral("Evaporating SST(℃)...  6.0"));
        QCOMPARE(text("muSetupP_Const"), QStringLiteral("P_Const...  0.100"));
        QCOMPARE(text("muSetupECO_Isentropic_Factor"), QStringLiteral("ECO等謪計算修正係數...  1.0000"));
        QCOMPARE(text("muSetupAddIn_Power"), QStringLiteral("Additional Input Power修正係數"));
        QCOMPARE(text("muSetupECO_SH_GQ"), QStringLiteral("ECO過熱_GQ"));
        QCOMPARE(text("mu_Info_version_inner"), QStringLiteral("內部版次.."));
        QCOMPARE(text("mu_Table1"), QStringLiteral("Table產出"));
        QCOMPARE(text("muInfo_Version"), QStringLiteral("版次...  3.2"));
        QCOMPARE(text("muInfo_BuildDate"), QStringLiteral("日期...  2024-05-01"));
        QCOMPARE(text("muPF_Std"), QStringLiteral("使用標準功因...  0.9"));
        QCOMPARE(text("muVD5V_Type"), QStringLiteral("VD5-V工況選擇...(A)"));
        QVERIFY(!checked("muPF_Std") && checked("muPF_Real"));
        QVERIFY(checked("muViShow") && !checked("muViNotShow"));
        QVERIFY(!checked("muViModifyShow") && checked("muViModifyNotShow"));
        QVERIFY(checked("muPmCorr") && !checked("muPmNotCorr"));
        QVERIFY(checked("muEffShow") && !checked("muEffNotShow"));
        QVERIFY(checked("muVD5V_Type_A") && !checked("muVD5V_Type_B"));

        // Another record: a second window shows it.
        s.InformRec.UseStdPF = 1;
        s.InformRec.StdPF = 85;
        s.ViShow = 0;
        s.VD5V_Type = 3;
        s.InformRec.ST_SST = 5.55;
        delete w;
        openWindow();
        QCOMPARE(text("muPF_Std"), QStringLiteral("使用標準功因...  85.0"));
        QVERIFY(checked("muPF_Std") && !checked("muPF_Real"));
        QVERIFY(!checked("muViShow") && checked("muViNotShow"));
        QCOMPARE(text("muVD5V_Type"), QStringLiteral("VD5-V工況選擇...(C)"));
        QVERIFY(checked("muVD5V_Type_C"));
        QCOMPARE(text("muSetupST_SST"), QStringLiteral("Evaporating SST(℃)...  5.6"));
    }

    // The editors behind the menu items (their cases in full: test_tuningconstants).
    void constantEditorsFromTheMenu()
    {
        AppState& s = appState();
        InputBoxScript script;
        auto run = [&](const char* item, std::optional<QString> reply) {
            script.add(std::move(reply));
            w->menuItem(QString::fromLatin1(item))->trigger();
            return w->menuItem(QString::fromLatin1(item))->text();
        };
        QCOMPARE(run("muSetupST_SST", QStringLiteral("7")), QStringLiteral("Evaporating SST(℃)...  7.000"));
        QCOMPARE(s.ST_SST, 7.0);
        QCOMPARE(s.InformRec.ST_SST, 7.0);
        s.InformRec.ECO_Isentropic_Factor = s.ECO_Isentropic_Factor = 1.23456;
        QCOMPARE(run("muSetupECO_Isentropic_Factor", std::nullopt), QStringLiteral("ECO等謪計算修正係數...  1.2346"));
        QCOMPARE(s.InformRec.ECO_Isentropic_Factor, 1.23456);
        QCOMPARE(run("muSetup60HzConst", QStringLiteral("1,5")), QStringLiteral("60Hz倍數設定...  1.203"));
        QCOMPARE(s.Hz60Const, 1.203);
        QCOMPARE(run("muSetupP_Const_ZF", QStringLiteral("2E-1")), QStringLiteral("P_Const(ZF)...  0.200"));
        QCOMPARE(s.P_Const_ZF, 0.2);
        // A negative offset is a setting; a zero the oil calculation divides
        // by is refused, saying why.
        messages->clear();
        QCOMPARE(run("muSetupECO_SH", QStringLiteral("-7.5")), QStringLiteral("ECO過熱...  -7.5"));
        QCOMPARE(s.ECO_SH, -7.5);
        QCOMPARE(run("muSetupOil_Heat", QStringLiteral("0")), QStringLiteral("油比熱...  0.600"));
        QCOMPARE(s.Oil_Heat, 0.6);
        QCOMPARE(messages->count(), 1);
        QVERIFY2(
            messages->last().contains(QStringLiteral("0 cannot be used for this setting: the oil-cooler calculation "
                                                     "divides by the oil specific heat")),
            qPrintable(messages->last()));
        messages->clear();
        QCOMPARE(run("muSetupAddIn_Power", QStringLiteral("1.05")),
                 QStringLiteral("Additional Input Power修正係數...  1.050"));
        QCOMPARE(run("mu_Table1", QStringLiteral("5")), QStringLiteral("Table輸出客製...  5.0"));
        QCOMPARE(s.InformRec.FullRangeTableOption, 5);
        QCOMPARE(script.lastAsked().title, QStringLiteral("Table輸出客製"));

        // The standard power factor switches on even when cancelled.
        QCOMPARE(run("muPF_Std", std::nullopt), QStringLiteral("使用標準功因...  0.9"));
        QVERIFY(s.UseStdPF && s.InformRec.UseStdPF == 1);
        QVERIFY(w->menuItem("muPF_Std")->isChecked() && !w->menuItem("muPF_Real")->isChecked());
        w->menuItem("muPF_Real")->trigger();
        QVERIFY(!s.UseStdPF && s.InformRec.UseStdPF == 0);
        QVERIFY(!w->menuItem("muPF_Std")->isChecked() && w->menuItem("muPF_Real")->isChecked());
        QCOMPARE(messages->count(), 0);
    }

    void switches_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("value");
        QTest::newRow("Vi hidden") << "muViNotShow"
                                   << "muViShow"
                                   << "ViShow" << 0;
        QTest::newRow("Vi shown") << "muViShow"
                                  << "muViNotShow"
                                  << "ViShow" << 1;
        QTest::newRow("efficiencies hidden") << "muEffNotShow"
                                             << "muEffShow"
                                             << "EffShow" << 0;
        QTest::newRow("intermediate pressure not corrected") << "muPmNotCorr"
                                                             << "muPmCorr"
                                                             << "PmCorr" << 0;
        QTest::newRow("Vi modification shown") << "muViModifyShow"
                                               << "muViModifyNotShow"
                                               << "ViModifyShow" << 1;
    }
    void switches()
    {
        QFETCH(QString, item);
        QFETCH(QString, partner);
        QFETCH(QString, setting);
        QFETCH(int, value);
        AppState& s = appState();
        // Start from the other state.
        w->menuItem(partner)->trigger();
        w->menuItem(item)->trigger();
        QVERIFY(w->menuItem(item)->isChecked());
        QVERIFY(!w->menuItem(partner)->isChecked());
        const QHash<QString, std::pair<int, int>> now = {
            {"ViShow", {s.ViShow, s.InformRec.ViShow}},
            {"EffShow", {s.EffShow, s.InformRec.EffShow}},
            {"PmCorr", {s.PmCorr, s.InformRec.PmCorr}},
            {"ViModifyShow", {s.ViModifyShow, s.InformRec.ViModifyShow}},
        };
        QCOMPARE(now.value(setting), std::make_pair(value, value));
        // Clicking the ticked item again keeps it ticked.
        w->menuItem(item)->trigger();
        QVERIFY(w->menuItem(item)->isChecked());
    }

    void envelopeSetChoice()
    {
        AppState& s = appState();
        w->menuItem("muVD5V_Type_B")->trigger();
        QCOMPARE(s.VD5V_Type, 2);
        QCOMPARE(s.InformRec.VD5V_Type, 2);
        QCOMPARE(w->menuItem("muVD5V_Type")->text(), QStringLiteral("VD5-V工況選擇...(B)"));
        QVERIFY(!w->menuItem("muVD5V_Type_A")->isChecked() && w->menuItem("muVD5V_Type_B")->isChecked() &&
                !w->menuItem("muVD5V_Type_C")->isChecked());
        w->menuItem("muVD5V_Type_C")->trigger();
        QCOMPARE(s.InformRec.VD5V_Type, 3);
        QCOMPARE(w->menuItem("muVD5V_Type")->text(), QStringLiteral("VD5-V工況選擇...(C)"));
    }

    void versionTexts_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("version") << "muInfo_Version"
                                 << "Version"
                                 << "版次設定"
                                 << "請輸入版次    "
                                 << "版次...  ";
        QTest::newRow("build date") << "muInfo_BuildDate"
                                    << "BuildDate"
                                    << "日期設定"
                                    << "請輸入日期    "
                                    << "日期...  ";
        QTest::newRow("inner version") << "mu_Info_version_inner"
                                       << "Version2"
                                       << "版次設定"
                                       << "請輸入版次    "
                                       << "版次...  ";
    }
    void versionTexts()
    {
        QFETCH(QString, item);
        QFETCH(QString, field);
        QFETCH(QString, title);
        QFETCH(QString, prompt);
        QFETCH(QString, prefix);
        AppState& s = appState();
        auto global = [&]() -> QString& {
            return field == "Version" ? s.Version : field == "BuildDate" ? s.BuildDate : s.Version2;
        };
        const QString sql = "select " + field + " from Param";
        const QString old = global();
        InputBoxScript script({InputBoxScript::cancel(), InputBoxScript::reply("New text 1"),
                               InputBoxScript::reply("an overly long text of 21")});
        w->menuItem(item)->trigger();  // cancel
        QCOMPARE(script.lastAsked().title, title);
        QCOMPARE(script.lastAsked().prompt, prompt);
        QCOMPARE(script.lastAsked().defaultText, old);
        QCOMPARE(onDisk(db->dbPath(), sql), QStringList{old});
        QCOMPARE(w->menuItem(item)->text(), prefix + old);

        w->menuItem(item)->trigger();
        QCOMPARE(global(), QStringLiteral("New text 1"));
        QCOMPARE(onDisk(db->dbPath(), sql), QStringList{"New text 1"});
        QCOMPARE(w->menuItem(item)->text(), prefix + "New text 1");
        QCOMPARE(messages->count(), 0);

        // Wider than the field: refused with the database's reason.
        w->menuItem(item)->trigger();
        QCOMPARE(messages->count(), 1);
        QCOMPARE(global(), QStringLiteral("New text 1"));
        QCOMPARE(onDisk(db->dbPath(), sql), QStringList{"New text 1"});
        QCOMPARE(w->menuItem(item)->text(), prefix + "New text 1");
    }

    // Activation shows every refrigerant of the chosen series; deactivation
    // puts the program's filter back, and the chosen refrigerant stays.
    void refrigerantFilterFollowsActivation()
    {
        TSafeTable& rk = DMAllData().tbRef_Kind;
        appState().SerialNo = 11;
        chooseRow(w->DBGrid7, 1);
        w->FormDeactivate();
        QVERIFY(rk.Filtered());
        QCOMPARE(rk.Filter(), QStringLiteral("SerialNo = 11"));
        QCOMPARE(rk.FieldByName("Ref_Kind").AsString(), QStringLiteral("R134a"));
        w->FormActivate();
        QVERIFY(!rk.Filtered());
        QCOMPARE(rk.FieldByName("Ref_Kind").AsString(), QStringLiteral("R134a"));
        QCOMPARE(column(w->DBGrid7, "Ref_Kind"), (QStringList{"R22", "R134a"}));
        QCOMPARE(w->DBGrid7->currentIndex().row(), 1);
        // Closing the window leaves the filter the rest of the program expects.
        appState().SerialNo = 41;
        QVERIFY(w->close());
        QVERIFY(rk.Filtered());
        QCOMPARE(rk.Filter(), QStringLiteral("SerialNo = 41"));
    }

    void rangePanelsFollowTheSeries()
    {
        chooseRow(w->DBGrid1, 1);  // VD5-AV
        QVERIFY(!w->pnl_Ref_Range_7->isHidden());
        QVERIFY(!w->pnl_Ref_Range_8->isHidden());
        QCOMPARE(w->pnl_Ref_Range_7->x(), w->pnl_Ref_Range->width() - 10);
        chooseRow(w->DBGrid1, 2);  // GQ-A
        QVERIFY(w->pnl_Ref_Range_7->isHidden());
        QVERIFY(w->pnl_Ref_Range_8->isHidden());
        QVERIFY(!w->pnl_Ref_Range_Title->isHidden());
    }

    void importsThroughTheirHooks()
    {
        QList<int> groups;
        int polySets = 0, powerFactors = 0;
        DataInputImportPort* port = nullptr;
        DataInputImports imports;
        imports.loadPerformanceData = [&](DataInputImportPort& p, int group) {
            port = &p;
            groups << group;
        };
        imports.loadPolySets = [&](DataInputImportPort&) { ++polySets; };
        const DataInputImports previous = setDataInputImports(imports);
        for (const char* item : {"muLoad_CST", "muLoad_VFD", "muLoad_JZ", "muLoad_KJ", "muLoad_5AV", "muLoad_5AVI",
                                 "muLoad_WY", "muLoad_ZF"})
            w->menuItem(QString::fromLatin1(item))->trigger();
        QCOMPARE(groups, (QList<int>{0, 1, 2, 3, 4, 5, 8, 9}));
        QCOMPARE(port->form(), static_cast<QWidget*>(w.data()));
        w->menuItem("muLoad_KJHP")->trigger();
        QCOMPARE(polySets, 1);
        QCOMPARE(messages->count(), 0);
        w->menuItem("muLoadPF")->trigger();  // not registered
        QCOMPARE(powerFactors, 0);
        QCOMPARE(messages->texts(), QStringList{dataImportUnavailableMessage()});
        setDataInputImports(previous);

        // What an import uses of the window.
        QVERIFY(!port->messagePanelVisible());
        port->setMessagePanelVisible(true);
        QVERIFY(w->pnlMessage->isVisible());
        QCOMPARE(port->messageText(), QStringLiteral("載入性能資料中....，約需數分鐘之時間"));
        port->setMessageText(QStringLiteral("載入功因資料中....，約需數分鐘之時間"));
        QCOMPARE(w->lblMsg->text(), QStringLiteral("載入功因資料中....，約需數分鐘之時間"));
        port->setProgressMaximum(ImportProgress::Model, 3);
        port->setProgressPosition(ImportProgress::Model, 0);
        port->stepProgress(ImportProgress::Model);
        port->stepProgress(ImportProgress::Model);
        QCOMPARE(w->bar_Model->value(), 2);
        port->setProgressText(ImportProgress::Serial, QStringLiteral("正在載入壓縮機系列 ** RC2-A ** "));
        QCOMPARE(w->lbl_Serial->text(), QStringLiteral("正在載入壓縮機系列 ** RC2-A ** "));
        QCOMPARE(port->grdInputData()->columnCount(), 2);
        QCOMPARE(port->grdInputData()->rowCount(), 9);
        QVERIFY(port->grdInputData()->isHidden());
        QCOMPARE(&port->AdvExcel1(), w->findChild<TAdvExcel*>("AdvExcel1"));
        port->setMessagePanelVisible(false);
        QVERIFY(!w->pnlMessage->isVisible());
    }

    // An import that changes the tables: the grids show the new rows.
    void gridsFollowAnImport()
    {
        DataInputImports imports;
        imports.loadPerformanceData = [](DataInputImportPort&, int group) {
            TSafeTable& data = DMAllData().tbData;
            data.DisableControls();
            QTest::qWait(0);
            TQuery q;
            q.SetConnectionName(TDMAllData::ConnectionName());
            q.ExecSQL("delete from Data where Serial_Type=?", {group});
            data.Append();
            data.FieldByName("Serial_Type").SetAsInteger(group);
            data.FieldByName("REFRI").SetAsString("R404A");
            data.Post();
            data.First();
            data.EnableControls();
        };
        const DataInputImports previous = setDataInputImports(imports);
        w->menuItem("muLoad_CST")->trigger();
        setDataInputImports(previous);
        QCOMPARE(w->DBGrid2->model()->rowCount(), 13);
        QVERIFY(column(w->DBGrid2, "REFRI").contains("R404A"));
    }

    // The refusal is the program's own: shown whole, with what the user is
    // to do.
    void aGridEditOfARowAnotherCopyChangedIsRefused_data()
    {
        QTest::addColumn<QString>("otherCopy");  // what the other copy does meanwhile
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("stored");  // the models on disk afterwards
        QTest::newRow("changed") << "update Model set V_Ratio = 9 where ModelNo = 10"
                                 << "Another copy of the program changed this row of the table Model after it was "
                                    "read here; the change made here was not stored. The table was read again: make "
                                    "the change again if it is still wanted."
                                 << QStringList{"M1|9|", "M2|1.6|", "M3|1.7|", "M4|1.8|"};
        QTest::newRow("removed") << "delete from Model where ModelNo = 10"
                                 << "Another copy of the program removed this row of the table Model after it was "
                                    "read here; the change made here was not stored. The table was read again: make "
                                    "the change again if it is still wanted."
                                 << QStringList{"M2|1.6|", "M3|1.7|", "M4|1.8|"};
    }
    void aGridEditOfARowAnotherCopyChangedIsRefused()
    {
        QFETCH(QString, otherCopy);
        QFETCH(QString, reason);
        QFETCH(QStringList, stored);
        QCOMPARE(w->grdModel->cellText(0, "ModelName"), QStringLiteral("M1"));
        onDisk(db->dbPath(), otherCopy);
        typeInto(w->grdModel, 0, "Q_Times", "1.25");
        messages->clear();
        QVERIFY(!w->grdModel->post());
        QCOMPARE(messages->texts(), QStringList{reason});
        QCOMPARE(onDisk(db->dbPath(), "select ModelName, V_Ratio, Q_Times from Model order by rowid"), stored);
        // The grid shows what is stored now, and takes the change made again.
        QVERIFY(!w->grdModel->isModified());
        QCOMPARE(w->grdModel->cellText(0, "V_Ratio"), stored.first().section('|', 1, 1));
        typeInto(w->grdModel, 0, "Q_Times", "1.25");
        QVERIFY(w->grdModel->post());
        QCOMPARE(onDisk(db->dbPath(),
                        "select Q_Times from Model where ModelName = '" + stored.first().section('|', 0, 0) + "'"),
                 QStringList{"1.25"});
    }

    // A delete in a grid removes the row only while it holds what the grid
    // read: a row the other copy changed, removed, or removed and replaced
    // by a new model that took its rowid stays as the other copy left it.
    void aGridDeleteOfARowAnotherCopyChangedIsRefused_data()
    {
        QTest::addColumn<int>("series");         // the series whose first model is deleted
        QTest::addColumn<QString>("otherCopy");  // what the other copy does meanwhile
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("stored");  // the models on disk afterwards
        QTest::addColumn<QStringList>("shown");   // the grid's models then
        QTest::newRow("changed") << 0 << "update Model set V_Ratio = 9 where ModelNo = 10"
                                 << "Another copy of the program changed this row of the table Model after it was "
                                    "read here; the row was not deleted. The table was read again: delete the row "
                                    "again if it is still wanted."
                                 << QStringList{"M1|9", "M2|1.6", "M3|1.7", "M4|1.8"} << QStringList{"M1", "M2"};
        QTest::newRow("removed") << 0 << "delete from Model where ModelNo = 10"
                                 << "Another copy of the program removed this row of the table Model after it was "
                                    "read here; nothing was deleted here. The table was read again."
                                 << QStringList{"M2|1.6", "M3|1.7", "M4|1.8"} << QStringList{"M2"};
        QTest::newRow("replaced by a new model with its rowid")
            << 1
            << "delete from Model where ModelNo = 13;"
               "insert into Model (RefNo, ModelName, ModelSerial, ModelNo) values (3, 'M9', 1, 20)"
            << "Another copy of the program changed this row of the table Model after it was read here; the row "
               "was not deleted. The table was read again: delete the row again if it is still wanted."
            << QStringList{"M1|1.5", "M2|1.6", "M3|1.7", "M9|"} << QStringList{"M9"};
    }
    void aGridDeleteOfARowAnotherCopyChangedIsRefused()
    {
        QFETCH(int, series);
        QFETCH(QString, otherCopy);
        QFETCH(QString, reason);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        chooseRow(w->DBGrid1, series);
        const QString deleted = w->grdModel->cellText(0, "ModelName");
        QCOMPARE(deleted, series == 0 ? QStringLiteral("M1") : QStringLiteral("M4"));
        const QString rowid =
            onDisk(db->dbPath(), "select rowid from Model where ModelName = '" + deleted + "'").value(0);
        for (const QString& statement : otherCopy.split(';'))
            onDisk(db->dbPath(), statement);
        if (series == 1)
            QCOMPARE(onDisk(db->dbPath(), "select rowid from Model where ModelName = 'M9'"), QStringList{rowid});
        chooseRow(w->grdModel, 0);
        messages->clear();
        clickNavigator(w, "DBNavigator4", "Delete");
        QCOMPARE(messages->count(), 2);  // the question, then the refusal
        QCOMPARE(messages->last(), reason);
        QCOMPARE(messages->entries().last().kind, MsgKind::Error);
        QCOMPARE(onDisk(db->dbPath(), "select ModelName, V_Ratio from Model order by rowid"), stored);
        // The grid shows what is stored now, and takes the delete made again.
        QVERIFY(!w->grdModel->isModified());
        QCOMPARE(column(w->grdModel, "ModelName"), shown);
        chooseRow(w->grdModel, 0);
        clickNavigator(w, "DBNavigator4", "Delete");
        QCOMPARE(column(w->grdModel, "ModelName"), shown.mid(1));
        QCOMPARE(onDisk(db->dbPath(), "select count(*) from Model where ModelName = '" + shown.first() + "'"),
                 QStringList{"0"});
    }

    // What the database engine says when it refuses a grid's write may quote
    // the file (here a trigger's text that another program put into it): it
    // is quoted short, and nothing is stored.
    void aGridWriteTheDatabaseRefusesIsQuotedShort()
    {
        const QString said(3000, QLatin1Char('x'));
        onDisk(db->dbPath(),
               "create trigger refuse before update on Model begin select raise(abort, '" + said + "'); end");
        typeInto(w->grdModel, 0, "Q_Times", "1.25");
        messages->clear();
        QVERIFY(!w->grdModel->post());
        QCOMPARE(messages->count(), 1);
        const QString shown = messages->last();
        QVERIFY2(shown.contains(QLatin1String("... (")) && shown.contains(QLatin1String(" characters)")),
                 qPrintable(shown));
        QVERIFY2(!shown.contains(said.left(kQuotedDetailChars + 1)), qPrintable(shown));
        QVERIFY2(shown.size() < kQuotedDetailChars + 100, qPrintable(shown));
        onDisk(db->dbPath(), "drop trigger refuse");
        QCOMPARE(onDisk(db->dbPath(), "select Q_Times from Model where ModelNo = 10"), QStringList{QString()});
    }

    // A number field holding a text that reads as no number ("NaN") leaves
    // its row open to edits in the grid.
    void aGridRowWithANaNTakesEdits()
    {
        onDisk(db->dbPath(), "update Model set Q_Times = 'NaN' where ModelNo = 10");
        DMAllData().tbModel.Refresh();
        w->grdModel->refresh();
        typeInto(w->grdModel, 0, "V_Ratio", "1.25");
        QVERIFY(w->grdModel->post());
        QCOMPARE(onDisk(db->dbPath(), "select V_Ratio, Q_Times from Model where ModelNo = 10"),
                 QStringList{"1.25|NaN"});
        QCOMPARE(messages->count(), 0);
    }

    void passwordChangeOpens()
    {
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            TfrmPasswordChange& d = frmPasswordChange();
            seen = d.isVisible();
            d.bnCancelClick();
        });
        w->menuItem("muNewPassword")->trigger();
        QVERIFY(seen);
        QVERIFY(!frmPasswordChange().isVisible());
    }

    // The about box opens the window after the right password; the window
    // frees itself when closed.
    void openedFromTheAboutBox()
    {
        delete w;
        const DataInputRunner previous = setDataInputRunner({});
        installDataInputWindow();
        TfrmAbout about;
        about.show();
        QPointer<TfrmDataInput> opened;
        bool wasOpen = false;
        QTimer::singleShot(0, this, [&] {
            TfrmPasswordInput& in = frmPasswordInput();
            in.edtPassword_1->setText(QStringLiteral("pw"));
            in.bnOKClick();
            QTimer::singleShot(0, this, [&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<TfrmDataInput*>(top); d && d->isVisible())
                        opened = d;
                if (opened) {
                    wasOpen = true;
                    QCOMPARE(frmDataInput(), opened.data());
                    QCOMPARE(opened->windowTitle(), QStringLiteral("機型資料輸入"));
                    opened->close();
                }
            });
        });
        about.Image1DblClick();
        setDataInputRunner(previous);
        QVERIFY(wasOpen);
        QTRY_VERIFY(opened.isNull());  // closed and freed
        QVERIFY(!frmDataInput());
        QCOMPARE(messages->count(), 0);
    }

    void screenshot()
    {
        const QString out = qEnvironmentVariable("CS_SCREENSHOT_DIR");
        if (out.isEmpty())
            QSKIP("set CS_SCREENSHOT_DIR to write the screenshots");
        chooseRow(w->DBGrid1, 1);
        for (int page = 0; page < w->pages->count(); ++page) {
            w->pages->setCurrentIndex(page);
            QVERIFY(w->grab().save(out + QStringLiteral("/datainput_%1.png").arg(page)));
        }
    }
};

QTEST_MAIN(FormDataInput)
#include "form_datainput.moc"
