/*
 * Builds the three start-up windows and keeps each in a function-local QPointer, so the instance
 * accessors create a window on first use and again after a self-freeing window has been deleted
 * (the pointer then reads null). TfrmInform and TfrmIPLV1 lay out their widgets in code through
 * small helpers that give every widget an object name, which is how other code and tests find
 * them. The one action with an effect, TfrmIPLV1::bnCalculateClick, hands the notice address to
 * the requester held in requesterSlot, or sends it over the network when that slot is empty.
 * destroyStartupWindows deletes whichever instances the pointers still track.
 */
#include "shell/startupwindows.h"

#include "engine/base/messages.h"
#include "shell/documents.h"
#include "shell/networkmodule.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* label(const QString& name, const QString& caption, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// setAutoDefault(false) keeps the button from becoming the dialog's default while it has focus, so
// Enter typed in a field does not press it.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edit(const QString& name, const QString& text, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

// An empty item list leaves the box with no current item (index -1); otherwise the first item is
// chosen.
QComboBox* combo(const QString& name, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    if (!items.isEmpty())
        c->setCurrentIndex(0);
    return c;
}

// An empty std::function in this slot means bnCalculateClick uses sendOverNetwork;
// setNoticeRequester is the only writer.
NoticeRequester& requesterSlot()
{
    static NoticeRequester r;
    return r;
}

// One GET through the network module beside the program; the reply is
// read by no one. A module that cannot be loaded is said once per request.
void sendOverNetwork(const QUrl& url)
{
    // The result of the send is passed to showMessageIf as a warning; the module is sought in the
    // directory of the running executable.
    showMessageIf(sendGetThroughModule(QCoreApplication::applicationDirPath(), url), MsgKind::Warning);
}

// QPointer turns null by itself when the window it tracks is deleted, which is how frmInform()
// notices that a closed, self-deleting window is gone.
QPointer<TfrmInform>& informInstance()
{
    static QPointer<TfrmInform> p;
    return p;
}

QPointer<TfrmVersionNote>& versionNoteInstance()
{
    static QPointer<TfrmVersionNote> p;
    return p;
}

QPointer<TfrmIPLV1>& iplvInstance()
{
    static QPointer<TfrmIPLV1> p;
    return p;
}

}  // namespace

NoticeRequester setNoticeRequester(NoticeRequester requester)
{
    // Moving out of the slot hands the caller the old requester before the new one is stored, so a
    // test can put it back afterwards.
    NoticeRequester previous = std::move(requesterSlot());
    requesterSlot() = std::move(requester);
    return previous;
}

// ---- TfrmInform ------------------------------------------------------------------

TfrmInform::TfrmInform(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInform"));
    setWindowTitle(QStringLiteral("Information"));
    // The window deletes itself when closed, so references obtained from frmInform() are valid
    // only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(this);
    auto* text = label(QStringLiteral("lblInform"),
                       QStringLiteral("Please check any upgrade of selection software at Corvane website:"), this);
    text->setWordWrap(true);
    l->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* web = button(QStringLiteral("bnWebSite"), QStringLiteral("Corvane website"), this);
    auto* skip = button(QStringLiteral("bnSkip"), QStringLiteral("Skip"), this);
    buttons->addWidget(web);
    buttons->addWidget(skip);
    l->addLayout(buttons);
    connect(web, &QPushButton::clicked, this, &TfrmInform::bnWebSiteClick);
    connect(skip, &QPushButton::clicked, this, &TfrmInform::bnSkipClick);
}

QUrl TfrmInform::servicePageUrl()
{
    return QUrl(makerWebHost() + QStringLiteral("/service_program_eng.asp"));
}

void TfrmInform::bnWebSiteClick()
{
    openUrl(servicePageUrl());
    // With WA_DeleteOnClose this close() deletes the window; nothing may use it after this call.
    close();
}

void TfrmInform::bnSkipClick()
{
    close();
}

// ---- TfrmVersionNote ----------------------------------------------------------------

TfrmVersionNote::TfrmVersionNote(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVersionNote"));
    setWindowTitle(QStringLiteral("frmVersionNote"));
}

// ---- TfrmIPLV1 ------------------------------------------------------------------------

TfrmIPLV1::TfrmIPLV1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmIPLV1"));
    setWindowTitle(QStringLiteral("IPLV"));
    auto* outer = new QVBoxLayout(this);

    auto* inputs = new QGridLayout;
    int row = 0;
    // Places label, field and optional extra widget in columns 0 to 2 of the current row, then
    // advances the row counter captured by reference.
    auto addRow = [&](const char* labelName, const char* caption, QWidget* field, QWidget* extra = nullptr) {
        inputs->addWidget(label(QString::fromLatin1(labelName), QString::fromLatin1(caption), this), row, 0);
        inputs->addWidget(field, row, 1);
        if (extra)
            inputs->addWidget(extra, row, 2);
        ++row;
    };
    addRow("lblRefrigerant", "Refrigerant", combo(QStringLiteral("ComboRefrigerant"), {}, this));
    addRow("lblModel", "Model", combo(QStringLiteral("ComboCompType"), {}, this));
    addRow("lblPowerSupply", "Power supply", combo(QStringLiteral("ComboPower"), {}, this));
    addRow("lblCoolingMethod", "Cooling method",
           combo(QStringLiteral("ComboEcoKind"),
                 {QStringLiteral("Liquid Injection to Motor & Chamber"),
                  QStringLiteral("Liquid Injection to Motor and Oil Cooling")},
                 this));
    addRow("lblLiquid", "Liquid",
           combo(QStringLiteral("ComboTLiquid"),
                 {QStringLiteral("Liquid subcooling"), QStringLiteral("Liquid temperature")}, this),
           edit(QStringLiteral("EditLiquidTemp"), QStringLiteral("5"), this));
    addRow("lblSuctionGas", "Suction gas",
           combo(QStringLiteral("ComboTGas"),
                 {QStringLiteral("Suct. gas superheat"), QStringLiteral("Suct. gas temp.")}, this),
           edit(QStringLiteral("EditSuctionSH"), QStringLiteral("10"), this));
    addRow("lblDischTemp", "Expected discharge temperature",
           edit(QStringLiteral("EditDischTemp"), QStringLiteral("90"), this));
    addRow("lblMethod", "Method",
           combo(QStringLiteral("ComboMethod"), {QStringLiteral("IPLV"), QStringLiteral("GB")}, this));
    outer->addLayout(inputs);

    // Load points A to D: SST, SCT, entering temperature, load; results.
    auto* points = new QGroupBox(QStringLiteral("Load points"), this);
    points->setObjectName(QStringLiteral("grpPoints"));
    auto* grid = new QGridLayout(points);
    const char* const heads[] = {"Point", "SST (deg C)", "SCT (deg C)", "Entering", "Load",
                                 "Q",     "P",           "COP",         "Current",  "Mass flow"};
    // Ten heads for ten columns: the point, four input columns and five result columns.
    for (int c = 0; c < 10; ++c)
        grid->addWidget(label(QStringLiteral("lblHead_%1").arg(c), QString::fromLatin1(heads[c]), points), 0, c);
    // Only SCT and load differ per point; every SST edit starts at 0 and every entering edit at
    // 40.
    const struct {
        const char* point;
        const char* sct;
        const char* load;
    } rows[] = {{"A", "40", "100%"}, {"B", "35", "75%"}, {"C", "30", "50%"}, {"D", "25", "25%"}};
    int r = 1;
    for (const auto& p : rows) {
        const QString id = QString::fromLatin1(p.point);
        grid->addWidget(label(QStringLiteral("lblPoint_") + id, id, points), r, 0);
        grid->addWidget(edit(QStringLiteral("EditSST_") + id, QStringLiteral("0"), points), r, 1);
        grid->addWidget(edit(QStringLiteral("EditSCT_") + id, QString::fromLatin1(p.sct), points), r, 2);
        grid->addWidget(edit(QStringLiteral("EditEntering_") + id, QStringLiteral("40"), points), r, 3);
        grid->addWidget(label(QStringLiteral("lblLoad_") + id, QString::fromLatin1(p.load), points), r, 4);
        int c = 5;
        // Result labels start empty and are named lbl<result>_<point>; for example the COP of
        // point B is lblCOP_B in row 2, column 7.
        for (const char* result : {"Q", "P", "COP", "Current", "MassFlow"})
            grid->addWidget(label(QStringLiteral("lbl%1_%2").arg(QLatin1String(result), id), QString(), points), r,
                            c++);
        ++r;
    }
    outer->addWidget(points);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(label(QStringLiteral("lblIPLVCaption"), QStringLiteral("IPLV"), this));
    bottom->addWidget(label(QStringLiteral("lblIPLV"), QString(), this), 1);
    auto* calc = button(QStringLiteral("bnCalculate"), QStringLiteral("Calculate"), this);
    bottom->addWidget(calc);
    outer->addLayout(bottom);
    connect(calc, &QPushButton::clicked, this, &TfrmIPLV1::bnCalculateClick);
}

QUrl TfrmIPLV1::noticeUrl()
{
    return QUrl(makerNoticeHost() + QStringLiteral("/GetPosts?month=7"));
}

// The typed inputs are never read here; the request is the whole effect.
void TfrmIPLV1::bnCalculateClick()
{
    const QUrl url = noticeUrl();
    // A requester set through setNoticeRequester replaces the network send completely.
    if (const NoticeRequester& r = requesterSlot())
        r(url);
    else
        sendOverNetwork(url);
}

// ---- Instances -----------------------------------------------------------------------

TfrmInform& frmInform()
{
    // Creates a parentless window when none exists or the last one deleted itself; TfrmVersionNote
    // and TfrmIPLV1 do not free themselves on close, so theirs persist.
    auto& p = informInstance();
    if (!p)
        p = new TfrmInform;
    return *p;
}

TfrmVersionNote& frmVersionNote()
{
    auto& p = versionNoteInstance();
    if (!p)
        p = new TfrmVersionNote;
    return *p;
}

TfrmIPLV1& frmIPLV1()
{
    auto& p = iplvInstance();
    if (!p)
        p = new TfrmIPLV1;
    return *p;
}

void destroyStartupWindows()
{
    // Deleting a null pointer does nothing, so windows already freed are skipped; each deletion
    // also nulls its QPointer, so a later accessor call builds a fresh window.
    delete informInstance().data();
    delete versionNoteInstance().data();
    delete iplvInstance().data();
}
