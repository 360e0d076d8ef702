#pragma once
// Start-up timing: ends the event loop once a window has been painted for the
// first time, so that the whole run of a process, from its start to its first
// paint, can be timed from outside (bench/bench_startup.cpp). Header only: the
// bare window the program is compared with uses it too.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

class QuitAfterFirstPaint : public QObject {
public:
    explicit QuitAfterFirstPaint(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // After this paint is done and shown: the loop returns from
            // exec(). exit() only ends the loop; quit() would first close the
            // windows, and a window that saves as it closes (the main
            // window's settings file) would write in a timing run.
            QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};
