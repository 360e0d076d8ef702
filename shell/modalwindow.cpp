#include "shell/modalwindow.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QWidget>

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
    case QEvent::KeyRelease: break;
    default: return false;
    }
    return e->spontaneous() && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_window;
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

EntryRefusals::EntryRefusals(QWidget* window) : m_window(window) {}

EntryRefusals::~EntryRefusals() = default;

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
