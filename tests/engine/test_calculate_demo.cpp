// End to end on the shipped demonstration data: the builder makes the
// program directory, and every series the main window offers is rated at its
// default conditions through Calculate, as the rating form would run it.
#include "engine/appstate.h"
#include "engine/calculate.h"
#include "engine/datamodule.h"
#include "engine/messages.h"
#include "engine/numbers.h"
#include "engine/ratingstate.h"
#include "engine/refprops.h"
#include "fixtures/fakeratingform.h"
#include "fixtures/testenv.h"
#include "test_calculate_support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString builderPath()
{
    return QDir::cleanPath(QStringLiteral(CS_PROGDIR_OUT) + QStringLiteral("/../tools/progdir-builder"));
}

class DemoRatings : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        QProcess p;
        p.start(builderPath(), {"--source", sourcePath("progdir"), "--out", dir_->path()});
        built_ = p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        resetDMAllData();
        delete dir_;
        dir_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(built_) << "progdir-builder failed: " << qPrintable(builderPath());
        resetDMAllData();
        resetAppState();
        resetRatingState();
        resetPropertyResults();
        appState().AppDir = dir_->path() + QLatin1Char('/');
        QString error;
        ASSERT_TRUE(DMAllData().DMAllDataCreate(nullptr, &error)) << error.toStdString();
    }

    // The series of the main window: every row of the series table.
    static QList<QPair<int, QString>> seriesRows()
    {
        QList<QPair<int, QString>> rows;
        TSafeTable& t = DMAllData().tbSerials;
        t.First();
        while (!t.Eof()) {
            rows.append({t.FieldByName("SerialNo").AsInteger(), t.FieldByName("MainSerialName").AsString()});
            t.Next();
        }
        return rows;
    }

    static QTemporaryDir* dir_;
    static bool built_;
};
QTemporaryDir* DemoRatings::dir_ = nullptr;
bool DemoRatings::built_ = false;

TEST_F(DemoRatings, EverySeriesRatesAtItsDefaultConditions)
{
    const auto rows = seriesRows();
    ASSERT_GE(rows.size(), 19);
    // Low-temperature and high-temperature series fall outside the
    // air-conditioning COP band.
    const QStringList noCopBand = {"GQ", "WYII-PLUS", "GQII", "GW"};
    for (const auto& [serialNo, mainName] : rows) {
        FakeRatingForm form;
        QString error;
        const int group = serialTypeOf(serialNo);
        const int refIndex = calctest::defaultRefrigerantIndex(serialNo);
        ASSERT_TRUE(calctest::selectSeries(form, serialNo, refIndex, group == 10, &error)) << error.toStdString();
        SCOPED_TRACE(testing::Message() << "series " << serialNo << " (" << mainName.toStdString() << "), "
                                        << form.ComboRefrigerant.toStdString() << ", "
                                        << form.ComboCompType.toStdString() << ", " << form.ComboPower.toStdString()
                                        << ", TE " << form.EditTE.toStdString() << " TC "
                                        << form.EditTC.toStdString() << ", speed " << form.EditRPM.toStdString());

        MessageCapture messages;
        const CalculateResult r = Calculate();
        EXPECT_TRUE(r.completed) << r.message.toStdString();
        EXPECT_TRUE(r.formatted);
        EXPECT_EQ(messages.texts(), QStringList{});

        const RatingState& s = ratingState();
        EXPECT_GT(s.CoolingCapacity, 0);
        EXPECT_GT(s.PowerInput, 0);
        if (s.PowerInput > 0 && !noCopBand.contains(mainName)) {
            const double cop = s.CoolingCapacity / 1000 / s.PowerInput;
            EXPECT_GE(cop, 1.5);
            EXPECT_LE(cop, 9.0);
        }
        if (!calctest::isKJ(group)) {
            EXPECT_GT(s.CalcDischTemp, s.WorkTC);
        }
        // What the form shows agrees with the state.
        EXPECT_EQ(form.ResultLabels[4], FormatFloat("0.0", s.PowerInput));
        EXPECT_FALSE(form.ResultLabels[1].isEmpty());
        EXPECT_FALSE(s.TableCellResults[1].isEmpty());
    }
}

// The same ratings entered in Imperial units give the same figures, shown
// converted.
TEST_F(DemoRatings, ImperialEntriesRateTheSamePoint)
{
    auto toF = [](const QString& c) { return FloatToStr(StrToFloat(c).value() * 1.8 + 32); };
    // "Auto" (the KJ flash tank's economizer outlet) stays as it is.
    auto toFDiff = [](const QString& k) { return k == "Auto" ? k : FloatToStr(StrToFloat(k).value() * 1.8); };
    for (const auto& [serialNo, mainName] : seriesRows()) {
        FakeRatingForm form;
        QString error;
        const int group = serialTypeOf(serialNo);
        ASSERT_TRUE(calctest::selectSeries(form, serialNo, calctest::defaultRefrigerantIndex(serialNo), group == 10,
                                           &error))
            << error.toStdString();
        SCOPED_TRACE(testing::Message() << "series " << serialNo);
        appState().UnitSystem = 0;
        MessageCapture messages;
        ASSERT_TRUE(Calculate().formatted);
        const double capacity = ratingState().CoolingCapacity;
        const double power = ratingState().PowerInput;

        appState().UnitSystem = 1;
        form.EditTE = toF(form.EditTE);
        form.EditTC = toF(form.EditTC);
        form.EditDischTemp = toF(form.EditDischTemp);
        form.EditSuctionSH = toFDiff(form.EditSuctionSH);
        form.EditUsefulSH = toFDiff(form.EditUsefulSH);
        form.EditLiquidTemp = toFDiff(form.EditLiquidTemp);
        form.EditUsefulSH2 = toFDiff(form.EditUsefulSH2);
        form.EditSuctionSH2_KJM = toFDiff(form.EditSuctionSH2_KJM);
        const CalculateResult r = Calculate();
        EXPECT_TRUE(r.formatted) << r.message.toStdString();
        EXPECT_EQ(messages.count(), 0);
        EXPECT_NEAR(ratingState().CoolingCapacity, capacity, 1e-6 * capacity);
        EXPECT_NEAR(ratingState().PowerInput, power, 1e-6 * power);
        EXPECT_EQ(form.ResultLabels[1], FormatFloat("0.0", ratingState().CoolingCapacity / 1000 * 3.41180705543557));
    }
}

} // namespace
