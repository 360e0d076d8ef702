#pragma once
// Start-up work that does not need the main thread, done on worker threads
// while the main thread builds the main window: the font database, which
// every window's first text waits for, and the SQLite driver's library,
// which the data module then finds loaded. Both are thread-safe in Qt; the
// main thread finds them done (or waits for the font database's lock).
// Nothing of it changes what is shown.
#include <future>
#include <thread>

// Fontconfig's own start (its configuration files and the font caches, the
// larger part of filling the font database), begun on a thread of its own
// before the application object exists, so that it runs while the
// application object and its platform plug-in are made. Qt's font database
// starts fontconfig the same way when it fills; fontconfig then finds
// itself started. Two starts at once would each load the configuration, so
// whatever fills the font database waits for this one first (ReadingAhead
// does). As it goes, the object waits until the thread has ended.
class FontconfigStart {
public:
    FontconfigStart();
    ~FontconfigStart();
    FontconfigStart(const FontconfigStart&) = delete;
    FontconfigStart& operator=(const FontconfigStart&) = delete;

    // Until fontconfig has started; from any thread.
    void wait() const { m_started.wait(); }

private:
    std::shared_future<void> m_started;
    std::thread m_thread;
};

// The object starts the work (it needs the application object) and, as it
// goes, waits until the work has ended: it is made after the application
// object, whose font database the work fills, and goes before it. With a
// fontconfig start, the font database is filled once that has ended.
class ReadingAhead {
public:
    explicit ReadingAhead(const FontconfigStart* fontconfig = nullptr);
    ~ReadingAhead();
    ReadingAhead(const ReadingAhead&) = delete;
    ReadingAhead& operator=(const ReadingAhead&) = delete;
};
