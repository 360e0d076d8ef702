// The rating form opened on a damaged model row (a text, a number far beyond
// any range, where the form reads a number): the opening says what is wrong
// in the words of the table-error messages, each once; every message after
// it shows at once (nothing waits in a queue of the form's), and after the
// form is gone the next message reaches the program's message service, not
// a form that no longer exists. The application object is the program's
// own, with its last-resort guard.
#include "performanceform_fixture.h"

#include "shell/guardedapplication.h"

using perftest::Form;

namespace {

// A copy of the model table, put back when the object goes.
class ModelDamage {
public:
    explicit ModelDamage(const QString& update)
    {
        run({QStringLiteral("create table ModelKept as select * from Model"), update});
    }
    ~ModelDamage()
    {
        run({QStringLiteral("delete from Model"), QStringLiteral("insert into Model select * from ModelKept"),
             QStringLiteral("drop table ModelKept")});
    }
    ModelDamage(const ModelDamage&) = delete;
    ModelDamage& operator=(const ModelDamage&) = delete;

private:
    // On the tables as they are open (a form open on them keeps its state).
    static void run(const QStringList& sql)
    {
        if (!DMAllData().IsOpen() && !perftest::openDemoData())
            qFatal("the demonstration tables could not be opened");
        for (const QString& statement : sql)
            DMAllData().Query1.ExecSQL(statement);
    }
};

QString valueFor(const QString& kind, const QString& field)
{
    return kind == QLatin1String("text") ? QStringLiteral("'x' || %1").arg(field) : kind;
}

} // namespace

class DamagedOpening : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TSafeTable first;  // table registry before the data module's tables
        QVERIFY2(!perftest::demoDir().isEmpty(), "the demonstration program directory was not built");
    }
    void cleanupTestCase() { resetDMAllData(); }
    void init() { setSystemLangIdProvider([] { return 0x0409; }); }

    // Each place of the opening that reads a damaged number: the speed's
    // load (series 21, 22, 105, 122), the model change (V_Ratio), the
    // economizer tick (Part_Limit, Part_Limit_Eco) and the layout of the
    // variable-speed KJ series (RPM_Limit_Lo, RPM_Limit_Hi).
    void openAndCloseOnADamagedModelRow_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("kind");
        const struct {
            int serial;
            const char* field;
            const char* kind;
        } rows[] = {
            {21, "ModelSerial", "text"},     {21, "V_Ratio", "text"},       {22, "ModelSerial", "1e300"},
            {31, "V_Ratio", "text"},         {31, "Part_Limit", "text"},    {331, "Part_Limit_Eco", "-1e300"},
            {101, "Part_Limit_Eco", "1e300"}, {105, "ModelSerial", "text"}, {121, "Part_Limit_Eco", "-1e300"},
            {122, "ModelSerial", "-1e300"},  {341, "RPM_Limit_Lo", "text"}, {351, "RPM_Limit_Hi", "1e300"},
        };
        for (const auto& r : rows)
            QTest::addRow("%d %s %s", r.serial, r.field, r.kind)
                << r.serial << QString::fromLatin1(r.field) << QString::fromLatin1(r.kind);
    }
    void openAndCloseOnADamagedModelRow()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, field);
        QFETCH(QString, kind);
        ModelDamage damage(QStringLiteral("update Model set %1 = %2").arg(field, valueFor(kind, field)));
        Form w(serialNo);
        const QStringList opening = w.messages.texts();
        QVERIFY2(!opening.isEmpty(), "the opening said nothing");
        for (const QString& m : opening) {
            QVERIFY2(m.startsWith(QStringLiteral("The tables cannot be read: ")) && m.contains(field), qPrintable(m));
            QCOMPARE(opening.count(m), 1);
        }
        QVERIFY(w.f->isVisible());

        // The next message shows at once.
        w.messages.clear();
        showMessage(QStringLiteral("after the opening"));
        QCOMPARE(w.messages.texts(), QStringList{QStringLiteral("after the opening")});

        // "Calculate" says it again; the form and the program go on.
        w.messages.clear();
        w.calculate();
        QCOMPARE(w.messages.count(), 1);
        QVERIFY2(w.messages.last().contains(field), qPrintable(w.messages.last()));

        // Closed and freed: the next message reaches the service.
        delete w.f.data();
        Form::settle();
        w.messages.clear();
        showMessage(QStringLiteral("after the close"));
        QCOMPARE(w.messages.texts(), QStringList{QStringLiteral("after the close")});
    }

    // A table error met by a handler the user sets off (typing a speed reads
    // the model's serial for the load shown) is the table-error message of
    // that step, not the last-resort guard's.
    void aHandlerSaysItsTableError()
    {
        Form w(105);
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        ModelDamage damage(QStringLiteral("update Model set ModelSerial = 'x' || ModelSerial"));
        w.messages.clear();
        w.type("EditRPM", "55");
        QCOMPARE(w.messages.count(), 1);
        QVERIFY2(w.messages.last().startsWith(QStringLiteral("The tables cannot be read: 'x")) &&
                     w.messages.last().contains(QStringLiteral("ModelSerial")),
                 qPrintable(w.messages.last()));
    }
};

int main(int argc, char** argv)
{
    TGuardedApplication app(argc, argv);
    DamagedOpening test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "form_damagedopening.moc"
