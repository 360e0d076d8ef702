// The names of the program's own files: only the part relative to the program
// directory has its backslashes taken as separators (the program's names
// are Windows' ones); the program directory and any other absolute path keep
// theirs, a character of a Linux file name.
#include "engine/base/appstate.h"
#include "shell/programfiles.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(ProgramFile, ConvertsOnlyTheProgramsOwnPart)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dir = root.path() + QStringLiteral("/odd\\dir x/");
    const QString user = root.path() + QStringLiteral("/exp\\out/");
    for (const QString& folder : {dir + QStringLiteral("Img"), dir + QStringLiteral("Tdata"), user})
        ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& file : {dir + QStringLiteral("Img/Logo.jpg"), dir + QStringLiteral("Tdata/Notes.txt")}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString before = appState().AppDir;
    appState().AppDir = dir;

    struct Case {
        const char* what;
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {"relative", QStringLiteral("Img\\Logo.jpg"), dir + QStringLiteral("Img/Logo.jpg")},
        {"relative, other case, blanks around", QStringLiteral("  img\\LOGO.JPG "),
         dir + QStringLiteral("Img/Logo.jpg")},
        {"relative with '/'", QStringLiteral("Tdata/Notes.txt"), dir + QStringLiteral("Tdata/Notes.txt")},
        {"program directory + name", dir + QStringLiteral("Tdata\\Notes.txt"), dir + QStringLiteral("Tdata/Notes.txt")},
        {"program directory + name, other case", dir + QStringLiteral("TDATA\\notes.TXT"),
         dir + QStringLiteral("Tdata/Notes.txt")},
        {"a file about to be made", dir + QStringLiteral("Tdata\\New\\Made.txt"),
         dir + QStringLiteral("Tdata/New/Made.txt")},
        {"another absolute path", user + QStringLiteral("rating.xlsx"), user + QStringLiteral("rating.xlsx")},
        {"another absolute path, other case", root.path() + QStringLiteral("/EXP\\OUT/rating.xlsx"),
         user + QStringLiteral("rating.xlsx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(programFile(c.name).toStdString(), c.expected.toStdString());
    }
    // Nothing was made by the look-ups: only the folders above.
    EXPECT_FALSE(QDir(root.path() + QStringLiteral("/odd")).exists());
    EXPECT_FALSE(QDir(root.path() + QStringLiteral("/exp")).exists());
    appState().AppDir = before;
}
