#pragma once
// The small program directory that the main-window and start-menu tests run
// on: a few series under several main series, their refrigerants, the
// parameter row and the test language files.
#include "engine/base/appstate.h"
#include "engine/data/datamodule.h"
#include "fixtures/fixturedb.h"
#include "fixtures/reset_shell.h"
#include "fixtures/testenv.h"
#include "shell/programfiles.h"
#include "shell/startmenu.h"
#include "shell/translation.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

struct ShellFixtureOptions {
    int setUnit = 0;
    int intLang = 0;
    bool withParam = true;
    int extraBigSeries = 0;  // rows under the main series "BIG"
};

inline void addShellTables(FixtureDb& db, const ShellFixtureOptions& o = {})
{
    QList<QVariantList> serials = {
        {"VD5-A", 4, "", "VD5", "5", "40"}, {"VD5-B", 5, "S", "VD5", "5", "40"},
        {"KJ", 31, "", "KJ", "5", "40"},    {"KJ-High Eff.", 32, "", "KJ", "5", "40"},
        {"KJ-V", 34, "S", "KJ", "5", "40"}, {"GQ-A", 101, "", "GQ", "5", "40"},
        {"ZF-A", 91, "", "ZF", "5", "40"},  {"WYII-PLUS", 81, "", "WYII-PLUS", "5", "40"},
        {"DZ-A", 131, "", "DZ", "5", "40"}, {"GQII-A", 121, "", "GQII", "5", "40"},
        {"GW-A", 141, "", "GW", "5", "40"}, {"YD-A", 151, "", "YD", "5", "40"},
        {"JZ-A", 21, "", "JZ", "5", "40"},
    };
    for (int i = 0; i < o.extraBigSeries; ++i)
        serials.append({QStringLiteral("BIG-%1").arg(i + 1), 200 + i, "", "BIG", "5", "40"});
    db.add(QStringLiteral("Serial"), {"SerialName", "SerialNo", "region", "MainSerialName", "TE", "TC"}, serials);
    db.add(QStringLiteral("Ref_Kind"), {"SerialNo", "Ref_Kind", "Ref_No", "K_Value"},
           {{4, "R134a", 1, 1.1},
            {4, "R22", 2, 1.18},
            {31, "R134a", 3, 1.1},
            {131, "R134a", 4, 1.1},
            {121, "R22", 5, 1.18},
            {101, "R134a", 6, 1.1},
            {5, "R407C", 7, 1.14},
            {34, "R134a", 8, 1.1},
            {81, "R22", 9, 1.18}});
    if (o.withParam)
        db.add(QStringLiteral("Param"), {"Version", "BuildDate", "PassWord", "Set_Unit", "int_Lang", "Version2"},
               {{"2.5", "2024-05-01", "", o.setUnit, o.intLang, "2.5.1"}});
}

inline bool copyTestLanguageFiles(const QString& dir)
{
    for (const char* f : {"English.lng", "TRChinese.lng", "GBChinese.lng", "Russian.lng"}) {
        const QString target = dir + QString::fromLatin1(f);
        QFile::remove(target);
        if (!QFile::copy(sourcePath(QStringLiteral("tests/fixtures/lang/") + QString::fromLatin1(f)), target))
            return false;
    }
    return true;
}

// Simple pictures in place of the maker's (for screenshots and for the
// pictures-present case).
inline bool writeTestPictures(const QString& dir)
{
    QDir(dir).mkpath(QStringLiteral("Img"));
    auto picture = [](int w, int h, QColor a, QColor b, const QString& text) {
        QImage img(w, h, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        p.fillRect(img.rect(), g);
        p.setPen(Qt::white);
        QFont f(QStringLiteral("Liberation Sans"), 36, QFont::Bold);
        p.setFont(f);
        p.drawText(img.rect().adjusted(20, 20, -20, -20), Qt::AlignLeft | Qt::AlignTop, text);
        return img;
    };
    return picture(886, 608, QColor(20, 60, 110), QColor(120, 170, 210), QStringLiteral("CORVANE"))
               .save(dir + QStringLiteral("Img/corvane_main1.jpg")) &&
           picture(200, 60, QColor(20, 60, 110), QColor(20, 60, 110), QStringLiteral("C"))
               .save(dir + QStringLiteral("Img/corvane_icon.jpg")) &&
           picture(650, 633, QColor(30, 70, 120), QColor(200, 220, 240), QStringLiteral("Compressors"))
               .save(dir + QStringLiteral("Img/corvane_title.jpg"));
}

// For screenshots: the pictures of the built program directory, when it has
// been built, over the simple test pictures.
inline void useShippedPictures(const QString& dir)
{
    const QString shipped = QStringLiteral(CS_PROGDIR_OUT) + QStringLiteral("/Img/");
    for (const char* f : {"corvane_main1.jpg", "corvane_icon.jpg", "corvane_title.jpg"}) {
        const QString name = QString::fromLatin1(f);
        if (QFile::exists(shipped + name)) {
            QFile::remove(dir + QStringLiteral("Img/") + name);
            QFile::copy(shipped + name, dir + QStringLiteral("Img/") + name);
        }
    }
}

inline bool writeTestNotes(const QString& dir)
{
    QDir(dir).mkpath(QStringLiteral("Tdata"));
    QFile f(dir + QStringLiteral("Tdata/VD5_TR.txt"));
    return f.open(QIODevice::WriteOnly) && f.write("Notes\n") > 0;
}

// Creates the table cursors' registry before the data module, so that at the
// end of the test program the registry is destroyed after the data module's
// tables (call first thing in initTestCase).
// The program folder of a shell form test: the shell tables written to the
// database, the test language files, the pictures (unless left out) and the
// series notes. A fixture that cannot be written ends the test program.
inline void writeShellFolder(FixtureDb& db, const ShellFixtureOptions& o = {}, bool pictures = true)
{
    addShellTables(db, o);
    if (!db.write())
        qFatal("fixture: %s", qPrintable(db.error()));
    copyTestLanguageFiles(db.dir());
    if (pictures)
        writeTestPictures(db.dir());
    writeTestNotes(db.dir());
}

inline void createTableRegistryFirst()
{
    TSafeTable first;
}

// The language files that ship with the program (progdir/lang), checked
// against a form: every key under the form's name must name the form or one
// of its components (a misspelt key translates nothing), and each of
// `mustHave` ("Caption" for the form's own caption, else a component name)
// must have its caption key. Returns one line per problem.
inline QStringList shippedLanguageFileProblems(const QWidget* form, const QStringList& mustHave)
{
    QStringList problems;
    const QString formName = form->objectName();
    const QString section = QStringLiteral("Translations");
    for (const char* lang : {"English", "TRChinese", "GBChinese", "Russian"}) {
        const QString path =
            sourcePath(QStringLiteral("progdir/lang/") + QString::fromLatin1(lang) + QStringLiteral(".lng"));
        const IniFile ini(path);
        if (!ini.isLoaded()) {
            problems << path + QStringLiteral(": not readable");
            continue;
        }
        for (const QString& key : ini.keys(section)) {
            const QStringList parts = key.split(QLatin1Char('.'));
            if (parts.size() < 2 || parts[0] != formName || parts.size() == 2)
                continue;
            bool found = false;
            for (const QObject* o : form->findChildren<QObject*>())
                found = found || o->objectName() == parts[1];
            if (!found)
                problems << QString::fromLatin1(lang) + QStringLiteral(": no component for ") + key;
        }
        for (const QString& name : mustHave) {
            const QString key = name == QLatin1String("Caption")
                                    ? formName + QStringLiteral(".Caption")
                                    : formName + QLatin1Char('.') + name + QStringLiteral(".Caption");
            if (!ini.hasKey(section, key))
                problems << QString::fromLatin1(lang) + QStringLiteral(": missing ") + key;
        }
    }
    return problems;
}
