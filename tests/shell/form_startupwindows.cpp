// The windows created at start-up that no operation shows: the upgrade
// notice, the empty version note and the part-load layout.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "shell/documents.h"
#include "shell/startupwindows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class FormStartupWindows : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        setUrlOpener({});
        setNoticeRequester({});
        destroyStartupWindows();
    }

    void informOpensTheServicePageAndFreesItself_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("opens");
        QTest::newRow("website") << "bnWebSite" << true;
        QTest::newRow("skip") << "bnSkip" << false;
    }
    void informOpensTheServicePageAndFreesItself()
    {
        QFETCH(QString, button);
        QFETCH(bool, opens);
        QList<QUrl> opened;
        setUrlOpener([&](const QUrl& u) {
            opened << u;
            return true;
        });
        QPointer<TfrmInform> w = &frmInform();
        QCOMPARE(w->windowTitle(), QStringLiteral("Information"));
        QCOMPARE(w->findChild<QLabel*>("lblInform")->text(),
                 QStringLiteral("Please check any upgrade of selection software at Corvane website:"));
        QCOMPARE(w->findChild<QPushButton*>("bnWebSite")->text(), QStringLiteral("Corvane website"));
        QCOMPARE(w->findChild<QPushButton*>("bnSkip")->text(), QStringLiteral("Skip"));
        w->show();
        w->findChild<QPushButton*>(button)->click();
        QCOMPARE(opened, opens ? QList<QUrl>{QUrl(makerWebHost() + QStringLiteral("/service_program_eng.asp"))}
                               : QList<QUrl>{});
        QTRY_VERIFY(!w);                    // freed when closed
        QVERIFY(!frmInform().isVisible());  // a fresh one, hidden, on the next use
    }

    void versionNoteAndPartLoadLayout()
    {
        QCOMPARE(frmVersionNote().windowTitle(), QStringLiteral("frmVersionNote"));
        TfrmIPLV1& w = frmIPLV1();
        QCOMPARE(w.windowTitle(), QStringLiteral("IPLV"));
        auto text = [&](const char* name) { return w.findChild<QLineEdit*>(name)->text(); };
        QCOMPARE(text("EditLiquidTemp"), QStringLiteral("5"));
        QCOMPARE(text("EditSuctionSH"), QStringLiteral("10"));
        QCOMPARE(text("EditDischTemp"), QStringLiteral("90"));
        const QStringList sct{"40", "35", "30", "25"}, load{"100%", "75%", "50%", "25%"};
        for (int i = 0; i < 4; ++i) {
            const QString id(QChar('A' + i));
            QCOMPARE(w.findChild<QLineEdit*>("EditSST_" + id)->text(), QStringLiteral("0"));
            QCOMPARE(w.findChild<QLineEdit*>("EditSCT_" + id)->text(), sct[i]);
            QCOMPARE(w.findChild<QLineEdit*>("EditEntering_" + id)->text(), QStringLiteral("40"));
            QCOMPARE(w.findChild<QLabel*>("lblLoad_" + id)->text(), load[i]);
        }
        QCOMPARE(w.findChild<QComboBox*>("ComboMethod")->itemText(1), QStringLiteral("GB"));
        QCOMPARE(w.findChild<QComboBox*>("ComboTLiquid")->itemText(1), QStringLiteral("Liquid temperature"));
    }

    void partLoadCalculateOnlyAsksTheNoticeHost()
    {
        MessageCapture capture;
        QList<QUrl> asked;
        setNoticeRequester([&](const QUrl& u) { asked << u; });
        TfrmIPLV1& w = frmIPLV1();
        w.findChild<QPushButton*>("bnCalculate")->click();
        QCOMPARE(asked, QList<QUrl>{QUrl(makerNoticeHost() + QStringLiteral("/GetPosts?month=7"))});
        QCOMPARE(w.findChild<QLabel*>("lblIPLV")->text(), QString());
        QCOMPARE(capture.count(), 0);
    }
};

QTEST_MAIN(FormStartupWindows)
#include "form_startupwindows.moc"
