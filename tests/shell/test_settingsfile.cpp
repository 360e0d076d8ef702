#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "fixtures/filesizelimit.h"
#include "fixtures/namedpipe.h"
#include "shell/settingsfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <limits>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Inform"));
    }
    QTemporaryDir dir;
    QString path;
    MessageCapture messages;
};

}  // namespace

TEST_F(SettingsFile, MissingFileIsCreatedWithTheDefaults)
{
    ASSERT_TRUE(loadInformFile(dir.path()));
    const QByteArray bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 488);
    // P_Const = 0.1 at offset 8
    EXPECT_EQ(bytes.mid(8, 8), QByteArray::fromHex("9A9999999999B93F"));
    const TInformRec def = defaultInformRec();
    EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char*>(&def), 488));
    const AppState& s = appState();
    EXPECT_EQ(s.MessageLangID, 0);
    EXPECT_DOUBLE_EQ(s.Hz60Const, 1.203);
    EXPECT_DOUBLE_EQ(s.StdPF, 0.9);
    EXPECT_DOUBLE_EQ(s.PartLoad_Motor_Effect_A, -0.004167);
    EXPECT_EQ(s.ViShow, 1);
    EXPECT_EQ(s.VD5V_Type, 1);
    EXPECT_DOUBLE_EQ(s.ECO_SH_GQ, 5.0);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(SettingsFile, ChangedConstantPersistsAcrossRuns)
{
    ASSERT_TRUE(loadInformFile(dir.path()));
    appState().InformRec.Hz60Const = 1.25;
    appState().InformRec.MessageLangID = 1033;
    ASSERT_TRUE(saveInformFile());
    resetAppState();
    ASSERT_TRUE(loadInformFile(dir.path()));
    EXPECT_DOUBLE_EQ(appState().Hz60Const, 1.25);
    EXPECT_EQ(appState().MessageLangID, 1033);
}

TEST_F(SettingsFile, BytesAfterTheRecordAndPaddingSurviveASave)
{
    TInformRec rec = defaultInformRec();
    rec.Pad41[0] = 0x11;
    rec.Pad41[6] = 0x77;
    rec.Pad236[2] = 0x5A;
    rec.Pad476[3] = 0xA5;
    rec.P_Const = 0.25;
    QByteArray bytes(reinterpret_cast<const char*>(&rec), 488);
    const QByteArray tail = QByteArray::fromHex("0102030405060708090A0B0C");
    writeAll(path, bytes + tail);

    ASSERT_TRUE(loadInformFile(dir.path()));
    EXPECT_DOUBLE_EQ(appState().P_Const, 0.25);
    appState().InformRec.Oil_Const = 30.0;
    ASSERT_TRUE(saveInformFile());

    const QByteArray after = readAll(path);
    ASSERT_EQ(after.size(), 500);
    EXPECT_EQ(after.mid(488), tail);
    EXPECT_EQ(static_cast<unsigned char>(after[41]), 0x11);
    EXPECT_EQ(static_cast<unsigned char>(after[47]), 0x77);
    EXPECT_EQ(static_cast<unsigned char>(after[238]), 0x5A);
    EXPECT_EQ(static_cast<unsigned char>(after[479]), 0xA5);
    double oil = 0;
    std::memcpy(&oil, after.constData() + 32, 8);
    EXPECT_DOUBLE_EQ(oil, 30.0);
}

TEST_F(SettingsFile, ShortFileUsesDefaultsIsToldAndKeptAsACopy)
{
    for (const QByteArray& shortFile : {QByteArray(100, '\x07'), QByteArray()}) {
        SCOPED_TRACE(shortFile.size());
        resetAppState();
        messages.clear();
        QFile::remove(path + QStringLiteral(".damaged"));
        writeAll(path, shortFile);
        ASSERT_TRUE(loadInformFile(dir.path()));
        EXPECT_DOUBLE_EQ(appState().P_Const, 0.1);
        EXPECT_DOUBLE_EQ(appState().Hz60Const, 1.203);
        EXPECT_DOUBLE_EQ(appState().StdPF, 0.9);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.last().contains(QStringLiteral("is damaged: it is shorter than one record (%1 of 488 "
                                                            "bytes)")
                                                 .arg(shortFile.size())))
            << messages.last().toStdString();
        // An empty file has nothing to keep.
        EXPECT_EQ(messages.last().contains(QDir::toNativeSeparators(path + QStringLiteral(".damaged"))),
                  !shortFile.isEmpty());
        EXPECT_EQ(readAll(path), shortFile);  // not touched by the load
        ASSERT_TRUE(saveInformFile());
        const QByteArray after = readAll(path);
        ASSERT_EQ(after.size(), 488);
        const TInformRec def = defaultInformRec();
        EXPECT_EQ(after, QByteArray(reinterpret_cast<const char*>(&def), 488));
        EXPECT_EQ(QFile::exists(path + QStringLiteral(".damaged")), !shortFile.isEmpty());
        if (!shortFile.isEmpty()) {
            EXPECT_EQ(readAll(path + QStringLiteral(".damaged")), shortFile);
        }
        EXPECT_EQ(messages.count(), 1);
    }
}

TEST_F(SettingsFile, FieldsNoCalculationCanUseAreResetToTheirDefaultsAndNamed)
{
    TInformRec rec = defaultInformRec();
    rec.P_Const = 0.25;  // sound: kept
    rec.Oil_Const = std::numeric_limits<double>::quiet_NaN();
    rec.Oil_Heat = 0;  // the oil-cooler calculation divides by it
    rec.Hz60Const = std::numeric_limits<double>::infinity();
    rec.StdPF = 0;
    rec.VD5V_Type = 7;  // no such envelope set
    rec.UseStdPF = 0xCC;
    rec.HeatLoss_TempStart = rec.HeatLoss_TempEnd = 90;  // a ramp of no width
    const QByteArray damaged(reinterpret_cast<const char*>(&rec), 488);
    writeAll(path, damaged);

    ASSERT_TRUE(loadInformFile(dir.path()));
    const AppState& s = appState();
    EXPECT_DOUBLE_EQ(s.P_Const, 0.25);
    EXPECT_DOUBLE_EQ(s.Oil_Const, 32.4);
    EXPECT_DOUBLE_EQ(s.Oil_Heat, 0.6);
    EXPECT_DOUBLE_EQ(s.Hz60Const, 1.203);
    EXPECT_DOUBLE_EQ(s.StdPF, 0.9);
    EXPECT_EQ(s.VD5V_Type, 1);
    EXPECT_FALSE(s.UseStdPF);
    EXPECT_DOUBLE_EQ(s.HeatLoss_TempStart, 80);
    EXPECT_DOUBLE_EQ(s.HeatLoss_TempEnd, 100);
    EXPECT_DOUBLE_EQ(s.InformRec.Oil_Const, 32.4);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().contains(
        QStringLiteral("were reset to their defaults: Oil_Heat, Oil_Const, UseStdPF, StdPF, Hz60Const, VD5V_Type, "
                       "HeatLoss_TempStart, HeatLoss_TempEnd.")))
        << messages.last().toStdString();
    EXPECT_EQ(readAll(path + QStringLiteral(".damaged")), damaged);

    // The next start finds a sound file and says nothing.
    ASSERT_TRUE(saveInformFile());
    resetAppState();
    messages.clear();
    ASSERT_TRUE(loadInformFile(dir.path()));
    EXPECT_EQ(messages.count(), 0);
    EXPECT_DOUBLE_EQ(appState().P_Const, 0.25);
    EXPECT_DOUBLE_EQ(appState().Oil_Const, 32.4);
}

// Any number a calculation can use is a setting: negative offsets and
// corrections, zeros nothing divides by and very large values are read back
// as they were stored, without a message.
TEST_F(SettingsFile, ARecordKeepsEveryValueACalculationCanUse)
{
    TInformRec rec = defaultInformRec();
    rec.ECO_SH = -7.5;
    rec.P_Const = 0;
    rec.ECO_Isentropic_Factor = 0;
    rec.Hz60Const = 1e6;
    rec.ST_SST = -1e300;
    rec.StdPF = -0.9;
    rec.Oil_Const = 1e6;
    rec.PartLoad_PF_C = 1e200;
    rec.HeatLoss_PercentStart = -5;
    rec.HeatLoss_TempStart = 120;  // above its end: still a ramp
    rec.ViShow = -5;
    rec.FullRangeTableOption = 5;
    const QByteArray bytes(reinterpret_cast<const char*>(&rec), 488);
    writeAll(path, bytes);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        resetAppState();
        ASSERT_TRUE(loadInformFile(dir.path()));
        EXPECT_EQ(messages.count(), 0) << (messages.count() ? messages.last().toStdString() : "");
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&appState().InformRec), 488), bytes);
        const AppState& s = appState();
        EXPECT_EQ(s.ECO_SH, -7.5);
        EXPECT_EQ(s.P_Const, 0);
        EXPECT_EQ(s.Hz60Const, 1e6);
        EXPECT_EQ(s.ST_SST, -1e300);
        EXPECT_EQ(s.StdPF, -0.9);
        EXPECT_EQ(s.ViShow, -5);
        ASSERT_TRUE(saveInformFile());
    }
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged")));
}

TEST_F(SettingsFile, TheDefaultsCanBeUsed)
{
    TInformRec rec = defaultInformRec();
    EXPECT_TRUE(informRecProblems(rec).isEmpty());
    EXPECT_TRUE(repairInformRec(rec).isEmpty());
    EXPECT_TRUE(informValueProblem(QStringLiteral("Pad41"), std::numeric_limits<double>::quiet_NaN()).isEmpty());
    EXPECT_FALSE(informValueProblem(QStringLiteral("ECO_SH"), std::numeric_limits<double>::infinity()).isEmpty());
    // A start put back to its default that then equals the end resets the
    // pair.
    rec.HeatLoss_TempStart = std::numeric_limits<double>::quiet_NaN();
    rec.HeatLoss_TempEnd = 80;
    EXPECT_EQ(repairInformRec(rec),
              (QStringList{QStringLiteral("HeatLoss_TempStart"), QStringLiteral("HeatLoss_TempEnd")}));
    EXPECT_EQ(rec.HeatLoss_TempStart, 80);
    EXPECT_EQ(rec.HeatLoss_TempEnd, 100);
}

TEST_F(SettingsFile, UnwritableDirectoryGivesOneMessageAndTheDefaults)
{
    // A "directory" below a plain file cannot be written to, even by root.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    writeAll(blocker, "x");
    EXPECT_FALSE(loadInformFile(blocker + QStringLiteral("/sub")));
    EXPECT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("cannot be written")));
    EXPECT_DOUBLE_EQ(appState().P_Const, 0.1);
    // The save at shut-down fails too; the user knows it already.
    EXPECT_FALSE(saveInformFile());
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(SettingsFile, ASaveThatFailsAtTheCloseIsTold)
{
    // Read at the start; the directory is gone (a file stands in its place)
    // when the program closes.
    QTemporaryDir other;
    ASSERT_TRUE(loadInformFile(other.path()));
    EXPECT_EQ(messages.count(), 0);
    const QString where = other.path();
    ASSERT_TRUE(other.remove());
    writeAll(where, "x");
    EXPECT_FALSE(saveInformFile());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("cannot be written")));
    QFile::remove(where);
}

// A full disk: the save (also the one at the close) fails, says why, and the
// file keeps the settings it held; the next start reads them.
TEST_F(SettingsFile, AFullDiskKeepsTheFileAndIsTold)
{
    ASSERT_TRUE(loadInformFile(dir.path()));
    appState().InformRec.P_Const = 0.3;
    ASSERT_TRUE(saveInformFile());
    const QByteArray saved = readAll(path);
    appState().InformRec.P_Const = 0.7;
    {
        FileSizeLimit full(100);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(saveInformFile());
        EXPECT_FALSE(saveInformFile());  // told once
    }
    EXPECT_EQ(readAll(path), saved);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("cannot be written"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("could not be written completely")))
        << messages.last().toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Inform")});
    resetAppState();
    messages.clear();
    ASSERT_TRUE(loadInformFile(dir.path()));
    EXPECT_EQ(messages.count(), 0);
    EXPECT_DOUBLE_EQ(appState().P_Const, 0.3);
}

// An empty "Inform" (what a full disk left of it before) is told, but it does
// not replace the copy of an earlier damaged file; a copy that cannot be
// written completely does not replace it either.
TEST_F(SettingsFile, AnEmptyOrUncopiableFileLeavesAnEarlierCopyAlone)
{
    const QString copy = path + QStringLiteral(".damaged");
    const QByteArray earlier(300, '\x42');
    writeAll(copy, earlier);
    writeAll(path, QByteArray());
    ASSERT_TRUE(loadInformFile(dir.path()));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("The file is empty, so no copy of it was made.")))
        << messages.last().toStdString();
    EXPECT_EQ(readAll(copy), earlier);
    ASSERT_TRUE(saveInformFile());
    EXPECT_EQ(readAll(path).size(), 488);
    EXPECT_EQ(readAll(copy), earlier);

    // A damaged file whose copy cannot be written: the earlier copy and the
    // file stay as they are, also at the close.
    resetAppState();
    messages.clear();
    const QByteArray damaged(400, '\x07');
    writeAll(path, damaged);
    {
        FileSizeLimit full(100);
        ASSERT_TRUE(loadInformFile(dir.path()));
        EXPECT_FALSE(saveInformFile());
    }
    EXPECT_EQ(readAll(copy), earlier);
    EXPECT_EQ(readAll(path), damaged);
    ASSERT_EQ(messages.count(), 2);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("could not be made")))
        << messages.texts().first().toStdString();
    // With room again the close keeps the damaged file first.
    ASSERT_TRUE(saveInformFile());
    EXPECT_EQ(readAll(copy), damaged);
    EXPECT_EQ(readAll(path).size(), 488);
}

// A settings file that cannot be read (here a directory stands in its
// place) is told once at the start and never written over.
TEST_F(SettingsFile, AFileThatCannotBeReadIsToldOnceAndLeftAlone)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Inform")));
    writeAll(path + QStringLiteral("/kept"), "x");
    EXPECT_FALSE(loadInformFile(dir.path()));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("cannot be read"))) << messages.last().toStdString();
    EXPECT_DOUBLE_EQ(appState().P_Const, 0.1);
    EXPECT_FALSE(saveInformFile());
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(readAll(path + QStringLiteral("/kept")), QByteArray("x"));
}

// A file far longer than any settings file is not read: it is told once as
// one that cannot be read, the defaults are used, and it is not written
// over.
TEST_F(SettingsFile, AFileFarLongerThanARecordIsToldAndLeftAlone)
{
    const QByteArray huge((qint64(1) << 20) + 1, '\x01');
    writeAll(path, huge);
    EXPECT_FALSE(loadInformFile(dir.path()));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("cannot be read"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("longer than"))) << messages.last().toStdString();
    EXPECT_DOUBLE_EQ(appState().P_Const, 0.1);
    EXPECT_FALSE(saveInformFile());
    EXPECT_EQ(messages.count(), 1);
    EXPECT_TRUE(readAll(path) == huge);
}

// A named pipe in place of the settings file is told at once as a file that
// cannot be read (opening it would wait for a writer, and the program would
// never show a window): the defaults are used, and the close writes nothing
// into it nor over it. A settings file that turns into a pipe while the
// program runs is not waited on by the save either: it is told as one that
// cannot be written, and stays as it is.
TEST_F(SettingsFile, ANamedPipeIsNeverWaitedOn)
{
    ASSERT_TRUE(makeNamedPipe(path));
    bool loaded = true, saved = true;
    EXPECT_TRUE(endsWithoutWaiting(path, [&] {
        loaded = loadInformFile(dir.path());
        saved = saveInformFile();
    }));
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(saved);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("cannot be read")) &&
                messages.last().contains(QStringLiteral("named pipe")))
        << messages.last().toStdString();
    EXPECT_DOUBLE_EQ(appState().P_Const, 0.1);
    EXPECT_TRUE(isNamedPipe(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("Inform")});

    ASSERT_TRUE(QFile::remove(path));
    messages.clear();
    ASSERT_TRUE(loadInformFile(dir.path()));
    EXPECT_EQ(messages.count(), 0);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(makeNamedPipe(path));
    appState().P_Const = 0.2;
    EXPECT_TRUE(endsWithoutWaiting(path, [&] { saved = saveInformFile(); }));
    EXPECT_FALSE(saved);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("cannot be written")) &&
                messages.last().contains(QStringLiteral("named pipe")))
        << messages.last().toStdString();
    EXPECT_TRUE(isNamedPipe(path));
}
