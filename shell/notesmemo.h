#pragma once
// A notes text of the program directory shown in a read-only memo: the
// notes windows and the start menu's series notes.
//
// A memo keeps each line of its text as a block of its document and wraps a
// line by searching it for break points. Within the read bound of a notes
// file (kMaxProgramTextBytes) a text can hold millions of lines (4 MB of line
// ends: seconds and half a GB) or one line of millions of characters without
// a break point (minutes). The memo therefore takes at most kMaxNotesLines
// lines of at most kMaxNotesLineChars characters each, which it shows at
// once (a tenth of a second at worst). A longer line ends in "…" where it is
// cut; a text cut either way starts with a line that says what was left
// out, seen as the window opens (the technical-data notes window has no
// scroll bar).
// A text within both bounds is shown as it is. A file at the read bound is
// within them when its lines take 84 bytes on average: only a file of
// mostly empty or very short lines is cut for its count of lines.
//
// Lines end where the memo ends them: at LF, CR LF, a lone CR (old Mac
// files) and the Unicode paragraph separator.
#include <QString>

class QPlainTextEdit;

inline constexpr qsizetype kMaxNotesLines = 50000;
inline constexpr qsizetype kMaxNotesLineChars = 10000;

// The text a memo shows of the notes text `text`: `text` itself when it is
// within both bounds; otherwise a line "[Cut to what this window shows:
// ...]" that counts the lines cut and the lines left out, and after it the
// text's first kMaxNotesLines lines, each cut to kMaxNotesLineChars
// characters and "…", one to a line (LF).
QString notesMemoText(const QString& text);

// Shows the notes text `text` in `memo` as notesMemoText gives it.
void setNotesMemoText(QPlainTextEdit* memo, const QString& text);
