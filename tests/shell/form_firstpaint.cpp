// The end of a start-up timing run: once the window has been painted the
// event loop returns, and the window has not been closed on the way (the
// main window saves its settings file as it closes, which a timing run must
// not do).
#include "shell/firstpaint.h"

#include <QCloseEvent>
#include <QtTest>

namespace {

class CountingWindow : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        ++closes;
        QWidget::closeEvent(e);
    }
};

}  // namespace

class FormFirstPaint : public QObject {
    Q_OBJECT
private slots:
    void endsTheLoopWithoutClosingTheWindow()
    {
        CountingWindow window;
        window.resize(200, 100);
        new QuitAfterFirstPaint(&window);
        // Should no paint come, the loop still ends, with a code that fails
        // the comparison below.
        QTimer::singleShot(30000, &window, [] { QCoreApplication::exit(2); });
        window.show();
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(window.closes, 0);
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(FormFirstPaint)
#include "form_firstpaint.moc"
