// The network module (shell/network), loaded the first time a request is
// sent: the request reaches the server, and a program directory without the
// module sends nothing and says why.
#include "shell/networkmodule.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

class FormNetworkModule : public QObject {
    Q_OBJECT
private slots:
    void sendsThroughTheModuleOrSaysWhyNot_data()
    {
        QTest::addColumn<bool>("withModule");
        QTest::newRow("module beside the program") << true;
        QTest::newRow("module missing") << false;
    }
    void sendsThroughTheModuleOrSaysWhyNot()
    {
        QFETCH(bool, withModule);
        // Listens on the loopback address at a port the system picks; the URL takes that port, so
        // the request can only reach this server.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QByteArray received;
        bool connected = false;
        // Each new connection sets connected and appends whatever its socket sends to received;
        // the lambdas capture locals by reference, which stay alive because the waits below keep
        // this function running.
        connect(&server, &QTcpServer::newConnection, this, [&] {
            connected = true;
            QTcpSocket* s = server.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, this, [&received, s] { received += s->readAll(); });
        });
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/GetPosts?month=7").arg(server.serverPort()));

        QTemporaryDir empty;
        // With the module, the directory comes from the CS_NETWORK_MODULE_DIR macro; without it,
        // an empty temporary directory in which no module can be found.
        const QString dir = withModule ? QStringLiteral(CS_NETWORK_MODULE_DIR) : empty.path();
        const std::optional<QString> why = sendGetThroughModule(dir, url);
        if (withModule) {
            QVERIFY2(!why, qPrintable(why.value_or(QString())));
            // The blank line "\r\n\r\n" ends the request's headers; QTRY keeps the event loop
            // running for up to 20 s so the readyRead handlers can collect them.
            QTRY_VERIFY_WITH_TIMEOUT(received.contains("\r\n\r\n"), 20000);
            QVERIFY2(received.startsWith("GET /GetPosts?month=7 HTTP/1.1\r\n"), received.constData());
        } else {
            QVERIFY(why);
            QVERIFY(why->startsWith(QStringLiteral("The request cannot be sent: the program's network module")));
            QVERIFY2(why->contains(networkModuleFileName()), qPrintable(*why));
            // Gives a connection that should not happen 200 ms to arrive and set connected before
            // the check.
            QTest::qWait(200);
            QVERIFY(!connected);
        }
    }
};

QTEST_MAIN(FormNetworkModule)
#include "form_networkmodule.moc"
