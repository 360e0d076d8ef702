#pragma once
// Start-up work that does not need the main thread, done on worker threads
// (the global thread pool) while the main thread builds the main window:
// the font database, which every window's first text waits for, and the
// SQLite driver's library, which the data module then finds loaded. Both
// are thread-safe in Qt; the main thread finds them done (or waits for the
// font database's lock). Nothing of it changes what is shown.
#include <QThreadPool>

#include <future>
#include <memory>

// The object starts the work (it needs the application object) and, as it
// goes, waits until the work has ended: it is made after the application
// object, whose font database the work fills, and goes before it.
class ReadingAhead {
public:
    ReadingAhead();
    ~ReadingAhead();
    ReadingAhead(const ReadingAhead&) = delete;
    ReadingAhead& operator=(const ReadingAhead&) = delete;
};

// Runs `read` on the same thread pool (which ReadingAhead waits for as the
// program ends); its result, once it has ended. Files read ahead of need
// this way (pictures, the language file) are taken from it when first used.
template <class Read>
auto readOnWorker(Read read) -> std::shared_future<decltype(read())>
{
    using Result = decltype(read());
    auto done = std::make_shared<std::promise<Result>>();
    std::shared_future<Result> result = done->get_future().share();
    QThreadPool::globalInstance()->start([done, read] { done->set_value(read()); });
    return result;
}
