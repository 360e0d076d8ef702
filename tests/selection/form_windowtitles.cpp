// The title each window shows is its caption and nothing else: the main
// window, the rating, table and selection windows in each language, and the
// message boxes.
//
// Qt's X11 platform adds the application's display name, when one is set,
// to the title of every window (" — " and the name) as it hands the title
// to the window system; the offscreen platform of the tests adds nothing.
// So the title the window system shows is worked out here from the title
// of the window (QWindow) and the display name as the X11 platform does.
#include "rating/performanceform_fixture.h"
#include "support_selection.h"

#include "selection/selectionform.h"
#include "shell/guardedapplication.h"
#include "shell/guimessages.h"
#include "shell/mainwindow.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// Whether a display name has been set: while none is, Qt's display name is
// the application's name and follows it.
bool displayNameSet()
{
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name + QStringLiteral(" (probe)"));
    const bool set = QGuiApplication::applicationDisplayName() != QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name);
    return set;
}

// The title the X11 window system shows for a shown top-level window: the
// title of its window, and after it the display name when one is set and
// the title does not end with it already.
QString titleOnX11(const QWidget* w)
{
    const QWindow* window = w->windowHandle();
    if (!window || !w->isVisible())
        return QStringLiteral("<not shown>");
    QString title = window->title();
    const QString name = QGuiApplication::applicationDisplayName();
    if (displayNameSet() && !title.endsWith(name))
        title += (title.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + name;
    return title;
}

// Runs `step` on the open message box as soon as it shows (polling the
// event loop of its exec); the step closes it.
void onMessageBox(std::function<void(QMessageBox*)> step)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        step(box);
    });
    timer->start();
}

}  // namespace

class WindowTitles : public QObject {
    Q_OBJECT

private slots:
    // The program names itself as it starts.
    void initTestCase()
    {
        setApplicationTitle();
        QVERIFY2(!perftest::demoDir().isEmpty(), "the demonstration program directory was not built");
    }
    void cleanup() { resetSelectionLayerState(); }

    // The application is named "Selection", and no display name is set
    // that a window system would add to the windows' titles.
    void applicationTitleIsNoDisplayName()
    {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Selection"));
        QVERIFY(!displayNameSet());
    }

    void mainWindow()
    {
        MessageCapture messages;
        QVERIFY(perftest::openDemoData());
        std::unique_ptr<TfrmMain> main(new TfrmMain(perftest::demoDir()));
        main->setAttribute(Qt::WA_DeleteOnClose, false);
        QString error;
        QVERIFY2(DMAllData().DMAllDataCreate(main.get(), &error), qPrintable(error));
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QCOMPARE(titleOnX11(main.get()), QStringLiteral("Corvane(") + appState().Version + QLatin1Char(')'));
    }

    // The rating window, its table window and the selection window of
    // VD5-AV, each with its caption in the language and the version.
    void ratingTableAndSelection_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("selection");
        QTest::newRow("English") << 0 << "Compressor Performance"
                                 << "Performance table"
                                 << "Compressor Selection";
        QTest::newRow("Russian") << 2 << QString::fromUtf8("Характеристики компрессора")
                                 << QString::fromUtf8("Таблица характеристик")
                                 << QString::fromUtf8("Подбор компрессора");
    }
    void ratingTableAndSelection()
    {
        QFETCH(int, language);
        QFETCH(QString, rating);
        QFETCH(QString, table);
        QFETCH(QString, selection);
        const auto withVersion = [](const QString& caption) {
            return caption + QLatin1Char('(') + appState().Version + QLatin1Char(')');
        };
        {
            perftest::Form w(41, true, 0, language);
            QCOMPARE(titleOnX11(w.f), withVersion(rating));
            QPointer<TfrmTable> t = perftest::openTableWindow(w);
            QVERIFY(t);
            QCOMPARE(titleOnX11(t), withVersion(table));
            delete t.data();
        }

        MessageCapture messages;
        QVERIFY(perftest::openDemoData());
        appState().Language = language;
        QVERIFY(makeSeriesCurrent(41));
        std::unique_ptr<TfrmSelection> f(new TfrmSelection);
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        f->FormActivate();
        QCOMPARE(titleOnX11(f.get()), withVersion(selection));
    }

    // A message box shows the caption it is given, and "Selection" when it
    // is given none.
    void messageBoxes_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::newRow("given") << QString::fromUtf8("錯誤") << QString::fromUtf8("錯誤");
        QTest::newRow("none") << QString() << "Selection";
    }
    void messageBoxes()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        installGuiMessageSink();
        QString title;
        onMessageBox([&](QMessageBox* box) {
            title = titleOnX11(box);
            box->accept();
        });
        showMessage(QStringLiteral("Check the entries."), MsgKind::Warning, caption);
        QCOMPARE(title, shown);
    }
};

QTEST_MAIN(WindowTitles)
#include "form_windowtitles.moc"
