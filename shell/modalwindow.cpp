#include "shell/modalwindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Ends the wait when a close event leaves the window hidden (a refused
// close keeps it open).
class CloseWatcher : public QObject {
public:
    CloseWatcher(QWidget* w, QEventLoop* loop) : m_window(w), m_loop(loop) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_window && e->type() == QEvent::Close) {
            QPointer<QWidget> w = m_window;
            QPointer<QEventLoop> loop = m_loop;
            QTimer::singleShot(0, m_loop, [w, loop] {
                if (loop && (!w || !w->isVisible()))
                    loop->quit();
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QEventLoop* m_loop;
};

// True for a widget of `window`, and for a shortcut or an action that
// belongs to one (the receivers of a shortcut's event).
bool ofWindow(const QObject* o, const QWidget* window)
{
    const auto inWindow = [window](const QObject* w) {
        return w && w->isWidgetType() && static_cast<const QWidget*>(w)->window() == window;
    };
    if (o->isWidgetType())
        return inWindow(o);
    if (const auto* shortcut = qobject_cast<const QShortcut*>(o))
        return inWindow(shortcut->parent());
    if (const auto* action = qobject_cast<const QAction*>(o)) {
        const QList<QObject*> owners = action->associatedObjects();
        return std::any_of(owners.begin(), owners.end(), inWindow);
    }
    return false;
}

// True when the key, reaching the dialog `window`, clicks its default
// button (as a dialog takes Return and Enter).
bool runsDefaultButton(const QWidget* window, const QKeyEvent* key)
{
    if (!qobject_cast<const QDialog*>(window) || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
        return false;
    if (key->modifiers() != Qt::NoModifier &&
        !(key->modifiers().testFlag(Qt::KeypadModifier) && key->key() == Qt::Key_Enter))
        return false;
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    return std::any_of(buttons.begin(), buttons.end(),
                       [](const QPushButton* b) { return b->isDefault() && b->isVisible() && b->isEnabled(); });
}

}  // namespace

int showModal(QWidget* window)
{
    if (!window)
        return 0;
    QPointer<QWidget> guard(window);
    QEventLoop loop;
    CloseWatcher watcher(window, &loop);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (auto* dialog = qobject_cast<QDialog*>(window))
        QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);

    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();
    if (guard)  // a window destroyed while being shown has nothing to wait for
        loop.exec(QEventLoop::DialogExec);

    if (guard) {
        guard->removeEventFilter(&watcher);
        if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
            return dialog->result();
    }
    return 0;
}

void centreOnScreen(QWidget* window)
{
    if (!window)
        return;
    QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

InputHold::InputHold(const QWidget* window) : m_window(window)
{
    qApp->installEventFilter(this);
}

InputHold::~InputHold()
{
    qApp->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return e->spontaneous() && ofWindow(watched, m_window);
    case QEvent::ShortcutOverride:
        // A key the user presses: taken as the widget's own, so that no
        // shortcut or mnemonic is looked for, and then held as a key.
        if (!ofWindow(watched, m_window))
            return false;
        e->accept();
        return true;
    case QEvent::Shortcut:
    case QEvent::InputMethod:
        // Sent by the toolkit, for the user's keys only.
        return ofWindow(watched, m_window);
    default: return false;
    }
}

// One refusal waiting to be said, or one focus to be put back: the input
// is held while any is pending, and the last one to end releases it,
// however it ends (done, thrown out of, or dropped with its window before
// it ran).
class EntryRefusals::Pending {
public:
    explicit Pending(EntryRefusals* owner) : m_owner(owner) { ++owner->m_pending; }
    ~Pending()
    {
        if (m_owner && --m_owner->m_pending == 0)
            m_owner->m_hold.reset();
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

private:
    QPointer<EntryRefusals> m_owner;
};

EntryRefusals::EntryRefusals(QWidget* window, std::function<bool(QWidget*)> leave)
    : m_window(window), m_leave(std::move(leave))
{
    qApp->installEventFilter(this);
}

EntryRefusals::~EntryRefusals()
{
    qApp->removeEventFilter(this);
}

std::shared_ptr<EntryRefusals::Pending> EntryRefusals::pending()
{
    return std::make_shared<Pending>(this);
}

void EntryRefusals::sayLater(std::function<void()> say)
{
    if (!m_hold)
        m_hold = std::make_unique<InputHold>(m_window);
    QTimer::singleShot(0, m_window, [token = pending(), say = std::move(say)]() mutable {
        const std::shared_ptr<Pending> ends = std::move(token);
        say();
    });
}

void EntryRefusals::focusBack(QWidget* entry)
{
    QTimer::singleShot(0, entry, [self = QPointer<EntryRefusals>(this), entry, token = pending()]() mutable {
        const std::shared_ptr<Pending> ends = std::move(token);
        if (!self || !entry->isVisible())
            return;
        const QScopedValueRollback back(self->m_focusingBack, true);
        entry->setFocus(Qt::OtherFocusReason);
    });
}

bool EntryRefusals::eventFilter(QObject* watched, QEvent* e)
{
    // (While the input is held, the hold keeps these from the window.)
    if (m_hold)
        return false;
    const bool acts = (e->type() == QEvent::KeyPress && watched == m_window &&
                       runsDefaultButton(m_window, static_cast<const QKeyEvent*>(e))) ||
                      (e->type() == QEvent::Shortcut && ofWindow(watched, m_window));
    if (!acts)
        return false;
    QWidget* focus = m_window->focusWidget();
    return focus && m_leave(focus);
}
