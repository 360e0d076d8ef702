// The longest path the program forms below its directory, which decides how
// long the directory's own path may be (shell/programfiles.h): no file of the
// demonstration directory and no file the windows name for any series and
// language (the notes, the technical manuals) lies deeper, and the longest of
// them reaches it.
#include "engine/base/appstate.h"
#include "fixtures/demodir.h"
#include "fixtures/longpaths.h"
#include "rating/notes.h"
#include "selection/selectionreport.h"
#include "shell/mainwindow.h"
#include "shell/programfiles.h"

#include <QtTest>

#include <climits>

class ProgramDirLimit : public QObject {
    Q_OBJECT
private slots:
    void theProgramsLongestFileDecidesTheLimit()
    {
        const QString dir = demoBuildDir();
        QVERIFY(QFileInfo(dir).isDir());
        for (const QString& entry : entriesBelow(dir))
            QVERIFY2(pathBytes(entry) <= kLongestProgramFileBytes, qPrintable(entry));

        AppState& app = appState();
        app.AppDir = QStringLiteral("/program/");
        int longest = 0;
        QString longestName;
        for (int serialNo = 0; serialNo < 1000; ++serialNo) {
            const std::optional<QString> shortName = TfrmMain::shortNameOf(serialNo);
            if (!shortName)
                continue;
            app.SerialShortName = *shortName;
            for (const char* suffix : {"_eng", "_TR", "_GB", "_RUS"}) {
                app.LangSuffix = QString::fromLatin1(suffix);
                const TfrmTDataNote technicalData;
                const TfrmPerformanceNote performance;
                const TfrmPerformanceNote2 performance2;
                for (const QString& path : {technicalData.notesFileName(), performance.notesFileName(),
                                            performance2.notesFileName(), SelectionTechnicalManualPath()}) {
                    QVERIFY2(path.startsWith(app.AppDir), qPrintable(path));
                    const QString name = path.mid(app.AppDir.size());
                    if (pathBytes(name) > longest) {
                        longest = pathBytes(name);
                        longestName = name;
                    }
                }
            }
        }
        QCOMPARE(longest, kLongestProgramFileBytes);
        QCOMPARE(longestName, QStringLiteral("Tdata\\WYII-PLUS\\WYII-PLUS-Technical Manual.pdf"));
        // So a program directory may be as long as the system's longest path
        // leaves room for that file below it.
        QCOMPARE(longestProgramDirBytes() + 1 + kLongestProgramFileBytes, PATH_MAX - 1);
    }
};

QTEST_MAIN(ProgramDirLimit)
#include "form_programdirlimit.moc"
