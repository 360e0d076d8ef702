#pragma once
// Files of the program directory. The program names its files as they were
// named on Windows: relative to the program directory, with backslashes, in
// any letter case ("Img\corvane_main1.jpg"). programFile() turns such a name
// into the path of the file that exists here, matching each part of the path
// without regard to case.
#include <QString>
#include <optional>

class PictureBox;
class QImage;

// Resolves `path` part by part, case-insensitively where the exact name does
// not exist. `path` is a name of the program's own, relative to
// appState().AppDir ('\' or '/' separators), or AppDir followed by such a
// name, or any other absolute path. Only the program's own part has its
// backslashes taken as separators: the program directory and any other
// absolute path are taken as written, since a backslash is a character of a
// Linux file name. Parts that exist in no case are kept as written, so the
// result is always a usable path (for a file about to be created, too).
QString programFile(const QString& path);

// Shows one clear message the first time a given file is found missing in
// this run, and nothing on later calls for the same file. `what` names the
// file's role ("picture", "notes file"). Returns true when a message was
// shown.
bool reportMissingFileOnce(const QString& path, const QString& what);
// Forgets which missing files were reported (tests).
void resetMissingFileReports();

// Loads the picture `relative` of the program directory into `box`. A
// missing or unreadable picture leaves the box empty and is reported once
// per run (reportMissingFileOnce); no error.
bool loadProgramPicture(PictureBox* box, const QString& relative);

// Starts reading the picture `relative` of the program directory on a
// worker thread (the global thread pool, which the application waits for
// as it ends). The next loadProgramPicture of the same file takes the
// decoded picture, the same pixels as a read of its own, so a window about
// to be shown does not wait for the decoding.
void preloadProgramPicture(const QString& relative);

// Reads a UTF-8 text file of the program directory; nothing (and a message
// once per run) when it is missing or unreadable, no regular file (a named
// pipe is never waited on) or longer than kMaxProgramTextBytes.
std::optional<QString> readProgramText(const QString& relative, const QString& what);
// A notes text of the program directory holds a few pages; a file far
// longer is not read (nor held in memory whole).
inline constexpr qint64 kMaxProgramTextBytes = qint64(4) << 20;

// A picture of the program directory (a background, a mark, a model's
// photograph, the report's logo) takes a few MB at most. The image readers
// bound the pixels but not the file: a PNG of a few pixels can carry a GB of
// text chunks, which the reader holds several times over. A picture file
// longer than this is not read and counts as one that cannot be read.
inline constexpr qint64 kMaxProgramPictureBytes = qint64(32) << 20;

// The picture in the file `path`, read as QImageReader reads a file (format
// by the name's suffix, else by content) from a regular file only: a named
// pipe or a device gives a null image and is never waited on, and so does a
// file longer than kMaxProgramPictureBytes, of which no more than the bound
// is ever read.
QImage readPictureFile(const QString& path);

// ---- The program directory --------------------------------------------------
// The program directory (AppDir; before it is set, the folder of the program
// file) with a trailing '/', as it is: a backslash in it is a character of a
// folder's name (Linux allows it), not a separator.
QString programDirWithSlash();

// The program works in its own directory, the folder of the program file, and
// names its files there by their full paths. The system names a file by a
// path of at most SqliteFileName::longestPath() bytes, so the directory's path
// must leave room for the longest path the program forms below it:
// kLongestProgramFileBytes after a '/'.

// The longest path, in bytes, of a file the program names below its
// directory: the technical manual of the selection form for the series with
// the longest short name ("Tdata\WYII-PLUS\WYII-PLUS-Technical Manual.pdf").
// Every other file (the settings file and its working copies, the tables
// database, "Temp", the notes, pictures, templates and imported workbooks) is
// named shorter.
inline constexpr int kLongestProgramFileBytes = 46;
// The longest path, in bytes, of a program directory (without its trailing
// '/').
int longestProgramDirBytes();

// The program directory, with a trailing '/': the folder of the program file
// as the system names it (/proc/self/exe; where the system shows no such
// link, Qt's guess from the command line). Nothing, with the message to show
// in *error, when the system cannot name it or its path is longer than
// longestProgramDirBytes().
std::optional<QString> programDirectory(QString* error);

// programDirectory(), made the current directory. Nothing, after one message
// and before anything is made or changed, when the directory cannot be
// named, is too long, or cannot be made current: the program then ends.
std::optional<QString> enterProgramDirectory();

// The link that names the program file (tests: another path stands for a
// system without /proc). Returns the link used before.
QString setProgramFileLinkForTests(const QString& link);
