/*
 * Keeps the maintenance password as a salted PBKDF2-HMAC-SHA256 key in the PassWord field of the
 * parameter table's first row, checks entered passwords against it, and provides the dialogs that
 * ask for a password and change it. A stored key is "$1", eight Base64url characters of salt and
 * ten of key; any other stored text is compared as plain text. The input dialog leaves the entry
 * in appState().PasswordText on OK and clears it on any cancel. The change dialog closes only once
 * storeNewPassword has posted the row.
 */
#include "shell/password.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/data/datamodule.h"
#include "shell/translation.h"

#include <QCryptographicHash>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// "$1": PBKDF2-HMAC-SHA256 with this many rounds.
constexpr int HashRounds = 100000;
// Base64url without padding turns 6 bytes into exactly 8 characters and 7 bytes into ceil(56/6) =
// 10, so a stored key is 2 + 8 + 10 = 20 characters, the length splitHash demands.
constexpr int SaltBytes = 6;  // 8 characters
constexpr int KeyBytes = 7;   // 10 characters
const QLatin1StringView HashTag("$1");
constexpr auto B64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray deriveKey(const QString& password, const QByteArray& salt)
{
    // The password enters the derivation as UTF-8 bytes, independent of the locale.
    return pbkdf2HmacSha256(password.toUtf8(), salt, HashRounds, KeyBytes);
}

}  // namespace

QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int rounds, int keyBytes)
{
    // Block i (from 1) is U1 ^ U2 ^ ... ^ Urounds, U1 = HMAC(salt + i as 4
    // bytes big-endian), Un = HMAC(Un-1); the key is the blocks' first
    // keyBytes bytes.
    QMessageAuthenticationCode hmac(QCryptographicHash::Sha256, password);
    QByteArray key;
    // SHA-256 gives 32 bytes a block, so with KeyBytes = 7 the loop runs once; further blocks are
    // made only for keyBytes above 32.
    for (quint32 block = 1; key.size() < keyBytes; ++block) {
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        hmac.reset();
        hmac.addData(salt);
        hmac.addData(index, 4);
        QByteArray u = hmac.result();
        QByteArray sum = u;
        // Starts at 1 because U1 is already in sum: rounds = 100000 adds 99999 HMACs, and rounds
        // of 1 or less leave the block as U1.
        for (int round = 1; round < rounds; ++round) {
            hmac.reset();
            hmac.addData(u);
            u = hmac.result();
            char* out = sum.data();
            const char* in = u.constData();
            for (qsizetype i = 0; i < sum.size(); ++i)
                out[i] = char(out[i] ^ in[i]);
        }
        key += sum;
    }
    return key.left(keyBytes);
}

namespace {

// Splits a stored key into salt and key; false when the text is no key.
bool splitHash(const QString& stored, QByteArray* salt, QByteArray* key)
{
    // Any other length or prefix is no key, and maintenancePasswordMatches then compares the text
    // as a plain password.
    if (stored.size() != 20 || !stored.startsWith(HashTag))
        return false;
    const auto decode = [](const QString& part, int bytes, QByteArray* out) {
        const QByteArray raw = part.toLatin1();
        for (char c : raw)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
                return false;
        // Ten characters carry 60 bits for 56 key bits, leaving the last character's low 4 bits
        // unused, so several spellings decode to the same bytes; the re-encoding check below
        // admits only the one with those bits zero.
        auto r = QByteArray::fromBase64Encoding(raw, B64 | QByteArray::AbortOnBase64DecodingErrors);
        if (!r || r.decoded.size() != bytes)
            return false;
        // Only the canonical spelling counts.
        if (r.decoded.toBase64(B64) != raw)
            return false;
        *out = r.decoded;
        return true;
    };
    // Characters 2 to 9 are the salt and 10 to 19 the key; both parts must decode for the text to
    // count as a key.
    return decode(stored.mid(2, 8), SaltBytes, salt) && decode(stored.mid(10, 10), KeyBytes, key);
}

QLabel* label(const QString& name, const QString& caption, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* passwordEdit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    // Every typed character shows as "*".
    e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return e;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // A button that takes the focus does not become the one Return clicks; only the input dialog's
    // OK is made default.
    b->setAutoDefault(false);
    return b;
}

QPointer<TfrmPasswordInput>& inputInstance()
{
    // The QPointer turns null when its dialog is deleted, so the accessor below then creates a new
    // one.
    static QPointer<TfrmPasswordInput> p;
    return p;
}

QPointer<TfrmPasswordChange>& changeInstance()
{
    static QPointer<TfrmPasswordChange> p;
    return p;
}

}  // namespace

QString hashMaintenancePassword(const QString& password)
{
    // Eight random bytes come from the system generator; only the first SaltBytes (6) become the
    // salt.
    quint32 random[2];
    QRandomGenerator::system()->fillRange(random);
    const QByteArray salt(reinterpret_cast<const char*>(random), SaltBytes);
    return HashTag + QString::fromLatin1(salt.toBase64(B64)) +
           QString::fromLatin1(deriveKey(password, salt).toBase64(B64));
}

bool isHashedMaintenancePassword(const QString& stored)
{
    QByteArray salt, key;
    return splitHash(stored, &salt, &key);
}

bool maintenancePasswordMatches(const QString& entered, const QString& stored)
{
    QByteArray salt, key;
    // A stored value that is not in key form is compared as plain text.
    if (splitHash(stored, &salt, &key)) {
        // Compare without stopping at the first differing byte.
        const QByteArray got = deriveKey(entered, salt);
        unsigned diff = 0;
        for (int i = 0; i < KeyBytes; ++i)
            diff |= unsigned(uchar(got[i]) ^ uchar(key[i]));
        return diff == 0;
    }
    return entered == stored;
}

QString readStoredPassword()
{
    TSafeTable& tb = DMAllData().tbParam;
    if (!tb.Active())
        throw DatabaseError(QStringLiteral("The parameter table is not open."));
    tb.First();
    // A table without rows yields an empty string rather than an error.
    if (tb.Eof())
        return QString();
    return tb.FieldByName(QStringLiteral("PassWord")).AsString();
}

void storeNewPassword(const QString& password)
{
    TSafeTable& tb = DMAllData().tbParam;
    if (!tb.Active())
        throw DatabaseError(QStringLiteral("The parameter table is not open."));
    tb.First();
    // With no row yet one is appended; otherwise the first row is edited.
    if (tb.Eof())
        tb.Append();
    else
        tb.Edit();
    // A failed write or post cancels the edit before the error goes on, so the table is not left
    // in edit or insert state; bnOKClick reports a DatabaseError.
    try {
        tb.FieldByName(QStringLiteral("PassWord")).SetAsString(hashMaintenancePassword(password));
        tb.Post();
    } catch (...) {
        tb.Cancel();
        throw;
    }
}

// ---- TfrmPasswordInput ---------------------------------------------------------

TfrmPasswordInput::TfrmPasswordInput(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPasswordInput"));
    setWindowTitle(QStringLiteral("Password Input"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(label(QStringLiteral("lblPassword_1"), QStringLiteral("Password Input"), this));
    edtPassword_1 = passwordEdit(QStringLiteral("edtPassword_1"), this);
    l->addWidget(edtPassword_1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = button(QStringLiteral("bnOK"), QStringLiteral("OK"), this);
    auto* cancel = button(QStringLiteral("bnCancel"), QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    l->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmPasswordInput::bnOKClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmPasswordInput::bnCancelClick);
}

void TfrmPasswordInput::bnOKClick()
{
    if (edtPassword_1->text().isEmpty()) {
        showMessage(QStringLiteral("輸入的密碼不可為空白，請重新輸入！"), MsgKind::Warning);
        return;
    }
    // The password is handed to whoever opened the dialog through the app state; it is not checked
    // here.
    appState().PasswordText = edtPassword_1->text();
    accept();
}

void TfrmPasswordInput::bnCancelClick()
{
    // Cleared so that a caller reading PasswordText after a cancel finds no password.
    appState().PasswordText.clear();
    QDialog::reject();
}

void TfrmPasswordInput::reject()
{
    // Escape and the window's close button cancel too, so a password
    // confirmed earlier is never taken again.
    bnCancelClick();
}

// ---- TfrmPasswordChange --------------------------------------------------------

TfrmPasswordChange::TfrmPasswordChange(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPasswordChange"));
    setWindowTitle(QStringLiteral("密碼變更"));
    auto* l = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("lblPassword_1"), QStringLiteral("請輸入新密碼"), this), 0, 0);
    edtPassword_1 = passwordEdit(QStringLiteral("edtPassword_1"), this);
    grid->addWidget(edtPassword_1, 0, 1);
    grid->addWidget(label(QStringLiteral("lblPassword_2"), QStringLiteral("再次輸入新密碼"), this), 1, 0);
    edtPassword_2 = passwordEdit(QStringLiteral("edtPassword_2"), this);
    grid->addWidget(edtPassword_2, 1, 1);
    l->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = button(QStringLiteral("bnOK"), QStringLiteral("確認"), this);
    auto* cancel = button(QStringLiteral("bnCancel"), QStringLiteral("放棄"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    l->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmPasswordChange::bnOKClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmPasswordChange::bnCancelClick);
}

void TfrmPasswordChange::bnOKClick()
{
    const QString p1 = edtPassword_1->text();
    const QString p2 = edtPassword_2->text();
    // Only both entries empty is refused here; one empty and one filled fails the comparison below
    // instead.
    if (p1.isEmpty() && p2.isEmpty()) {
        showMessage(QStringLiteral("兩次輸入的密碼不可為空白，請重新輸入！"), MsgKind::Warning);
        return;
    }
    if (p1 != p2) {
        showMessage(QStringLiteral("兩次輸入的密碼並不相同，請重新輸入！"), MsgKind::Warning);
        edtPassword_1->clear();
        edtPassword_2->clear();
        return;
    }
    // Refused whole rather than cut to the field's width.
    if (p1.size() > PasswordFieldWidth) {
        showMessage(QStringLiteral("新密碼不可超過 %1 個字元，請重新輸入！").arg(PasswordFieldWidth), MsgKind::Warning);
        edtPassword_1->clear();
        edtPassword_2->clear();
        return;
    }
    try {
        // Only DatabaseError is caught, and the dialog then stays open with its entries; any other
        // exception leaves this handler.
        storeNewPassword(p1);
    } catch (const DatabaseError& e) {
        showMessage(QStringLiteral("密碼無法儲存：") + e.message(), MsgKind::Error);
        return;
    }
    accept();
}

void TfrmPasswordChange::bnCancelClick()
{
    reject();
}

TfrmPasswordInput& frmPasswordInput()
{
    auto& p = inputInstance();
    // Created without a parent on first use, and again after the previous one was deleted.
    if (!p)
        p = new TfrmPasswordInput;
    return *p;
}

TfrmPasswordChange& frmPasswordChange()
{
    auto& p = changeInstance();
    if (!p)
        p = new TfrmPasswordChange;
    return *p;
}

void destroyPasswordWindows()
{
    // Deleting a null pointer does nothing, so a dialog never created is skipped.
    delete inputInstance().data();
    delete changeInstance().data();
}

void TfrmPasswordInput::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A non-spontaneous show is one the program requests; a show from the window system, such as
    // restoring after minimizing, is not translated again.
    if (!e->spontaneous())
        TranslateActiveForm(appState().Language, this);
}

void TfrmPasswordChange::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        TranslateActiveForm(appState().Language, this);
}
