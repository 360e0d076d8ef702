// Two copies of the program on one tables database: an edit stores only the
// fields it changed, and only while the row still holds what was read;
// otherwise it is refused with a message and the rows are read again.
#include "engine/base/appstate.h"
#include "engine/data/datamodule.h"
#include "fixtures/fixturedb.h"

#include <gtest/gtest.h>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {

// The message of a post that is to be refused ("" when it was not).
QString refusedPost(TSafeTable& t)
{
    try {
        t.Post();
    } catch (const DatabaseError& e) {
        return e.message();
    }
    ADD_FAILURE() << "the post was not refused";
    return {};
}

class TwoCopies : public ::testing::Test {
public:
    void SetUp() override
    {
        resetAppState();
        db.add("Serial", {"SerialName", "SerialNo", "MainSerialName"}, {{"VD5-A", 4, "VD5"}});
        db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No"}, {{4, "R134a", 99}});
        db.add("Model", {"RefNo", "ModelName", "ModelSerial", "ModelNo", "P_Times", "Q_Times"},
               {{99, "A100", 1, 12, 1.0, 1.0}, {99, "A200", 2, 13, 1.0, 1.0}});
        db.add("Param", {"Version", "Set_Unit", "int_Lang"}, {{"2.1", 0, 0}});
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        // The other copy: its own connection to the same file.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", kOther);
        other.setDatabaseName(db.dbPath());
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        ASSERT_TRUE(other.open());
        // Every update that sets P_Times is logged.
        ASSERT_TRUE(sql("CREATE TABLE log (what TEXT)"));
        ASSERT_TRUE(
            sql("CREATE TRIGGER pTimesSet AFTER UPDATE OF P_Times ON Model "
                "BEGIN INSERT INTO log VALUES ('P_Times'); END"));
        ASSERT_TRUE(sql("CREATE TRIGGER anySet AFTER UPDATE ON Model BEGIN INSERT INTO log VALUES ('row'); END"));
    }
    void TearDown() override
    {
        otherModel.reset();
        ReleaseDataSetStatements(kOther);
        QSqlDatabase::database(kOther).close();
        QSqlDatabase::removeDatabase(kOther);
    }
    bool sql(const QString& statement)
    {
        QSqlQuery q(QSqlDatabase::database(kOther));
        return q.exec(statement);
    }
    QVariant value(const QString& select)
    {
        QSqlQuery q(QSqlDatabase::database(kOther));
        EXPECT_TRUE(q.exec(select)) << select.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    // The models as stored: name, P_Times and Q_Times of each.
    QString models()
    {
        return value("select group_concat(ModelName || ':' || P_Times || ':' || Q_Times) from Model").toString();
    }
    QStringList log()
    {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(kOther));
        EXPECT_TRUE(q.exec("select what from log order by rowid"));
        while (q.next())
            out << q.value(0).toString();
        EXPECT_TRUE(q.exec("delete from log"));
        return out;
    }
    // This copy's model table, on the model A100.
    TSafeTable& model()
    {
        TSafeTable& t = DMAllData().tbModel;
        t.SetMaster(nullptr, QString());
        t.Refresh();
        EXPECT_TRUE(t.Locate("ModelName", "A100"));
        return t;
    }
    // The other copy's model table, on the same row.
    TSafeTable& otherModelOnA100()
    {
        otherModel = std::make_unique<TSafeTable>();
        otherModel->SetConnectionName(kOther);
        otherModel->SetTableName("Model");
        otherModel->Open();
        EXPECT_TRUE(otherModel->Locate("ModelName", "A100"));
        return *otherModel;
    }

    static constexpr const char* kOther = "otherCopy";
    FixtureDb db;
    std::unique_ptr<TSafeTable> otherModel;
};

}  // namespace

TEST_F(TwoCopies, AnEditStoresOnlyTheFieldsItChanged)
{
    TSafeTable& t = model();
    t.Edit();
    t.FieldByName("Q_Times").SetAsFloat(1.2);
    t.Post();
    EXPECT_EQ(log(), (QStringList{"row"}));  // P_Times was not written
    EXPECT_DOUBLE_EQ(value("select Q_Times from Model where ModelNo = 12").toDouble(), 1.2);
    // An edit that changes nothing writes nothing.
    t.Edit();
    t.FieldByName("P_Times").SetAsFloat(1.0);
    t.Post();
    EXPECT_TRUE(log().isEmpty());
    EXPECT_EQ(t.State(), DataSetState::Browse);
}

TEST_F(TwoCopies, AnEditOfARowTheOtherCopyChangedOrRemovedIsRefused)
{
    const struct {
        const char* name;
        // What the other copy does between this copy's reading and its post.
        std::function<void(TwoCopies&)> other;
        const char* reason;
        int rowsLeft;   // models after the refusal
        double pTimes;  // P_Times of the first model at the end
    } cases[] = {
        {"the other copy stored P_Times through its table",
         [](TwoCopies& c) {
             TSafeTable& o = c.otherModelOnA100();
             o.Edit();
             o.FieldByName("P_Times").SetAsFloat(1.5);
             o.Post();
         },
         "Another copy of the program changed this row of the table Model after it was read here; the change made "
         "here was not stored. The table was read again: make the change again if it is still wanted.",
         2, 1.5},
        {"the other copy changed the name by a statement",
         [](TwoCopies& c) { ASSERT_TRUE(c.sql("update Model set ModelName = 'A101' where ModelNo = 12")); },
         "Another copy of the program changed this row of the table Model after it was read here; the change made "
         "here was not stored. The table was read again: make the change again if it is still wanted.",
         2, 1.0},
        {"the other copy removed the row",
         [](TwoCopies& c) {
             TSafeTable& o = c.otherModelOnA100();
             o.Delete();
         },
         "Another copy of the program removed this row of the table Model after it was read here; the change made "
         "here was not stored. The table was read again: make the change again if it is still wanted.",
         1, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sql("delete from Model"));
        ASSERT_TRUE(
            sql("insert into Model (RefNo, ModelName, ModelSerial, ModelNo, P_Times, Q_Times) values "
                "(99, 'A100', 1, 12, 1.0, 1.0), (99, 'A200', 2, 13, 1.0, 1.0)"));
        TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), "Model");
        TSafeTable& t = model();
        const QString before = models();
        c.other(*this);
        const QString afterOther = models();
        log();
        t.Edit();
        t.FieldByName("Q_Times").SetAsFloat(2.0);
        const QString refusal = refusedPost(t);
        // The whole refusal, with what the user is to do.
        EXPECT_EQ(refusal, QLatin1String(c.reason));
        // Nothing was written; the table shows what is stored now.
        EXPECT_TRUE(log().isEmpty());
        EXPECT_EQ(models(), afterOther);
        EXPECT_NE(afterOther, before);
        EXPECT_EQ(t.State(), DataSetState::Browse);
        EXPECT_EQ(t.RecordCount(), c.rowsLeft);
        // Made again on what is stored now, the change is taken, and only it.
        t.First();
        t.Edit();
        t.FieldByName("Q_Times").SetAsFloat(2.0);
        t.Post();
        EXPECT_EQ(log(), (QStringList{"row"}));
        EXPECT_DOUBLE_EQ(t.FieldByName("Q_Times").AsFloat(), 2.0);
        // The other copy's change stays.
        EXPECT_DOUBLE_EQ(value("select P_Times from Model order by ModelSerial limit 1").toDouble(), c.pTimes);
        EXPECT_DOUBLE_EQ(value("select Q_Times from Model order by ModelSerial limit 1").toDouble(), 2.0);
        otherModel.reset();
    }
}

TEST_F(TwoCopies, ALockedDatabaseNamesTheOtherCopy)
{
    // The texts SQLite gives when the database stayed locked past the wait.
    for (const auto& [native, text] :
         {std::pair{"5", "database is locked"}, std::pair{"6", "database table is locked"}}) {
        const QSqlError e(QString::fromLatin1(text), QStringLiteral("Unable to fetch row"), QSqlError::StatementError,
                          QString::fromLatin1(native));
        EXPECT_TRUE(SqlErrorText(e).endsWith("(another copy of the program may be using the tables)"))
            << SqlErrorText(e).toStdString();
    }
    const QSqlError other(QStringLiteral("no such table: X"), QString(), QSqlError::StatementError,
                          QStringLiteral("1"));
    EXPECT_EQ(SqlErrorText(other), other.text());

    // The other copy holds the tables while this one posts.
    ASSERT_TRUE(sql("BEGIN EXCLUSIVE"));
    TSafeTable& param = DMAllData().tbParam;
    param.Edit();
    param.FieldByName("Set_Unit").SetAsInteger(1);
    const QString refusal = refusedPost(param);
    EXPECT_TRUE(refusal.contains("(another copy of the program may be using the tables)")) << refusal.toStdString();
    param.Cancel();
    ASSERT_TRUE(sql("ROLLBACK"));
    EXPECT_EQ(value("select Set_Unit from Param").toInt(), 0);
}

// A delete removes the row only while it still holds what was read here:
// a row the other copy changed, removed, or removed and replaced by a new
// row that took its rowid (the model table has no declared key) stays as
// the other copy left it.
TEST_F(TwoCopies, ADeleteOfARowTheOtherCopyChangedOrRemovedIsRefused)
{
    const struct {
        const char* name;
        // Which model this copy deletes, and what the other copy does
        // between this copy's reading and its delete.
        const char* deleted;
        std::function<void(TwoCopies&)> other;
        const char* reason;
        const char* stored;  // the models on disk after the refusal
        const char* shown;   // this copy's models then, with their Q_Times
    } cases[] = {
        {"the other copy changed Q_Times", "A100",
         [](TwoCopies& c) { ASSERT_TRUE(c.sql("update Model set Q_Times = 1.5 where ModelNo = 12")); },
         "Another copy of the program changed this row of the table Model after it was read here; the row was not "
         "deleted. The table was read again: delete the row again if it is still wanted.",
         "A100:1.0:1.5,A200:1.0:1.0", "A100:1.5,A200:1"},
        {"the other copy removed the row", "A100",
         [](TwoCopies& c) { ASSERT_TRUE(c.sql("delete from Model where ModelNo = 12")); },
         "Another copy of the program removed this row of the table Model after it was read here; nothing was "
         "deleted here. The table was read again.",
         "A200:1.0:1.0", "A200:1"},
        {"the other copy removed the last model and added a new one in its place", "A200",
         [](TwoCopies& c) {
             ASSERT_TRUE(c.sql("delete from Model where ModelNo = 13"));
             ASSERT_TRUE(
                 c.sql("insert into Model (RefNo, ModelName, ModelSerial, ModelNo, P_Times, Q_Times) values "
                       "(99, 'A300', 2, 14, 1.0, 1.0)"));
             // The new model took the rowid of the removed one.
             ASSERT_EQ(c.value("select rowid from Model where ModelNo = 14").toInt(), 2);
         },
         "Another copy of the program changed this row of the table Model after it was read here; the row was not "
         "deleted. The table was read again: delete the row again if it is still wanted.",
         "A100:1.0:1.0,A300:1.0:1.0", "A100:1,A300:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sql("delete from Model"));
        // The rowids start from 1 again.
        ASSERT_TRUE(
            sql("insert into Model (RefNo, ModelName, ModelSerial, ModelNo, P_Times, Q_Times) values "
                "(99, 'A100', 1, 12, 1.0, 1.0), (99, 'A200', 2, 13, 1.0, 1.0)"));
        TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), "Model");
        TSafeTable& t = model();
        ASSERT_TRUE(t.Locate("ModelName", c.deleted));
        c.other(*this);
        const QString afterOther = models();
        QString refusal;
        try {
            t.Delete();
        } catch (const DatabaseError& e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, QLatin1String(c.reason));
        // Nothing was removed; the table shows what is stored now.
        EXPECT_EQ(models(), afterOther);
        EXPECT_EQ(models(), QLatin1String(c.stored));
        EXPECT_EQ(t.State(), DataSetState::Browse);
        QStringList shown;
        for (t.First(); !t.Eof(); t.Next())
            shown << t.FieldByName("ModelName").AsString() + ':' + t.FieldByName("Q_Times").AsString();
        EXPECT_EQ(shown.join(','), QLatin1String(c.shown));
        // Made again on what is stored now, the delete is taken.
        t.Last();
        const QString last = t.FieldByName("ModelName").AsString();
        t.Delete();
        EXPECT_FALSE(models().contains(last));
        EXPECT_EQ(t.RecordCount(), QString(c.stored).count(','));
    }
}

// A field may hold what no edit here writes: empty, a text in a number
// field, or a text that reads as a number that is not finite ("NaN", "nan",
// "inf"). Such a row still takes edits of its other fields (the odd field
// is left as it is) and of the odd field itself; a change the other copy
// made to the odd field is still seen.
TEST_F(TwoCopies, ARowWithAnOddValueCanBeEditedAndDeleted)
{
    const struct {
        const char* name;
        const char* stored;  // Q_Times as an SQL literal
    } cases[] = {
        {"empty", "NULL"},   {"NaN", "'NaN'"},
        {"nan", "'nan'"},    {"inf", "'inf'"},
        {"-inf", "'-inf'"},  {"an infinite number", "9e999"},
        {"a text", "'abc'"}, {"a text with blanks", "' 1.0 '"},
    };
    auto reset = [&](const char* stored) {
        ASSERT_TRUE(sql("delete from Model"));
        ASSERT_TRUE(
            sql("insert into Model (RefNo, ModelName, ModelSerial, ModelNo, P_Times, Q_Times) values "
                "(99, 'A100', 1, 12, 1.0, 1.0), (99, 'A200', 2, 13, 1.0, 1.0)"));
        ASSERT_TRUE(sql(QStringLiteral("update Model set Q_Times = %1 where ModelNo = 12").arg(QLatin1String(stored))));
        TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), "Model");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset(c.stored);
        const QVariant odd = value("select quote(Q_Times) from Model where ModelNo = 12");
        // Another field: stored, and the odd field left as it is.
        TSafeTable& t = model();
        t.Edit();
        t.FieldByName("P_Times").SetAsFloat(1.5);
        EXPECT_NO_THROW(t.Post());
        EXPECT_DOUBLE_EQ(value("select P_Times from Model where ModelNo = 12").toDouble(), 1.5);
        EXPECT_EQ(value("select quote(Q_Times) from Model where ModelNo = 12"), odd);
        // The odd field itself, mended.
        t.Edit();
        t.FieldByName("Q_Times").SetAsFloat(1.25);
        EXPECT_NO_THROW(t.Post());
        EXPECT_DOUBLE_EQ(value("select Q_Times from Model where ModelNo = 12").toDouble(), 1.25);

        // The other copy mends the odd field meanwhile: this copy's edit is
        // refused and its change kept.
        reset(c.stored);
        model();
        ASSERT_TRUE(sql("update Model set Q_Times = 2 where ModelNo = 12"));
        t.Edit();
        t.FieldByName("P_Times").SetAsFloat(1.5);
        EXPECT_TRUE(refusedPost(t).contains(QLatin1String("changed this row")));
        EXPECT_DOUBLE_EQ(value("select Q_Times from Model where ModelNo = 12").toDouble(), 2.0);
        EXPECT_DOUBLE_EQ(value("select P_Times from Model where ModelNo = 12").toDouble(), 1.0);

        // A row with the odd field can be deleted.
        reset(c.stored);
        model();
        EXPECT_NO_THROW(t.Delete());
        EXPECT_EQ(models(), QStringLiteral("A200:1.0:1.0"));
    }
}
