#pragma once
// Shows the program's messages as modal message boxes.
//
// A message box belongs to (is a child of) a window that outlives it: a
// window that frees itself when it closes may close while its message is
// still open (the table window, closed from its preview while the rating
// form's notice runs inside it), and would free the box with it. So the box
// belongs to the nearest window, from the front one outwards, that does not
// free itself on close, else to the main window (or to none); it is still
// shown over the front window.
class QWidget;

void installGuiMessageSink();

// The main window, owner of last resort of the message boxes (held by a
// guard: nothing is left when it goes).
void setMessageBoxMainWindow(QWidget* mainWindow);

// The window a message box shown now belongs to (nullptr: none).
QWidget* MessageBoxParent();
