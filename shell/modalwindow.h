#pragma once
// Modal windows that may hide themselves while they are open.
//
// QDialog::exec() ends when the dialog is hidden, but the program's windows
// hide themselves while a child window is open (the start menu hides while
// the rating form runs, and shows itself again afterwards). showModal() runs
// the window application-modal until it is closed (close(), its close box,
// accept()/reject()) or destroyed; hiding it does not end the wait.
#include <QObject>

#include <functional>
#include <memory>

class QWidget;

// Shows `window` modally and waits; returns the dialog's result for a
// QDialog (0 when it was destroyed), 0 for other widgets.
int showModal(QWidget* window);

// Puts a window in the middle of its screen (the forms that open centred).
void centreOnScreen(QWidget* window);

// Holds back what the user sends the widgets of one window for as long as
// it lives: presses, releases and double-clicks of the mouse, keys and the
// shortcuts and mnemonics they would set off, the wheel, context menus,
// tablet and touch input, text from an input method and drops (what other
// windows get, a message box's, passes). A refusal decided as an entry is
// left then answers the click, key or wheel that left it, alone, however
// soon the button comes up.
class InputHold : public QObject {
public:
    explicit InputHold(const QWidget* window);
    ~InputHold() override;
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    const QWidget* m_window;
};

// The refusals a window decides as the user leaves one of its entries.
//
// A refusal is decided as the entry is left (as it loses the focus) and
// said once the event that left it has been handled (sayLater); from the
// decision until every refusal is said and the focus is back in its entry
// (focusBack), the user's input on the window is held back (InputHold), so
// that the click, key or wheel that left the entry gets the refusal alone.
// The hold ends however the saying ends: returning early or throwing.
//
// Input that acts on the window while the focus stays in the entry --
// Return or Enter running the window's default button, a shortcut, a
// button's mnemonic -- leaves the entry first: `leave` is given the widget
// with the focus and decides its refusal as its focus-out does (handing
// the saying to sayLater); when it refuses, the refusal alone answers the
// input.
class EntryRefusals : public QObject {
public:
    EntryRefusals(QWidget* window, std::function<bool(QWidget* left)> leave);
    ~EntryRefusals() override;
    EntryRefusals(const EntryRefusals&) = delete;
    EntryRefusals& operator=(const EntryRefusals&) = delete;

    // Holds the input on the window back and runs `say` once the event
    // being handled and the events it posted are done.
    void sayLater(std::function<void()> say);
    // Puts the focus back into `entry` (when it is still shown) once the
    // events posted so far are done; a hold lasts until then. The focus
    // change it makes leaves no entry (focusingBack()), so that two refused
    // entries do not send the focus to and fro.
    void focusBack(QWidget* entry);
    // True while focusBack moves the focus.
    bool focusingBack() const { return m_focusingBack; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class Pending;
    std::shared_ptr<Pending> pending();

    QWidget* m_window;
    std::function<bool(QWidget*)> m_leave;
    std::unique_ptr<InputHold> m_hold;
    int m_pending = 0;
    bool m_focusingBack = false;
};
