// The rating keeps its fitted polynomials and the rows it read for the next
// rating; a write to the tables through data maintenance or an import must
// reach the next rating all the same. Each case rates a series, writes one
// of the tables it reads the way data maintenance or an import writes it,
// and rates again: the figures are those of a rating on the tables opened
// afresh, and not those of the rating before the write.
#include "../engine/test_calculate_support.h"
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/ratingstate.h"
#include "engine/data/datamodule.h"
#include "engine/properties/refprops.h"
#include "engine/run/calculate.h"
#include "fixtures/fakeratingform.h"
#include "fixtures/fixturedb.h"
#include "fixtures/refpropfixture.h"
#include "fixtures/xlsx.h"
#include "shell/imports.h"
#include "shell/workbook/excel.h"
#include "shell/workbook/excelapplication.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>

namespace {

class RatingAfterWrites : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* t : {"Serial", "Ref_Kind", "Model", "Power", "Data", "DataNEW", "Ref_Range", "Ref_Range_2",
                              "Ref_Range_3", "Ref_Range_7", "Ref_Range_8", "Param"})
            db.addFromProgdir(QString::fromLatin1(t));
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        tables = refpropTablesDir({1, 2, 3, 4, 6, 7, 9, 13, 17});
        ASSERT_FALSE(tables.isEmpty());
    }
    void TearDown() override { resetExcelApplication(); }

    // The result texts of a rating of the series' default point (the same
    // rating twice, so that the second one runs on what the first kept).
    QStringList rate(int serialNo)
    {
        const QString dir = appState().AppDir;
        resetAppState();
        appState().AppDir = dir;
        resetRatingState();
        resetPropertyResults();
        propertyResults().TableDir = tables;
        FakeRatingForm form;
        QString error;
        EXPECT_TRUE(calctest::selectSeries(form, serialNo, calctest::defaultRefrigerantIndex(serialNo), false, &error))
            << error.toStdString();
        MessageCapture messages;
        QStringList texts;
        for (int run = 0; run < 2; ++run) {
            const CalculateResult r = Calculate();
            EXPECT_TRUE(r.formatted) << r.message.toStdString();
            texts = QStringList(ratingState().ResultTexts.begin(), ratingState().ResultTexts.end());
        }
        return texts;
    }
    // The rating of the series on the tables opened afresh.
    QStringList rateReopened(int serialNo)
    {
        QString error;
        EXPECT_TRUE(DMAllData().DMAllDataCreate(nullptr, &error)) << error.toStdString();
        return rate(serialNo);
    }
    static void exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName()));
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    FixtureDb db;
    QString tables;
};

struct WriteCase {
    const char* what;
    int serialNo;
    std::function<void(RatingAfterWrites&, const QString& dir)> write;
};

TEST_F(RatingAfterWrites, EveryWriteReachesTheNextRating)
{
    const QList<WriteCase> cases{
        {"rating points of an inverter series imported from their workbook", 41,
         [](RatingAfterWrites&, const QString& dir) {
             // The group's points again, with 25 % more capacity.
             XlsxFixtureSheet sheet{QStringLiteral("Sheet1"), {}, {}, {}, {}, {}};
             const QStringList header{"REFRI", "TE", "TC", "RPM", "CAPACITY", "POWER"};
             for (int c = 0; c < header.size(); ++c)
                 sheet.cells.append({1, c + 1, header.at(c)});
             QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName()));
             ASSERT_TRUE(q.exec("select REFRI,TE,TC,RPM,CAPACITY,POWER from Data where Serial_Type=4 order by rowid"));
             int row = 2;
             while (q.next()) {
                 for (int c = 0; c < 6; ++c)
                     sheet.cells.append({row, c + 1, c == 4 ? QVariant(q.value(c).toDouble() * 1.25) : q.value(c)});
                 ++row;
             }
             ASSERT_GT(row, 12);
             ASSERT_TRUE(writeXlsxFixture(dir + "Data_5AV.xls", {sheet}));
             TAdvExcel excel;
             MessageCapture messages;
             ASSERT_EQ(LoadPerformanceData(dir, 4, excel), ImportOutcome::Done) << messages.last().toStdString();
         }},
        {"rating points of an inverter series changed by a statement", 41,
         [](RatingAfterWrites&, const QString&) {
             DMAllData().Query3.ExecSQL("update Data set POWER = POWER * 1.1 where Serial_Type = 4");
         }},
        {"rating points of a fixed-speed series edited in their table", 4,
         [](RatingAfterWrites&, const QString&) {
             TSafeTable& data = DMAllData().tbData;
             data.SetFiltered(false);
             data.SetFilter("Serial_Type=0");
             data.SetFiltered(true);
             for (data.First(); !data.Eof(); data.Next()) {
                 data.Edit();
                 data.FieldByName("POWER").SetAsFloat(data.FieldByName("POWER").AsFloat() * 0.9);
                 data.Post();
             }
         }},
        {"stored polynomials written in the data-maintenance grid", 131,
         [](RatingAfterWrites&, const QString&) {
             exec("update DataNEW set C0 = C0 * 1.2 where Ref_No in (340, 341, 342)");
             TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), "DataNEW");
         }},
        {"the model's capacity factor edited in its table", 4,
         [](RatingAfterWrites&, const QString&) {
             TSafeTable& model = DMAllData().tbModel;
             model.First();
             model.Edit();
             model.FieldByName("Q_Times").SetAsFloat(model.FieldByName("Q_Times").AsFloat() * 1.3);
             model.Post();
         }},
        {"the model's capacity factor written in the data-maintenance grid", 41,
         [](RatingAfterWrites&, const QString&) {
             exec("update Model set Q_Times = Q_Times * 1.3");
             TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), "Model");
         }},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.open());
        const QStringList before = rate(c.serialNo);
        c.write(*this, db.dir());
        if (HasFatalFailure())
            return;
        const QStringList after = rate(c.serialNo);
        EXPECT_NE(after, before);
        EXPECT_EQ(after, rateReopened(c.serialNo));
    }
}

}  // namespace
