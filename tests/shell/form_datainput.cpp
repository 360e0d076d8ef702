// The data-maintenance window: grids on the tables, master/detail, the
// rating-point filter, the supply copy, the part-load edits, the menu
// editors and switches, and the hooks that open the window and the imports.
#include "engine/appstate.h"
#include "engine/datamodule.h"
#include "engine/messages.h"
#include "engine/numbers.h"
#include "fixtures/fixturedb.h"
#include "shell/about.h"
#include "shell/dataimports.h"
#include "shell/datainput.h"
#include "shell/dbgrid.h"
#include "shell/inputbox.h"
#include "shell/password.h"
#include "shell/tuningconstants.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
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

} // namespace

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
        QList<QVariantList> power = {{10, 50, 380}, {10, 60, 460}, {11, 50, 400}, {13, 50, 415}};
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
};

QTEST_MAIN(FormDataInput)
#include "form_datainput.moc"
