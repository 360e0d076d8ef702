// The program directory at any path Linux allows: the demonstration
// directory in a folder whose name holds a backslash and a space, in folders
// whose paths are far longer than SQLite names a file by, up to the longest
// the program's files allow, and in both at once. The main window's
// creation, the data module (its tables opened and one written), the
// program's own files (pictures, language files, notes, property tables,
// export templates, the settings file) are found there, and nothing is made
// outside the directory; the program itself, copied there and started from
// elsewhere, paints its first window and ends. From a folder deeper than
// that, the program's start says once that the folder's path is too long.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/data/datamodule.h"
#include "engine/properties/refprops.h"
#include "fixtures/demodir.h"
#include "fixtures/longpaths.h"
#include "fixtures/reset_rating.h"
#include "fixtures/testenv.h"
#include "rating/notes.h"
#include "shell/excelexport.h"
#include "shell/mainwindow.h"
#include "shell/programfiles.h"
#include "shell/settingsfile.h"
#include "shell/translation.h"
#include "shell/workbook/xlsprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>
#include <memory>

namespace {

// Where the program directory goes below the temporary folder `root`: a
// folder named with a backslash and a space, or one whose path is `bytes`
// long (its parts named with a backslash and a space too when `odd`).
QString programFolder(const QString& root, int bytes, bool odd)
{
    if (bytes == 0)
        return QDir(root).filePath(QStringLiteral("odd\\dir x"));
    return makeFolderOfLength(root, bytes, odd ? QStringLiteral("odd\\dir x ") : QString());
}

void addProgramFolderRows()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("odd");
    QTest::newRow("backslash and space") << 0 << true;
    QTest::newRow("600 bytes") << 600 << false;
    QTest::newRow("3000 bytes") << 3000 << false;
    QTest::newRow("3000 bytes, backslashes and spaces") << 3000 << true;
    QTest::newRow("the longest folder allowed") << longestProgramDirBytes() << false;
}

// The demonstration directory copied into the folder of the row; the test
// fails when it cannot be made.
struct ProgramDir {
    QTemporaryDir root;
    QString dir;  // without a trailing '/'
    bool made = false;
    QStringList outside;  // what lies outside the directory once it is made

    ProgramDir(int bytes, bool odd)
    {
        if (!root.isValid())
            return;
        dir = programFolder(root.path(), bytes, odd);
        QString error;
        made = !dir.isEmpty() && QDir().mkpath(dir) && makeDemoProgramDir(dir, &error);
        if (!made)
            qWarning("program directory %s: %s", qPrintable(dir), qPrintable(error));
        outside = entriesBelow(root.path(), dir);
    }
    QString file(const QString& name) const { return dir + QLatin1Char('/') + name; }
};

QString programPath()
{
    return QStringLiteral(CS_PROGRAM_PATH);
}

QString probePath()
{
    return QStringLiteral(CS_PROBE_PATH);
}

// What the probe (probe_programdir.cpp) said, started from inside a folder.
struct ProbeRun {
    bool ended = false;
    int exitCode = -1;
    QStringList messages;
    QString directory;
    QString current;
};

ProbeRun runProbeIn(const DeepFolder& folder, const QStringList& arguments)
{
    QProcess probe;
    // The folder becomes the probe's current directory through its
    // descriptor, as a relative step reaches it, and the probe is started
    // by a relative name.
    const int dir = folder.descriptor();
    probe.setChildProcessModifier([dir] {
        if (::fchdir(dir) != 0)
            ::_exit(127);
    });
    probe.start(QStringLiteral("./compsel"), arguments);
    ProbeRun run;
    run.ended = probe.waitForStarted(10000) && probe.waitForFinished(30000);
    if (!run.ended) {
        probe.kill();
        probe.waitForFinished(5000);
        return run;
    }
    run.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("message: ")))
            run.messages << line.mid(9);
        else if (line.startsWith(QLatin1String("directory: ")))
            run.directory = line.mid(11);
        else if (line.startsWith(QLatin1String("current: ")))
            run.current = line.mid(9);
    }
    return run;
}

// The file `from` at `to`: a second name of the same file where the system
// allows it (the program is large), a copy otherwise. Either is the program's
// own file to it: it finds its directory by the name it was started by.
bool placeFile(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 || QFile::copy(from, to);
}

}  // namespace

class ProgramDirs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TSafeTable first; }
    void cleanup()
    {
        resetDMAllData();
        QDir::setCurrent(QDir::tempPath());
    }

    void theProgramWorksInItsDirectory_data() { addProgramFolderRows(); }
    void theProgramWorksInItsDirectory()
    {
        QFETCH(int, bytes);
        QFETCH(bool, odd);
        const ProgramDir p(bytes, odd);
        QVERIFY(p.made);
        QVERIFY(pathBytes(p.dir) >= bytes);
        // What the main window makes itself.
        QVERIFY(QFile::remove(p.file(QStringLiteral("Inform"))));
        QVERIFY(QDir(p.file(QStringLiteral("Temp"))).removeRecursively());

        resetRatingLayerState();
        setSystemLangIdProvider([] { return 0x0409; });
        MessageCapture messages;
        // As the program starts: its directory current, then the main window
        // and the data module.
        const QString appDir = p.dir + QLatin1Char('/');
        QVERIFY(QDir::setCurrent(appDir));
        std::unique_ptr<TfrmMain> main = std::make_unique<TfrmMain>(appDir);
        QCOMPARE(appState().AppDir, appDir);
        QVERIFY(QFileInfo(p.file(QStringLiteral("Temp"))).isDir());
        QVERIFY(QFileInfo(p.file(QStringLiteral("Inform"))).isFile());
        QString error;
        QVERIFY2(DMAllData().DMAllDataCreate(main.get(), &error), qPrintable(error));
        QCOMPARE(DMAllData().DatabasePath(), p.file(QStringLiteral("Tables.sqlite")));

        // A row written through the data module (a journal is made and
        // removed beside the database) and read back by a query of its own.
        TSafeTable& param = DMAllData().tbParam;
        param.First();
        const QString version = param.FieldByName(QStringLiteral("Version")).AsString();
        QVERIFY(!version.isEmpty());
        param.Edit();
        param.FieldByName(QStringLiteral("Version")).SetAsString(version + QStringLiteral(" here"));
        param.Post();
        TQuery q;
        q.SetConnectionName(TDMAllData::ConnectionName());
        q.Open(QStringLiteral("select Version from Param"));
        QCOMPARE(q.Fields(0).AsString(), version + QStringLiteral(" here"));
        q.Close();
        QVERIFY(!QFileInfo::exists(p.file(QStringLiteral("Tables.sqlite-journal"))));

        // The program's own files, named with its backslashes.
        QCOMPARE(programFile(QStringLiteral("Img\\corvane_main1.jpg")),
                 p.file(QStringLiteral("Img/corvane_main1.jpg")));
        QVERIFY(!readPictureFile(programFile(QStringLiteral("Img\\Logo.jpg"))).isNull());
        QCOMPARE(programFile(appDir + QStringLiteral("TDATA\\technical data notes_eng.txt")),
                 p.file(QStringLiteral("Tdata/Technical Data notes_eng.txt")));
        QCOMPARE(languageFilePath(QStringLiteral("English")), p.file(QStringLiteral("English.lng")));
        QVERIFY(QFileInfo(languageFilePath(QStringLiteral("Russian"))).isFile());
        appState().LangSuffix = QStringLiteral("_eng");
        appState().SerialShortName = QStringLiteral("KJ");
        TfrmTDataNote technicalData;
        TfrmPerformanceNote performance;
        TfrmPerformanceNote2 performance2;
        for (const TNotesWindow* notes :
             std::initializer_list<const TNotesWindow*>{&technicalData, &performance, &performance2}) {
            const QString path = programFile(notes->notesFileName());
            QVERIFY2(path.startsWith(p.file(QStringLiteral("Tdata/"))), qPrintable(path));
            QVERIFY2(readProgramText(notes->notesFileName(), QStringLiteral("notes file")).has_value(),
                     qPrintable(path));
        }
        QVERIFY2(OpenPropertyTables(1, &error), qPrintable(error));
        // Any "source..." workbook of the directory is a template, whatever
        // its letter case; a workbook of the same name elsewhere is not.
        QVERIFY(isExportTemplate(p.file(QStringLiteral("SOURCEperformance_eng.xls")), QString()));
        QVERIFY(!isExportTemplate(p.root.filePath(QStringLiteral("sourcePerformance_eng.xls")), QString()));
        // An export's copy of a template.
        QVERIFY2(main->FileCopy(appDir + QStringLiteral("sourcePerformance_eng.xls"),
                                p.file(QStringLiteral("output/rating.xlsx")), &error),
                 qPrintable(error));
        QVERIFY(QFileInfo(p.file(QStringLiteral("output/rating.xlsx"))).isFile());
        // An import's workbook, read by the .xls reader beside the program.
        QVERIFY(placeFile(QStringLiteral(CS_XLSREADER_PATH), p.file(QStringLiteral("xlsreader"))));
        QVERIFY(QFile::copy(sourcePath(QStringLiteral("tests/fixtures/xls/points.xls")),
                            p.file(QStringLiteral("Data_CST.xls"))));
        const QString reader = setXlsReaderProgram(p.file(QStringLiteral("xlsreader")));
        const std::optional<XlsContent> book =
            readXlsInChildProcess(programFile(appDir + QStringLiteral("DATA_CST.XLS")), &error);
        setXlsReaderProgram(reader);
        QVERIFY2(book.has_value(), qPrintable(error));
        QVERIFY(!book->cells.isEmpty());
        // The settings file, written through a working file and renamed.
        appState().InformRec.Vi_Power = 0.5;
        QVERIFY(saveInformFile());
        QCOMPARE(QFileInfo(p.file(QStringLiteral("Inform"))).size(), qint64(InformRecSize));

        main.reset();
        DMAllData().CloseAll();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
        QCOMPARE(entriesBelow(p.root.path(), p.dir), p.outside);
    }

    void theProgramStartsFromItsDirectory_data() { addProgramFolderRows(); }
    void theProgramStartsFromItsDirectory()
    {
        QFETCH(int, bytes);
        QFETCH(bool, odd);
        const ProgramDir p(bytes, odd);
        QVERIFY(p.made);
        for (const QString& from :
             {programPath(), QStringLiteral(CS_XLSREADER_PATH), QStringLiteral(CS_NETWORK_MODULE)})
            QVERIFY(placeFile(from, p.file(QFileInfo(from).fileName())));
        QVERIFY(QFile::remove(p.file(QStringLiteral("Inform"))));
        QVERIFY(QDir(p.file(QStringLiteral("Temp"))).removeRecursively());
        const QStringList outside = entriesBelow(p.root.path(), p.dir);

        // Started from another folder: the program finds its directory by
        // itself. A failed start waits on a message box, which ends the
        // wait below rather than the test's time.
        QProcess program;
        program.setWorkingDirectory(p.root.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("CS_XLSREADER"));
        program.setProcessEnvironment(env);
        program.start(p.file(QStringLiteral("compsel")), {QStringLiteral("--quit-after-first-paint")});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        const bool ended = program.waitForFinished(30000);
        if (!ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        QVERIFY2(ended, "the program did not end after its first paint (a message box of a failed start waits?)");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // It made its settings file and "Temp" in its own directory, and
        // nothing elsewhere.
        QVERIFY(QFileInfo(p.file(QStringLiteral("Inform"))).isFile());
        QVERIFY(QFileInfo(p.file(QStringLiteral("Temp"))).isDir());
        QCOMPARE(entriesBelow(p.root.path(), p.dir), outside);
    }

    // Started from inside a folder that leaves no room for the program's
    // files (one deeper than the system names a path by, reached by relative
    // steps; one that holds the program file at a path longer than the
    // system names; one a byte longer than the program's longest file
    // allows), the program says once that its folder's path is too long and
    // how long it may be, and ends before it makes or changes anything, in
    // the folder or elsewhere ("/" included). From the longest folder
    // allowed it starts there. So also where the system shows no link to the
    // program file (no /proc).
    void aFolderTooDeepForTheProgramIsRefusedOnce_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("procLink");  // the system names the program file (/proc/self/exe)
        QTest::addColumn<QString>("said");   // what the message says of the folder; none: it starts
        const QString unnamed = QStringLiteral("the path of the program file is longer than this system allows");
        const int longest = longestProgramDirBytes();
        QTest::newRow("5000 bytes") << 5000 << true << unnamed;
        QTest::newRow("4095 bytes") << 4095 << true << unnamed;
        QTest::newRow("4089 bytes") << 4089 << true << unnamed;
        QTest::newRow("a byte longer than allowed")
            << longest + 1 << true << QStringLiteral("(%1 bytes)").arg(longest + 1);
        QTest::newRow("the longest allowed") << longest << true << QString();
        QTest::newRow("5000 bytes, no /proc") << 5000 << false << unnamed;
        QTest::newRow("4090 bytes, no /proc") << 4090 << false << QStringLiteral("(4090 bytes)");
        QTest::newRow("the longest allowed, no /proc") << longest << false << QString();
    }
    void aFolderTooDeepForTheProgramIsRefusedOnce()
    {
        QFETCH(int, bytes);
        QFETCH(bool, procLink);
        QFETCH(QString, said);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const DeepFolder folder(root.path(), bytes);
        QVERIFY(folder.isValid());
        QCOMPARE(pathBytes(folder.path()), bytes);
        QVERIFY(folder.placeFile(probePath(), QStringLiteral("compsel")));
        const int rootDir = ::open(QFile::encodeName(root.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(rootDir >= 0);
        const QStringList before = entriesBelowAt(rootDir);
        const QStringList topNames = {QStringLiteral("/Temp"), QStringLiteral("/Inform")};
        QList<bool> topBefore;
        for (const QString& name : topNames)
            topBefore << QFileInfo::exists(name);

        const ProbeRun run =
            runProbeIn(folder, procLink ? QStringList() : QStringList{QStringLiteral("--no-program-file-link")});
        const QStringList after = entriesBelowAt(rootDir);
        ::close(rootDir);

        QVERIFY(run.ended);
        if (said.isEmpty()) {
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(run.messages.isEmpty(), qPrintable(run.messages.join(QLatin1Char('\n'))));
            QCOMPARE(run.directory, folder.path() + QLatin1Char('/'));
            QCOMPARE(run.current, folder.path());
        } else {
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(run.messages.size(), 1);
            const QString& message = run.messages.first();
            QVERIFY2(message.contains(QLatin1String("the path of its folder is too long")), qPrintable(message));
            QVERIFY2(message.contains(said), qPrintable(message));
            QVERIFY2(
                message.contains(
                    QStringLiteral("the folder's path may be at most %1 bytes long").arg(longestProgramDirBytes())),
                qPrintable(message));
            QVERIFY(run.directory.isEmpty());
        }
        QCOMPARE(after, before);
        for (int i = 0; i < topNames.size(); ++i)
            QCOMPARE(QFileInfo::exists(topNames[i]), topBefore[i]);
    }
};

QTEST_MAIN(ProgramDirs)
#include "form_programdirs.moc"
