#pragma once
// One way to show a message box. The GUI installs a sink that shows a modal
// QMessageBox; tests install a sink that records what was shown. Without a
// sink (a tool run without windows) messages go to standard error.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

// Confirmation: a question with the buttons Yes and No. WarningYesNoCancel:
// a warning with the buttons Yes, No and Cancel.
enum class MsgKind { Information, Warning, Error, Confirmation, WarningYesNoCancel };

// Answer of a message box. Information/Warning/Error boxes answer Ok;
// Confirmation boxes answer Yes or No; WarningYesNoCancel boxes Yes, No or
// Cancel (also when the box is closed otherwise).
enum class MsgAnswer { Ok, Yes, No, Cancel };

// True for the kinds that ask the user (Confirmation, WarningYesNoCancel).
constexpr bool isQuestion(MsgKind kind)
{
    return kind == MsgKind::Confirmation || kind == MsgKind::WarningYesNoCancel;
}

using MessageSink = std::function<MsgAnswer(const QString& text, MsgKind kind, const QString& caption)>;

// Shows `text`; returns the user's answer.
MsgAnswer showMessage(const QString& text, MsgKind kind = MsgKind::Information, const QString& caption = QString());
// Shows a Yes/No question; true when the user answered Yes.
bool askYesNo(const QString& text, const QString& caption = QString());
// Shows a warning with the buttons Yes, No and Cancel; the user's answer.
MsgAnswer askYesNoCancel(const QString& text, const QString& caption = QString());
// Shows the text when there is one; a message whose language rule gives no
// text stays silent.
void showMessageIf(const std::optional<QString>& text, MsgKind kind = MsgKind::Warning);

// Replaces the sink; returns the previous one. Code that changes the sink
// for a while uses MessageSinkScope, so that the sink from before comes back
// on every way out, an exception included.
MessageSink setMessageSink(MessageSink sink);

// A silent run shows no box, yet a batch run that drives it lists the
// refusals of its points in its summary: the run hands such a message to
// keepMessage, which gives it to the keeper a batch run installs for its
// length (rating/batchruns.h) and drops it when none is installed.
using KeptMessageSink = std::function<void(const QString& text, MsgKind kind)>;
void keepMessage(const QString& text, MsgKind kind);
// Replaces the keeper; returns the previous one (none: an empty function).
KeptMessageSink setKeptMessageSink(KeptMessageSink keeper);

// Installs a sink for the life of the guard; the sink from before comes back
// when the guard ends.
class MessageSinkScope {
public:
    explicit MessageSinkScope(MessageSink sink) : m_previous(setMessageSink(std::move(sink))) {}
    ~MessageSinkScope() { setMessageSink(std::move(m_previous)); }
    MessageSinkScope(const MessageSinkScope&) = delete;
    MessageSinkScope& operator=(const MessageSinkScope&) = delete;

    // The sink that was current when the guard began.
    const MessageSink& previous() const { return m_previous; }

private:
    MessageSink m_previous;
};

// A sink for tests: records every message and answers every question
// (isQuestion) with `answer` (Yes unless told otherwise). Restores the
// previous sink when destroyed.
class MessageCapture {
public:
    struct Entry {
        QString text;
        MsgKind kind;
        QString caption;
    };
    explicit MessageCapture(MsgAnswer confirmationAnswer = MsgAnswer::Yes);
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const QList<Entry>& entries() const { return m_entries; }
    QStringList texts() const;
    int count() const { return static_cast<int>(m_entries.size()); }
    QString last() const { return m_entries.isEmpty() ? QString() : m_entries.last().text; }
    void clear() { m_entries.clear(); }
    void setConfirmationAnswer(MsgAnswer a) { m_answer = a; }

private:
    QList<Entry> m_entries;
    MsgAnswer m_answer;
    MessageSink m_previous;
};

// A text that came from a cell, a table or an entry, as a message quotes
// it: between two `mark`s, whole when it has at most kQuotedTextChars
// characters, else its first kQuotedTextChars characters, "..." and its
// length ("'R134aR134aR134a...' (8000 characters)"), so that no text makes a
// message box larger than the screen. A null `mark` quotes without marks.
inline constexpr int kQuotedTextChars = 40;
QString quotedText(const QString& text, QChar mark = QLatin1Char('\''));
// The same for the Chinese messages: between corner brackets, the length in
// Chinese.
QString quotedTextZh(const QString& text);
// A reason from outside the program that may itself quote a file (the error
// of an XML or a database reader, a filter expression that holds values of
// the tables, a refused command): whole when it has at most
// kQuotedDetailChars characters, else cut as quotedText cuts, without marks.
inline constexpr int kQuotedDetailChars = 160;
QString quotedDetail(const QString& text);

// ---- Language rules of the messages -------------------------------------
// Each returns the text to show, or nothing when the rule shows no message.

// The notices, which let the user go on: English for "_eng" and "_GB", the
// traditional-Chinese text for "_TR", nothing for any other suffix.
std::optional<QString> textBySuffix(const QString& english, const QString& traditional);
// A refused entry or point (a failed limit check, an entry refused when the
// user leaves it) says why in every language: the traditional-Chinese text
// for "_TR", else English (there are no Russian texts: the Russian files,
// like "_eng" and "_GB", get the English one).
QString refusalTextBySuffix(const QString& english, const QString& traditional);
// English for "_eng" and "_GB", the traditional-Chinese text for every other
// suffix.
std::optional<QString> textBySuffixElseChinese(const QString& english, const QString& traditional);
// By the settings field MessageLangID alone: 1028 traditional Chinese, 1033
// English, 2052 simplified Chinese; nothing for any other value.
std::optional<QString> textOfMessageLangID(const QString& traditional, const QString& english,
                                           const QString& simplified);
// By the settings field MessageLangID (textOfMessageLangID); any other value
// follows the language the user chose (LangSuffix "_TR" traditional, "_GB"
// simplified Chinese, else English). Always gives a text.
std::optional<QString> textByMessageLangID(const QString& traditional, const QString& english,
                                           const QString& simplified);
// A refusal said by two rules in turn: first its text by MessageLangID
// (textOfMessageLangID, when the setting names a language), then its text
// by the language suffix (textBySuffix, when the suffix has one) unless
// that is the text just given; the English text only when neither rule
// gives one. One or two texts, never none.
QStringList refusalTextsByMessageLangIDThenSuffix(const QString& traditional, const QString& english,
                                                  const QString& simplified);

// Texts of the program's own (not a form's) in the user's language: the
// traditional-Chinese text for the suffix "_TR", the simplified one for
// "_GB", the Russian one for "_RUS", else English.
QString textOfLanguage(const QString& english, const QString& traditional, const QString& simplified,
                       const QString& russian);
