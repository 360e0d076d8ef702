// While the .xls reader runs, the window shows the wait cursor and keeps
// painting (timers and paint events run; user input waits), and the cursor
// is back when the read ends, whether it succeeded or not.
#include "fixtures/xlsx.h"
#include "shell/workbook/excelworkbook.h"
#include "shell/workbook/xlsprocess.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class XlsReadWait : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;

private slots:
    void cleanup()
    {
        setXlsReaderProgram(QString());
        setXlsReaderTimeoutMs(kDefaultXlsReaderTimeoutMs);
    }

    void waitCursorWhileTheReaderRuns_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("read");
        QTest::newRow("read") << QByteArray("sleep 1; printf 'CSXLS 1\\nSHEET S\\nN 0 1 1 5\\nEND\\n'") << true;
        QTest::newRow("crash") << QByteArray("sleep 1; kill -SEGV $$") << false;
        QTest::newRow("hang") << QByteArray("exec sleep 30") << false;
    }
    void waitCursorWhileTheReaderRuns()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, read);
        const QString workbook = dir.filePath(QStringLiteral("Data_CST.xls"));
        QFile f(workbook);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));
        f.close();
        setXlsReaderProgram(writeFakeXlsReader(dir.filePath(QStringLiteral("reader.sh")), script));
        setXlsReaderTimeoutMs(2000);

        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::optional<Qt::CursorShape> during;
        QTimer::singleShot(300, [&] {
            if (const QCursor* c = QGuiApplication::overrideCursor())
                during = c->shape();
        });
        QString error;
        const auto wb = ExcelWorkbook::load(workbook, &error);
        QCOMPARE(bool(wb), read);
        QVERIFY(during.has_value());  // the event loop ran during the read
        QCOMPARE(*during, Qt::WaitCursor);
        QVERIFY(!QGuiApplication::overrideCursor());
        if (wb)
            QCOMPARE(wb->cellText(0, 1, 1), QStringLiteral("5"));
        else
            QVERIFY(error.contains(QLatin1String("Data_CST.xls")));
    }
};

QTEST_MAIN(XlsReadWait)
#include "form_xlsreadwait.moc"
