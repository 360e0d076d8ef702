#pragma once
// Shows the program's messages as modal message boxes.
void installGuiMessageSink();
