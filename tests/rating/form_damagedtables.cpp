// The rating form and the table window on damaged tables (a value that is
// no number where a number belongs, a model table left empty, a number far
// beyond any range): each gives one clear message, no results of the
// damaged rating, and the program goes on. The damage is made on this test
// program's own copy of the demonstration tables and taken back after each
// test. The application object is the program's own, with its last-resort
// guard.
#include "performanceform_fixture.h"

#include "rating/changevi.h"
#include "rating/clrgrid.h"
#include "rating/table.h"
#include "shell/guardedapplication.h"

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "fixtures/fixturedb.h"

using perftest::Form;

namespace {

// SQL (statements separated by ';') run on the demonstration tables before a form opens on them (and once
// more, to take the damage back, when it goes); with `underOpenForm`, on the tables as the open form has
// them.
class Damage {
public:
    Damage(const QString& apply, const QString& undo, bool underOpenForm = false)
        : m_undo(undo), m_underOpenForm(underOpenForm)
    {
        run(apply);
    }
    ~Damage() { run(m_undo); }
    Damage(const Damage&) = delete;
    Damage& operator=(const Damage&) = delete;

    // Text in a number field: every value v becomes 'x' + v.
    static QString textIn(const QString& table, const QString& field)
    {
        return QStringLiteral("update %1 set %2 = 'x' || %2 where %2 is not null").arg(table, field);
    }
    static QString numberBack(const QString& table, const QString& field)
    {
        return QStringLiteral("update %1 set %2 = cast(substr(%2, 2) as real) where %2 like 'x%'").arg(table, field);
    }
    // The model table kept aside, and put back.
    static QString keepModels() { return QStringLiteral("create table ModelKept as select * from Model"); }
    static QString modelsBack()
    {
        return QStringLiteral("delete from Model; insert into Model select * from ModelKept; drop table ModelKept");
    }
    // Any table kept aside, and put back.
    static QString keep(const QString& table)
    {
        return QStringLiteral("create table Kept%1 as select * from %1").arg(table);
    }
    static QString back(const QString& table)
    {
        return QStringLiteral("delete from %1; insert into %1 select * from Kept%1; drop table Kept%1").arg(table);
    }

private:
    void run(const QString& sql) const
    {
        if (!m_underOpenForm && !perftest::openDemoData())
            qFatal("the demonstration tables could not be opened");
        for (const QString& statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            DMAllData().Query1.ExecSQL(statement);
    }
    QString m_undo;
    bool m_underOpenForm = false;
};

// The polygon the form shows: the refrigerant record of its refrigerant
// and, where the table has models (the KJ tables), its model.
struct Polygon {
    QString refNo;
    QString model;
    Polygon(const Form& w, const QString& table)
    {
        TQuery& q = DMAllData().Query2;
        q.Open(QStringLiteral("select Ref_No from Ref_Kind where SerialNo = ? and Ref_Kind = ?"),
               {appState().SerialNo, w.combo("ComboRefrigerant")->currentText()});
        refNo = q.Fields(0).AsString();
        if (table.startsWith(QLatin1String("KJ_")))
            model = w.combo("ComboCompType")->currentText();
    }
    // Its rows in the table, as a condition.
    QString rows() const
    {
        return QStringLiteral("Ref_No = ") + refNo +
               (model.isEmpty() ? QString() : QStringLiteral(" and ModelName = '%1'").arg(model));
    }
    // Its damaged vertex as the tables' error names it.
    QString error(const QString& shownValue, const QString& table, const QString& field, int sequence) const
    {
        return QStringLiteral(
                   "The tables cannot be read: %1 (field '%2' of the application-range vertex of "
                   "Ref_No %3, %4Sequence %5 in %6)")
            .arg(shownValue, field, refNo, model.isEmpty() ? QString() : QStringLiteral("ModelName '%1', ").arg(model),
                 QString::number(sequence), table);
    }
};

// The messages that are the tables' errors.
QStringList tableErrors(const Form& w)
{
    return w.messages.texts().filter(QRegularExpression(QStringLiteral("^The tables cannot be read: ")));
}

bool resultsEmpty(const Form& w)
{
    for (int i = 1; i <= 26; ++i)
        if (!w.f->resultLabelCaption(i).isEmpty())
            return false;
    return true;
}

// What the user sees of a rating: the choices and lists, the speed entry
// with its limits and caption, the envelope's texts and the 26 results.
QStringList ratingShown(const Form& w)
{
    auto* speed = w.c<TUpDown>("UpDownRPM");
    auto* load = w.c<TUpDown>("UpDownPartLoad");
    return {QStringLiteral("refrigerant ") + w.text("ComboRefrigerant"),
            QStringLiteral("model ") + w.text("ComboCompType"),
            QStringLiteral("models ") + w.items("ComboCompType").join(QLatin1Char('|')),
            QStringLiteral("supply ") + w.text("ComboPower"),
            QStringLiteral("supplies ") + w.items("ComboPower").join(QLatin1Char('|')),
            QStringLiteral("speed ") + w.text("EditRPM") + QStringLiteral(" in ") + IntToStr(speed->Min()) +
                QStringLiteral("..") + IntToStr(speed->Max()),
            QStringLiteral("speed caption ") + w.text("lblRpm_Range"),
            QStringLiteral("part load ") + w.text("EditPartLoad") + QStringLiteral(" from ") + IntToStr(load->Min()),
            QStringLiteral("SST ") + w.text("lblSST_Range"),
            QStringLiteral("SCT ") + w.text("lblSCT_Range"),
            QStringLiteral("results ") + w.results().join(QLatin1Char('|'))};
}

// The table window opened from the form and built: its grid as shown (the
// window is closed again).
QStringList tableShown(const Form& w)
{
    QPointer<TfrmTable> t = perftest::openTableWindow(w);
    if (!t)
        return {QStringLiteral("no table window")};
    QStringList out;
    {
        auto* supplies = t->component<QComboBox>(QStringLiteral("ComboPower"));
        QStringList items;
        for (int i = 0; i < supplies->count(); ++i)
            items << supplies->itemText(i);
        out << QStringLiteral("supplies ") + items.join(QLatin1Char('|'));
    }
    for (const char* name : {"grdTitle", "grdTable"}) {
        auto* g = t->component<TColorStringGrid>(QString::fromLatin1(name));
        for (int r = 0; r < g->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->ColCount(); ++c)
                cells << g->Cells(c, r);
            out << cells.join(QLatin1Char('|'));
        }
    }
    t->component<QPushButton>(QStringLiteral("bnBack"))->click();
    Form::settle();
    return out;
}

}  // namespace

class DamagedTables : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TSafeTable first;  // table registry before the data module's tables
        QVERIFY2(!perftest::demoDir().isEmpty(), "the demonstration program directory was not built");
    }
    void cleanupTestCase() { resetDMAllData(); }
    void init()
    {
        setSystemLangIdProvider([] { return 0x0409; });
    }

    // Text in a number field that the calculation reads: "Calculate" shows
    // one message naming the value and the field; no results are shown, and
    // the program is still there to take the next entry.
    void textInANumberFieldStopsCalculate_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::newRow("31 P_Times") << 31 << "Model"
                                    << "P_Times";
        QTest::newRow("331 P_Times") << 331 << "Model"
                                     << "P_Times";
        QTest::newRow("31 C0") << 31 << "DataNEW"
                               << "C0";
        QTest::newRow("331 C0") << 331 << "DataNEW"
                                << "C0";
        QTest::newRow("21 C0") << 21 << "DataNEW"
                               << "C0";
        QTest::newRow("41 CAPACITY") << 41 << "Data"
                                     << "CAPACITY";
    }
    void textInANumberFieldStopsCalculate()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, table);
        QFETCH(QString, field);
        Damage damage(Damage::textIn(table, field), Damage::numberBack(table, field));
        Form w(serialNo);
        w.messages.clear();
        w.calculate();
        QCOMPARE(w.messages.count(), 1);
        QCOMPARE(w.messages.entries().first().kind, MsgKind::Error);
        QVERIFY2(w.messages.last().startsWith("The tables cannot be read: 'x"), qPrintable(w.messages.last()));
        QVERIFY2(w.messages.last().contains(field), qPrintable(w.messages.last()));
        QVERIFY(resultsEmpty(w));
        QVERIFY(!w.button("bnPrint")->isEnabled());
    }

    // The economizer volume ratio of series 31 and 331 is text, the model
    // table holds no model at all, or a coefficient or limit of the KJ
    // family's application range is empty or far beyond any fit: "Calculate"
    // says what is wrong (and names the model where the model's own figures
    // are at fault).
    void modelWithoutItsNumbersIsNamed_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("apply");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("expected");
        const QString vText = Damage::textIn("Model", "V_Ratio");
        const QString vBack = Damage::numberBack("Model", "V_Ratio");
        const QString empty = Damage::keepModels() + "; delete from Model";
        const QString refill = Damage::modelsBack();
        QTest::newRow("31 V_Ratio") << 31 << vText << vBack << "V_Ratio";
        QTest::newRow("331 V_Ratio") << 331 << vText << vBack << "V_Ratio";
        QTest::newRow("31 no model") << 31 << empty << refill << "no model";
        QTest::newRow("331 no model") << 331 << empty << refill << "no model";
        const QString keep = Damage::keepModels() + "; ";
        for (const auto& [serial, field] : {std::pair{31, "PF_X0"},
                                            {31, "PF_X3"},
                                            {331, "PF_X1"},
                                            {331, "RPM_Limit_Hi"},
                                            {341, "PF_X2"},
                                            {341, "PF_X7"},
                                            {351, "PF_X7"},
                                            {351, "RPM_Limit_Hi"}})
            QTest::addRow("%d %s empty", serial, field)
                << serial << keep + QStringLiteral("update Model set %1 = null").arg(QLatin1String(field)) << refill
                << QStringLiteral("no value in field '%1'").arg(QLatin1String(field));
        // A coefficient far beyond any fit (the curve overflows, or its
        // terms leave nothing of the ratio): named as the empty one is.
        for (const auto& [serial, field, value] : {std::tuple{31, "PF_X0", "1e300"},
                                                   {31, "PF_X4", "-1e300"},
                                                   {331, "PF_X3", "1e300"},
                                                   {341, "PF_X4", "-1e300"},
                                                   {341, "PF_X9", "1e300"},
                                                   {351, "PF_X0", "-1e300"},
                                                   {351, "PF_X6", "1e300"}})
            QTest::addRow("%d %s %s", serial, field, value)
                << serial
                << keep + QStringLiteral("update Model set %1 = %2").arg(QLatin1String(field), QLatin1String(value))
                << refill
                << QStringLiteral(
                       "has the value %1 in field '%2' of the model table, far beyond any coefficient of "
                       "an application range: its application range cannot be worked out and no rating "
                       "can be made.")
                       .arg(QString::number(QString::fromLatin1(value).toDouble(), 'g', 6), QLatin1String(field));
    }
    void modelWithoutItsNumbersIsNamed()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, apply);
        QFETCH(QString, undo);
        QFETCH(QString, expected);
        Damage damage(apply, undo);
        Form w(serialNo);
        w.messages.clear();
        QVERIFY(w.button("bnCalculate")->isEnabled());
        w.calculate();
        QCOMPARE(w.messages.count(), 1);
        QCOMPARE(w.messages.entries().first().kind, MsgKind::Error);
        QVERIFY2(w.messages.last().contains(expected), qPrintable(w.messages.last()));
        if (w.messages.last().contains(QStringLiteral("application range cannot be worked out")))
            QVERIFY2(w.messages.last().contains(QLatin1Char('"') + w.combo("ComboCompType")->currentText() +
                                                QLatin1Char('"')),
                     qPrintable(w.messages.last()));
        QVERIFY(resultsEmpty(w));
    }

    // A power-factor curve that gives no number: a coefficient that is NaN
    // (a "nan" text) or an infinity, or finite coefficients so large that the
    // curve overflows. "Calculate" names the field or the curve and the
    // model in one message and shows no current (nor any other result); it
    // never takes such a curve for a power factor of 70 or 95 %.
    void powerFactorCurveThatGivesNoNumberIsNamed_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expected");
        const QString curve = QStringLiteral("the power-factor curve (fields 'PF_X0' to 'PF_X9' of the model '");
        for (int serial : {4, 41}) {
            QTest::addRow("%d PF_X0 nan", serial) << serial << "PF_X0 = 'nan'"
                                                  << "NAN is not a finite number (field 'PF_X0' of the model '";
            QTest::addRow("%d PF_X0 inf", serial) << serial << "PF_X0 = 9e999"
                                                  << "INF is not a finite number (field 'PF_X0' of the model '";
            QTest::addRow("%d PF_X0 -inf", serial) << serial << "PF_X0 = -9e999"
                                                   << "-INF is not a finite number (field 'PF_X0' of the model '";
            QTest::addRow("%d curve overflows", serial) << serial << "PF_X0 = 1e308, PF_X1 = 1e308" << curve;
        }
    }
    void powerFactorCurveThatGivesNoNumberIsNamed()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, damage);
        QFETCH(QString, expected);
        Damage damaged(Damage::keepModels() + "; update Model set " + damage, Damage::modelsBack());
        Form w(serialNo);
        w.messages.clear();
        w.calculate();
        QCOMPARE(w.messages.count(), 1);
        QCOMPARE(w.messages.entries().first().kind, MsgKind::Error);
        const QString said = w.messages.last();
        QVERIFY2(said.startsWith(QStringLiteral("The tables cannot be read: ")), qPrintable(said));
        QVERIFY2(said.contains(expected + w.combo("ComboCompType")->currentText() + QStringLiteral("', ModelNo ")),
                 qPrintable(said));
        QVERIFY(resultsEmpty(w));
    }

    // One rating point whose capacity, power, TE or TC is not finite (an
    // infinity, or a "nan" text): "Calculate" names the field and the point
    // in one message and shows no results.
    void ratingPointThatIsNotFiniteIsNamed_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        for (const auto& [serial, group] : {std::pair{4, 0}, {41, 4}})
            for (const char* field : {"CAPACITY", "POWER", "TE", "TC"})
                for (const char* value : {"'nan'", "9e999", "-9e999"})
                    QTest::addRow("%d %s %s", serial, field, value)
                        << serial << group << QString::fromLatin1(field) << QString::fromLatin1(value);
    }
    void ratingPointThatIsNotFiniteIsNamed()
    {
        QFETCH(int, serialNo);
        QFETCH(int, group);
        QFETCH(QString, field);
        QFETCH(QString, value);
        // The point at TE 0, TC 40 of every refrigerant and speed of the
        // group.
        const QString points = QStringLiteral(" where Serial_Type = %1 and TE = 0 and TC = 40").arg(group);
        Damage damaged(QStringLiteral("create table DataKept as select rowid as r, * from Data") + points +
                           QStringLiteral("; update Data set %1 = %2").arg(field, value) + points,
                       QStringLiteral("delete from Data where rowid in (select r from DataKept); insert into "
                                      "Data(rowid, Serial_Type, REFRI, TE, TC, RPM, CAPACITY, POWER, Flag) select * "
                                      "from DataKept; drop table DataKept"));
        Form w(serialNo);
        w.messages.clear();
        w.calculate();
        QCOMPARE(w.messages.count(), 1);
        QCOMPARE(w.messages.entries().first().kind, MsgKind::Error);
        const QString said = w.messages.last();
        QVERIFY2(said.startsWith(QStringLiteral("The tables cannot be read: ")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("(field '%1' of the rating point of REFRI '%2', Serial_Type %3, at ")
                                   .arg(field, w.combo("ComboRefrigerant")->currentText())
                                   .arg(group)),
                 qPrintable(said));
        QVERIFY(resultsEmpty(w));
    }

    // The speed of one rating point of the refrigerant (at every speed it
    // is rated at) is no finite number: "Calculate" of a series fitted per
    // speed names the point by its refrigerant, series group and
    // temperatures in one message, and shows no results.
    void ratedSpeedThatIsNotANumberIsNamedOnce_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("41 nan") << 41 << "'nan'"
                                << "'nan'";
        QTest::newRow("41 inf") << 41 << "9e999"
                                << "'INF'";
        QTest::newRow("51 -inf") << 51 << "-9e999"
                                 << "'-INF'";
        QTest::newRow("51 text") << 51 << "'x50'"
                                 << "'x50'";
    }
    void ratedSpeedThatIsNotANumberIsNamedOnce()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        Form w(serialNo);
        const QString refrigerant = w.combo("ComboRefrigerant")->currentText();
        const int group = appState().Serial_Type;
        Damage damage(Damage::keep("Data") + QStringLiteral("; update Data set RPM = %1 where Serial_Type = %2 and "
                                                            "REFRI = '%3' and TE = 0 and TC = 40")
                                                 .arg(value)
                                                 .arg(group)
                                                 .arg(refrigerant),
                      Damage::back("Data"), true);
        w.messages.clear();
        w.calculate();
        QCOMPARE(
            w.messages.texts(),
            QStringList{QStringLiteral("The tables cannot be read: %1 is not a valid integer value (field 'RPM' of "
                                       "the rating point of REFRI '%2', Serial_Type %3, at TE 0, TC 40)")
                            .arg(shown, refrigerant)
                            .arg(group)});
        QVERIFY(resultsEmpty(w));
    }

    // A curve far above 95 % that still gives a number is held at 95 %, as
    // any curve above it.
    void powerFactorCurveFarAbove95IsHeldAt95()
    {
        Damage damaged(Damage::keepModels() + "; update Model set PF_X0 = 1e308", Damage::modelsBack());
        Form w(4);
        w.messages.clear();
        w.calculate();
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        QVERIFY(!resultsEmpty(w));
        QCOMPARE(ratingState().PowerFactor, 95.0);
    }

    // A vertex of the application range the form reads (the envelope of
    // the refrigerant, of the KJ model at its load) whose TE or TC is not a
    // finite number (a "nan" text, an infinity): opening the form on that
    // refrigerant and "Calculate" each name the vertex (its refrigerant
    // record, model, sequence and table) in one message, and no results
    // are shown.
    void anApplicationRangeVertexIsNamedOnce_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        const struct {
            int serial;
            const char* table;
            const char* field;
            const char* value;
            const char* shown;
        } rows[] = {
            {4, "Ref_Range", "TE", "'nan'", "NAN is not a finite number"},
            {41, "Ref_Range", "TC", "9e999", "INF is not a finite number"},
            {91, "Ref_Range", "TE", "-9e999", "-INF is not a finite number"},
            {341, "Ref_Range", "TC", "'nan'", "NAN is not a finite number"},
            {331, "KJ_Range_100", "TE", "'nan'", "NAN is not a finite number"},
            {351, "KJ_Range_100", "TC", "9e999", "INF is not a finite number"},
        };
        for (const auto& r : rows)
            QTest::addRow("%d %s %s %s", r.serial, r.table, r.field, r.value)
                << r.serial << QString::fromLatin1(r.table) << QString::fromLatin1(r.field)
                << QString::fromLatin1(r.value) << QString::fromLatin1(r.shown);
    }
    void anApplicationRangeVertexIsNamedOnce()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        // The second vertex of the polygon of the refrigerant (and model)
        // the form opens on.
        const Polygon shownOne = [&] {
            const Form clean(serialNo);
            return Polygon(clean, table);
        }();
        const QString expected = shownOne.error(shown, table, field, 2);
        Damage damage(Damage::keep(table) + QStringLiteral("; update %1 set %2 = %3 where Sequence = 2 and %4")
                                                .arg(table, field, value, shownOne.rows()),
                      Damage::back(table));
        Form w(serialNo);
        QCOMPARE(tableErrors(w), QStringList{expected});
        w.messages.clear();
        w.calculate();
        QCOMPARE(w.messages.texts(), QStringList{expected});
        QCOMPARE(w.messages.entries().first().kind, MsgKind::Error);
        QVERIFY(resultsEmpty(w));
    }

    // The box of a KJM model's envelope is cut to that of its full load
    // (KJ_Range_100) by an aggregate of its vertices: at another load a
    // damaged vertex there is read by that aggregate alone, and the model
    // choice and "Calculate" name it all the same, each once.
    void aVertexReadByTheEnvelopeAggregateIsNamedOnce_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nan") << "'nan'"
                             << "'nan' is not a valid floating point value";
        QTest::newRow("inf") << "9e999"
                             << "INF is not a finite number";
    }
    void aVertexReadByTheEnvelopeAggregateIsNamedOnce()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        Form w(351);
        w.type("EditRPM2", QStringLiteral("50"));
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        Damage damage(Damage::keep("KJ_Range_100") +
                          QStringLiteral("; update KJ_Range_100 set TE = %1 where Sequence = 2").arg(value),
                      Damage::back("KJ_Range_100"), true);
        const QString expected = Polygon(w, "KJ_Range_100").error(shown, "KJ_Range_100", "TE", 2);
        w.pick("ComboCompType", w.combo("ComboCompType")->currentIndex());
        QCOMPARE(w.messages.texts(), QStringList{expected});
        w.messages.clear();
        w.calculate();
        QCOMPARE(w.messages.texts(), QStringList{expected});
        QVERIFY(resultsEmpty(w));
    }

    // An envelope damaged after a rating (another copy of the program
    // changed the tables): the next "Calculate" runs the model change, which
    // meets the damaged vertex; the rating stops there with one message and
    // shows no figures, also when the user presses it again.
    void aVertexDamagedAfterARatingStopsTheNextOne_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("table");
        for (const auto& [serial, table] : {std::pair{4, "Ref_Range"},
                                            {41, "Ref_Range"},
                                            {91, "Ref_Range"},
                                            {31, "Ref_Range"},
                                            {341, "Ref_Range"},
                                            {351, "KJ_Range_100"}})
            QTest::addRow("%d %s", serial, table) << serial << QString::fromLatin1(table);
    }
    void aVertexDamagedAfterARatingStopsTheNextOne()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, table);
        Form w(serialNo);
        w.calculate();
        QVERIFY(!resultsEmpty(w));
        const Polygon polygon(w, table);
        Damage damage(
            Damage::keep(table) + QStringLiteral("; update %1 set TE = 'nan' where %2").arg(table, polygon.rows()),
            Damage::back(table), true);
        const QString expected = polygon.error("NAN is not a finite number", table, "TE", 1);
        for (int press = 0; press < 2; ++press) {
            w.messages.clear();
            w.calculate();
            QCOMPARE(w.messages.texts(), QStringList{expected});
            QVERIFY2(resultsEmpty(w), qPrintable(w.results().join(QLatin1Char('|'))));
            QVERIFY(!w.button("bnPrint")->isEnabled());
        }
    }

    // A vertex damaged while the table window is open: the window's
    // "Calculate" (which applies its choices to the rating form first)
    // names it once and builds nothing to print or export.
    void aVertexDamagedUnderTheTableWindowIsNamedOnce_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::newRow("4") << 4;
        QTest::newRow("41") << 41;
    }
    void aVertexDamagedUnderTheTableWindowIsNamedOnce()
    {
        QFETCH(int, serialNo);
        Form w(serialNo);
        QPointer<TfrmTable> t = perftest::openTableWindow(w, false);
        QVERIFY(t);
        const QString expected = Polygon(w, "Ref_Range").error("NAN is not a finite number", "Ref_Range", "TE", 2);
        {
            Damage damage(Damage::keep("Ref_Range") + "; update Ref_Range set TE = 'nan' where Sequence = 2",
                          Damage::back("Ref_Range"), true);
            w.messages.clear();
            t->component<QPushButton>(QStringLiteral("bnCalculate"))->click();
            Form::settle();
            QCOMPARE(w.messages.texts(), QStringList{expected});
            QVERIFY(!t->component<QPushButton>(QStringLiteral("bnPrint"))->isEnabled());
            QVERIFY(!t->component<QPushButton>(QStringLiteral("bnExport"))->isEnabled());
        }
        // Whole again: the build runs through.
        w.messages.clear();
        t->component<QPushButton>(QStringLiteral("bnCalculate"))->click();
        Form::settle();
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        QVERIFY(t->component<QPushButton>(QStringLiteral("bnPrint"))->isEnabled());
        t->component<QPushButton>(QStringLiteral("bnBack"))->click();
        Form::settle();
    }

    // The form opened on a damaged model row, at each place of the opening
    // that reads a number (the speed's load of series 21, 22, 105 and 122,
    // the model change, the economizer tick, the layout of the
    // variable-speed KJ series): the opening says what is wrong in the
    // words of the table-error messages, each once; the next message shows
    // at once (nothing waits in a queue of the form's), and after the form
    // is gone the next message reaches the message service, not the freed
    // form.
    void openAndCloseOnADamagedModelRow_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        const struct {
            int serial;
            const char* field;
            const char* value;
        } rows[] = {
            {21, "ModelSerial", "text"},      {21, "V_Ratio", "text"},       {22, "ModelSerial", "1e300"},
            {31, "V_Ratio", "text"},          {31, "Part_Limit", "text"},    {331, "Part_Limit_Eco", "-1e300"},
            {101, "Part_Limit_Eco", "1e300"}, {105, "ModelSerial", "text"},  {121, "Part_Limit_Eco", "-1e300"},
            {122, "ModelSerial", "-1e300"},   {341, "RPM_Limit_Lo", "text"}, {351, "RPM_Limit_Hi", "1e300"},
        };
        for (const auto& r : rows)
            QTest::addRow("%d %s %s", r.serial, r.field, r.value)
                << r.serial << QString::fromLatin1(r.field) << QString::fromLatin1(r.value);
    }
    void openAndCloseOnADamagedModelRow()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, field);
        QFETCH(QString, value);
        const QString damaged = value == QLatin1String("text")
                                    ? Damage::textIn("Model", field)
                                    : QStringLiteral("update Model set %1 = %2").arg(field, value);
        Damage damage(Damage::keepModels() + "; " + damaged, Damage::modelsBack());
        Form w(serialNo);
        const QStringList opening = w.messages.texts();
        QVERIFY2(!opening.isEmpty(), "the opening said nothing");
        for (const QString& m : opening) {
            QVERIFY2(m.startsWith(QStringLiteral("The tables cannot be read: ")) && m.contains(field), qPrintable(m));
            QCOMPARE(opening.count(m), 1);
        }
        QVERIFY(w.f->isVisible());

        w.messages.clear();
        showMessage(QStringLiteral("after the opening"));
        QCOMPARE(w.messages.texts(), QStringList{QStringLiteral("after the opening")});

        // "Calculate" says it again; the form and the program go on.
        w.messages.clear();
        w.calculate();
        QCOMPARE(w.messages.count(), 1);
        QVERIFY2(w.messages.last().contains(field), qPrintable(w.messages.last()));

        delete w.f.data();
        Form::settle();
        w.messages.clear();
        showMessage(QStringLiteral("after the close"));
        QCOMPARE(w.messages.texts(), QStringList{QStringLiteral("after the close")});
    }

    // The form opened on a model or refrigerant row with a field that is
    // not a number: the opening names it once and rates nothing on it, and
    // every clean model or refrigerant picked afterwards shows what it shows
    // on clean tables (lists, speed limits and caption, envelope, figures),
    // in the rating form and in the table window opened from it.
    void cleanRowsAfterOpeningOnADamagedRow_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("withTable");
        for (const char* field : {"V_Ratio", "RPM_Limit_Hi", "RPM_Limit_Lo", "M_Ratio", "PF_X0", "Part_Limit"})
            QTest::addRow("41 Model %s", field) << 41 << "Model" << QString::fromLatin1(field) << true;
        for (const char* field : {"SH", "SC", "K_Value"})
            QTest::addRow("41 Ref_Kind %s", field) << 41 << "Ref_Kind" << QString::fromLatin1(field) << true;
        QTest::newRow("51 Model V_Ratio") << 51 << "Model"
                                          << "V_Ratio" << true;
        QTest::newRow("51 Ref_Kind SH") << 51 << "Ref_Kind"
                                        << "SH" << false;
        // The other series keep rating their clean rows.
        for (int serial : {4, 91, 92, 21, 22, 101, 105, 81, 31, 331, 341, 351, 131, 121, 122, 141, 151}) {
            QTest::addRow("%d Model V_Ratio", serial) << serial << "Model"
                                                      << "V_Ratio" << false;
            QTest::addRow("%d Ref_Kind SH", serial) << serial << "Ref_Kind"
                                                    << "SH" << false;
        }
    }
    void cleanRowsAfterOpeningOnADamagedRow()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(bool, withTable);
        const bool modelRow = table == QLatin1String("Model");
        QString key, row, pickList, pick, damagedItem;
        QStringList cleanOpening, cleanSaid, clean, cleanTable, cleanBack;
        {
            Form w(serialNo);
            QTest::qWait(50);  // the opening's messages that wait for the first drawing
            cleanOpening = w.messages.texts();
            key = modelRow ? QStringLiteral("ModelNo") : QStringLiteral("Ref_No");
            row = modelRow ? ratingState().CurModelNo : ratingState().CurRefNo;
            pickList = modelRow ? QStringLiteral("ComboCompType") : QStringLiteral("ComboRefrigerant");
            const QStringList items = w.items(qPrintable(pickList));
            const QString current = w.text(qPrintable(pickList));
            damagedItem = current;
            for (const QString& item : items)
                if (item != current && pick.isEmpty())
                    pick = item;
            if (pick.isEmpty())
                QSKIP("the series has one row of this kind");
            w.messages.clear();
            w.pick(qPrintable(pickList), pick);
            w.calculate();
            cleanSaid = w.messages.texts();
            clean = ratingShown(w);
            if (withTable)
                cleanTable = tableShown(w);
            w.messages.clear();
            w.pick(qPrintable(pickList), damagedItem);
            cleanBack = w.messages.texts();
        }
        QVERIFY2(!clean.last().endsWith(QStringLiteral("||||||||||||||||||||||||||")), "no figures on clean tables");

        Damage damage(QStringLiteral("create table Kept as select * from %1; update %1 set %2 = 'nan' where %3 = %4")
                          .arg(table, field, key, row),
                      QStringLiteral("delete from %1; insert into %1 select * from Kept; drop table Kept").arg(table));
        Form w(serialNo);
        QTest::qWait(50);
        // Named once, with its row; nothing else beyond what a clean opening says.
        const QString named = QStringLiteral(" (field '%1' of the ").arg(field);
        int namings = 0;
        for (const QString& m : w.messages.texts()) {
            if (m.contains(named))
                ++namings;
            else
                QVERIFY2(cleanOpening.contains(m), qPrintable(m));
        }
        QCOMPARE(namings, 1);
        // Nothing is rated on the damaged row.
        w.messages.clear();
        w.calculate();
        QCOMPARE(w.messages.count(), 1);
        QVERIFY2(w.messages.last().contains(named), qPrintable(w.messages.last()));
        QVERIFY(resultsEmpty(w));
        QVERIFY(!w.button("bnPrint")->isEnabled());

        w.messages.clear();
        w.pick(qPrintable(pickList), pick);
        w.calculate();
        QCOMPARE(w.messages.texts(), cleanSaid);
        QCOMPARE(ratingShown(w), clean);
        if (withTable)
            QCOMPARE(tableShown(w), cleanTable);

        // Back on the damaged row: named again, and the clean row's figures
        // go; then the clean row once more as on clean tables.
        w.messages.clear();
        w.pick(qPrintable(pickList), damagedItem);
        w.calculate();
        QVERIFY(w.messages.count() >= 1);
        for (const QString& m : w.messages.texts())
            QVERIFY2(m.contains(named) || cleanBack.contains(m), qPrintable(m));
        QVERIFY(resultsEmpty(w));
        QVERIFY(!w.button("bnPrint")->isEnabled());
        w.messages.clear();
        w.pick(qPrintable(pickList), pick);
        w.calculate();
        QCOMPARE(w.messages.texts(), cleanSaid);
        QCOMPARE(ratingShown(w), clean);
    }

    // A supply row that no supply can have (a voltage or frequency that is
    // empty, no whole number, zero or below, or a frequency the supply's
    // text cannot carry in its two digits): named with its model once, left
    // out of the list, and nothing rated on it; each of the model's other
    // supplies rates as on clean tables, on the form and in the table
    // window.
    void damagedSupplyRowIsNamedAndLeftOut_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("lastRow");
        QTest::addColumn<QString>("why");
        const QString nan = "'nan' is not a valid integer value";
        const QString empty = "an empty value is not accepted";
        QTest::newRow("41 Volt nan") << 41 << "Volt"
                                     << "'nan'" << false << nan;
        QTest::newRow("41 Hz nan") << 41 << "Hz"
                                   << "'nan'" << false << nan;
        QTest::newRow("4 Volt nan") << 4 << "Volt"
                                    << "'nan'" << false << nan;
        QTest::newRow("105 Volt nan") << 105 << "Volt"
                                      << "'nan'" << false << nan;
        QTest::newRow("4 Volt null") << 4 << "Volt"
                                     << "null" << false << empty;
        QTest::newRow("4 Volt ''") << 4 << "Volt"
                                   << "''" << false << empty;
        QTest::newRow("4 Volt -380") << 4 << "Volt"
                                     << "-380" << false << "'-380' is outside the accepted range 1 to 32767";
        QTest::newRow("4 Volt 0") << 4 << "Volt"
                                  << "0" << false << "'0' is outside the accepted range 1 to 32767";
        QTest::newRow("4 Hz 0") << 4 << "Hz"
                                << "0" << false << "'0' is outside the accepted range 10 to 99";
        QTest::newRow("4 Hz null, 60 Hz row") << 4 << "Hz"
                                              << "null" << true << empty;
        QTest::newRow("4 Hz 5, 60 Hz row") << 4 << "Hz"
                                           << "5" << true << "'5' is outside the accepted range 10 to 99";
        QTest::newRow("41 Hz null") << 41 << "Hz"
                                    << "null" << false << empty;
        QTest::newRow("341 Volt null") << 341 << "Volt"
                                       << "null" << false << empty;
        QTest::newRow("351 Hz 0") << 351 << "Hz"
                                  << "0" << false << "'0' is outside the accepted range 10 to 99";
    }
    void damagedSupplyRowIsNamedAndLeftOut()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, lastRow);
        QFETCH(QString, why);
        bool withTable = false;
        QString modelNo, model;
        QStringList supplies, opening, cleanTable;
        QList<QStringList> cleanResults;
        int damaged = 0, tableSupply = 1;
        {
            Form w(serialNo);
            QTest::qWait(50);
            opening = w.messages.texts();
            modelNo = ratingState().CurModelNo;
            model = w.text("ComboCompType");
            supplies = w.items("ComboPower");
            QVERIFY(supplies.size() >= 2);
            damaged = lastRow ? int(supplies.size()) - 1 : 0;
            tableSupply = damaged == 0 ? 1 : 0;
            for (int i = 0; i < supplies.size(); ++i) {
                w.pick("ComboPower", i);
                w.messages.clear();
                w.calculate();
                QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
                cleanResults << w.results();
            }
            withTable = w.button("bnTable")->isEnabled();
            if (withTable) {
                w.pick("ComboPower", tableSupply);
                cleanTable = tableShown(w);
            }
        }
        Damage damage(QStringLiteral("create table Kept as select * from Power; update Power set %1 = %2 where "
                                     "rowid = (select %3(rowid) from Power where ModelNo = %4)")
                          .arg(field, value, lastRow ? "max" : "min", modelNo),
                      "delete from Power; insert into Power select * from Kept; drop table Kept");
        Form w(serialNo);
        QTest::qWait(50);
        opening << QStringLiteral(
                       "The tables cannot be read: %1 (field '%2' of a 'Power' row of the model '%3', "
                       "ModelNo %4)")
                       .arg(why, field, model, modelNo);
        QCOMPARE(w.messages.texts(), opening);
        QStringList left = supplies;
        left.removeAt(damaged);
        QCOMPARE(w.items("ComboPower"), left);
        for (int i = int(supplies.size()) - 1; i >= 0; --i) {
            if (i == damaged)
                continue;
            w.pick("ComboPower", supplies.at(i));
            w.messages.clear();
            w.calculate();
            QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
            QCOMPARE(w.results(), cleanResults.at(i));
        }
        // The table window lists the form's supplies and builds on one of
        // them what it builds on clean tables.
        if (withTable) {
            w.pick("ComboPower", supplies.at(tableSupply));
            const QStringList table = tableShown(w);
            QCOMPARE(table.value(0), QStringLiteral("supplies ") + left.join(QLatin1Char('|')));
            QCOMPARE(table.mid(1), cleanTable.mid(1));
        }
        QCOMPARE(w.messages.count(), 0);
    }

    // A model whose every supply row is damaged has no supply to rate on:
    // named once, and every Calculate refuses with that message instead of
    // rating on a fallback voltage; the next model rates as on clean
    // tables.
    void aModelWithoutAUsableSupplyIsNotRated_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::newRow("4") << 4;
        QTest::newRow("341") << 341;
    }
    void aModelWithoutAUsableSupplyIsNotRated()
    {
        QFETCH(int, serialNo);
        QString modelNo, model, next;
        QStringList cleanNext;
        {
            Form w(serialNo);
            modelNo = ratingState().CurModelNo;
            model = w.text("ComboCompType");
            for (const QString& other : w.items("ComboCompType"))
                if (next.isEmpty() && other != model)
                    next = other;
            w.pick("ComboCompType", next);
            w.calculate();
            cleanNext = ratingShown(w);
        }
        Damage damage(QStringLiteral("create table Kept as select * from Power; update Power set Volt = null where "
                                     "ModelNo = %1")
                          .arg(modelNo),
                      "delete from Power; insert into Power select * from Kept; drop table Kept");
        Form w(serialNo);
        QTest::qWait(50);
        const QString named = QStringLiteral(
                                  "The tables cannot be read: an empty value is not accepted (field 'Volt' of a "
                                  "'Power' row of the model '%1', ModelNo %2)")
                                  .arg(model, modelNo);
        QCOMPARE(w.messages.texts().filter(named).size(), 1);
        QVERIFY(w.items("ComboPower").isEmpty());
        for (int press = 0; press < 2; ++press) {
            w.messages.clear();
            w.calculate();
            QCOMPARE(w.messages.texts(), QStringList{named});
            QVERIFY(resultsEmpty(w));
            QVERIFY(!w.button("bnPrint")->isEnabled());
            QVERIFY(!w.button("bnTable")->isEnabled());
        }
        w.messages.clear();
        w.pick("ComboCompType", next);
        w.calculate();
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        QCOMPARE(ratingShown(w), cleanNext);
    }

    // A rating refused or stopped leaves no verdict of an earlier one: the
    // motor-current note of the model rated before goes with its figures.
    void aRefusedRatingLeavesNoMotorNote()
    {
        Damage damage("update Model set Std_50Hz_Volume = 'nan' where ModelName = 'KJV-200'",
                      "update Model set Std_50Hz_Volume = 1071 where ModelName = 'KJV-200'");
        Form w(341);
        auto rateWithNote = [&w] {
            w.pick("ComboCompType", "KJV-300");
            w.messages.clear();
            w.calculate();
            QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
            QVERIFY(!resultsEmpty(w));
            QVERIFY(w.shown("lbl_TE_M1") != w.shown("lbl_TE_M2"));
        };
        auto noVerdict = [&w](const char* said) {
            QCOMPARE(w.messages.count(), 1);
            QVERIFY2(w.messages.last().contains(QLatin1String(said)), qPrintable(w.messages.last()));
            QVERIFY(resultsEmpty(w));
            QVERIFY(!w.shown("lbl_TE_M1"));
            QVERIFY(!w.shown("lbl_TE_M2"));
        };
        // Another model whose row is damaged.
        rateWithNote();
        w.pick("ComboCompType", "KJV-200");
        w.calculate();
        noVerdict("Std_50Hz_Volume");
        // The same model, its envelope damaged after the rating.
        rateWithNote();
        const Polygon polygon(w, "Ref_Range");
        Damage vertex(Damage::keep("Ref_Range") +
                          QStringLiteral("; update Ref_Range set TE = 'nan' where %1").arg(polygon.rows()),
                      Damage::back("Ref_Range"), true);
        w.messages.clear();
        w.calculate();
        noVerdict("Ref_Range");
    }

    // A table error met by a handler the user sets off (typing a speed reads
    // the model's serial for the load shown) is the table-error message of
    // that step, not the last-resort guard's.
    void aHandlerSaysItsTableError()
    {
        Form w(105);
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        DMAllData().Query1.ExecSQL(Damage::textIn("Model", "ModelSerial"));
        w.messages.clear();
        w.type("EditRPM", "55");
        DMAllData().Query1.ExecSQL(Damage::numberBack("Model", "ModelSerial"));
        QCOMPARE(w.messages.count(), 1);
        QVERIFY2(w.messages.last().startsWith(QStringLiteral("The tables cannot be read: 'x")) &&
                     w.messages.last().contains(QStringLiteral("ModelSerial")),
                 qPrintable(w.messages.last()));
    }

    // A refrigerant name or an entry of thousands of characters: every
    // message quotes a short prefix of it and its length, never the whole.
    void longTextsAreQuotedShort()
    {
        QStringList said;
        {
            const QString longName = QStringLiteral("R134a") + QString(7995, QLatin1Char('R'));
            Damage damage(QStringLiteral("create table RefKept as select * from Ref_Kind; update Ref_Kind set "
                                         "Ref_Kind = '%1' where SerialNo = 91")
                              .arg(longName),
                          "delete from Ref_Kind; insert into Ref_Kind select * from RefKept; drop table RefKept");
            Form w(91);
            w.calculate();
            said << w.messages.texts();
        }
        Form w(91);
        w.type("EditTE", QString(32767, QLatin1Char('5')) + QLatin1Char('x'));
        w.calculate();
        said << w.messages.texts();
        QVERIFY(said.size() >= 2);
        for (const QString& m : said)
            QVERIFY2(m.size() < 300, qPrintable(QString::number(m.size()) + QLatin1Char(' ') + m.left(300)));
    }

    // A speed limit of the model far beyond any integer (-1e300) and a speed
    // of "1e308" typed into series 41: refused with a message like a text
    // that is no number, never turned into an integer.
    void numbersBeyondAnyRange()
    {
        {
            Damage damage("update Model set RPM_Limit_Lo = -1e300", "update Model set RPM_Limit_Lo = 30");
            Form w(41);
            // The model whose row it is is named.
            const QString said = w.messages.texts().join(" | ");
            QVERIFY2(said.contains(QStringLiteral("'-1E300' is not a valid integer value (field 'RPM_Limit_Lo' of the "
                                                  "model '%1', ModelNo ")
                                       .arg(w.combo("ComboCompType")->currentText())),
                     qPrintable(said));
        }
        Form w(41);
        w.messages.clear();
        for (const char* speed : {"1e308", "-1e308", "9223372036854775808"}) {
            w.type("EditRPM", QString::fromLatin1(speed));
            w.calculate();
            QVERIFY2(w.messages.texts().join(" | ").contains(QString::fromLatin1(speed)),
                     qPrintable(w.messages.texts().join(" | ")));
            QVERIFY(resultsEmpty(w));
            w.messages.clear();
        }
        w.type("EditRPM", "50");
        w.calculate();
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        QVERIFY(!resultsEmpty(w));
    }

    // A table damaged on the disk (a page of it written over): the program's
    // tables and the form open all the same, and "Calculate", the step that
    // reads the table, says that the tables cannot be read and why.
    void damagedPageStopsCalculate_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("table");
        QTest::newRow("41 Data") << 41 << "Data";
        QTest::newRow("4 Data") << 4 << "Data";
        QTest::newRow("31 DataNEW") << 31 << "DataNEW";
    }
    void damagedPageStopsCalculate()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, table);
        DMAllData().CloseAll();
        {
            DamagedTablePage page(perftest::demoDir() + QStringLiteral("Tables.sqlite"), table);
            QVERIFY(page.damaged());
            {
                Form w(serialNo);
                w.messages.clear();
                w.calculate();
                QCOMPARE(w.messages.count(), 1);
                QCOMPARE(w.messages.entries().first().kind, MsgKind::Error);
                QVERIFY2(w.messages.last().startsWith("The tables cannot be read: "), qPrintable(w.messages.last()));
                QVERIFY2(w.messages.last().contains("malformed"), qPrintable(w.messages.last()));
                QVERIFY(resultsEmpty(w));
            }
            DMAllData().CloseAll();
        }
        // Whole again: the same form rates.
        Form w(serialNo);
        w.messages.clear();
        w.calculate();
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        QVERIFY(!resultsEmpty(w));
    }

    // The Vi window recalculates the point for another Vi: a table error
    // met there is its message, and the window still closes.
    void viRecalculationStopsOnATableError()
    {
        Form w(91);
        w.type("EditTE", "5");
        w.type("EditTC", "40");
        w.calculate();
        QVERIFY2(w.button("bnViSelection")->isEnabled(), qPrintable(w.messages.texts().join(" | ")));
        w.messages.clear();
        DMAllData().Query1.ExecSQL(Damage::textIn("Model", "Std_50Hz_Volume"));
        bool opened = false;
        QTimer::singleShot(0, [&] {
            TfrmChangeVi* vi = frmChangeVi();
            opened = vi != nullptr;
            if (!vi)
                return;
            auto* combo = qobject_cast<QComboBox*>(vi->component("ComboSelectionVi_C"));
            for (int i = 0; i < combo->count(); ++i) {
                combo->setCurrentIndex(i);
                emit combo->activated(i);
                Form::settle();
            }
            if (frmChangeVi() && frmChangeVi()->isVisible())
                frmChangeVi()->bnCancelClick();
        });
        w.button("bnViSelection")->click();
        Form::settle();
        DMAllData().Query1.ExecSQL(Damage::numberBack("Model", "Std_50Hz_Volume"));
        QVERIFY(opened);
        QVERIFY(w.messages.count() > 0);
        for (const QString& m : w.messages.texts())
            QVERIFY2(m.startsWith("The tables cannot be read: 'x") && m.contains("Std_50Hz_Volume"), qPrintable(m));
        QVERIFY(w.f->isVisible());
    }

    // The table window meets a table error in its build: one message when
    // the build ends (not one per cell), nothing to print or export.
    void tableBuildStopsOnATableError()
    {
        Form w(21);
        w.calculate();
        QVERIFY(!resultsEmpty(w));
        w.messages.clear();
        w.button("bnTable")->click();
        Form::settle();
        QPointer<TfrmTable> t = frmTable();
        QVERIFY(t);
        DMAllData().Query1.ExecSQL(Damage::textIn("DataNEW", "C0"));
        t->component<QPushButton>(QStringLiteral("bnCalculate"))->click();
        Form::settle();
        DMAllData().Query1.ExecSQL(Damage::numberBack("DataNEW", "C0"));
        QCOMPARE(w.messages.count(), 1);
        QVERIFY2(w.messages.last().startsWith("The tables cannot be read: 'x"), qPrintable(w.messages.last()));
        QVERIFY(!t->component<QPushButton>(QStringLiteral("bnPrint"))->isEnabled());
        QVERIFY(!t->component<QPushButton>(QStringLiteral("bnExport"))->isEnabled());

        // Whole again: the build runs through.
        w.messages.clear();
        t->component<QPushButton>(QStringLiteral("bnCalculate"))->click();
        Form::settle();
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        QVERIFY(t->component<QPushButton>(QStringLiteral("bnPrint"))->isEnabled());
        delete t.data();
    }
};

int main(int argc, char** argv)
{
    TGuardedApplication app(argc, argv);
    DamagedTables test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "form_damagedtables.moc"
