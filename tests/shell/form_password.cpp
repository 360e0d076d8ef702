// The maintenance password: the entry window reached from the about box's
// picture, and the change window.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/data/datamodule.h"
#include "fixtures/fixturedb.h"
#include "shell/about.h"
#include "shell/formwidgets.h"
#include "shell/password.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// These texts are compared exactly with the captured messages, so any change of wording in the
// windows must be made here too; WrongPassword ends in four blanks, and they count.
const QString WrongPassword = QStringLiteral("密碼錯誤，請重新輸入密碼    ");
const QString EmptyEntry = QStringLiteral("輸入的密碼不可為空白，請重新輸入！");
const QString BothEmpty = QStringLiteral("兩次輸入的密碼不可為空白，請重新輸入！");
const QString Mismatch = QStringLiteral("兩次輸入的密碼並不相同，請重新輸入！");

// PassWord as it is on disk, read through a connection of its own.
QString passwordOnDisk(const QString& dbPath)
{
    // Empty when the file cannot be opened or Param has no row.
    QString value;
    {
        // The inner block destroys the handle before removeDatabase, since Qt warns about a
        // connection that is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(QStringLiteral("select PassWord from Param"), db);
            if (q.next())
                value = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return value;
}

// A missing button fails the test, but QVERIFY2 returns only from this helper, so the caller goes
// on.
void click(QWidget* form, const char* name)
{
    auto* b = form->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    b->click();
}

// What the user does in the password entry window.
struct Entry {
    // EmptyOkThenCancel presses OK with nothing typed and then Cancel; text is not used for it.
    enum Kind { Ok, Cancel, Escape, EmptyOkThenCancel } kind;
    QString text;
};

}  // namespace

class FormPassword : public QObject {
    Q_OBJECT
private:
    // Rebuilt by openWithPassword or a test of its own, and dropped in cleanup after the windows.
    std::unique_ptr<FixtureDb> db;
    int runs = 0;
    // Whether the widget the runner received was hidden at the moment it ran.
    bool aboutHiddenDuringRun = false;

    // A single Param row whose PassWord is stored; an empty QString gives a database with no
    // password.
    void openWithPassword(const QVariant& stored)
    {
        db = std::make_unique<FixtureDb>();
        db->add("Param", {"Version", "Version2", "BuildDate", "Set_Unit", "int_Lang", "PassWord"},
                {{"3.2", "3.2.1", "2024-05-01", 0, 0, stored}});
        QVERIFY2(db->open(), qPrintable(db->error()));
    }

    // Double-clicks the about box's picture and answers the entry window.
    void enterThroughAbout(const Entry& entry)
    {
        TfrmAbout about;
        about.show();
        bool dialogSeen = false;
        // A zero timer fires only from an event loop, and dialogSeen is checked as soon as the
        // double-click returns, so the answer is given while the entry window runs its own loop.
        QTimer::singleShot(0, [&] {
            TfrmPasswordInput& in = frmPasswordInput();
            dialogSeen = in.isVisible();
            // A failing QVERIFY here returns from the lambda only; the checks after the
            // double-click still run.
            QVERIFY(in.edtPassword_1->text().isEmpty());  // emptied before showing
            switch (entry.kind) {
            case Entry::Ok:
                in.edtPassword_1->setText(entry.text);
                click(&in, "bnOK");
                break;
            case Entry::Cancel:
                in.edtPassword_1->setText(entry.text);
                click(&in, "bnCancel");
                break;
            case Entry::Escape:
                in.edtPassword_1->setText(entry.text);
                QTest::keyClick(in.edtPassword_1, Qt::Key_Escape);
                break;
            case Entry::EmptyOkThenCancel:
                click(&in, "bnOK");
                // Refused: the window stays open.
                QVERIFY(in.isVisible());
                click(&in, "bnCancel");
                break;
            }
        });
        QTest::mouseDClick(about.Image1, Qt::LeftButton);
        QVERIFY(dialogSeen);
        // Whatever the answer, the entry window is closed and the about box is shown again.
        QVERIFY(!frmPasswordInput().isVisible());
        QVERIFY(about.isVisible());
    }

private slots:
    void init()
    {
        resetAppState();
        runs = 0;
        aboutHiddenDuringRun = false;
        // Each call is counted, so runs tells how many times a right entry led into maintenance.
        setDataInputRunner([this](QWidget* about) {
            ++runs;
            aboutHiddenDuringRun = about && about->isHidden();
        });
    }
    void cleanup()
    {
        // Clears the runner first, then the password windows, then the database they read.
        setDataInputRunner({});
        destroyPasswordWindows();
        db.reset();
    }

    void entryMatrix_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("messages");
        const QVariant secret = QStringLiteral("Secret 1");
        // Only the exact stored text opens: a different case, a trailing blank or a prefix each
        // give one WrongPassword.
        QTest::newRow("right") << secret << int(Entry::Ok) << "Secret 1" << true << QStringList();
        QTest::newRow("wrong case") << secret << int(Entry::Ok) << "secret 1" << false << QStringList{WrongPassword};
        QTest::newRow("trailing blank") << secret << int(Entry::Ok) << "Secret 1 " << false
                                        << QStringList{WrongPassword};
        QTest::newRow("part of it") << secret << int(Entry::Ok) << "Secret" << false << QStringList{WrongPassword};
        // An empty OK gives EmptyEntry and leaves the window open; the Cancel after it then
        // reports WrongPassword.
        QTest::newRow("empty ok refused, then cancel")
            << secret << int(Entry::EmptyOkThenCancel) << "" << false << QStringList{EmptyEntry, WrongPassword};
        // With a password stored, Cancel and Escape also report WrongPassword, whatever was typed.
        QTest::newRow("cancel") << secret << int(Entry::Cancel) << "Secret 1" << false << QStringList{WrongPassword};
        QTest::newRow("escape") << secret << int(Entry::Escape) << "Secret 1" << false << QStringList{WrongPassword};
        // With no stored password only Cancel leads in.
        QTest::newRow("empty stored, cancel")
            << QVariant(QString()) << int(Entry::Cancel) << "x" << true << QStringList();
        QTest::newRow("empty stored, text")
            << QVariant(QString()) << int(Entry::Ok) << "x" << false << QStringList{WrongPassword};
        // The empty OK is still refused with EmptyEntry; the following Cancel then opens without
        // another message.
        QTest::newRow("empty stored, empty ok")
            << QVariant(QString()) << int(Entry::EmptyOkThenCancel) << "" << true << QStringList{EmptyEntry};
    }
    void entryMatrix()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        QFETCH(QStringList, messages);
        openWithPassword(stored);
        MessageCapture capture;
        enterThroughAbout({Entry::Kind(kind), typed});
        QCOMPARE(capture.texts(), messages);
        QCOMPARE(runs, opens ? 1 : 0);
        // The about box steps aside while the maintenance window runs.
        QCOMPARE(aboutHiddenDuringRun, opens);
    }

    void cancelForgetsAnEarlierRightPassword()
    {
        openWithPassword(QStringLiteral("pw"));
        MessageCapture capture;
        enterThroughAbout({Entry::Ok, QStringLiteral("pw")});
        QCOMPARE(runs, 1);
        // A right entry leaves the typed text in appState's PasswordText; the Escape that follows
        // clears it, runs nothing and gives the single WrongPassword.
        QCOMPARE(appState().PasswordText, QStringLiteral("pw"));
        enterThroughAbout({Entry::Escape, QStringLiteral("pw")});
        QCOMPARE(runs, 1);
        QCOMPARE(appState().PasswordText, QString());
        QCOMPARE(capture.texts(), QStringList{WrongPassword});
    }

    void withoutMaintenanceWindowARightPasswordSaysSo()
    {
        // With no runner installed, a right password yields dataInputUnavailableMessage instead of
        // a run.
        setDataInputRunner({});
        openWithPassword(QStringLiteral("pw"));
        MessageCapture capture;
        enterThroughAbout({Entry::Ok, QStringLiteral("pw")});
        QCOMPARE(capture.texts(), QStringList{dataInputUnavailableMessage()});
    }

    void changeMatrix_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("editsEmptied");
        // Both blank gives BothEmpty, while exactly one blank gives Mismatch; editsEmptied tells
        // whether a refusal clears both edits.
        QTest::newRow("both blank") << ""
                                    << "" << QStringList{BothEmpty} << false;
        QTest::newRow("mismatch") << "abc"
                                  << "abd" << QStringList{Mismatch} << true;
        QTest::newRow("second empty") << "abc"
                                      << "" << QStringList{Mismatch} << true;
        QTest::newRow("first empty") << ""
                                     << "abc" << QStringList{Mismatch} << true;
        // Twenty-one characters, one more than the twenty that PasswordFieldWidth allows.
        QTest::newRow("wider than the field")
            << "123456789012345678901"
            << "123456789012345678901" << QStringList{QStringLiteral("新密碼不可超過 20 個字元，請重新輸入！")} << true;
    }
    void changeMatrix()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, messages);
        QFETCH(bool, editsEmptied);
        openWithPassword(QStringLiteral("old"));
        MessageCapture capture;
        TfrmPasswordChange& w = frmPasswordChange();
        w.show();
        w.edtPassword_1->setText(first);
        w.edtPassword_2->setText(second);
        click(&w, "bnOK");
        QCOMPARE(capture.texts(), messages);
        QVERIFY(w.isVisible());  // stays open
        // An edit is empty after the refusal when the refusal cleared it or when nothing was typed
        // into it; for "both blank" the second case holds.
        QCOMPARE(w.edtPassword_1->text().isEmpty(), editsEmptied || first.isEmpty());
        QCOMPARE(w.edtPassword_2->text().isEmpty(), editsEmptied || second.isEmpty());
        // Neither a refusal nor the Cancel that follows writes to the database.
        QCOMPARE(passwordOnDisk(db->dbPath()), QStringLiteral("old"));
        click(&w, "bnCancel");
        QVERIFY(!w.isVisible());
        QCOMPARE(passwordOnDisk(db->dbPath()), QStringLiteral("old"));
    }

    void changeStoresASaltedKeyThatTheEntryAccepts()
    {
        openWithPassword(QStringLiteral("old"));
        MessageCapture capture;
        TfrmPasswordChange& w = frmPasswordChange();
        w.show();
        // Taken exactly as typed, blanks included; twenty characters fit.
        const QString typed = QStringLiteral(" New pass 0123456789");
        // Twenty characters: the leading blank, "New", a blank, "pass", a blank and ten digits.
        QCOMPARE(typed.size(), PasswordFieldWidth);
        w.edtPassword_1->setText(typed);
        w.edtPassword_2->setText(typed);
        click(&w, "bnOK");
        QVERIFY(capture.texts().isEmpty());
        QVERIFY(!w.isVisible());
        // The edits keep their texts for the next use.
        QCOMPARE(w.edtPassword_1->text(), typed);

        const QString stored = passwordOnDisk(db->dbPath());
        // What is on disk is the key form, holds no part of the typed text and still fits the
        // field.
        QVERIFY(isHashedMaintenancePassword(stored));
        QVERIFY(!stored.contains(QStringLiteral("New pass")));
        QVERIFY(stored.size() <= PasswordFieldWidth);

        // Only the text exactly as typed opens; its trimmed form, the stored key and the old
        // password each fail, so runs stays at 1 and three WrongPassword messages are captured.
        enterThroughAbout({Entry::Ok, typed});
        QCOMPARE(runs, 1);
        enterThroughAbout({Entry::Ok, typed.trimmed()});
        QCOMPARE(runs, 1);
        // The stored key itself is no password.
        enterThroughAbout({Entry::Ok, stored});
        QCOMPARE(runs, 1);
        enterThroughAbout({Entry::Ok, QStringLiteral("old")});
        QCOMPARE(runs, 1);
        QCOMPARE(capture.count(), 3);
    }

    void windowsCarryTheirCaptions()
    {
        TfrmPasswordInput& in = frmPasswordInput();
        QCOMPARE(in.objectName(), QStringLiteral("frmPasswordInput"));
        QCOMPARE(in.windowTitle(), QStringLiteral("Password Input"));
        QCOMPARE(in.findChild<QLabel*>("lblPassword_1")->text(), QStringLiteral("Password Input"));
        QCOMPARE(in.findChild<QPushButton*>("bnOK")->text(), QStringLiteral("OK"));
        QCOMPARE(in.findChild<QPushButton*>("bnCancel")->text(), QStringLiteral("Cancel"));
        TfrmPasswordChange& ch = frmPasswordChange();
        QCOMPARE(ch.objectName(), QStringLiteral("frmPasswordChange"));
        QCOMPARE(ch.windowTitle(), QStringLiteral("密碼變更"));
        QCOMPARE(ch.findChild<QLabel*>("lblPassword_1")->text(), QStringLiteral("請輸入新密碼"));
        QCOMPARE(ch.findChild<QLabel*>("lblPassword_2")->text(), QStringLiteral("再次輸入新密碼"));
        QCOMPARE(ch.findChild<QPushButton*>("bnOK")->text(), QStringLiteral("確認"));
        QCOMPARE(ch.findChild<QPushButton*>("bnCancel")->text(), QStringLiteral("放棄"));
        // Every typed character shows as "*".
        for (QLineEdit* e : {in.edtPassword_1, ch.edtPassword_1, ch.edtPassword_2}) {
            e->setText(QStringLiteral("ab c"));
            QCOMPARE(e->displayText(), QStringLiteral("****"));
        }
    }

    void keysAreSaltedAndVerified()
    {
        const QString a = hashMaintenancePassword(QStringLiteral("same"));
        const QString b = hashMaintenancePassword(QStringLiteral("same"));
        // Keys are twenty characters, and two keys of the same text differ, yet each of them
        // matches that text.
        QCOMPARE(a.size(), 20);
        QVERIFY(a != b);
        QVERIFY(maintenancePasswordMatches(QStringLiteral("same"), a));
        QVERIFY(maintenancePasswordMatches(QStringLiteral("same"), b));
        QVERIFY(!maintenancePasswordMatches(QStringLiteral("Same"), a));
        QVERIFY(!maintenancePasswordMatches(QString(), a));
        // Older plain passwords, including ones that merely look like keys.
        QVERIFY(maintenancePasswordMatches(QStringLiteral("$1abc"), QStringLiteral("$1abc")));
        QString lookalike = a;
        // Changing the sixth character to '=' means the text is no longer taken as a key, so it is
        // compared as a plain password and matches only itself.
        lookalike[5] = QLatin1Char('=');
        QVERIFY(!isHashedMaintenancePassword(lookalike));
        QVERIFY(maintenancePasswordMatches(lookalike, lookalike));
        QVERIFY(!isHashedMaintenancePassword(QStringLiteral("plain")));
    }

    void changeWithoutParamRowAppendsIt()
    {
        // The fixture has no Param rows, so readStoredPassword gives empty and storeNewPassword
        // has to add the row, writing the key form.
        db = std::make_unique<FixtureDb>();
        QVERIFY2(db->open(), qPrintable(db->error()));
        MessageCapture capture;
        QCOMPARE(readStoredPassword(), QString());
        storeNewPassword(QStringLiteral("first"));
        QVERIFY(maintenancePasswordMatches(QStringLiteral("first"), readStoredPassword()));
        QVERIFY(isHashedMaintenancePassword(passwordOnDisk(db->dbPath())));
    }
};

QTEST_MAIN(FormPassword)
#include "form_password.moc"
