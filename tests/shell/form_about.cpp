// The about box: its captions with the version and build date, on every
// activation and in the user's language.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "shell/about.h"
#include "shell/documents.h"
#include "shell/formwidgets.h"
#include "shell/password.h"
#include "shellforms_fixture.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class FormAbout : public QObject {
    Q_OBJECT
private:
    // One temporary directory serves every test in this object: it outlives each init/cleanup
    // pair, so a file one test writes into it stays for the next unless it is removed.
    QTemporaryDir dir;

private slots:
    void init()
    {
        // The shared app state is reset first so that values set by an earlier test, such as
        // Language or LangSuffix, cannot change which captions this test sees.
        resetAppState();
        // AppDir gets a trailing '/' so that a file name added directly to it lands inside the
        // temporary directory.
        appState().AppDir = dir.path() + QLatin1Char('/');
        appState().Version2 = QStringLiteral("3.2.1");
        appState().BuildDate = QStringLiteral("2024-05-01");
        // translatedCaptionsCarryTheValues writes English.lng here; it is removed before every
        // test so the other tests see the untranslated captions.
        QFile::remove(dir.filePath(QStringLiteral("English.lng")));
    }
    // The password window opened by the double click in everyActivationShowsTheValuesOnce is
    // destroyed here, so no test starts with it still present.
    void cleanup() { destroyPasswordWindows(); }

    void layout()
    {
        TfrmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("ABOUT SELECTION"));
        QCOMPARE(about.size(), QSize(438, 385));
        QCOMPARE(about.findChild<QLabel*>("MainTitle")->text(), QStringLiteral("CORVANE Selection Software"));
        QCOMPARE(about.findChild<QPushButton*>("cmdAccept")->text(), QStringLiteral("OK"));
        for (const char* name : {"lbl_Tel", "lbl_Fax", "lbl_website", "lbl_Address", "lbl_Email"})
            QVERIFY2(!about.findChild<QLabel*>(name)->text().isEmpty(), name);
        QVERIFY(about.findChild<QLabel*>("lbl_support")->isHidden());
        QVERIFY(about.Image1->hasPicture());
    }

    void everyActivationShowsTheValuesOnce()
    {
        TfrmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // FormActivate runs twice on purpose: the value must be added to the caption once, giving
        // "Version  3.2.1" and not the version repeated after a second activation.
        about.FormActivate();
        about.FormActivate();
        QCOMPARE(about.lbl_version->text(), QStringLiteral("Version  3.2.1"));
        QCOMPARE(about.lbl_date->text(), QStringLiteral("Date  2024-05-01"));

        // Real activations: away to another window and back.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        about.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&about));
        QCOMPARE(about.lbl_version->text(), QStringLiteral("Version  3.2.1"));

        // Coming back from the password window (wrong password here).
        MessageCapture capture;
        // The zero-delay timer fires only once an event loop runs, so the Cancel click reaches the
        // password window the double click opens.
        QTimer::singleShot(0, [] { frmPasswordInput().findChild<QPushButton*>("bnCancel")->click(); });
        QTest::mouseDClick(about.Image1, Qt::LeftButton);
        about.FormActivate();
        QCOMPARE(about.lbl_version->text(), QStringLiteral("Version  3.2.1"));
        QCOMPARE(about.lbl_date->text(), QStringLiteral("Date  2024-05-01"));
    }

    void translatedCaptionsCarryTheValues()
    {
        QFile f(dir.filePath(QStringLiteral("English.lng")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Each "frmAbout.<control>.Caption" key replaces a caption, and activation appends the
        // value after two spaces, so "Release" becomes "Release  3.2.1".
        f.write(
            "[Translations]\nfrmAbout.Caption=About\nfrmAbout.lbl_version.Caption=Release\n"
            "frmAbout.lbl_date.Caption=Built\n");
        f.close();
        TfrmAbout about;
        about.FormActivate();
        about.FormActivate();
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        QCOMPARE(about.lbl_version->text(), QStringLiteral("Release  3.2.1"));
        QCOMPARE(about.lbl_date->text(), QStringLiteral("Built  2024-05-01"));
        QCOMPARE(appState().LangSuffix, QStringLiteral("_eng"));
    }

    void shippedLanguageFilesFitTheBox()
    {
        TfrmAbout about;
        const QStringList problems =
            shippedLanguageFileProblems(&about, {"Caption", "MainTitle", "lbl_date", "lbl_version", "cmdAccept"});
        // An empty list passes; otherwise every problem goes into the failure message, one per
        // line.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        // The shipped traditional-Chinese file on a Taiwan locale.
        QVERIFY(QFile::copy(sourcePath(QStringLiteral("progdir/lang/TRChinese.lng")),
                            dir.filePath(QStringLiteral("TRChinese.lng"))));
        const auto previous = setSystemLangIdProvider([] { return 0x0404; });
        appState().Language = 1;
        about.FormActivate();
        about.FormActivate();
        // The provider is restored and the copied file removed before any QCOMPARE, because a
        // failing QCOMPARE returns from the test and would otherwise leave both in place for later
        // tests.
        setSystemLangIdProvider(previous);
        QFile::remove(dir.filePath(QStringLiteral("TRChinese.lng")));
        QCOMPARE(about.windowTitle(), QStringLiteral("關於 SELECTION"));
        QCOMPARE(about.lbl_version->text(), QStringLiteral("版本  3.2.1"));
        QCOMPARE(about.lbl_date->text(), QStringLiteral("日期  2024-05-01"));
    }

    // Every web host the program opens or shows, and the about box's web
    // and mail addresses in every shipped language, are made from the one
    // maker's domain, a reserved example domain.
    void addressesUseTheReservedExampleDomain()
    {
        QVERIFY(makerDomain().endsWith(QStringLiteral(".example")));
        for (const QString& host : {makerWebHost(), makerMainlandWebHost(), makerDocumentHost(), makerNoticeHost()}) {
            const QUrl url(host);
            QCOMPARE(url.scheme(), QStringLiteral("https"));
            // Requiring "." before the domain means each host must be a subdomain of it, not just
            // a name that ends with the same letters.
            QVERIFY2(url.host().endsWith(QLatin1Char('.') + makerDomain()), qPrintable(host));
        }
        QVERIFY(makerWebHostName().endsWith(makerDomain()));
        QVERIFY(makerEmailAddress().endsWith(QLatin1Char('@') + makerDomain()));

        TfrmAbout about;
        QVERIFY(about.findChild<QLabel*>("lbl_website")->text().endsWith(makerWebHostName()));
        QVERIFY(about.findChild<QLabel*>("lbl_Email")->text().endsWith(makerEmailAddress()));
        for (const char* lang : {"English", "TRChinese", "GBChinese", "Russian"}) {
            QFile f(sourcePath(QStringLiteral("progdir/lang/%1.lng").arg(QString::fromLatin1(lang))));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            // This checks that the website line exists, so the loop below cannot pass by finding
            // nothing; an Email line is checked only when the file has one.
            QVERIFY2(text.contains(QStringLiteral("frmAbout.lbl_website.Caption=")), lang);
            // Lines split on '\n' keep a trailing '\r' from CRLF files, and trimmed() below
            // removes it before endsWith is checked.
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                if (line.startsWith(QStringLiteral("frmAbout.lbl_website.Caption=")))
                    QVERIFY2(line.trimmed().endsWith(makerWebHostName()), lang);
                if (line.startsWith(QStringLiteral("frmAbout.lbl_Email.Caption=")))
                    QVERIFY2(line.trimmed().endsWith(makerEmailAddress()), lang);
            }
        }
    }

    void okClosesTheBox()
    {
        TfrmAbout about;
        about.show();
        about.findChild<QPushButton*>("cmdAccept")->click();
        QVERIFY(!about.isVisible());
    }
};

// QTEST_MAIN creates the application object, and QtTest calls init before each private slot and
// cleanup after it.
QTEST_MAIN(FormAbout)
#include "form_about.moc"
