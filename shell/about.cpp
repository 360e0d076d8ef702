/*
 * Builds the about dialog and refreshes its version and date lines each time it is activated. A
 * double click on the logo is caught by an event filter and leads to a password check; a match
 * hands control to the installed data-maintenance runner. The runner lives in a function-local
 * slot that setDataInputRunner swaps, and while the slot is empty a right password only produces
 * the unavailable message.
 */
#include "shell/about.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/data/safetable.h"
#include "shell/documents.h"
#include "shell/formwidgets.h"
#include "shell/password.h"
#include "shell/translation.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A function-local static, so the slot exists before any about box does and stays empty until a
// runner is installed.
DataInputRunner& runnerSlot()
{
    static DataInputRunner r;
    return r;
}

// Design-time captions of the two labels that carry a value behind them.
const QString VersionCaption = QStringLiteral("Version");
const QString DateCaption = QStringLiteral("Date");

// Every label gets an object name, so it can be found later by name; `parent` owns it.
QLabel* label(const QString& name, const QString& caption, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// The maker's logo, drawn.
QPixmap makerLogo()
{
    // Drawn at 128 × 72, matching the fixed size of Image1: a ring with a cross on the left and
    // bold text in the right 80 pixels.
    QPixmap pm(128, 72);
    pm.fill(QColor(0, 56, 120));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255), 3));
    p.drawEllipse(QRectF(6, 18, 36, 36));
    p.drawLine(QPointF(24, 18), QPointF(24, 54));
    p.drawLine(QPointF(6, 36), QPointF(42, 36));
    QFont f(QStringLiteral("Sans Serif"));
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(QRectF(46, 0, 80, 72), Qt::AlignCenter, QStringLiteral("CORVANE"));
    return pm;
}

}  // namespace

DataInputRunner setDataInputRunner(DataInputRunner runner)
{
    // The previous runner is moved out before the new one is moved in, and it is returned so a
    // caller can restore it later.
    DataInputRunner previous = std::move(runnerSlot());
    runnerSlot() = std::move(runner);
    return previous;
}

QString dataInputUnavailableMessage()
{
    return QStringLiteral("The data maintenance window is not available in this version of the program.");
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("ABOUT SELECTION"));
    setFixedSize(438, 385);

    auto* outer = new QVBoxLayout(this);

    auto* panel1 = new CaptionPanel(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto* p1 = new QGridLayout(panel1);
    Image1 = new PictureBox(panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPicture(makerLogo());
    Image1->setFixedSize(128, 72);
    Image1->setToolTip(QString());
    // Lets eventFilter see the picture's double clicks.
    Image1->installEventFilter(this);
    p1->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    auto* mainTitle = label(QStringLiteral("MainTitle"), QStringLiteral("CORVANE Selection Software"), panel1);
    QFont tf = mainTitle->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    mainTitle->setFont(tf);
    p1->addWidget(mainTitle, 0, 1);
    auto* legal = label(QStringLiteral("Label1"),
                        QStringLiteral("Copyright \u00A9 Corvane Compressor Co., Ltd. All rights reserved."), panel1);
    legal->setWordWrap(true);
    p1->addWidget(legal, 1, 1);
    // Both labels start from their design captions; FormActivate resets them to these captions
    // each time before appending values.
    lbl_date = label(QStringLiteral("lbl_date"), DateCaption, panel1);
    lbl_version = label(QStringLiteral("lbl_version"), VersionCaption, panel1);
    p1->addWidget(lbl_date, 2, 1);
    p1->addWidget(lbl_version, 3, 1);
    outer->addWidget(panel1);

    auto* panel3 = new CaptionPanel(this);
    panel3->setObjectName(QStringLiteral("Panel3"));
    auto* p3 = new QVBoxLayout(panel3);
    p3->addWidget(label(QStringLiteral("lbl_Tel"), QStringLiteral("Tel : +886-3-555-0100"), panel3));
    p3->addWidget(label(QStringLiteral("lbl_Fax"), QStringLiteral("Fax : +886-3-555-0101"), panel3));
    p3->addWidget(label(QStringLiteral("lbl_website"), QStringLiteral("Web : ") + makerWebHostName(), panel3));
    auto* address = label(QStringLiteral("lbl_Address"),
                          QStringLiteral("Address : No. 1, Industrial 3rd Road, Hsinchu Science Park, Taiwan"), panel3);
    address->setWordWrap(true);
    p3->addWidget(address);
    p3->addWidget(label(QStringLiteral("lbl_Email"), QStringLiteral("E-mail : ") + makerEmailAddress(), panel3));
    auto* support = label(QStringLiteral("lbl_support"), QStringLiteral("Technical support"), panel3);
    // Created but hidden, so it occupies no space in the panel.
    support->hide();
    p3->addWidget(support);
    outer->addWidget(panel3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cmdAccept = new QPushButton(QStringLiteral("OK"), this);
    cmdAccept->setObjectName(QStringLiteral("cmdAccept"));
    cmdAccept->setDefault(true);
    buttons->addWidget(cmdAccept);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    connect(cmdAccept, &QPushButton::clicked, this, &TfrmAbout::cmdAcceptClick);
}

bool TfrmAbout::event(QEvent* e)
{
    // Runs on every activation, including the one after the maintenance window returns and
    // activateWindow() is called.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* e)
{
    // Only double clicks on the picture are consumed; every other event goes to the default
    // handling.
    if (watched == Image1 && e->type() == QEvent::MouseButtonDblClick) {
        Image1DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmAbout::FormActivate()
{
    // The two captions start from their design texts on every activation, so
    // the translation gives them their language's text and the values are
    // appended once only.
    lbl_version->setText(VersionCaption);
    lbl_date->setText(DateCaption);
    TranslateActiveForm(appState().Language, this);
    // Example: the translated caption, two spaces, then Version2; the date line likewise gets
    // BuildDate.
    lbl_version->setText(lbl_version->text() + QStringLiteral("  ") + appState().Version2);
    lbl_date->setText(lbl_date->text() + QStringLiteral("  ") + appState().BuildDate);
}

void TfrmAbout::Image1DblClick()
{
    TfrmPasswordInput& input = frmPasswordInput();
    // The edit is cleared so that an earlier entry is not shown again.
    input.edtPassword_1->clear();
    input.exec();

    QString stored;
    try {
        // The stored password is read after the dialog closes; a database error is shown and ends
        // the attempt.
        stored = readStoredPassword();
    } catch (const DatabaseError& e) {
        showMessage(e.message(), MsgKind::Error);
        return;
    }
    if (!maintenancePasswordMatches(appState().PasswordText, stored)) {
        showMessage(QStringLiteral("密碼錯誤，請重新輸入密碼    "), MsgKind::Warning);
        return;
    }
    // Copying the runner keeps the callable alive while it runs, even if setDataInputRunner
    // replaces the slot during the call.
    const DataInputRunner runner = runnerSlot();
    if (!runner) {
        showMessage(dataInputUnavailableMessage(), MsgKind::Information);
        return;
    }
    // The box steps aside while the maintenance window runs, and comes back
    // (activated again) when it closes.
    hide();
    runner(this);
    // Shown, raised and activated again in this order, so WindowActivate fires and FormActivate
    // refreshes the captions.
    show();
    raise();
    activateWindow();
}

void TfrmAbout::cmdAcceptClick()
{
    close();
}
