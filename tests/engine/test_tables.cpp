// The tables database through the data module: filters, master/detail,
// navigation, searches, edits, queries and the parameter reads at creation.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/data/datamodule.h"
#include "engine/data/tableerrors.h"
#include "engine/fitting/fitpoints.h"
#include "engine/point/rangetest.h"
#include "engine/point/ratinginputs.h"
#include "fixtures/fixturedb.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two series, three refrigerants, models stored out of their ModelSerial
// order, supplies, envelope corners and rating points.
void addChain(FixtureDb& db)
{
    // Series 4 and 21; TE and TC go in as texts, which the damaged-value test later replaces with
    // a text that is no number.
    db.add("Serial", {"SerialName", "SerialNo", "MainSerialName", "TE", "TC"},
           {{"VD5-A", 4, "VD5", "5", "45"}, {"JZ", 21, "JZ", "5", "40"}});
    // Series 4 has R134a (Ref_No 99) and R22 (Ref_No 7), series 21 its own R134a (145); the empty
    // SC of Ref_No 99 is read back as null.
    db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No", "K_Value", "SH", "SC"},
           {{4, "R134a", 99, 1.118, 5, ""}, {21, "R134a", 145, 1.118, 5, 5}, {4, "R22", 7, 1.184, 5, 5}});
    // A300 is stored first though its ModelSerial is 3, so a scope shown in ModelSerial order
    // differs from the stored order; ModelNo 2431 is the highest, which the autoincrement test
    // continues from.
    db.add("Model", {"RefNo", "ModelName", "ModelSerial", "ModelNo", "P_Times", "PF_m"},
           {{99, "A300", 3, 2431, 1.0, ""},
            {99, "A100", 1, 12, 1.0, 0.85},
            {145, "J150", 1, 40, 1.0, ""},
            {99, "A200", 2, 7, 1.0, ""},
            {7, "B100", 1, 8, 1.0, ""}});
    // Model 12 (A100) has two supplies, model 7 (A200) one and model 8 (B100) none.
    db.add("Power", {"ModelNo", "Hz", "Volt"},
           {{12, 50, 380}, {7, 50, 400}, {12, 60, 460}, {2431, 50, 380}, {40, 50, 415}});
    // The four corners of Ref_No 99 are stored with Sequence 4, 1, 2, 3, so a scope shown in index
    // order lists them 1 to 4.
    db.add("Ref_Range", {"TE", "TC", "Sequence", "Ref_No"},
           {{15, 25, 4, 99}, {-10, 25, 1, 99}, {-10, 50, 2, 99}, {5, 60, 3, 99}, {0, 30, 1, 7}});
    // A200 has two envelope vertices stored in reverse Sequence order, A100 one, A300 none.
    db.add("KJ_Range_100", {"Ref_No", "ModelName", "Sequence", "TE", "TC"},
           {{99, "A200", 2, 5, 45}, {99, "A200", 1, -5, 25}, {99, "A100", 1, 0, 30}});
    db.add("KJ_Range_30", {"Ref_No", "ModelName", "Sequence", "TE", "TC"}, {{99, "A200", 1, -4, 24}});
    // Six rating points, five with Serial_Type 0; REFRI "R'22" holds a quote for the quoting
    // tests.
    db.add("Data", {"Serial_Type", "REFRI", "TE", "TC", "RPM", "CAPACITY", "POWER", "Flag"},
           {{0, "R134a", 5, 40, 70, 300, 65, "0"},
            {0, "R134a", 5, 50, 30, 280, 70, "G"},
            {0, "R22", 5, 40, 50, 310, 66, "0"},
            {4, "R134a", -5, 40, 50, 200, 60, ""},
            {0, "R134a", -5, 40, 50, 210, 61, "G"},
            {0, "R'22", 0, 35, 50, 1, 1, "0"}});
    // DataNEW rows of Ref_No 99: a generic row (ModelNo 0), two P rows of model 12 that differ
    // only in ECO, a Pte row at part load 50 and a Q row at speed 60.
    db.add("DataNEW", {"Ref_No", "ModelNo", "Performance", "RPMIGV", "partload", "ECO", "C0"},
           {{99, 0, "P", 50, 100, 0, 1},
            {99, 12, "P", 50, 100, 0, 2},
            {99, 12, "P", 50, 100, 1, 3},
            {99, 12, "Pte", 50, 50, 1, 4},
            {99, 12, "Q", 60, 100, 0, 5}});
    // One parameter row; Set_Unit and int_Lang are read from it when the data module opens.
    db.add("Param", {"Version", "BuildDate", "Set_Unit", "int_Lang", "Version2"},
           {{"2.1", "2026-12-01", 0, 0, "2.1a"}});
}

// Walks the whole scope from First and leaves the cursor at Eof; a caller that needs its row again
// must move back, as walk() does.
QStringList column(TSafeTable& t, const char* field)
{
    QStringList out;
    t.First();
    while (!t.Eof()) {
        out << t.FieldByName(field).AsString();
        t.Next();
    }
    return out;
}

// Another connection to a database file (as another copy of the program
// has), closed and removed at the end of its scope.
class OtherConnection {
public:
    // A second QSQLITE connection named `name` on the same file, as another copy of the program
    // has; its writes reach the file but the data module's cursors only see them once told or once
    // a post is refused.
    OtherConnection(const QString& path, const char* name) : m_name(QString::fromLatin1(name))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        db.setDatabaseName(path);
        // A failure is only recorded; tests check isOpen() before using the connection.
        m_open = db.open();
    }
    ~OtherConnection()
    {
        ReleaseDataSetStatements(m_name);
        // false: the connection is looked up without being opened again.
        QSqlDatabase::database(m_name, false).close();
        // The handles above were temporaries and are already gone, so no QSqlDatabase is in use
        // when the connection is removed.
        QSqlDatabase::removeDatabase(m_name);
    }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;
    bool isOpen() const { return m_open; }
    QString name() const { return m_name; }
    // Runs a statement; its first value (or nothing).
    QVariant run(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        // EXPECT rather than ASSERT: a failing statement is reported and the test goes on with an
        // empty result.
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        // Only the first column of the first row; a statement without rows gives an invalid
        // QVariant.
        return q.next() ? q.value(0) : QVariant();
    }

private:
    QString m_name;
    bool m_open = false;
};

// Each test starts from a reset application state and the chain of addChain, opened through the
// data module.
class Tables : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        addChain(db);
        ASSERT_TRUE(db.open()) << db.error().toStdString();
    }
    FixtureDb db;
    // The program's single data module; every test here works through its tables after SetUp has
    // opened them on this test's file.
    TDMAllData& dm = DMAllData();
};

TEST_F(Tables, FiltersOfTheProgramSelectTheRightRows)
{
    struct Case {
        TSafeTable* table;
        QString filter;
        const char* field;
        QStringList expected;
    };
    // The filters use the program's expression syntax: field names in any case, "and" or "AND",
    // parentheses and "or", a quoted '50' compared with the numeric RPM, while text values compare
    // by case, so 'p' finds no row where 'P' finds two.
    const Case cases[] = {
        {&dm.tbData, "Serial_Type=0 and Flag='G' and Refri='R134a'", "CAPACITY", {"280", "210"}},
        {&dm.tbData, "Serial_Type=0 and Refri='R134a'", "CAPACITY", {"300", "280", "210"}},
        {&dm.tbData, "Serial_Type = 4", "CAPACITY", {"200"}},
        {&dm.tbData, "SERIAL_TYPE = 0 AND rpm='50'", "CAPACITY", {"310", "210", "1"}},
        {&dm.tbData, "Serial_Type=0 and (Flag='G' or RPM>60)", "CAPACITY", {"300", "280", "210"}},
        {&dm.tbData, "Serial_Type=0 and Refri=" + QuotedStr("R'22"), "CAPACITY", {"1"}},
        {&dm.tbData, "Serial_Type=9", "CAPACITY", {}},
        {&dm.tbDataNEW, "Ref_no=99 and ModelNo=12 and Performance='P' and RPMIGV=50", "C0", {"2", "3"}},
        {&dm.tbDataNEW, "Ref_no=99 and ModelNo=12 and Performance='P' and RPMIGV=50 and ECO= 1", "C0", {"3"}},
        {&dm.tbDataNEW,
         "Ref_no=99 and ModelNo=12 and Performance='Pte' and RPMIGV=50 and ECO= 1 and partload= 50",
         "C0",
         {"4"}},
        {&dm.tbDataNEW, "Ref_no=99 and ModelNo=0 and Performance='P' and RPMIGV=50", "C0", {"1"}},
        {&dm.tbDataNEW, "Ref_no=99 and ModelNo=12 and Performance='p' and RPMIGV=50", "C0", {}},
    };
    // Off, set, on again, as the program does, so each case starts without the filter of the case
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        c.table->SetFiltered(false);
        c.table->SetFilter(c.filter);
        c.table->SetFiltered(true);
        EXPECT_EQ(column(*c.table, c.field), c.expected);
        // The count must agree with the rows walked, not only with what is shown.
        EXPECT_EQ(c.table->RecordCount(), c.expected.size());
    }

    // Filters on detail tables work inside the master's scope.
    ASSERT_TRUE(dm.tbSerials.Locate("SerialNo", "4"));
    // Inside series 4 both refrigerants match, so this filter narrows nothing beyond the master's
    // scope.
    dm.tbRef_Kind.SetFilter("SerialNo = 4");
    dm.tbRef_Kind.SetFiltered(true);
    EXPECT_EQ(column(dm.tbRef_Kind, "Ref_Kind"), QStringList({"R134a", "R22"}));
    dm.tbRef_Kind.First();
    dm.tbModel.SetFilter("ModelNo=7");
    dm.tbModel.SetFiltered(true);
    // Only A200, ModelNo 7, within the R134a models of series 4; B100 of R22 lies outside the
    // scope.
    EXPECT_EQ(column(dm.tbModel, "ModelName"), QStringList({"A200"}));
    // Changing the text while the filter is on applies it at once; "refno" in lower case names
    // RefNo.
    dm.tbModel.SetFilter("refno=99");
    EXPECT_EQ(column(dm.tbModel, "ModelName"), QStringList({"A100", "A200", "A300"}));
    dm.tbModel.SetFiltered(false);
    // With the filter off the master's scope remains: the three R134a models.
    EXPECT_EQ(dm.tbModel.RecordCount(), 3);

    // FilterTo: the same rows as switching the filter off, setting it and
    // on; asked for the filter that is on, it keeps the scope and sees a
    // write made since.
    dm.tbData.FilterTo("Serial_Type=0 and Refri='R134a'");
    // FilterTo switches the filter on by itself.
    EXPECT_TRUE(dm.tbData.Filtered());
    EXPECT_EQ(column(dm.tbData, "CAPACITY"), QStringList({"300", "280", "210"}));
    dm.tbData.FilterTo("Serial_Type=0 and Refri='R134a'");
    dm.tbData.First();
    // A write through the scope FilterTo kept; the third FilterTo below must show 301, not the 300
    // read before the edit.
    dm.tbData.Edit();
    dm.tbData.FieldByName("CAPACITY").SetAsFloat(301);
    dm.tbData.Post();
    dm.tbData.FilterTo("Serial_Type=0 and Refri='R134a'");
    EXPECT_EQ(column(dm.tbData, "CAPACITY"), QStringList({"301", "280", "210"}));
    // Another filter replaces the scope at once.
    dm.tbData.FilterTo("Serial_Type = 4");
    EXPECT_EQ(column(dm.tbData, "CAPACITY"), QStringList({"200"}));
}

// Going back to a filter, or to a master row, read before gives its rows
// without reading them again, but never rows older than a write made since:
// through this table, another cursor, a statement, an import, another copy's
// cursor, another copy's statement that this copy is told of or finds out by
// a refused post.
TEST_F(Tables, AScopeReadBeforeShowsEveryWriteMadeSince)
{
    // The data module's connection, which NotifyTableChanged and the extra cursors name.
    const QString conn = TDMAllData::ConnectionName();
    // The other copy, used to write and to reset Data at the start of each case.
    const OtherConnection other(db.dbPath(), "otherCopy");
    ASSERT_TRUE(other.isOpen());
    auto otherWrites = [&](const QString& sql) { other.run(sql); };
    // A cursor of its own on `table`, held by a unique_ptr; a temporary one such as *cursor(conn,
    // "Data") lives until the end of the statement that uses it.
    auto cursor = [](const QString& connection, const char* table) {
        auto t = std::make_unique<TSafeTable>();
        t->SetConnectionName(connection);
        t->SetTableName(table);
        t->Open();
        return t;
    };
    // Finds the row by its capacity and posts the new one; an ASSERT in a lambda returning void
    // leaves only the lambda.
    auto postCapacity = [](TSafeTable& t, double from, double to) {
        ASSERT_TRUE(t.Locate("CAPACITY", from));
        t.Edit();
        t.FieldByName("CAPACITY").SetAsFloat(to);
        t.Post();
    };
    TSafeTable& data = dm.tbData;
    const QString r134a = "Serial_Type=0 and Refri='R134a'";
    // Each case changes R134a capacity 300 to 301, removes a row or adds one while the r134a scope
    // is not the one shown.
    const struct {
        const char* write;
        std::function<void()> make;
        QStringList after;  // the capacities of r134a then
    } cases[] = {
        {"a post through this table",
         [&] {
             // The post is made from another scope of the same table, so the r134a scope read
             // earlier has to learn of it.
             data.FilterTo("CAPACITY=300");
             postCapacity(data, 300, 301);
         },
         {"301", "280", "210"}},
        {"a delete through this table",
         [&] {
             // Delete takes the current row, the only one of this scope, capacity 280.
             data.FilterTo("CAPACITY=280");
             data.Delete();
         },
         {"300", "210"}},
        {"an appended row",
         [&] {
             // Appended while the scope is Serial_Type 4; the new row still belongs to r134a and
             // shows last there.
             data.Append();
             data.FieldByName("Serial_Type").SetAsInteger(0);
             data.FieldByName("REFRI").SetAsString("R134a");
             data.FieldByName("CAPACITY").SetAsFloat(250);
             data.Post();
         },
         {"300", "280", "210", "250"}},
        {"a post through another cursor",
         [&] { postCapacity(*cursor(conn, "Data"), 300, 301); },
         {"301", "280", "210"}},
        {"a statement",
         [&] { dm.Query1.ExecSQL("update Data set CAPACITY = 301 where CAPACITY = 300"); },
         {"301", "280", "210"}},
        {"an import: a transaction on the tables' connection, then the notice",
         [&] {
             // Outside the data sets: a transaction straight on the tables' connection, after
             // which only the notice tells the cursors.
             QSqlDatabase tables = QSqlDatabase::database(conn);
             ASSERT_TRUE(tables.transaction());
             QSqlQuery q(tables);
             ASSERT_TRUE(q.exec("update Data set CAPACITY = 301 where CAPACITY = 300"));
             ASSERT_TRUE(tables.commit());
             TSafeTable::NotifyTableChanged(conn, "Data");
         },
         {"301", "280", "210"}},
        {"a post through another copy's cursor",
         [&] { postCapacity(*cursor("otherCopy", "Data"), 300, 301); },
         {"301", "280", "210"}},
        {"another copy's statement, then the notice",
         [&] {
             // The other copy's write, made known by the notice alone.
             otherWrites("update Data set CAPACITY = 301 where CAPACITY = 300");
             TSafeTable::NotifyTableChanged(conn, "Data");
         },
         {"301", "280", "210"}},
        {"another copy's statement, found out by a refused post",
         [&] {
             // No notice here: the r134a scope still shows 300, and a post to that stale row is
             // refused with DatabaseError, after which the scope must show 301.
             otherWrites("update Data set CAPACITY = 301 where CAPACITY = 300");
             data.FilterTo(r134a);
             ASSERT_TRUE(data.Locate("CAPACITY", 300));  // as read before
             data.Edit();
             data.FieldByName("POWER").SetAsFloat(1);
             EXPECT_THROW(data.Post(), DatabaseError);
         },
         {"301", "280", "210"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write);
        // Each case resets Data through the other copy to five rows, without the R'22 point; the
        // notice and Refresh keep nothing from the case before.
        otherWrites("delete from Data");
        otherWrites(
            "insert into Data (Serial_Type, REFRI, TE, TC, RPM, CAPACITY, POWER, Flag) values "
            "(0, 'R134a', 5, 40, 70, 300, 65, '0'), (0, 'R134a', 5, 50, 30, 280, 70, 'G'), "
            "(0, 'R22', 5, 40, 50, 310, 66, '0'), (4, 'R134a', -5, 40, 50, 200, 60, ''), "
            "(0, 'R134a', -5, 40, 50, 210, 61, 'G')");
        TSafeTable::NotifyTableChanged(conn, "Data");
        data.Refresh();  // (and nothing kept from the case before)
        // r134a is read, then left for another scope, so that after the write it is a scope read
        // before.
        data.FilterTo(r134a);
        ASSERT_EQ(column(data, "CAPACITY"), QStringList({"300", "280", "210"}));
        data.FilterTo("Serial_Type = 4");
        ASSERT_EQ(column(data, "CAPACITY"), QStringList({"200"}));
        c.make();
        data.FilterTo(r134a);
        EXPECT_EQ(column(data, "CAPACITY"), c.after);
    }

    // The scope of a master row: models of R134a, read again after a write
    // made while the master stood on R22.
    ASSERT_TRUE(dm.tbSerials.Locate("SerialNo", 4));
    // Back to the master scope of R134a in series 4.
    ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_Kind", "R134a"));
    EXPECT_EQ(column(dm.tbModel, "ModelName"), QStringList({"A100", "A200", "A300"}));
    ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_Kind", "R22"));
    EXPECT_EQ(column(dm.tbModel, "ModelName"), QStringList({"B100"}));
    {
        // A cursor of its own renames A200 while tbRef_Kind stands on R22, so the R134a model
        // scope read before is not the one shown.
        const auto models = cursor(conn, "Model");
        ASSERT_TRUE(models->Locate("ModelName", "A200"));
        models->Edit();
        models->FieldByName("ModelName").SetAsString("A250");
        models->Post();
    }
    ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_Kind", "R134a"));
    EXPECT_EQ(column(dm.tbModel, "ModelName"), QStringList({"A100", "A250", "A300"}));
    ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_Kind", "R22"));
    // The rename again, this time by the other copy and made known by the notice.
    otherWrites("update Model set ModelName = 'A260' where ModelName = 'A250'");
    TSafeTable::NotifyTableChanged(conn, "Model");
    ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_Kind", "R134a"));
    EXPECT_EQ(column(dm.tbModel, "ModelName"), QStringList({"A100", "A260", "A300"}));
}

TEST_F(Tables, AQuoteInAFilterValueCannotChangeTheQuery)
{
    // QuotedStr doubles the inner quote, so the whole text is one value, which no REFRI equals.
    const QString attack = "x' or Serial_Type<>'-1";
    dm.tbData.SetFilter("Refri=" + QuotedStr(attack));
    dm.tbData.SetFiltered(true);
    EXPECT_EQ(dm.tbData.RecordCount(), 0);

    const QString sqlAttack = "R134a'; DROP TABLE Data; --";
    dm.tbData.SetFilter("Refri=" + QuotedStr(sqlAttack));
    // The filter is on, so setting it applies it at once: still no row, and the Data table is
    // still there.
    EXPECT_EQ(dm.tbData.RecordCount(), 0);
    // Pasted without quoting, the text does not parse: an error, no query.
    EXPECT_THROW(dm.tbData.SetFilter("Refri='" + sqlAttack + "'"), DatabaseError);
    // The refused filter leaves the table unfiltered with all six rows.
    EXPECT_FALSE(dm.tbData.Filtered());
    EXPECT_EQ(dm.tbData.RecordCount(), 6);

    // With the filter off, SetFilter only stores the text; each error below comes when the filter
    // is switched on.
    dm.tbData.SetFiltered(false);
    // Refused: a comparison without a value, an unterminated string, an unknown field, a dangling
    // "and", a comparison of two literals, and a second statement.
    for (const QString bad :
         {"Serial_Type=", "Refri='R134a", "Nothing=1", "Serial_Type=0 and", "1=1", "Serial_Type=0; delete from Data"}) {
        SCOPED_TRACE(bad.toStdString());
        dm.tbData.SetFilter(bad);
        EXPECT_THROW(dm.tbData.SetFiltered(true), DatabaseError);
        // Each refusal leaves all six rows in view.
        EXPECT_EQ(dm.tbData.RecordCount(), 6);
    }
    // Statements take texts as bound values.
    dm.Query1.Open("select count(*) from Data where REFRI = ?", {sqlAttack});
    // The "?" binds the whole text as one value: no row, no second statement.
    EXPECT_EQ(dm.Query1.Fields(0).AsInteger(), 0);
    dm.Query1.Open("select count(*) from Data where REFRI = :r", {"R'22"});
    // A named placeholder binds too; the quote in R'22 needs no doubling when bound.
    EXPECT_EQ(dm.Query1.Fields(0).AsInteger(), 1);
    dm.Query1.Open("select count(*) from Data", {});
    // An empty list binds nothing; all six rows are counted.
    EXPECT_EQ(dm.Query1.Fields(0).AsInteger(), 6);
}

// The filter parser recurses once per "(" or "not": nesting beyond its limit
// is refused with the parser's error instead of overflowing the stack.
TEST_F(Tables, DeeplyNestedFilterIsRefusedNotOverflowed)
{
    // `depth` copies of `open`, the comparison, then `depth` copies of `close`.
    auto nested = [](int depth, const QString& open, const QString& close) {
        return open.repeated(depth) + "Serial_Type=0" + close.repeated(depth);
    };
    // 32 levels is the limit and still accepted: the five Serial_Type 0 rows.
    dm.tbData.SetFilter(nested(32, "(", ")"));
    dm.tbData.SetFiltered(true);
    EXPECT_EQ(dm.tbData.RecordCount(), 5);
    dm.tbData.SetFilter(nested(32, "not ", ""));
    EXPECT_EQ(dm.tbData.RecordCount(), 5);  // an even number of "not"
    dm.tbData.SetFiltered(false);

    // Refused: one level over with parentheses or with "not", very deep nesting of either kind,
    // and 200000 unclosed parentheses, which fail on depth with the same message.
    for (const QString& deep : {nested(33, "(", ")"), nested(33, "not ", ""), nested(200000, "(", ")"),
                                nested(200000, "not (", ")"), QString("(").repeated(200000)}) {
        SCOPED_TRACE(deep.left(12).toStdString());
        dm.tbData.SetFilter(deep);
        try {
            dm.tbData.SetFiltered(true);
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith("Filter expression")) << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith("nested deeper than 32 levels")) << e.message().toStdString();
        }
        // After each refusal the filter is off and all six rows show.
        EXPECT_FALSE(dm.tbData.Filtered());
        EXPECT_EQ(dm.tbData.RecordCount(), 6);
    }
}

// A filter holds values of the tables: its error quotes the expression and
// the word it stopped at by their first characters and their lengths.
TEST_F(Tables, AFiltersErrorQuotesItsTextShort)
{
    // A 100000-character word, far longer than a quote keeps.
    const QString word(100000, QLatin1Char('X'));
    const struct {
        QString filter;
        QString why;
    } cases[] = {
        {"Serial_Type=0 " + word, "unexpected \"" + word.left(kQuotedTextChars) + "...\" (100000 characters)"},
        {word + "=0", "no field \"" + word.left(kQuotedTextChars) + "...\" (100000 characters)"},
        {"Serial_Type=0 and " + word + "=", "no field \"" + word.left(kQuotedTextChars) + "...\" (100000 characters)"},
    };
    // Three places the parser stops: an extra word after a complete comparison, an unknown field
    // at the start, and an unknown field after "and"; each quotes kQuotedTextChars characters of
    // the word, then "..." and its length.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why.toStdString());
        dm.tbData.SetFilter(c.filter);
        try {
            dm.tbData.SetFiltered(true);
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseError& e) {
            // The whole message: the expression is shortened by quotedDetail as well, before the
            // reason.
            EXPECT_EQ(e.message(), QStringLiteral("Filter expression \"%1\": %2").arg(quotedDetail(c.filter), c.why));
            // The bound holds although the filter has over 100000 characters.
            EXPECT_LT(e.message().size(), 400);
        }
        EXPECT_EQ(dm.tbData.RecordCount(), 6);
    }
}

// An integer field holding a number beyond the range of integers (stored by
// another program): reading it as an integer is refused as a text that is
// not a number would be; reading it does not convert it out of range.
TEST_F(Tables, IntegerFieldBeyondTheRangeIsRefused)
{
    // Each value lies outside the 32-bit range or is not finite: 3000000000 exceeds 2147483647,
    // and SQLite stores 1e999 as an infinity.
    for (const char* value : {"-1e300", "1e300", "9e18", "3000000000", "1e999"}) {
        SCOPED_TRACE(value);
        dm.Query1.ExecSQL(QStringLiteral("update Model set RPM_Limit_Lo = %1 where ModelNo = 7").arg(value));
        ASSERT_TRUE(dm.tbModel.Locate("ModelNo", 7));
        // Located again each round, so the field is read from the row as updated.
        const TField f = dm.tbModel.FieldByName("RPM_Limit_Lo");
        try {
            // The read must throw; if it returns, the value it read is reported with the failure.
            f.AsInteger();
            ADD_FAILURE() << "read as " << f.AsInteger();
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains("is not a valid integer value (field 'RPM_Limit_Lo'"))
                << e.message().toStdString();
        }
    }
    // The smallest 32-bit integer is still accepted.
    dm.Query1.ExecSQL("update Model set RPM_Limit_Lo = -2147483648 where ModelNo = 7");
    ASSERT_TRUE(dm.tbModel.Locate("ModelNo", 7));
    // Written as -2147483647 - 1 because 2147483648 does not fit in an int, so -2147483648 would
    // not be an int literal.
    EXPECT_EQ(dm.tbModel.FieldByName("RPM_Limit_Lo").AsInteger(), -2147483647 - 1);
}

// A value that does not convert names its field and, in a table whose rows
// have a name (models, series, refrigerants), the row by that name and its
// record number, as the maintenance window lists them; the names are quoted
// and shortened as any text from the tables.
TEST_F(Tables, AValueThatDoesNotConvertNamesItsFieldAndRow)
{
    struct Case {
        const char* name;
        QString damage;
        QString repair;
        std::function<void()> read;
        QString message;
    };
    // Builds one case's read: locate the row by keyField, then convert `field` as an integer or a
    // float; the value is discarded and only the error matters. The table is captured by
    // reference, the key by copy.
    auto readOf = [this](TDataSet& t, const char* keyField, const QVariant& key, const char* field, bool integer) {
        return [&t, keyField, key, field, integer] {
            ASSERT_TRUE(t.Locate(keyField, key));
            const TField f = t.FieldByName(field);
            if (integer)
                f.AsInteger();
            else
                f.AsFloat();
        };
    };
    // The supply of model 7 (of refrigerant 99) as the supply lists read it.
    auto readSupply = [this] {
        // Model 7 is A200 under Ref_No 99, with one supply of 50 Hz and 400 V, which tbHz_Volt
        // then holds.
        ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_No", 99));
        ASSERT_TRUE(dm.tbModel.Locate("ModelNo", 7));
        ReadSupplyRow(dm.tbHz_Volt);
    };
    // Longer than the 40 characters a name is cut to, as the long-name case expects.
    const QString longName(60, QLatin1Char('A'));
    // A row is named by what its table has: a model by name and ModelNo, a refrigerant or series
    // likewise, a supply by its model, a rating point by its fields other than the damaged one (a
    // damaged TE lists TC and RPM, a damaged TC lists TE and RPM), a range vertex by Ref_No,
    // model, Sequence and table.
    const QList<Case> cases = {
        {"model", "update Model set P_Times = 'abc' where ModelNo = 7",
         "update Model set P_Times = 1.0 where ModelNo = 7", readOf(dm.tbModel, "ModelNo", 7, "P_Times", false),
         "'abc' is not a valid floating point value (field 'P_Times' of the model 'A200', ModelNo 7)"},
        {"model, an integer", "update Model set ModelSerial = 'x' where ModelNo = 7",
         "update Model set ModelSerial = 2 where ModelNo = 7", readOf(dm.tbModel, "ModelNo", 7, "ModelSerial", true),
         "'x' is not a valid integer value (field 'ModelSerial' of the model 'A200', ModelNo 7)"},
        {"model without a name", "update Model set P_Times = 'abc', ModelName = '' where ModelNo = 7",
         "update Model set P_Times = 1.0, ModelName = 'A200' where ModelNo = 7",
         readOf(dm.tbModel, "ModelNo", 7, "P_Times", false),
         "'abc' is not a valid floating point value (field 'P_Times' of the model with ModelNo 7)"},
        {"model with a long name",
         QStringLiteral("update Model set P_Times = 'abc', ModelName = '%1' where ModelNo = 7").arg(longName),
         "update Model set P_Times = 1.0, ModelName = 'A200' where ModelNo = 7",
         readOf(dm.tbModel, "ModelNo", 7, "P_Times", false),
         QStringLiteral("'abc' is not a valid floating point value (field 'P_Times' of the model '%1...' "
                        "(60 characters), ModelNo 7)")
             .arg(longName.left(40))},
        // A number that is not finite is a damaged field: an infinity the
        // database holds, or a "nan" or "inf" text in a number field.
        {"model, NaN", "update Model set P_Times = 'NaN' where ModelNo = 7",
         "update Model set P_Times = 1.0 where ModelNo = 7", readOf(dm.tbModel, "ModelNo", 7, "P_Times", false),
         "NAN is not a finite number (field 'P_Times' of the model 'A200', ModelNo 7)"},
        {"model, infinity", "update Model set PF_m = 9e999 where ModelNo = 7",
         "update Model set PF_m = null where ModelNo = 7", readOf(dm.tbModel, "ModelNo", 7, "PF_m", false),
         "INF is not a finite number (field 'PF_m' of the model 'A200', ModelNo 7)"},
        {"model, -inf text", "update Model set PF_m = '-inf' where ModelNo = 7",
         "update Model set PF_m = null where ModelNo = 7", readOf(dm.tbModel, "ModelNo", 7, "PF_m", false),
         "-INF is not a finite number (field 'PF_m' of the model 'A200', ModelNo 7)"},
        {"refrigerant", "update Ref_Kind set K_Value = 'k' where Ref_No = 7",
         "update Ref_Kind set K_Value = 1.184 where Ref_No = 7", readOf(dm.tbRef_Kind, "Ref_No", 7, "K_Value", false),
         "'k' is not a valid floating point value (field 'K_Value' of the refrigerant 'R22', Ref_No 7)"},
        {"refrigerant, infinity", "update Ref_Kind set K_Value = -9e999 where Ref_No = 7",
         "update Ref_Kind set K_Value = 1.184 where Ref_No = 7", readOf(dm.tbRef_Kind, "Ref_No", 7, "K_Value", false),
         "-INF is not a finite number (field 'K_Value' of the refrigerant 'R22', Ref_No 7)"},
        {"series", "update Serial set TE = 'warm' where SerialNo = 4", "update Serial set TE = '5' where SerialNo = 4",
         readOf(dm.tbSerials, "SerialNo", 4, "TE", false),
         "'warm' is not a valid floating point value (field 'TE' of the series 'VD5-A', SerialNo 4)"},
        {"model envelope, by a query", "update KJ_Range_100 set TE = 'cold' where ModelName = 'A100'",
         "update KJ_Range_100 set TE = 0 where ModelName = 'A100'",
         [this] {
             // The result has Ref_No and ModelName but no ModelNo, so the message names the model
             // by name only.
             dm.Query1.Open("select Ref_No, ModelName, TE from KJ_Range_100 where ModelName = ?", {"A100"});
             dm.Query1.FieldByName("TE").AsFloat();
         },
         "'cold' is not a valid floating point value (field 'TE' of the model 'A100')"},
        // A supply has no name: it is named by the model it belongs to. Its
        // voltage and frequency are whole numbers or nothing.
        {"supply of a model, NaN voltage", "update Power set Volt = 'nan' where ModelNo = 7",
         "update Power set Volt = 400 where ModelNo = 7", readSupply,
         "'nan' is not a valid integer value (field 'Volt' of a 'Power' row of the model 'A200', ModelNo 7)"},
        {"supply of a model, text frequency", "update Power set Hz = 'fifty' where ModelNo = 7",
         "update Power set Hz = 50 where ModelNo = 7", readSupply,
         "'fifty' is not a valid integer value (field 'Hz' of a 'Power' row of the model 'A200', ModelNo 7)"},
        // ... and a supply has a voltage and a frequency: none at all, or
        // none a supply can have, is as damaged as a text.
        {"supply of a model, no voltage", "update Power set Volt = null where ModelNo = 7",
         "update Power set Volt = 400 where ModelNo = 7", readSupply,
         "an empty value is not accepted (field 'Volt' of a 'Power' row of the model 'A200', ModelNo 7)"},
        {"supply of a model, frequency 0", "update Power set Hz = 0 where ModelNo = 7",
         "update Power set Hz = 50 where ModelNo = 7", readSupply,
         "'0' is outside the accepted range 10 to 99 (field 'Hz' of a 'Power' row of the model 'A200', ModelNo 7)"},
        // Rating points have no name: a point is named by its refrigerant,
        // series group, temperatures and speed.
        {"rating point", "update Data set TE = 'x5' where REFRI = 'R22'", "update Data set TE = 5 where REFRI = 'R22'",
         readOf(dm.tbData, "REFRI", "R22", "TE", false),
         "'x5' is not a valid floating point value (field 'TE' of the rating point of REFRI 'R22', Serial_Type 0, "
         "at TC 40, RPM 50)"},
        {"rating point, infinite capacity", "update Data set CAPACITY = 9e999 where REFRI = 'R22'",
         "update Data set CAPACITY = 310 where REFRI = 'R22'", readOf(dm.tbData, "REFRI", "R22", "CAPACITY", false),
         "INF is not a finite number (field 'CAPACITY' of the rating point of REFRI 'R22', Serial_Type 0, at TE 5, "
         "TC 40, RPM 50)"},
        {"rating point, NaN power, by the fits' query", "update Data set POWER = 'nan' where REFRI = 'R22'",
         "update Data set POWER = 66 where REFRI = 'R22'",
         [this] {
             // The fits' query for Serial_Type 0, R22 at speed 50, read by field name.
             OpenRatedPointsAtSpeed(dm.Query1, 0, "R22", 50);
             dm.Query1.FieldByName("POWER").AsFloat();
         },
         "'nan' is not a valid floating point value (field 'POWER' of the rating point of REFRI 'R22', "
         "Serial_Type 0, at TE 5, TC 40, RPM 50)"},
        {"rating point, infinite TC, by the fits' query", "update Data set TC = 9e999 where REFRI = 'R22'",
         "update Data set TC = 40 where REFRI = 'R22'",
         [this] {
             OpenRatedPointsAtSpeed(dm.Query1, 0, "R22", 50);
             dm.Query1.FieldByName("TC").AsFloat();
         },
         "INF is not a finite number (field 'TC' of the rating point of REFRI 'R22', Serial_Type 0, at TE 5, "
         "RPM 50)"},
        // ... and a damaged speed names the point too, in each reading of
        // the distinct speeds (the fits' as whole numbers, the data
        // envelope's as numbers).
        {"rating point, NaN speed, by the fits' speeds", "update Data set RPM = 'nan' where REFRI = 'R22'",
         "update Data set RPM = 50 where REFRI = 'R22'", [this] { RatedSpeeds(dm.Query1, 0); },
         "'nan' is not a valid integer value (field 'RPM' of the rating point of REFRI 'R22', Serial_Type 0, at "
         "TE 5, TC 40)"},
        {"rating point, infinite speed, by the data envelope", "update Data set RPM = 9e999 where REFRI = 'R22'",
         "update Data set RPM = 50 where REFRI = 'R22'",
         [this] {
             // The data envelope takes the series group from the application state and the
             // refrigerant from tbRef_Kind.
             appState().Serial_Type = 0;
             ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_No", 7));
             // (Above every stored speed: every speed is read.)
             IsInsideDataEnvelope(1000, 5, 40);
         },
         "INF is not a finite number (field 'RPM' of the rating point of REFRI 'R22', Serial_Type 0, at TE 5, "
         "TC 40)"},
        // An application-range vertex is named by its refrigerant record,
        // model (in the KJ tables), sequence and table, whichever way it is
        // read: the cursor over its table, or the aggregate of the range
        // helpers, which reads the vertices again to name the damaged one.
        {"range vertex, NaN", "update Ref_Range set TE = 'nan' where Ref_No = 99 and Sequence = 2",
         "update Ref_Range set TE = -10 where Ref_No = 99 and Sequence = 2",
         [this] {
             // Ref_Range follows tbRef_Kind, so only the vertices of Ref_No 99 are in scope.
             ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_No", 99));
             ASSERT_TRUE(dm.tbRef_Range.Locate("Sequence", 2));
             dm.tbRef_Range.FieldByName("TE").AsFloat();
         },
         "NAN is not a finite number (field 'TE' of the application-range vertex of Ref_No 99, Sequence 2 in "
         "Ref_Range)"},
        {"range vertex of a model, infinity",
         "update KJ_Range_100 set TC = 9e999 where ModelName = 'A200' and "
         "Sequence = 1",
         "update KJ_Range_100 set TC = 25 where ModelName = 'A200' and Sequence = 1",
         [this] {
             // KJ_Range_100 follows the model, which follows the refrigerant, so all three are
             // positioned in that order.
             ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_No", 99));
             ASSERT_TRUE(dm.tbModel.Locate("ModelName", "A200"));
             ASSERT_TRUE(dm.tbKJ_Range_100.Locate("Sequence", 1));
             dm.tbKJ_Range_100.FieldByName("TC").AsFloat();
         },
         "INF is not a finite number (field 'TC' of the application-range vertex of Ref_No 99, ModelName 'A200', "
         "Sequence 1 in KJ_Range_100)"},
        {"range vertex, its sequence", "update Ref_Range set Sequence = 'x' where Ref_No = 7",
         "update Ref_Range set Sequence = 1 where Ref_No = 7",
         [this] {
             // Ref_No 7 has a single vertex, so the detail already stands on it.
             ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_No", 7));
             dm.tbRef_Range.FieldByName("Sequence").AsInteger();
         },
         "'x' is not a valid integer value (field 'Sequence' of the application-range vertex of Ref_No 7 in "
         "Ref_Range)"},
        {"range vertex, NaN, by the aggregate",
         "update KJ_Range_100 set TE = 'nan' where ModelName = 'A200' and "
         "Sequence = 2",
         "update KJ_Range_100 set TE = 5 where ModelName = 'A200' and Sequence = 2",
         [this] {
             ReadEnvelopeFigures(dm.Query1,
                                 "select min(TE),max(TE),min(TC),max(TC) from KJ_Range_100 where Ref_No=? and "
                                 "ModelName=?",
                                 {"99", "A200"});
         },
         "'nan' is not a valid floating point value (field 'TE' of the application-range vertex of Ref_No 99, "
         "ModelName 'A200', Sequence 2 in KJ_Range_100)"},
        {"range vertex, -infinity, by the aggregate",
         "update Ref_Range set TC = -9e999 where Ref_No = 99 and Sequence = 3",
         "update Ref_Range set TC = 60 where Ref_No = 99 and Sequence = 3",
         [this] {
             ReadEnvelopeFigures(dm.Query1, "select min(TE),max(TE),min(TC),max(TC) from Ref_Range where Ref_No=?",
                                 {99});
         },
         "-INF is not a finite number (field 'TC' of the application-range vertex of Ref_No 99, Sequence 3 in "
         "Ref_Range)"},
        {"rating point, by the aggregate", "update Data set TE = 'x5' where REFRI = 'R22'",
         "update Data set TE = 5 where REFRI = 'R22'",
         [this] {
             // A rating point met by the aggregate is named as when read through a cursor.
             ReadEnvelopeFigures(dm.Query1,
                                 "select min(TE),max(TE),min(TC),max(TC) from Data where Serial_Type=? and REFRI=?",
                                 {0, "R22"});
         },
         "'x5' is not a valid floating point value (field 'TE' of the rating point of REFRI 'R22', Serial_Type 0, "
         "at TC 40, RPM 50)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Damage through Query2, leaving Query1 to the reads.
        dm.Query2.ExecSQL(c.damage);
        // GuardTableErrors turns a DatabaseError from the read into a failed RunStatus with
        // tableError set and the message behind the prefix checked below.
        const RunStatus st = GuardTableErrors([&] {
            c.read();
            return RunStatus::success();
        });
        // The repair runs before any EXPECT, so a failing case leaves no damage for the cases
        // after it.
        dm.Query2.ExecSQL(c.repair);
        EXPECT_FALSE(st.ok);
        EXPECT_TRUE(st.tableError);
        EXPECT_EQ(st.message, "The tables cannot be read: " + c.message);
    }
    // An empty number field still reads as 0.
    dm.Query2.ExecSQL("update Model set P_Times = null where ModelNo = 7");
    ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_No", 99));
    ASSERT_TRUE(dm.tbModel.Locate("ModelNo", 7));
    EXPECT_EQ(dm.tbModel.FieldByName("P_Times").AsFloat(), 0.0);
    dm.Query2.ExecSQL("update Model set P_Times = 1.0 where ModelNo = 7");
}

TEST_F(Tables, MasterDetailChainFollowsEveryMove)
{
    // A text key finds the numeric SerialNo 4.
    ASSERT_TRUE(dm.tbSerials.Locate("SerialNo", "4"));
    EXPECT_EQ(column(dm.tbRef_Kind, "Ref_Kind"), QStringList({"R134a", "R22"}));
    ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_Kind", "R134a"));
    // Models in ModelSerial order, not in the order they were stored.
    EXPECT_EQ(column(dm.tbModel, "ModelName"), QStringList({"A100", "A200", "A300"}));
    // Corners in Sequence order though stored as 4, 1, 2, 3.
    EXPECT_EQ(column(dm.tbRef_Range, "Sequence"), QStringList({"1", "2", "3", "4"}));

    ASSERT_TRUE(dm.tbModel.Locate("ModelName", "A100"));
    // A100 is model 12, with supplies of 380 and 460 V.
    EXPECT_EQ(column(dm.tbHz_Volt, "Volt"), QStringList({"380", "460"}));
    EXPECT_EQ(column(dm.tbKJ_Range_100, "TE"), QStringList({"0"}));
    ASSERT_TRUE(dm.tbModel.Locate("ModelName", "A200"));
    EXPECT_EQ(column(dm.tbHz_Volt, "Volt"), QStringList({"400"}));
    EXPECT_EQ(column(dm.tbKJ_Range_100, "Sequence"), QStringList({"1", "2"}));
    EXPECT_EQ(column(dm.tbKJ_Range_030, "TC"), QStringList({"24"}));
    // Nothing is stored in the table behind tbKJ_Range_000.
    EXPECT_EQ(dm.tbKJ_Range_000.RecordCount(), 0);

    // Another refrigerant re-scopes models, supplies and envelopes.
    ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_Kind", "R22"));
    // R22 has only B100, which has neither supplies nor envelope vertices.
    EXPECT_EQ(column(dm.tbModel, "ModelName"), QStringList({"B100"}));
    EXPECT_EQ(dm.tbHz_Volt.RecordCount(), 0);
    EXPECT_EQ(column(dm.tbRef_Range, "TC"), QStringList({"30"}));
    EXPECT_EQ(dm.tbKJ_Range_100.RecordCount(), 0);

    // Another series.
    ASSERT_TRUE(dm.tbSerials.Locate("SerialNo", 21));
    // Moving the series rescopes every level: the one refrigerant of series 21, then J150 and its
    // 415 V supply.
    EXPECT_EQ(column(dm.tbRef_Kind, "Ref_No"), QStringList({"145"}));
    dm.tbModel.First();
    EXPECT_EQ(dm.tbModel.FieldByName("ModelName").AsString(), "J150");
    EXPECT_EQ(column(dm.tbHz_Volt, "Volt"), QStringList({"415"}));

    // A master that is closed or empty leaves its details empty.
    dm.tbSerials.Close();
    // The whole chain below the closed master is empty.
    EXPECT_EQ(dm.tbRef_Kind.RecordCount(), 0);
    EXPECT_EQ(dm.tbModel.RecordCount(), 0);
    dm.tbSerials.Open();
    // Reopened, the master stands on series 4 again, with its two refrigerants.
    EXPECT_EQ(dm.tbRef_Kind.RecordCount(), 2);
}

TEST_F(Tables, DetailsFollowTheMasterBackToAnEarlierRowAndAnEditedKey)
{
    ASSERT_TRUE(dm.tbSerials.Locate("SerialNo", "4"));
    ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_Kind", "R134a"));
    EXPECT_EQ(column(dm.tbModel, "ModelName"), QStringList({"A100", "A200", "A300"}));
    ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_Kind", "R22"));
    EXPECT_EQ(column(dm.tbModel, "ModelName"), QStringList({"B100"}));
    // Back on the very row read first.
    ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_Kind", "R134a"));
    // Back on R134a the three models show as they did the first time.
    EXPECT_EQ(column(dm.tbModel, "ModelName"), QStringList({"A100", "A200", "A300"}));

    // The master's key changed in its row being edited, then dropped.
    ASSERT_TRUE(dm.tbSerials.Locate("SerialNo", 21));
    EXPECT_EQ(column(dm.tbRef_Kind, "Ref_No"), QStringList({"145"}));
    // The key is only changed in the edit buffer, yet the detail already follows SerialNo 4.
    dm.tbSerials.Edit();
    dm.tbSerials.FieldByName("SerialNo").SetAsInteger(4);
    EXPECT_EQ(column(dm.tbRef_Kind, "Ref_Kind"), QStringList({"R134a", "R22"}));
    // Cancelling drops the edited key and the detail returns to series 21.
    dm.tbSerials.Cancel();
    EXPECT_EQ(column(dm.tbRef_Kind, "Ref_No"), QStringList({"145"}));
}

TEST_F(Tables, DetailsTellTheirViewsWhenTheMasterMoves)
{
    int changes = 0;
    // The receiver ends the connection with this test's scope.
    QObject receiver;
    QObject::connect(&dm.tbHz_Volt, &TDataSet::dataChanged, &receiver, [&] { ++changes; });
    // The chain is positioned first, so only the model moves below are counted.
    dm.tbSerials.First();
    dm.tbRef_Kind.First();
    changes = 0;
    dm.tbModel.Next();
    // At least one: the number of signals per move is not fixed here.
    EXPECT_GE(changes, 1);
    changes = 0;
    dm.tbModel.First();
    EXPECT_GE(changes, 1);
    EXPECT_EQ(column(dm.tbHz_Volt, "Volt"), QStringList({"380", "460"}));

    // First on the first row, when that row is no longer the first: the
    // model A100 removed elsewhere, A200 comes first.
    QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName()));
    // Deleted on the data module's connection outside the data sets, then made known by the
    // notice.
    ASSERT_TRUE(q.exec("delete from Model where ModelName = 'A100'"));
    TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), "Model");
    changes = 0;
    // The cursor was already on the first row, but that row is gone, so First must still move and
    // signal.
    dm.tbModel.First();
    EXPECT_GE(changes, 1);
    EXPECT_EQ(dm.tbModel.FieldByName("ModelName").AsString(), "A200");
    EXPECT_EQ(column(dm.tbHz_Volt, "Volt"), QStringList({"400"}));
}

// A detail's field read with no move of the detail itself, right after each
// kind of change up its chain of masters, is of the detail's new scope.
TEST_F(Tables, ADetailFieldReadAfterAnyChangeUpTheChainIsOfTheNewScope)
{
    const OtherConnection other(db.dbPath(), "otherWriter");
    ASSERT_TRUE(other.isOpen());
    auto write = [&](const QString& sql) { other.run(sql); };
    // Renames A100 (ModelNo 12) to A200 from the other connection; its envelope key then matches
    // A200's vertices, the first at TE -5.
    auto renameA100 = [&] { write("update Model set ModelName = 'A200' where ModelNo = 12"); };
    // Changes the model's name in the edit buffer without posting.
    auto editModelName = [&](const char* name) {
        dm.tbModel.Edit();
        dm.tbModel.FieldByName("ModelName").SetAsString(name);
    };
    // The envelope of the model (RefNo, ModelName): A100 starts at TE 0,
    // A200 at -5, A300 and the models of other refrigerants have none.
    TSafeTable& detail = dm.tbKJ_Range_100;
    // For each change, the envelope's TE afterwards; "" means no row. FindKey {99, 2} and
    // FindNearest {99, 3} take the RefNo and ModelSerial of A200 and A300.
    const struct {
        const char* change;
        std::function<void()> make;
        QString te;
    } cases[] = {
        {"Next", [&] { dm.tbModel.Next(); }, "-5"},
        {"Last", [&] { dm.tbModel.Last(); }, ""},
        {"MoveBy", [&] { dm.tbModel.MoveBy(1); }, "-5"},
        {"Locate", [&] { dm.tbModel.Locate("ModelName", "A200"); }, "-5"},
        {"FindKey",
         [&] {
             dm.tbModel.FindKey({99, 2});
         },
         "-5"},
        {"FindNearest",
         [&] {
             dm.tbModel.FindNearest({99, 3});
         },
         ""},
        {"FilterTo", [&] { dm.tbModel.FilterTo("ModelName='A200'"); }, "-5"},
        {"the key edited, not posted", [&] { editModelName("A200"); }, "-5"},
        {"the key edited, then cancelled",
         [&] {
             editModelName("A200");
             dm.tbModel.Cancel();
         },
         "0"},
        {"the key edited and posted",
         [&] {
             editModelName("A200");
             dm.tbModel.Post();
         },
         "-5"},
        {"Delete", [&] { dm.tbModel.Delete(); }, "-5"},
        {"Close", [&] { dm.tbModel.Close(); }, ""},
        {"another connection's write, then the notice",
         [&] {
             renameA100();
             TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), "Model");
         },
         "-5"},
        {"another connection's write, then Refresh",
         [&] {
             renameA100();
             dm.tbModel.Refresh();
         },
         "-5"},
        {"the master's master moved", [&] { dm.tbRef_Kind.Locate("Ref_Kind", "R22"); }, ""},
        {"the top of the chain moved", [&] { dm.tbSerials.Locate("SerialNo", 21); }, ""},
        {"the top of the chain's key edited",
         [&] {
             dm.tbSerials.Edit();
             dm.tbSerials.FieldByName("SerialNo").SetAsInteger(21);
         },
         ""},
    };
    // Each case starts alike: an edit left by the case before cancelled, Model rebuilt by the
    // other connection, the filter off and the table open again, since cases filter, close and
    // delete.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        dm.tbSerials.Cancel();
        dm.tbModel.Cancel();
        write("delete from Model");
        write(
            "insert into Model (RefNo, ModelName, ModelSerial, ModelNo, P_Times) values "
            "(99, 'A300', 3, 2431, 1.0), (99, 'A100', 1, 12, 1.0), (145, 'J150', 1, 40, 1.0), "
            "(99, 'A200', 2, 7, 1.0), (7, 'B100', 1, 8, 1.0)");
        TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), "Model");
        dm.tbModel.SetFiltered(false);
        dm.tbModel.Open();
        ASSERT_TRUE(dm.tbSerials.Locate("SerialNo", 4));
        ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_Kind", "R134a"));
        // A100 starts each case, with envelope TE 0.
        ASSERT_TRUE(dm.tbModel.Locate("ModelName", "A100"));
        ASSERT_EQ(detail.FieldByName("TE").AsString(), "0");
        c.make();
        EXPECT_EQ(detail.FieldByName("TE").AsString(), c.te);
        EXPECT_EQ(detail.FieldByName("TE").AsString(), c.te);  // and so it stays
    }
    // The last case leaves an unposted edit of the series, cancelled here.
    dm.tbSerials.Cancel();
}

TEST_F(Tables, LocateIsExactAndAMissLeavesTheCursor)
{
    dm.tbSerials.First();
    ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_Kind", "R22"));
    // Kept to show that the misses below leave the cursor where it was.
    const int at = dm.tbRef_Kind.RecNo();
    // Another case, a prefix and a trailing space all miss: Locate compares the whole text.
    EXPECT_FALSE(dm.tbRef_Kind.Locate("Ref_Kind", "r22"));
    EXPECT_FALSE(dm.tbRef_Kind.Locate("Ref_Kind", "R2"));
    EXPECT_FALSE(dm.tbRef_Kind.Locate("Ref_Kind", "R22 "));
    EXPECT_EQ(dm.tbRef_Kind.RecNo(), at);
    EXPECT_EQ(dm.tbRef_Kind.FieldByName("Ref_Kind").AsString(), "R22");
    // Numbers by text or by value; a text that is no number finds nothing.
    EXPECT_TRUE(dm.tbRef_Kind.Locate("Ref_No", "99"));
    EXPECT_TRUE(dm.tbRef_Kind.Locate("Ref_No", 7));
    // A text that is no number matches no number, and the cursor stays on Ref_No 7.
    EXPECT_FALSE(dm.tbRef_Kind.Locate("Ref_No", "seven"));
    EXPECT_EQ(dm.tbRef_Kind.FieldByName("Ref_No").AsInteger(), 7);
    // Several fields.
    EXPECT_TRUE(dm.tbData.Locate("TE;TC", QVariantList{-5, 40}));
    // TE −5 with TC 40 is the Serial_Type 4 point, capacity 200.
    EXPECT_EQ(dm.tbData.FieldByName("CAPACITY").AsFloat(), 200.0);
    // Names are trimmed and empty ones between separators ignored.
    EXPECT_TRUE(dm.tbData.Locate(QStringLiteral(" TE ; ;TC"), QVariantList{5, 50}));
    // " TE ; ;TC" names TE and TC; 5 and 50 find capacity 280.
    EXPECT_EQ(dm.tbData.FieldByName("CAPACITY").AsFloat(), 280.0);
    EXPECT_TRUE(dm.tbData.Locate(QStringLiteral("POWER "), 61));
    EXPECT_EQ(dm.tbData.FieldByName("CAPACITY").AsFloat(), 210.0);
    EXPECT_TRUE(dm.tbData.Locate(QStringLiteral("CAPACITY"), 300));
    EXPECT_EQ(dm.tbData.FieldByName("POWER").AsFloat(), 65.0);
    // Only separators name no field: an error, not a miss.
    EXPECT_THROW(dm.tbData.Locate(QStringLiteral(" ; "), 1), DatabaseError);
    EXPECT_THROW(dm.tbData.Locate("NoSuchField", 1), DatabaseError);
}

TEST_F(Tables, FindKeyAndFindNearestOnTheIndex)
{
    dm.tbSerials.First();
    dm.tbRef_Kind.First();  // R134a, Ref_No 99: corners 1..4
    // The index key is Ref_No then Sequence.
    EXPECT_TRUE(dm.tbRef_Range.FindKey({99, 3}));
    EXPECT_EQ(dm.tbRef_Range.FieldByName("TE").AsFloat(), 5.0);
    // The miss leaves the cursor on Sequence 3.
    EXPECT_FALSE(dm.tbRef_Range.FindKey({99, 9}));
    EXPECT_EQ(dm.tbRef_Range.FieldByName("Sequence").AsInteger(), 3);

    dm.tbRef_Range.FindNearest({99, -100});  // below the first key
    // Below the first key FindNearest goes to the first row.
    EXPECT_EQ(dm.tbRef_Range.RecNo(), 1);
    dm.tbRef_Range.FindNearest({99, 2});
    EXPECT_EQ(dm.tbRef_Range.FieldByName("Sequence").AsInteger(), 2);
    dm.tbRef_Range.FindNearest({99, 1000});  // above the last key
    // Above the last key it goes to the last row and does not set Eof.
    EXPECT_EQ(dm.tbRef_Range.RecNo(), 4);
    EXPECT_FALSE(dm.tbRef_Range.Eof());
    // A one-field key, 98, lies below every row of Ref_No 99.
    dm.tbRef_Range.FindNearest({98});
    EXPECT_EQ(dm.tbRef_Range.RecNo(), 1);

    // Empty scope: nothing happens.
    dm.tbRef_Kind.Locate("Ref_Kind", "R22");
    // B100 (model 8) has no supplies, so the tbHz_Volt scope is empty.
    dm.tbModel.First();  // B100: no supplies
    EXPECT_NO_THROW(dm.tbHz_Volt.FindNearest({8}));
    EXPECT_FALSE(dm.tbHz_Volt.FindKey({8}));
    // RecNo 0 marks no current row.
    EXPECT_EQ(dm.tbHz_Volt.RecNo(), 0);
    // No index, no search.
    EXPECT_THROW(dm.tbData.FindKey({0}), DatabaseError);
}

TEST_F(Tables, NavigationAndEmptyFields)
{
    // Unfiltered: six rows.
    TSafeTable& t = dm.tbData;
    t.First();
    EXPECT_TRUE(t.Bof());
    EXPECT_FALSE(t.Eof());
    // From row 1, three steps reach row 4.
    EXPECT_EQ(t.MoveBy(3), 3);
    EXPECT_EQ(t.RecNo(), 4);
    // Only two rows remain: MoveBy returns the steps made, stops on row 6 and sets Eof.
    EXPECT_EQ(t.MoveBy(10), 2);
    EXPECT_TRUE(t.Eof());
    t.Prior();
    // Prior gives row 5, so the cursor had stayed on the last row.
    EXPECT_EQ(t.RecNo(), 5);
    // From row 5 only four steps back are possible, and Bof is set.
    EXPECT_EQ(t.MoveBy(-10), -4);
    EXPECT_TRUE(t.Bof());
    t.Last();
    // Last sets Eof as a move past the end does.
    EXPECT_TRUE(t.Eof());
    // Row 6 is the R'22 point; Fields counts from 0 in the table's column order.
    EXPECT_EQ(t.Fields(1).AsString(), "R'22");
    EXPECT_EQ(t.Fields(2).FieldName(), "TE");

    // Empty fields read as "" and 0 and are detectable.
    dm.tbSerials.First();
    dm.tbRef_Kind.First();
    // SC of Ref_No 99 was stored empty.
    EXPECT_TRUE(dm.tbRef_Kind.FieldByName("SC").IsNull());
    EXPECT_EQ(dm.tbRef_Kind.FieldByName("SC").AsString(), "");
    EXPECT_EQ(dm.tbRef_Kind.FieldByName("SC").AsFloat(), 0.0);
    EXPECT_EQ(dm.tbRef_Kind.FieldByName("SH").AsString(), "5");
    EXPECT_EQ(dm.tbRef_Kind.FieldByName("K_Value").AsString(), "1.118");
    dm.tbModel.First();
    // A100 stands first in ModelSerial order.
    EXPECT_EQ(dm.tbModel.FieldByName("PF_m").AsFloat(), 0.85);
    EXPECT_EQ(dm.tbModel.FieldByName("ModelNo").AsString(), "12");
    dm.tbModel.Next();
    // The name matches in any case; A200's PF_m is empty.
    EXPECT_TRUE(dm.tbModel.FieldByName("pf_m").IsNull());

    // No current row: every field is empty.
    dm.tbData.SetFilter("Serial_Type=77");
    dm.tbData.SetFiltered(true);
    EXPECT_TRUE(dm.tbData.Eof());
    EXPECT_EQ(dm.tbData.FieldByName("TE").AsFloat(), 0.0);
    EXPECT_EQ(dm.tbData.FieldByName("REFRI").AsString(), "");
    // An unknown field throws even with no current row.
    EXPECT_THROW(dm.tbData.FieldByName("Nope"), DatabaseError);
}

TEST_F(Tables, FieldsNamedByLiteralsAreTheFieldsOfThatName)
{
    TSafeTable& t = dm.tbData;
    t.First();
    const std::array<QString, 8> names = {
        QStringLiteral("Serial_Type"), QStringLiteral("REFRI"),    QStringLiteral("TE"),    QStringLiteral("TC"),
        QStringLiteral("RPM"),         QStringLiteral("CAPACITY"), QStringLiteral("POWER"), QStringLiteral("Flag")};
    // Read in turns, each against the same name in a text of its own.
    for (int round = 0; round < 3; ++round)
        for (const QString& name : names) {
            // The same name in a string object of its own.
            const QString copy(name.constData(), name.size());
            EXPECT_EQ(t.FieldIndex(name), t.FieldIndex(copy));
            EXPECT_EQ(t.FieldByName(name).FieldName(), copy);
            EXPECT_EQ(t.FieldByName(name).AsString(), t.FieldByName(copy).AsString());
        }
    // Field names match in any case.
    EXPECT_EQ(t.FieldIndex(QStringLiteral("te")), t.FieldIndex(QStringLiteral("TE")));
    EXPECT_EQ(t.FieldIndex(QStringLiteral("Nope")), -1);
    // The same text names the field of that name on every table.
    dm.tbRef_Kind.First();
    EXPECT_EQ(dm.tbRef_Kind.FieldByName(QStringLiteral("SH")).AsString(), "5");
    // TE is a field of Data, not of Ref_Kind: each table looks the text up among its own fields.
    EXPECT_EQ(dm.tbRef_Kind.FieldIndex(names[2]), -1);
    EXPECT_EQ(dm.tbModel.FieldIndex(names[0]), -1);
    // TE is Data's third field.
    EXPECT_EQ(t.FieldIndex(names[2]), 2);
}

TEST_F(Tables, PostAndDeleteReachTheFileAtOnce)
{
    const OtherConnection other(db.dbPath(), "second");
    ASSERT_TRUE(other.isOpen());
    // Reads through the second connection, so each value seen there is on the file.
    auto read = [&](const QString& sql) { return other.run(sql); };

    dm.tbParam.Edit();
    dm.tbParam.FieldByName("Set_Unit").SetAsInteger(1);
    dm.tbParam.Post();
    EXPECT_EQ(read("select Set_Unit from Param").toInt(), 1);
    EXPECT_EQ(dm.tbParam.RecordCount(), 1);

    // Append on a detail fills its link from the master.
    dm.tbSerials.First();
    dm.tbRef_Kind.First();
    // Model 12 has two supplies in scope.
    dm.tbModel.First();  // A100, ModelNo 12
    // Append on the detail takes ModelNo from the current model.
    dm.tbHz_Volt.Append();
    // A text for a numeric field is converted.
    dm.tbHz_Volt.FieldByName("Hz").SetAsString("60");
    dm.tbHz_Volt.FieldByName("Volt").SetAsInteger(380);
    dm.tbHz_Volt.Post();
    EXPECT_EQ(read("select count(*) from Power where ModelNo = 12 and Hz = 60 and Volt = 380").toInt(), 1);
    EXPECT_EQ(dm.tbHz_Volt.RecordCount(), 3);
    EXPECT_EQ(dm.tbHz_Volt.FieldByName("Volt").AsInteger(), 380);  // stays on the new row

    dm.tbHz_Volt.First();
    dm.tbHz_Volt.Delete();
    // The first supply is gone from the file as well: two of model 12 remain.
    EXPECT_EQ(read("select count(*) from Power where ModelNo = 12").toInt(), 2);
    EXPECT_EQ(dm.tbHz_Volt.RecordCount(), 2);

    // A value that does not convert, or does not fit, is refused before
    // anything is written.
    dm.tbData.First();
    dm.tbData.Edit();
    // A decimal comma is not accepted.
    EXPECT_THROW(dm.tbData.FieldByName("TE").SetAsString("1,5"), DatabaseError);
    // Too long for REFRI; refused when set, before any Post.
    EXPECT_THROW(dm.tbData.FieldByName("REFRI").SetAsString("R1234ze(E)x"), DatabaseError);
    EXPECT_THROW(dm.tbData.FieldByName("Serial_Type").SetAsInteger(40000), DatabaseError);
    // Surrounding spaces and an exponent are accepted, giving 0.2.
    dm.tbData.FieldByName("TE").SetAsString(" 2E-1 ");
    dm.tbData.Post();
    // rowid 1 is the first Data row, the one the edit was on.
    EXPECT_DOUBLE_EQ(read("select TE from Data where rowid = 1").toDouble(), 0.2);
    // Writing outside edit mode and writing an autoincrement field fail.
    EXPECT_THROW(dm.tbData.FieldByName("TE").SetAsFloat(1), DatabaseError);
    dm.tbModel.Edit();
    // ModelNo is an autoincrement field, refused even in edit mode.
    EXPECT_THROW(dm.tbModel.FieldByName("ModelNo").SetAsInteger(5), DatabaseError);
    dm.tbModel.Cancel();

    // Another table on the same file sees the change when it next reads.
    dm.tbSerials.First();
    dm.tbSerials.Edit();
    dm.tbSerials.FieldByName("TE").SetAsString("7");
    dm.tbSerials.Post();
    // A second table on Serial, opened after the post, reads the new TE.
    dm.tbSerials2.Open();
    EXPECT_EQ(dm.tbSerials2.FieldByName("TE").AsString(), "7");
}

TEST_F(Tables, EditingAnEmptyParameterTableAddsItsRow)
{
    // No tables added; opening it points the same data module at a file whose Param has no row.
    FixtureDb empty;
    ASSERT_TRUE(empty.open());
    TDMAllData& d = DMAllData();
    EXPECT_EQ(d.tbParam.RecordCount(), 0);
    // Edit on the empty table and then Post inserts the row instead of failing.
    d.tbParam.Edit();
    d.tbParam.FieldByName("int_Lang").SetAsInteger(1);
    d.tbParam.Post();
    EXPECT_EQ(d.tbParam.RecordCount(), 1);
    EXPECT_EQ(d.tbParam.FieldByName("int_Lang").AsInteger(), 1);
}

TEST_F(Tables, AutoincrementNumbersSurviveAnImportAndAreNeverReused)
{
    dm.tbSerials.First();
    EXPECT_EQ(column(dm.tbRef_Kind, "Ref_No"), QStringList({"99", "7"}));
    dm.tbRef_Kind.First();
    // ModelSerial order: 12 (A100), 7 (A200), 2431 (A300).
    EXPECT_EQ(column(dm.tbModel, "ModelNo"), QStringList({"12", "7", "2431"}));

    // New rows are numbered after the highest number of the table.
    dm.tbModel.Append();
    dm.tbModel.FieldByName("ModelName").SetAsString("A400");
    dm.tbModel.FieldByName("ModelSerial").SetAsInteger(4);
    dm.tbModel.Post();
    // One past 2431, the highest ModelNo stored.
    EXPECT_EQ(dm.tbModel.FieldByName("ModelNo").AsInteger(), 2432);
    // RefNo comes from the current refrigerant.
    EXPECT_EQ(dm.tbModel.FieldByName("RefNo").AsInteger(), 99);
    dm.tbModel.Delete();
    dm.tbModel.Append();
    dm.tbModel.FieldByName("ModelName").SetAsString("A500");
    dm.tbModel.Post();
    // 2432 was deleted, yet the next is 2433: a number is not given twice.
    EXPECT_EQ(dm.tbModel.FieldByName("ModelNo").AsInteger(), 2433);

    // A duplicate imported number is refused.
    FixtureDb dup;
    // Two rows with ModelNo 5 in one import: the write fails.
    dup.add("Model", {"ModelName", "ModelNo"}, {{"X", 5}, {"Y", 5}});
    EXPECT_FALSE(dup.write());
}

TEST_F(Tables, QueriesOfTheProgram)
{
    TQuery& q = dm.Query1;
    // Distinct values come ascending.
    q.Close();
    // The text is cleared before it is added, so nothing of an earlier statement remains;
    // SetParams binds the "?" in order.
    q.SQL().clear();
    q.SQL() << "select distinct(RPM) from Data where Serial_Type = ?";
    q.SetParams({0});
    q.Open();
    QStringList rpms;
    for (q.First(); !q.Eof(); q.Next())
        rpms << q.Fields(0).AsString();
    // Ascending though the statement has no order by.
    EXPECT_EQ(rpms, QStringList({"30", "50", "70"}));
    EXPECT_EQ(q.RecordCount(), 3);
    // After the loop the cursor is at Eof but still on the last row, so Fields reads 70.
    EXPECT_EQ(q.Fields(0).AsInteger(), 70);

    // An aggregate over no rows reads 0.
    q.Open("select min(TE),max(TE),min(TC),max(TC) from Data where Serial_Type=? and REFRI=?", {3, "R134a"});
    // An aggregate over no rows still gives one row, of nulls.
    ASSERT_EQ(q.RecordCount(), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(q.Fields(i).IsNull());
        // A null reads 0 as a float and as an integer.
        EXPECT_EQ(q.Fields(i).AsFloat(), 0.0);
        EXPECT_EQ(q.Fields(i).AsInteger(), 0);
    }
    q.Open("select Current1 from KJ_motor where ModelNo=? and Hz=? and Volt=?", {1, 50, 380});
    EXPECT_EQ(q.RecordCount(), 0);
    // With no row every field reads 0.
    EXPECT_EQ(q.Fields(0).AsFloat(), 0.0);

    // A speed given as text matches the number.
    q.Open("select Min(TC),Max(TC) from Data where Serial_Type = ? and REFRI = ? and rpm = ? and TE = ?",
           {0, "R134a", "50", -5});
    // The speed "50" as text matches the numeric RPM: the R134a point at TE -5 with TC 40.
    EXPECT_EQ(q.Fields(0).AsFloat(), 40.0);

    // Locate on two fields of a result.
    TQuery& q2 = dm.Query2;
    q2.Open("select TE,TC,CAPACITY,POWER,RPM from Data where Serial_Type = ? order by RPM", {0});
    q2.First();
    // TE 5, TC 40 at Serial_Type 0 are R22 at speed 50 and R134a at 70; ordered by RPM, the R22
    // point with capacity 310 comes first.
    EXPECT_TRUE(q2.Locate("TE;TC", QVariantList{5.0, 40.0}));
    EXPECT_EQ(q2.FieldByName("capacity").AsFloat(), 310.0);
    const int at = q2.RecNo();
    EXPECT_FALSE(q2.Locate("TE;TC", QVariantList{6.0, 40.0}));
    // The miss leaves the result on the same record.
    EXPECT_EQ(q2.RecNo(), at);

    // Statements without a result; the tables read again afterwards.
    EXPECT_EQ(dm.tbData.RecordCount(), 6);
    // ExecSQL returns the rows changed; tbData shows the change without a notice.
    EXPECT_EQ(q.ExecSQL("Delete from Data where Serial_Type=?", {0}), 5);
    EXPECT_EQ(dm.tbData.RecordCount(), 1);
    // The polynomial sets of one series can be removed by its number.
    EXPECT_EQ(q.ExecSQL("Delete from DataNEW where SerialNo=?", {4}), 5);

    EXPECT_THROW(q.Open("select nothing from Nowhere", {}), DatabaseError);
}

TEST_F(Tables, EveryStatementOfTheProgramRunsWithBoundValues)
{
    struct Case {
        QString sql;
        QVariantList params;
        int rows;
    };
    // Statements as the program issues them, each with the number of rows it gives on addChain's
    // data, run through SQL() and SetParams like the program's own calls.
    const Case cases[] = {
        {"select SerialName,SerialNo from Serial where MainSerialName = ? and region <> ?", {"VD5", "S"}, 0},
        {"select SerialName,SerialNo from Serial where MainSerialName = ? ", {"VD5"}, 1},
        {"select distinct(RPM) from Data where Serial_Type = ?", {0}, 3},
        {"select min(RPM),max(RPM) from Data where Serial_Type = ?", {0}, 1},
        {"select TE,TC from Data where Serial_Type = ? and REFRI=? and rpm=?", {0, "R134a", 50}, 1},
        {"select TE,TC from Data where Serial_Type = 10 and TC<90 and REFRI=?", {"R134a"}, 0},
        {"select TE,TC,CAPACITY,POWER,RPM from Data where Serial_Type = ? and TE=? and TC=? order by RPM",
         {0, 5.0, 40.0},
         2},
        {"select TE,TC,CAPACITY,POWER from Data where Serial_Type = ? and REFRI=? and rpm=?", {0, "R134a", 70}, 1},
        {"select min(TE),max(TE),min(TC),max(TC) from Data where Serial_Type=? and REFRI=?", {0, "R134a"}, 1},
        {"select distinct(TE) from Data where Serial_Type = ? and REFRI = ? and rpm = ? order by TE",
         {0, "R134a", "50"},
         1},
        {"select Min(TC),Max(TC) from Data where Serial_Type = ? and REFRI=? and rpm=? and TE=?",
         {0, "R134a", "50", -5},
         1},
        {"select Min(TE),Max(TE),Min(TC),Max(TC) from Data where Serial_Type = ? and REFRI = ? and rpm = ?",
         {0, "R134a", "50"},
         1},
        {"select min(TE),max(TE),min(TC),max(TC) from KJ_Range_100 where Ref_No=? and ModelName=?", {99, "A200"}, 1},
        {"select min(TE),max(TE),min(TC),max(TC) from Ref_Range_2 where Ref_No=?", {99}, 1},
        {"select Current1 from KJ_motor where ModelNo=? and Hz=? and Volt=?", {12, 50, 380}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        dm.Query1.Close();
        dm.Query1.SQL().clear();
        dm.Query1.SQL() << c.sql;
        dm.Query1.SetParams(c.params);
        ASSERT_NO_THROW(dm.Query1.Open());
        EXPECT_EQ(dm.Query1.RecordCount(), c.rows);
    }
    dm.Query1.Open("select min(TE),max(TE),min(TC),max(TC) from KJ_Range_100 where Ref_No=? and ModelName=?",
                   {99, "A200"});
    // A200's vertices: TE −5 and 5, TC 25 and 45.
    EXPECT_EQ(dm.Query1.Fields(0).AsFloat(), -5.0);
    EXPECT_EQ(dm.Query1.Fields(3).AsFloat(), 45.0);
    // The one Serial_Type 4 point.
    EXPECT_EQ(dm.Query1.ExecSQL("Delete from Data where Serial_Type=?", {4}), 1);
    // No such series: 0 rows and no error.
    EXPECT_EQ(dm.Query1.ExecSQL("Delete from DataNEW where SerialNo=?", {331}), 0);
}

TEST_F(Tables, ScopeAsAnSqlConditionForOtherViews)
{
    // Counts through a raw query outside the data sets, so the condition must stand alone as SQL.
    auto countWhere = [&](const QString& table, const QString& cond) {
        QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName()));
        EXPECT_TRUE(q.exec("select count(*) from " + table + " where " + cond)) << cond.toStdString();
        return q.next() ? q.value(0).toInt() : -1;
    };
    dm.tbSerials.First();
    dm.tbRef_Kind.First();
    // The model scope of R134a in series 4: three models.
    EXPECT_EQ(countWhere("Model", dm.tbModel.ScopeSqlCondition()), 3);
    dm.tbData.SetFilter("Serial_Type=0 and Refri=" + QuotedStr("R'22"));
    dm.tbData.SetFiltered(true);
    // The quoted value survives into the SQL condition: one row.
    EXPECT_EQ(countWhere("Data", dm.tbData.ScopeSqlCondition()), 1);
    dm.tbData.SetFiltered(false);
    // Unfiltered Data without a master: a condition true for every row.
    EXPECT_EQ(dm.tbData.ScopeSqlCondition(), "1");
    dm.tbRef_Kind.Locate("Ref_Kind", "R22");
    dm.tbModel.First();
    // B100 has no supplies.
    EXPECT_EQ(countWhere("Power", dm.tbHz_Volt.ScopeSqlCondition()), 0);

    // Rows written through another channel show after the notice.
    QSqlQuery(QSqlDatabase::database(TDMAllData::ConnectionName()))
        .exec("insert into Power (ModelNo, Hz, Volt) values (8, 50, 400)");
    TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), "Power");
    EXPECT_EQ(dm.tbHz_Volt.RecordCount(), 1);
}

// Records each hook call as a text, in the order the data module makes them.
struct RecordingHooks : MainWindowHooks {
    QStringList calls;
    // The bools are formatted as 1 or 0.
    void setUnitMenuTicks(bool si, bool imp) override { calls << QString("unit %1 %2").arg(si).arg(imp); }
    void setLanguageMenuTicks(bool en, bool zh) override { calls << QString("lang %1 %2").arg(en).arg(zh); }
    void Chinese1Click() override { calls << "Chinese1Click"; }
    void setCaption(const QString& c) override { calls << "caption " + c; }
};

TEST(DataModuleCreation, ReadsTheParameterTable)
{
    struct Case {
        QVariant unit, lang;
        QStringList calls;
    };
    // Set_Unit 0 ticks the first unit entry and 1 the second; int_Lang 1 also calls Chinese1Click.
    // Unit 7 ticks as 0, language 2 ticks no language entry, and both are still kept in the state;
    // empty texts read as 0.
    const Case cases[] = {
        {0, 0, {"unit 1 0", "lang 1 0", "caption Corvane(3.0)"}},
        {1, 1, {"unit 0 1", "lang 0 1", "Chinese1Click", "caption Corvane(3.0)"}},
        {7, 2, {"unit 1 0", "caption Corvane(3.0)"}},
        {"", "", {"unit 1 0", "lang 1 0", "caption Corvane(3.0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit.toString().toStdString() + "/" + c.lang.toString().toStdString());
        // Reset each case, since opening writes these values into the global state.
        resetAppState();
        FixtureDb db;
        db.add("Param", {"Version", "BuildDate", "Set_Unit", "int_Lang", "Version2"},
               {{"3.0", "2026-11-30", c.unit, c.lang, "3.0.1"}});
        RecordingHooks hooks;
        // The hooks are passed to open and called during it.
        ASSERT_TRUE(db.open(&hooks)) << db.error().toStdString();
        EXPECT_EQ(hooks.calls, c.calls);
        // Both copies of the unit system take the stored value, 7 included.
        EXPECT_EQ(appState().UnitSystem, c.unit.toInt());
        EXPECT_EQ(appState().InformRec.UnitSystem, c.unit.toInt());
        EXPECT_EQ(appState().Language, c.lang.toInt());
        EXPECT_EQ(appState().Version, "3.0");
        EXPECT_EQ(appState().Version2, "3.0.1");
        EXPECT_EQ(appState().BuildDate, "2026-11-30");
    }
}

TEST(DataModuleCreation, EmptyParameterTable)
{
    resetAppState();
    // Set before opening, so the test sees that an empty table resets them rather than leaving
    // them.
    appState().Version = "old";
    appState().UnitSystem = 1;
    FixtureDb db;
    RecordingHooks hooks;
    ASSERT_TRUE(db.open(&hooks)) << db.error().toStdString();
    // The caption is built with an empty version.
    EXPECT_EQ(hooks.calls, QStringList({"unit 1 0", "lang 1 0", "caption Corvane()"}));
    EXPECT_EQ(appState().UnitSystem, 0);
    EXPECT_EQ(appState().Language, 0);
    EXPECT_EQ(appState().Version, "");
    EXPECT_EQ(appState().BuildDate, "");
    for (TSafeTable* t : DMAllData().OpenedTables())
        EXPECT_TRUE(t->Active()) << t->objectName().toStdString();
}

TEST(DataModuleCreation, MissingDatabaseOrTableFailsWithAReason)
{
    resetAppState();
    FixtureDb db;
    // The data module looks for its file in the application directory, here the fixture's folder
    // before anything is written.
    appState().AppDir = db.dir();
    QString error;
    EXPECT_FALSE(DMAllData().DMAllDataCreate(nullptr, &error));
    EXPECT_TRUE(error.contains("Tables.sqlite")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(db.dbPath()));  // not created by the attempt

    ASSERT_TRUE(db.write());
    {
        // The raw connection lives in an inner scope so its handle is gone before removeDatabase;
        // Qt reports a connection still in use otherwise.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(db.dbPath());
        ASSERT_TRUE(raw.open());
        QSqlQuery(raw).exec("DROP TABLE KJ_Range_50");
        raw.close();
    }
    QSqlDatabase::removeDatabase("raw");
    EXPECT_FALSE(DMAllData().DMAllDataCreate(nullptr, &error));
    EXPECT_TRUE(error.contains("KJ_Range_50")) << error.toStdString();
    // The failed creation leaves the module closed.
    EXPECT_FALSE(DMAllData().IsOpen());
}

// Every value of the table's scope, row by row, with the count and the
// position; the cursor goes back to its row (so that the details of a master
// see the same scope afterwards).
QStringList walk(TSafeTable& t)
{
    // The row to come back to; RecNo 0 when the scope is empty.
    const int at = t.RecNo();
    // Count and position first, so two walks differ if either differs.
    QStringList out{QString::number(t.RecordCount()), QString::number(at)};
    t.First();
    while (!t.Eof()) {
        QStringList row{QString::number(t.RecNo())};
        for (int i = 0; i < t.FieldCount(); ++i)
            row << t.Fields(i).AsString() + (t.Fields(i).IsNull() ? "<null>" : "");
        out << row.join('|');
        t.Next();
    }
    t.First();
    // Back to the saved row, e.g. from 3: First, then two steps; masters thus keep their details'
    // scope for the tables walked after them.
    t.MoveBy(at - 1);
    return out;
}

// The tables read their rows when first used: what each of the 23 holds then,
// through its masters, is what an Open that reads the rows at once gives.
TEST(DataModuleCreation, TablesReadWhenFirstUsedHoldWhatAnOpenReads)
{
    resetAppState();
    FixtureDb db;
    // Tables copied from the program's data folder, so the scopes are those of real data.
    for (const char* table :
         {"Serial", "Ref_Kind", "Model", "Power", "Data", "DataNEW", "Param", "Ref_Range", "Ref_Range_2", "Ref_Range_3",
          "Ref_Range_7", "Ref_Range_8", "KJ_Range_00", "KJ_Range_50", "KJ_Range_100"})
        db.addFromProgdir(table);
    ASSERT_TRUE(db.open()) << db.error().toStdString();
    TDMAllData& dm = DMAllData();
    // The chain on a model with envelopes and guide-vane ranges.
    auto toModel = [&] {
        // Series 31 and model KJ-200 have envelopes and guide-vane ranges.
        ASSERT_TRUE(dm.tbSerials.Locate("SerialNo", 31));
        ASSERT_TRUE(dm.tbModel.Locate("ModelName", "KJ-200"));
    };
    toModel();
    QList<QStringList> firstUse;
    // The index of each table in OpenedTables pairs the two walks and picks the models (2) and the
    // range tables (11 to 21) below.
    for (TSafeTable* t : dm.OpenedTables())
        firstUse << walk(*t);
    for (TSafeTable* t : dm.OpenedTables()) {
        // Close and Open make each table read its rows at once.
        t->Close();
        t->Open();
    }
    // Reopened tables stand on their first rows, so the chain is positioned again.
    toModel();
    for (size_t i = 0; i < dm.OpenedTables().size(); ++i) {
        TSafeTable& t = *dm.OpenedTables()[i];
        SCOPED_TRACE(t.TableName().toStdString());
        EXPECT_EQ(walk(t), firstUse.at(static_cast<int>(i)));
    }
    // The series' models and guide-vane ranges were there to compare.
    EXPECT_GT(firstUse.at(2).size(), 3);
    int rangeRows = 0;
    for (int i = 11; i < 22; ++i)
        rangeRows += static_cast<int>(firstUse.at(i).size()) - 2;
    EXPECT_GT(rangeRows, 0);
}

// A table whose rows are damaged (a page of the file written over) keeps
// neither the program from starting nor the other tables from serving: the
// step that first reads it stops with the table-error message, naming the
// table and the damage. Damage met part way through the rows is such an
// error too, never a shorter table.
TEST(DataModuleCreation, DamagedRowsAreReportedByTheStepThatReadsThem)
{
    const struct {
        const char* table;
        // true writes over the last page of the table's rows, false over the first.
        bool lastLeaf;
        TSafeTable& (*of)(TDMAllData&);
    } cases[] = {
        {"Data", false, [](TDMAllData& dm) -> TSafeTable& { return dm.tbData; }},
        {"Data", true, [](TDMAllData& dm) -> TSafeTable& { return dm.tbData; }},
        {"Model", false, [](TDMAllData& dm) -> TSafeTable& { return dm.tbModel; }},
        {"KJ_Range_50", false, [](TDMAllData& dm) -> TSafeTable& { return dm.tbKJ_Range_050; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.lastLeaf ? " (last page of rows)" : " (first page)"));
        resetAppState();
        FixtureDb db;
        for (const char* table : {"Serial", "Ref_Kind", "Model", "Data", "Param", "KJ_Range_50"})
            db.addFromProgdir(table);
        ASSERT_TRUE(db.write()) << db.error().toStdString();
        // Writes over a page of that table in the written file.
        DamagedTablePage damage(db.dbPath(), c.table, c.lastLeaf);
        ASSERT_TRUE(damage.damaged());
        appState().AppDir = db.dir();
        QString error;
        // The data module still opens despite the damage.
        ASSERT_TRUE(DMAllData().DMAllDataCreate(nullptr, &error)) << error.toStdString();
        TDMAllData& dm = DMAllData();
        // The parameter table was read.
        EXPECT_FALSE(appState().Version.isEmpty());
        ASSERT_TRUE(dm.tbSerials.Locate("SerialNo", 31));
        EXPECT_GT(dm.tbRef_Kind.RecordCount(), 0);
        // The whole table is walked, so damage met part way through must also end in an error.
        const RunStatus st = GuardTableErrors([&] {
            TSafeTable& t = c.of(dm);
            for (t.First(); !t.Eof(); t.Next())
                t.Fields(0).AsString();
            return RunStatus::success();
        });
        EXPECT_FALSE(st.ok);
        EXPECT_TRUE(st.tableError);
        EXPECT_TRUE(st.message.startsWith("The tables cannot be read: ")) << st.message.toStdString();
        EXPECT_TRUE(st.message.contains(c.table)) << st.message.toStdString();
        // SQLite's message for a damaged file contains "malformed".
        EXPECT_TRUE(st.message.contains("malformed")) << st.message.toStdString();
        // The other tables still serve.
        EXPECT_EQ(dm.tbSerials.FieldByName("SerialNo").AsInteger(), 31);
        // Closed before db leaves scope, so the next case opens a fresh module.
        dm.CloseAll();
    }
}

// active tells whether the form is the active one; each call records its argument.
struct FakePanels : RangePanelsView {
    bool active = true;
    QList<bool> shown;
    bool isActiveForm() const override { return active; }
    void showRangePanels(bool three) override { shown << three; }
};

TEST(DataModuleCreation, SeriesScrollDrivesTheRangePanels)
{
    resetAppState();
    FixtureDb db;
    // Three series; the view hears of each move only while its form is active.
    db.add("Serial", {"SerialName", "SerialNo"}, {{"JZ", 21}, {"VD5-AVI", 51}, {"KJ-HeatPump", 331}});
    ASSERT_TRUE(db.open());
    FakePanels panels;
    DMAllData().SetRangePanelsView(&panels);
    TSafeTable& s = DMAllData().tbSerials;
    s.First();
    s.Next();
    s.Next();
    // JZ gives false, VD5-AVI and KJ-HeatPump true.
    EXPECT_EQ(panels.shown, QList<bool>({false, true, true}));
    panels.active = false;
    s.First();
    // Inactive: the move back to JZ gives no call.
    EXPECT_EQ(panels.shown.size(), 3);
    // Unhooked so the module keeps no pointer to panels that go at the end of the test.
    DMAllData().SetRangePanelsView(nullptr);
    EXPECT_TRUE(TDMAllData::SeriesHasThreeEnvelopes("VD5-V 30~80"));
    EXPECT_FALSE(TDMAllData::SeriesHasThreeEnvelopes("VD5-A"));
}

// The field type each declared SQLite type gives: the types the schema
// writes, the spellings other tools write, and forms that only look alike.
TEST(TableSchema, DeclaredTypesGiveTheirFieldTypes)
{
    const struct {
        const char* declared;
        FieldType type;
        // The length in parentheses, 0 where none is read.
        int size;
    } cases[] = {
        {"DOUBLE", FieldType::Float, 0},
        {"SMALLINT", FieldType::SmallInt, 0},
        {"INTEGER", FieldType::Integer, 0},
        {"AUTOINC", FieldType::AutoInc, 0},
        {"VARCHAR(20)", FieldType::String, 20},
        {"CHAR(1)", FieldType::String, 1},
        {" varchar ( 12 ) ", FieldType::String, 12},
        {"VarChar\t(\n3\r)", FieldType::String, 3},
        {"VARCHAR ( 4 )", FieldType::String, 4},
        {"VARCHAR(5)\u00a0", FieldType::String, 5},
        {"\u00a0SMALLINT", FieldType::SmallInt, 0},
        {"\tINTEGER\n", FieldType::Integer, 0},
        {"VARCHAR(007)", FieldType::String, 7},
        {"VARCHAR(0)", FieldType::String, 0},
        {"VARCHAR(99999999999)", FieldType::String, 0},
        {"VARCHAR", FieldType::String, 0},
        {"VARCHAR()", FieldType::String, 0},
        {"VARCHAR(1 2)", FieldType::String, 0},
        {"VARCHAR(-5)", FieldType::String, 0},
        {"VARCHAR(5) NOT NULL", FieldType::String, 0},
        {"VARCHAR(5))", FieldType::String, 0},
        {"VARCHAR(\u00a05)", FieldType::String, 0},
        {"VARCHAR(\uff15)", FieldType::String, 0},
        {"NVARCHAR(10)", FieldType::String, 0},
        {"VARVARCHAR(10)", FieldType::String, 0},
        {"CHARACTER(10)", FieldType::String, 0},
        {"TEXT", FieldType::String, 0},
        {"clob", FieldType::String, 0},
        {"smallint", FieldType::SmallInt, 0},
        {" SmallInt ", FieldType::SmallInt, 0},
        {"\u017fmallint", FieldType::SmallInt, 0},
        {"SMALLINT UNSIGNED", FieldType::Integer, 0},
        {"autoinc", FieldType::AutoInc, 0},
        {"INT", FieldType::Integer, 0},
        {"BigInt", FieldType::Integer, 0},
        {"POINT", FieldType::Integer, 0},
        {"CHARINT", FieldType::Integer, 0},
        {"", FieldType::Float, 0},
        {"REAL", FieldType::Float, 0},
        {"double precision", FieldType::Float, 0},
        {"NUMERIC(10,2)", FieldType::Float, 0},
        {"BLOB", FieldType::Float, 0},
    };
    // Only VARCHAR and CHAR with a plain decimal length give a size; ASCII white space may stand
    // anywhere and a no-break space around the whole type, but a length too big, extra text, or a
    // no-break space or full-width digit inside the parentheses give 0. A name containing INT is
    // an integer (POINT, CHARINT), text names are strings, the rest floats; SMALLINT and AUTOINC
    // count only alone, in any case, ſ included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declared);
        const FieldDef f = fieldDefFromSql("F", QString::fromUtf8(c.declared));
        EXPECT_EQ(f.name, "F");
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.size, c.size);
    }
    // Every type the schema writes reads back as its field.
    for (const TableDef& t : tableSchema())
        for (const FieldDef& f : t.fields) {
            // Round trip: the SQL type written for each schema field parses back to its type and
            // size.
            const FieldDef back = fieldDefFromSql(f.name, sqlTypeOf(f));
            EXPECT_EQ(back.type, f.type) << sqlTypeOf(f).toStdString();
            EXPECT_EQ(back.size, f.size) << sqlTypeOf(f).toStdString();
        }
}

// What opening that table on the data module's connection gives: the name
// the table then has and its fields, or the error.
std::string openedAs(const QString& tableName)
{
    // A data set of its own on the module's connection; opening it reads that table's schema.
    TSafeTable t;
    t.SetConnectionName(TDMAllData::ConnectionName());
    t.SetTableName(tableName);
    try {
        t.Open();
    } catch (const DatabaseError& e) {
        return "error: " + e.message().toStdString();
    }
    // After Open the name is as the schema spells it: "odd_tbl" opens as "Odd_Tbl".
    QStringList out{t.TableName()};
    // DataType as an int: in the expectations below 0 is a string, 1 a small integer, 2 an integer
    // and 4 a float.
    for (int i = 0; i < t.FieldCount(); ++i)
        out << QString("%1 %2 %3")
                   .arg(t.Fields(i).FieldName())
                   .arg(static_cast<int>(t.Fields(i).DataType()))
                   .arg(t.Fields(i).Size());
    return out.join('|').toStdString();
}

void runOnDataModule(const QString& sql)
{
    // false: the connection is not reopened if closed.
    QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName(), false));
    // A raw statement: the data sets get no notice of it.
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// Tables opened in a batch, which reads the schema of every table at once,
// have the name and fields, or the error, that each opened alone has; and
// a schema changed since that read is never served.
TEST(SchemaBatch, ServesWhatEachTableReadsAloneAndNothingStale)
{
    resetAppState();
    FixtureDb db;
    ASSERT_TRUE(db.open()) << db.error().toStdString();
    // Quoted names, a field name with a space, a spaced-out VARCHAR, BigInt, text, no type and
    // Real.
    runOnDataModule("CREATE TABLE \"Odd_Tbl\" (a varchar( 7 ), \"B b\" BigInt, c text, d, e Real)");
    runOnDataModule("CREATE VIEW Odd_View AS SELECT c, a FROM Odd_Tbl");
    // Names in another case, a missing table and a trailing dot; each must open under the batch
    // exactly as it does alone.
    const QStringList names{"odd_tbl", "ODD_VIEW", "Model", "KJ_Range_100", "Param", "Missing_Tbl", "odd_tbl."};
    std::vector<std::string> alone;
    for (const QString& name : names)
        alone.push_back(openedAs(name));
    // varchar( 7 ) a string of size 7, BigInt an integer, text a string, no type and Real floats.
    EXPECT_EQ(alone.at(0), "Odd_Tbl|a 0 7|B b 2 0|c 0 0|d 4 0|e 4 0");
    EXPECT_EQ(alone.at(1), "Odd_View|c 0 0|a 0 7");
    EXPECT_EQ(alone.at(5), "error: Table \"Missing_Tbl\" does not exist");
    {
        // The batch lasts for this block and serves only its own connection.
        const TSchemaBatch batch(TDMAllData::ConnectionName());
        // find matches the table name in any case.
        ASSERT_NE(TSchemaBatch::find(TDMAllData::ConnectionName(), "model"), nullptr);
        EXPECT_EQ(TSchemaBatch::find("another connection", "Model"), nullptr);
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(openedAs(names.at(i)), alone.at(static_cast<size_t>(i)));

        // A change of the schema through a data set is seen by the next open
        // of the batch.
        TQuery q;
        q.SetConnectionName(TDMAllData::ConnectionName());
        // The change goes through a data set, so the next open in the batch shows f.
        q.ExecSQL("ALTER TABLE Odd_Tbl ADD COLUMN f INTEGER");
        EXPECT_EQ(openedAs("Odd_Tbl"), alone.at(0) + "|f 2 0");
    }
    // Once the batch is over, a change made behind the data sets' back (no
    // notice) is seen too.
    runOnDataModule("ALTER TABLE Odd_Tbl ADD COLUMN g SMALLINT");
    // After the batch a raw change with no notice shows at the next open too.
    EXPECT_EQ(openedAs("Odd_Tbl"), alone.at(0) + "|f 2 0|g 1 0");
    // find gives nothing once the batch is gone.
    EXPECT_EQ(TSchemaBatch::find(TDMAllData::ConnectionName(), "Model"), nullptr);
}

// A schema that cannot be read as a whole (a view naming a table that is
// gone) leaves each table to be read alone: the data module still opens,
// with the fields it has without the batch.
TEST(SchemaBatch, AViewThatNoLongerResolvesLeavesEachTableReadAlone)
{
    resetAppState();
    FixtureDb db;
    db.add("Param", {"Version"}, {{"4.2"}});
    ASSERT_TRUE(db.write()) << db.error().toStdString();
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(db.dbPath());
        ASSERT_TRUE(raw.open());
        // A view left naming a dropped table, so the schema cannot be read as a whole.
        QSqlQuery(raw).exec("CREATE TABLE Gone (x)");
        QSqlQuery(raw).exec("CREATE VIEW Broken AS SELECT x FROM Gone");
        QSqlQuery(raw).exec("DROP TABLE Gone");
        raw.close();
    }
    QSqlDatabase::removeDatabase("raw");
    appState().AppDir = db.dir();
    QString error;
    // The module opens although the batch fails.
    ASSERT_TRUE(DMAllData().DMAllDataCreate(nullptr, &error)) << error.toStdString();
    EXPECT_EQ(appState().Version, "4.2");
    // Model still has the schema's fields, read table by table.
    EXPECT_EQ(DMAllData().tbModel.FieldCount(), findTableDef("Model")->fields.size());
    {
        const TSchemaBatch batch(TDMAllData::ConnectionName());
        // The batch holds nothing for this connection.
        EXPECT_EQ(TSchemaBatch::find(TDMAllData::ConnectionName(), "Model"), nullptr);
        EXPECT_TRUE(openedAs("Broken").starts_with("error: ")) << openedAs("Broken");
        // RefNo an integer and ModelName a string of size 20, as read alone.
        EXPECT_TRUE(openedAs("Model").starts_with("Model|RefNo 2 0|ModelName 0 20|")) << openedAs("Model");
    }
    DMAllData().CloseAll();
}

}  // namespace
