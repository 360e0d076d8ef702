#pragma once
// The maintenance password: its entry window, its change window and the
// way it is kept in the parameter table (field PassWord of Param).
//
// Keeping: a new password is stored as a salted PBKDF2-HMAC-SHA256 key in a
// text of exactly 20 characters, so it fits the field:
//     "$1" + 8 characters of salt (6 bytes) + 10 characters of key (7 bytes),
// both in unpadded base64url. A stored text that is not of this form is an
// older plain password and is compared as it stands; it is replaced by the
// key on the next change.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// PBKDF2 (RFC 8018) with HMAC-SHA256: keyBytes bytes derived from the
// password and salt over this many rounds.
QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int rounds, int keyBytes);

// Width of the PassWord field: a longer new password is refused.
constexpr int PasswordFieldWidth = 20;

// The stored form of a new password (20 characters, fresh random salt).
QString hashMaintenancePassword(const QString& password);
// True when `stored` is a key made by hashMaintenancePassword.
bool isHashedMaintenancePassword(const QString& stored);
// Whether the entered text opens a stored password: by its key when the
// stored text is one, else by exact comparison (case and blanks count).
bool maintenancePasswordMatches(const QString& entered, const QString& stored);

// PassWord of the parameter table's row ("" without a row). Throws
// DatabaseError when the table is not open.
QString readStoredPassword();
// Stores the key of `password` in PassWord (appending the row when the table
// has none); saved at once. Throws DatabaseError when that fails.
void storeNewPassword(const QString& password);

// ---- Windows -----------------------------------------------------------------

// "Password Input": asks for the maintenance password. OK with an empty text
// is refused; OK stores the text in appState().PasswordText and closes;
// Cancel (also Escape or closing the window) stores "" and closes.
class TfrmPasswordInput : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPasswordInput(QWidget* parent = nullptr);
    void bnOKClick();
    void bnCancelClick();
    QLineEdit* edtPassword_1 = nullptr;

    void reject() override;

protected:
    // Translated into the user's language when shown.
    void showEvent(QShowEvent* e) override;
};

// "密碼變更": the new password twice. Both empty or different texts are
// refused (a mismatch empties both edits); a password wider than the field is
// refused; otherwise the new password is stored and the window closes. The
// edits keep their texts between uses unless a refusal emptied them.
class TfrmPasswordChange : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPasswordChange(QWidget* parent = nullptr);
    void bnOKClick();
    void bnCancelClick();
    QLineEdit* edtPassword_1 = nullptr;
    QLineEdit* edtPassword_2 = nullptr;

protected:
    // Translated into the user's language when shown.
    void showEvent(QShowEvent* e) override;
};

// The instances that live for the whole run (created on first use).
TfrmPasswordInput& frmPasswordInput();
TfrmPasswordChange& frmPasswordChange();
// Deletes both instances; the next use creates fresh ones (tests, and the
// end of the program).
void destroyPasswordWindows();
