// Language files and the language table (no windows involved).
#include "engine/base/appstate.h"
#include "fixtures/namedpipe.h"
#include "shell/inifile.h"
#include "shell/translation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThreadPool>

#include <vector>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(IniFile, ProfileLookupRules)
{
    const IniFile ini =
        IniFile::fromText(QStringLiteral("; comment line\r\n"
                                         "[Other]\r\n"
                                         "frmMain.Caption=wrong section\r\n"
                                         "  [ translations ]  \r\n"
                                         "  frmMain.Caption  =  Main window  \r\n"
                                         "FRMMAIN.bnKJ.Caption=first\r\n"
                                         "frmMain.bnKJ.Caption=second\r\n"
                                         "frmMain.Empty.Caption=\r\n"
                                         "frmMain.Quoted.Caption=\"  padded  \"\r\n"
                                         "frmMain.Single.Caption='x'\r\n"
                                         "frmMain.Half.Caption=\"x\r\n"
                                         "no equals sign here\r\n"
                                         ";frmMain.Commented.Caption=c\r\n"
                                         "frmMain.Formula.Caption=a=b\r\n"
                                         "[Translations]\r\n"
                                         "frmMain.Later.Caption=in a repeated section\r\n"));

    const QString s = QStringLiteral("Translations");
    const QString def = QStringLiteral("default");
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"frmMain.Caption", "Main window"},  // blanks dropped, section name case and blanks ignored
        {"frmmain.caption", "Main window"},  // keys are case-insensitive
        {"frmMain.bnKJ.Caption", "first"},   // first line of a key wins
        {"frmMain.Empty.Caption", ""},       // present but empty: empty text
        {"frmMain.Quoted.Caption", "  padded  "},
        {"frmMain.Single.Caption", "x"},
        {"frmMain.Half.Caption", "\"x"},  // unmatched quote stays
        {"frmMain.Commented.Caption", "default"},
        {"frmMain.Formula.Caption", "a=b"},    // split at the first '='
        {"frmMain.Later.Caption", "default"},  // only the first section of a name counts
        {"frmMain.Missing.Caption", "default"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(s, QString::fromUtf8(c.key), def), QString::fromUtf8(c.expected)) << c.key;
    EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("frmMain.Caption"), def),
              QStringLiteral("wrong section"));
    EXPECT_EQ(ini.readString(QStringLiteral("Nowhere"), QStringLiteral("frmMain.Caption"), def), def);
    EXPECT_TRUE(ini.hasKey(s, QStringLiteral("FRMMAIN.EMPTY.CAPTION")));
    EXPECT_FALSE(ini.hasKey(s, QStringLiteral("frmMain.Missing.Caption")));
}

TEST(IniFile, MissingFileGivesDefaults)
{
    const IniFile ini(QStringLiteral("/nonexistent/dir/English.lng"));
    EXPECT_FALSE(ini.isLoaded());
    EXPECT_EQ(ini.readString(QStringLiteral("Translations"), QStringLiteral("a.Caption"), QStringLiteral("keep")),
              QStringLiteral("keep"));
}

// A file far larger than any language file is not read: its keys give the
// defaults, as a missing file's do.
TEST(IniFile, AFileFarLargerThanALanguageFileIsNotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("English.lng"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray line("frmMain.Filler.Caption=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n");
    f.write("[Translations]\nfrmMain.Caption=read\n");
    for (qint64 written = 0; written <= (qint64(4) << 20); written += line.size())
        f.write(line);
    f.close();
    for (const IniFile& ini : {IniFile(path), IniFile::readKept(path)}) {
        EXPECT_FALSE(ini.isLoaded());
        EXPECT_EQ(ini.readString(QStringLiteral("Translations"), QStringLiteral("frmMain.Caption"),
                                 QStringLiteral("default")),
                  QStringLiteral("default"));
    }
}

// A named pipe in place of a language file gives the defaults at once, as a
// missing file does, whichever way it is read (at once, kept, or ahead on a
// worker thread, which the program waits for as it ends).
TEST(IniFile, ANamedPipeGivesTheDefaultsWithoutWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Russian.lng"));
    ASSERT_TRUE(makeNamedPipe(path));
    std::vector<IniFile> read;
    EXPECT_TRUE(endsWithoutWaiting(path, [&] {
        read.push_back(IniFile(path));
        read.push_back(IniFile::readKept(path));
        IniFile::readAhead(path);
        QThreadPool::globalInstance()->waitForDone();
        read.push_back(IniFile::readKept(path));
    }));
    ASSERT_EQ(read.size(), 3U);
    for (const IniFile& ini : read) {
        EXPECT_FALSE(ini.isLoaded());
        EXPECT_EQ(ini.readString(QStringLiteral("Translations"), QStringLiteral("frmMain.Caption"),
                                 QStringLiteral("default")),
                  QStringLiteral("default"));
    }
    EXPECT_TRUE(isNamedPipe(path));
}

TEST(IniFile, Utf8WithBomAndLegacyBig5Files)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString chinese = QStringLiteral("性能計算");  // "performance calculation", traditional characters

    const QString utf8Path = dir.filePath(QStringLiteral("utf8.lng"));
    writeBytes(utf8Path,
               QByteArray("\xEF\xBB\xBF[Translations]\nfrmTitle.bnPerformance.Caption=") + chinese.toUtf8() + "\n");
    EXPECT_EQ(
        IniFile(utf8Path, "Big5")
            .readString(QStringLiteral("Translations"), QStringLiteral("frmTitle.bnPerformance.Caption"), QString()),
        chinese);

    // An older file still in Big5 is not valid UTF-8 and is read with the
    // language's code page.
    QStringEncoder big5("Big5");
    ASSERT_TRUE(big5.isValid());
    const QByteArray big5Bytes = big5.encode(chinese);
    ASSERT_NE(big5Bytes, chinese.toUtf8());
    const QString big5Path = dir.filePath(QStringLiteral("big5.lng"));
    writeBytes(big5Path, "[Translations]\r\nfrmTitle.bnPerformance.Caption=" + big5Bytes + "\r\n");
    EXPECT_EQ(
        IniFile(big5Path, "Big5")
            .readString(QStringLiteral("Translations"), QStringLiteral("frmTitle.bnPerformance.Caption"), QString()),
        chinese);
}

// The kept read (a window's activation reads its language file again) never
// answers from a file as it was: an edit, a removal or another code page is
// read afresh, whether the earlier read was made ahead on a worker thread or
// not.
TEST(IniFile, KeptReadsFollowTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("English.lng"));
    const auto caption = [](const IniFile& ini) {
        return ini.readString(QStringLiteral("Translations"), QStringLiteral("frmMain.Caption"), QStringLiteral("-"));
    };

    IniFile::readAhead(path);  // not there yet
    EXPECT_FALSE(IniFile::readKept(path).isLoaded());

    writeBytes(path, "[Translations]\nfrmMain.Caption=One\n");
    EXPECT_EQ(caption(IniFile::readKept(path)), QStringLiteral("One"));
    IniFile::readAhead(path);
    EXPECT_EQ(caption(IniFile::readKept(path)), QStringLiteral("One"));

    // Edited after the read ahead began, to the same length.
    IniFile::readAhead(path);
    writeBytes(path, "[Translations]\nfrmMain.Caption=Two\n");
    EXPECT_EQ(caption(IniFile::readKept(path)), QStringLiteral("Two"));
    EXPECT_EQ(caption(IniFile::readKept(path)), QStringLiteral("Two"));

    // The same bytes under another code page.
    const QString chinese = QStringLiteral("性能計算");
    QStringEncoder big5("Big5");
    ASSERT_TRUE(big5.isValid());
    writeBytes(path, "[Translations]\nfrmMain.Caption=" + big5.encode(chinese) + "\n");
    EXPECT_EQ(caption(IniFile::readKept(path, "Big5")), chinese);
    EXPECT_NE(caption(IniFile::readKept(path)), chinese);

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(IniFile::readKept(path).isLoaded());
}

TEST(LanguageTable, ChoosesFileAndSuffix)
{
    struct Case {
        int lang;
        int langId;
        const char* name;
        const char* suffix;  // null: unchanged
    } cases[] = {
        {0, 0x0409, "English", "_eng"},  {0, 0x0404, "English", "_eng"}, {1, 0x0404, "TRChinese", "_TR"},  // Taiwan
        {1, 0x0804, "GBChinese", "_GB"},  // mainland China
        {1, 0x0C04, "GBChinese", "_GB"},  // Hong Kong
        {1, 0x1004, "GBChinese", "_GB"},  // Singapore
        {1, 0x0409, "", nullptr},         // Chinese chosen on a non-Chinese system
        {1, 0x0419, "", nullptr},        {2, 0x0409, "Russian", "_RUS"}, {2, 0x0404, "Russian", "_RUS"},
        {3, 0x0404, "", nullptr},        {-1, 0x0409, "", nullptr},
    };
    for (const Case& c : cases) {
        const LanguageChoice choice = chooseLanguage(c.lang, c.langId);
        EXPECT_EQ(choice.langName, QString::fromLatin1(c.name)) << c.lang << " " << c.langId;
        EXPECT_EQ(choice.suffixChanges, c.suffix != nullptr) << c.lang << " " << c.langId;
        if (c.suffix) {
            EXPECT_EQ(choice.langSuffix, QString::fromLatin1(c.suffix));
        }
    }
}

TEST(LanguageTable, LocaleIdentifiers)
{
    EXPECT_EQ(langIdOfLocale(QLocale(QStringLiteral("zh_TW"))), 0x0404);
    EXPECT_EQ(langIdOfLocale(QLocale(QStringLiteral("zh_CN"))), 0x0804);
    EXPECT_EQ(langIdOfLocale(QLocale(QStringLiteral("zh_HK"))), 0x0C04);
    EXPECT_EQ(langIdOfLocale(QLocale(QStringLiteral("zh_SG"))), 0x1004);
    EXPECT_NE(langIdOfLocale(QLocale(QStringLiteral("en_US"))) & 0x3FF, 0x04);

    const auto previous = setSystemLangIdProvider([] { return 0x0404; });
    EXPECT_EQ(systemDefaultLangId(), 0x0404);
    setSystemLangIdProvider(previous);
}

TEST(LanguageTable, TranslateSetsNameAndSuffixOnly)
{
    resetAppState();
    const auto previous = setSystemLangIdProvider([] { return 0x0409; });
    appState().AppDir = QStringLiteral("/nonexistent/");

    TranslateActiveForm(2);  // no window: the language globals still change
    EXPECT_EQ(appState().LangName, QStringLiteral("Russian"));
    EXPECT_EQ(appState().LangSuffix, QStringLiteral("_RUS"));

    TranslateActiveForm(1);  // Chinese on a non-Chinese system: no file, suffix kept
    EXPECT_EQ(appState().LangName, QString());
    EXPECT_EQ(appState().LangSuffix, QStringLiteral("_RUS"));

    EXPECT_EQ(languageFilePath(QString()), QString());
    EXPECT_EQ(languageFilePath(QStringLiteral("English")), QStringLiteral("/nonexistent/English.lng"));
    setSystemLangIdProvider(previous);
}
