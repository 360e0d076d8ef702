#pragma once
// Modal windows that may hide themselves while they are open.
//
// QDialog::exec() ends when the dialog is hidden, but the program's windows
// hide themselves while a child window is open (the start menu hides while
// the rating form runs, and shows itself again afterwards). showModal() runs
// the window application-modal until it is closed (close(), its close box,
// accept()/reject()) or destroyed; hiding it does not end the wait.
#include <QObject>

class QWidget;

// Shows `window` modally and waits; returns the dialog's result for a
// QDialog (0 when it was destroyed), 0 for other widgets.
int showModal(QWidget* window);

// Puts a window in the middle of its screen (the forms that open centred).
void centreOnScreen(QWidget* window);

// Holds back the user's clicks and keys on the widgets of one window for as
// long as it lives (those of other windows, a message box's, pass): a
// refusal decided as an entry is left then answers the click or key that
// left it, alone, however soon the button comes up.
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
