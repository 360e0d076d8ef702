// The notes windows and the document buttons of the rating form: which
// notes file each window reads (series part, language suffix), its text
// shown read-only, the message and empty window when the file is missing,
// the cut of a notes file too long to show at once, and the addresses of
// the technical-data and outline documents.
#include "performanceform_fixture.h"

#include "rating/notes.h"
#include "shell/documents.h"
#include "shell/notesmemo.h"
#include "shell/startmenu.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

using perftest::Form;

namespace {

QString fileText(const QString& path)
{
    QFile f(programFile(path));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Closes the modal window that opens next and keeps what it showed.
struct ModalCloser {
    QString title;
    QString text;
    bool readOnly = false;
    // Looks for the window on each of the next `tries` turns of the event
    // loop (a window that opens once its parent is on screen comes a few
    // turns later).
    void arm(int tries = 1)
    {
        QTimer::singleShot(0, [this, tries] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) {
                if (tries > 1)
                    arm(tries - 1);
                return;  // none opened: the title stays empty
            }
            if (auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))) {
                text = memo->toPlainText();
                readOnly = memo->isReadOnly();
            }
            title = w->windowTitle();
            w->close();
        });
    }
};

}  // namespace

class RatingNotes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TSafeTable first;
        QVERIFY2(!perftest::demoDir().isEmpty(), "the demonstration program directory was not built");
    }
    void cleanupTestCase() { resetDMAllData(); }
    void init()
    {
        setSystemLangIdProvider([] { return 0x0409; });
    }

    void notesFileNames_data()
    {
        QTest::addColumn<int>("window");  // 0 technical data, 1 performance, 2 performance 2
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tdata") << 0 << "VD5"
                               << "_RUS"
                               << "Tdata\\Technical Data notes_RUS.txt";
        QTest::newRow("kj") << 1 << "KJ"
                            << "_eng"
                            << "Tdata\\Performance notes_KJ_eng.txt";
        QTest::newRow("vd5-avi") << 1 << "VD5-AVI"
                                 << "_GB"
                                 << "Tdata\\Performance notes_VD5-AV_GB.txt";
        QTest::newRow("vd5-av") << 1 << "VD5-AV"
                                << "_TR"
                                << "Tdata\\Performance notes_VD5-AV_TR.txt";
        QTest::newRow("other") << 1 << "VD5"
                               << "_TR"
                               << "Tdata\\Performance notes_TR.txt";
        QTest::newRow("notes2 any series") << 2 << "KJ"
                                           << "_eng"
                                           << "Tdata\\Performance notes2_GQ_eng.txt";
    }
    void notesFileNames()
    {
        QFETCH(int, window);
        QFETCH(QString, series);
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        QVERIFY(perftest::openDemoData());
        appState().SerialShortName = series;
        appState().LangSuffix = suffix;
        std::unique_ptr<TNotesWindow> w;
        if (window == 0)
            w = std::make_unique<TfrmTDataNote>();
        else if (window == 1)
            w = std::make_unique<TfrmPerformanceNote>();
        else
            w = std::make_unique<TfrmPerformanceNote2>();
        QCOMPARE(w->notesFileName(), appState().AppDir + expected);
        // Every notes file the windows name ships with the program.
        QVERIFY2(QFileInfo::exists(programFile(w->notesFileName())), qPrintable(w->notesFileName()));
    }

    // Shown in the language of the program: the file of that language,
    // read-only, whole.
    void windowShowsItsFile()
    {
        QVERIFY(perftest::openDemoData());
        setSystemLangIdProvider([] { return 0x0804; });  // simplified Chinese
        appState().Language = 1;
        appState().SerialShortName = QStringLiteral("VD5-AVI");
        MessageCapture messages;
        auto* w = new TfrmPerformanceNote();
        QPointer<TfrmPerformanceNote> guard(w);
        w->show();
        Form::settle();
        QCOMPARE(appState().LangSuffix, QStringLiteral("_GB"));
        QCOMPARE(w->notesFileName(), appState().AppDir + "Tdata\\Performance notes_VD5-AV_GB.txt");
        const QString expected = fileText(w->notesFileName());
        QVERIFY(!expected.isEmpty());
        QCOMPARE(w->memo()->toPlainText().trimmed(), expected.trimmed());
        QVERIFY(w->memo()->isReadOnly());
        QVERIFY(messages.texts().isEmpty());
        w->close();
        Form::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);  // freed on close
    }

    void missingFileGivesAMessageAndAnEmptyWindow()
    {
        QVERIFY(perftest::openDemoData());
        appState().Language = 0;
        appState().SerialShortName = QStringLiteral("KJ");
        QFile::rename(programFile(appState().AppDir + "Tdata\\Performance notes_KJ_eng.txt"),
                      appState().AppDir + "Tdata/moved.txt");
        MessageCapture messages;
        TfrmPerformanceNote w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        Form::settle();
        QFile::rename(appState().AppDir + "Tdata/moved.txt", appState().AppDir + "Tdata/Performance notes_KJ_eng.txt");
        QCOMPARE(messages.count(), 1);
        // The full path as the system writes it, one kind of separator.
        const QString path =
            QDir::toNativeSeparators(QDir::cleanPath(appState().AppDir + "Tdata/Performance notes_KJ_eng.txt"));
        QCOMPARE(messages.last(), "This file(" + path + ") is not exist, please contact Corvane!");
        QVERIFY(!messages.last().contains(QDir::separator() == '/' ? '\\' : '/'));
        QVERIFY(w.memo()->toPlainText().isEmpty());
        w.hide();
    }

    // A notes file whose lines are few and short enough to show at once is
    // shown as it is (lines end at LF, CR LF and a lone CR); of a longer one
    // the window says first what it cut, then shows the file's first lines,
    // a long line cut at a mark.
    void longOrManyLinesAreCutAndSaid_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("shown");
        const QString ellipsis(QChar(0x2026));
        // What the window shows of a text cut as `said`.
        auto cut = [](const QString& said, const QString& lines) {
            return QStringLiteral("[Cut to what this window shows: ") + said + QStringLiteral(".]\n") + lines;
        };
        const QString longLineCut =
            QStringLiteral("1 line longer than %1 characters ends at \"%2\"").arg(kMaxNotesLineChars).arg(ellipsis);
        const QByteArray longLine(kMaxNotesLineChars + 5000, 'x');
        const QString longLineShown = QString(kMaxNotesLineChars, u'x') + ellipsis;
        // Lines "line 1" .. "line <n>", each ended by `end`.
        auto lines = [](qsizetype n, const QByteArray& end) {
            QByteArray file;
            for (qsizetype i = 1; i <= n; ++i)
                file += "line " + QByteArray::number(i) + end;
            return file;
        };
        const QString firstLinesShown = QString::fromLatin1(lines(kMaxNotesLines, "\n")).chopped(1);

        QTest::newRow("ordinary") << QByteArray("First\r\nsecond\rthird\n\nlast\r\n")
                                  << QStringLiteral("First\nsecond\nthird\n\nlast\n");
        QTest::newRow("line at the bound") << QByteArray(kMaxNotesLineChars, 'x') + "\r\nend"
                                           << QString(kMaxNotesLineChars, u'x') + QStringLiteral("\nend");
        QTest::newRow("long line") << "before\r\n" + longLine + "\r\nafter"
                                   << cut(longLineCut, "before\n" + longLineShown + "\nafter");
        QTest::newRow("two long lines") << longLine + "\r" + longLine
                                        << cut(QStringLiteral("2 lines longer than %1 characters end at \"%2\"")
                                                   .arg(kMaxNotesLineChars)
                                                   .arg(ellipsis),
                                               longLineShown + "\n" + longLineShown);
        // Cut after the first half of a surrogate pair, the line keeps one
        // character less.
        QString pairs = QStringLiteral("a");
        for (int i = 0; i < kMaxNotesLineChars; ++i)
            pairs += QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("surrogate pair at the cut")
            << pairs.toUtf8() << cut(longLineCut, pairs.left(kMaxNotesLineChars - 1) + ellipsis);
        // Old Mac line ends: each lone CR ends a line; the last starts none.
        QTest::newRow("lines at the bound, CR") << lines(kMaxNotesLines, "\r") << firstLinesShown + "\n";
        QTest::newRow("a line more, CR") << lines(kMaxNotesLines, "\r") + "last"
                                         << cut(QStringLiteral("the last line of the file is left out"),
                                                firstLinesShown);
        QTest::newRow("lines beyond, CR LF")
            << lines(kMaxNotesLines + 3, "\r\n")
            << cut(QStringLiteral("the last 3 lines of the file are left out"), firstLinesShown);
        QTest::newRow("only CRs") << QByteArray(kMaxNotesLines + 100, '\r')
                                  << cut(QStringLiteral("the last 100 lines of the file are left out"),
                                         QString(kMaxNotesLines - 1, u'\n'));
        QTest::newRow("both") << lines(kMaxNotesLines - 1, "\n") + longLine + "\nafter\nend"
                              << cut(longLineCut + QStringLiteral("; the last 2 lines of the file are left out"),
                                     QString::fromLatin1(lines(kMaxNotesLines - 1, "\n")) + longLineShown);
    }
    void longOrManyLinesAreCutAndSaid()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Tdata")));
        QFile notes(dir.filePath(QStringLiteral("Tdata/Technical Data notes_eng.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write(file) == file.size());
        notes.close();
        appState().AppDir = dir.path() + QLatin1Char('/');
        appState().Language = 0;
        MessageCapture messages;
        TfrmTDataNote w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        Form::settle();
        QCOMPARE(w.memo()->toPlainText(), shown);
        QVERIFY(messages.texts().isEmpty());
        w.hide();
    }

    // The performance notes open at the first show of a run only.
    void firstShowOpensThePerformanceNotes()
    {
        QVERIFY(perftest::openDemoData());
        QVERIFY(perftest::selectSeries(4));
        appState().FirstPerformanceShow = true;
        MessageCapture messages;
        for (int run = 0; run < 2; ++run) {
            // A window that should not open is closed all the same, so the
            // test cannot hang on it.
            ModalCloser closer;
            auto* f = new TfrmPerformance();
            QPointer<TfrmPerformance> alive(f);
            f->show();
            // The notes wait until the form is on screen: they open after
            // the show, and the closer comes after them.
            QVERIFY(!QApplication::activeModalWidget());
            closer.arm(50);
            for (int i = 0; i < 60; ++i)
                QCoreApplication::processEvents();
            if (run == 0)
                QCOMPARE(closer.title, QStringLiteral("Performance Notes"));
            else
                QCOMPARE(closer.title, QString());
            QVERIFY(!appState().FirstPerformanceShow);
            delete alive.data();
        }
    }

    void secondNotesRefrigerants()
    {
        for (const char* no : {"98", "99", "100", "114", "186", "221", "139", "14", "1395", "144"})
            QVERIFY2(opensSecondPerformanceNotes(QString::fromLatin1(no)), no);
        for (const char* no : {"", "97", "138a", "1441", "145", "2", "301"})
            QVERIFY2(!opensSecondPerformanceNotes(QString::fromLatin1(no)), no);
    }

    // The rating form's buttons: ReMark opens the performance notes, T. Data
    // the technical-data notes and then the document, Outline the document
    // only.
    void ratingFormButtons()
    {
        Form w(4);
        appState().MainSerialName = QStringLiteral("Screw");
        appState().SerialName = QStringLiteral("VD5");
        QList<QUrl> opened;
        const UrlOpener previous = setUrlOpener([&opened](const QUrl& u) {
            opened << u;
            return true;
        });
        w.messages.clear();
        const QString model = w.text("ComboCompType");
        QVERIFY(!model.isEmpty());

        ModalCloser closer;
        closer.arm();
        w.f->bnPerformanceNoteClick();
        QCOMPARE(closer.title, QStringLiteral("Performance Notes"));
        QVERIFY(closer.readOnly);
        QCOMPARE(closer.text.trimmed(), fileText(appState().AppDir + "Tdata\\Performance notes_eng.txt").trimmed());
        QVERIFY(opened.isEmpty());

        closer.arm();
        w.f->bnTDataClick();
        QCOMPARE(closer.title, QStringLiteral("Technical Data Notes"));
        QCOMPARE(closer.text.trimmed(), fileText(appState().AppDir + "Tdata\\Technical Data notes_eng.txt").trimmed());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.last().toString(), makerDocumentHost() + "/product/Tdata-2/Screw/VD5/" + model + "_eng.pdf");
        QCOMPARE(w.text("ComboCompType"), model);  // the model applied again, not changed

        w.f->OutlineClick();
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.last().toString(), makerDocumentHost() + "/product/outline/Screw/VD5/" + model + ".pdf");
        // No notes file was missing (the refrigerant change may give its own
        // notice about blends).
        for (const QString& m : w.messages.texts())
            QVERIFY2(!m.contains(QStringLiteral("is not exist")), qPrintable(m));

        // An empty model leaves an empty last part before ".pdf".
        QCOMPARE(outlineUrl(QString()), makerDocumentHost() + "/product/outline/Screw/VD5/.pdf");
        setUrlOpener(previous);
    }
};

QTEST_MAIN(RatingNotes)
#include "form_notes.moc"
