#include "shell/notesmemo.h"

#include <QPlainTextEdit>
#include <QStringList>

namespace {

const QChar Ellipsis(0x2026);

// The characters at which the memo's document starts a new block (besides
// the paragraph separator, the two that it uses to mark frames).
bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// The end of the line that starts at `from`: its line end, or the text's end.
qsizetype endOfLine(const QString& text, qsizetype from)
{
    const qsizetype size = text.size();
    while (from < size && !isLineEnd(text.at(from)))
        ++from;
    return from;
}

// The start of the line after the line end at `end` (CR LF is one).
qsizetype startOfNextLine(const QString& text, qsizetype end)
{
    if (text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n')
        return end + 2;
    return end + 1;
}

// The lines of `text` from `from` on; a text's last line end starts no line.
qsizetype linesFrom(const QString& text, qsizetype from)
{
    qsizetype lines = 0;
    while (from < text.size()) {
        ++lines;
        const qsizetype end = endOfLine(text, from);
        if (end == text.size())
            break;
        from = startOfNextLine(text, end);
    }
    return lines;
}

QString cutNote(qsizetype cutLines, qsizetype leftOut)
{
    QStringList parts;
    if (cutLines > 0)
        parts << (cutLines == 1 ? QStringLiteral("1 line") : QString::number(cutLines) + QStringLiteral(" lines")) +
                     QStringLiteral(" longer than %1 characters %2 at \"%3\"")
                         .arg(QString::number(kMaxNotesLineChars),
                              cutLines == 1 ? QStringLiteral("ends") : QStringLiteral("end"), Ellipsis);
    if (leftOut > 0)
        parts << (leftOut == 1
                      ? QStringLiteral("the last line of the file is left out")
                      : QStringLiteral("the last %1 lines of the file are left out").arg(QString::number(leftOut)));
    return QStringLiteral("[Cut to what this window shows: ") + parts.join(QStringLiteral("; ")) + QStringLiteral(".]");
}

}  // namespace

QString notesMemoText(const QString& text)
{
    QString shown;
    qsizetype lines = 0;
    qsizetype cutLines = 0;
    qsizetype from = 0;
    while (from < text.size() && lines < kMaxNotesLines) {
        const qsizetype end = endOfLine(text, from);
        qsizetype length = end - from;
        const bool cut = length > kMaxNotesLineChars;
        if (cut) {
            // Not between the two halves of a surrogate pair.
            length = kMaxNotesLineChars;
            if (text.at(from + length - 1).isHighSurrogate())
                --length;
            ++cutLines;
        }
        if (lines > 0)
            shown += u'\n';
        shown += QStringView(text).mid(from, length);
        if (cut)
            shown += Ellipsis;
        ++lines;
        from = end == text.size() ? end : startOfNextLine(text, end);
    }
    const qsizetype leftOut = linesFrom(text, from);
    if (cutLines == 0 && leftOut == 0)
        return text;
    return cutNote(cutLines, leftOut) + u'\n' + shown;
}

void setNotesMemoText(QPlainTextEdit* memo, const QString& text)
{
    memo->setPlainText(notesMemoText(text));
}
