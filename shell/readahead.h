#pragma once
// Start-up work that does not need the main thread, done on worker threads
// (the global thread pool) while the main thread builds the main window:
// the font database, which every window's first text waits for, and the
// SQLite driver's library, which the data module then finds loaded. Both
// are thread-safe in Qt; the main thread finds them done (or waits for the
// font database's lock). Nothing of it changes what is shown.
//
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
