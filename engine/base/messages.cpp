/*
 * Routes every message box through one replaceable sink kept in a function-local static. The
 * default sink prints to standard error and answers No to any question. A second static, the
 * keeper, takes the messages a silent run hands over and drops them when none is installed.
 * askYesNo, askYesNoCancel and showMessageIf all go through showMessage, so whatever sink is
 * installed sees every box. The quoting helpers shorten long texts, and the language rules pick a
 * text by appState's LangSuffix or MessageLangID.
 */
#include "engine/base/messages.h"

#include "engine/base/appstate.h"

#include <cstdio>
#include <utility>

namespace {

MsgAnswer stderrSink(const QString& text, MsgKind kind, const QString& caption)
{
    // The caption and ": " come first only when there is a caption: caption "Rating" and text
    // "Done" print "Rating: Done".
    std::fprintf(stderr, "%s%s\n", caption.isEmpty() ? "" : qPrintable(caption + QStringLiteral(": ")),
                 qPrintable(text));
    // With nobody to answer, every question gets No, so askYesNo returns false in a run without
    // windows.
    return isQuestion(kind) ? MsgAnswer::No : MsgAnswer::Ok;
}

MessageSink& currentSink()
{
    // A function-local static exists from its first use, whatever order other statics are built
    // in.
    static MessageSink sink = stderrSink;
    return sink;
}

KeptMessageSink& currentKeeper()
{
    static KeptMessageSink keeper;
    return keeper;
}

}  // namespace

void keepMessage(const QString& text, MsgKind kind)
{
    // An empty std::function tests false, so with no keeper installed the message is dropped.
    if (const KeptMessageSink& keeper = currentKeeper())
        keeper(text, kind);
}

KeptMessageSink setKeptMessageSink(KeptMessageSink keeper)
{
    // The previous keeper is returned even when it is empty, so a caller can put it back as it
    // found it.
    return std::exchange(currentKeeper(), std::move(keeper));
}

MsgAnswer showMessage(const QString& text, MsgKind kind, const QString& caption)
{
    return currentSink()(text, kind, caption);
}

bool askYesNo(const QString& text, const QString& caption)
{
    return showMessage(text, MsgKind::Confirmation, caption) == MsgAnswer::Yes;
}

MsgAnswer askYesNoCancel(const QString& text, const QString& caption)
{
    return showMessage(text, MsgKind::WarningYesNoCancel, caption);
}

void showMessageIf(const std::optional<QString>& text, MsgKind kind)
{
    if (text)
        showMessage(*text, kind);
}

MessageSink setMessageSink(MessageSink sink)
{
    MessageSink previous = currentSink();
    // An empty sink brings back stderrSink, so currentSink never holds an empty function for
    // showMessage to call.
    currentSink() = sink ? std::move(sink) : MessageSink(stderrSink);
    return previous;
}

MessageCapture::MessageCapture(MsgAnswer confirmationAnswer) : m_answer(confirmationAnswer)
{
    // The lambda holds this; the destructor puts back the previous sink. Nested captures must end
    // in reverse order of creation, as scopes end, for each to restore the right sink.
    m_previous = setMessageSink([this](const QString& text, MsgKind kind, const QString& caption) {
        m_entries.append({text, kind, caption});
        return isQuestion(kind) ? m_answer : MsgAnswer::Ok;
    });
}

MessageCapture::~MessageCapture()
{
    setMessageSink(m_previous);
}

QStringList MessageCapture::texts() const
{
    QStringList out;
    for (const auto& e : m_entries)
        out << e.text;
    return out;
}

namespace {

// The text between the marks, shortened to its first `maxChars` characters
// and "..." (never half of a character that takes two UTF-16 units);
// *shortened tells whether it was.
QString quoted(const QString& text, QChar open, QChar close, bool* shortened, int maxChars = kQuotedTextChars)
{
    *shortened = text.size() > maxChars;
    qsizetype cut = text.size();
    if (*shortened) {
        cut = maxChars;
        // A cut after a high surrogate would split a pair. With a limit of 40 and a high surrogate
        // at unit 40, 39 units are kept before "...".
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
    }
    QString out;
    // A null mark quotes without marks; quotedDetail relies on this.
    if (!open.isNull())
        out += open;
    out += text.left(cut);
    if (*shortened)
        out += QStringLiteral("...");
    if (!close.isNull())
        out += close;
    return out;
}

// quoted() with the whole length in English after a text that was cut.
QString quotedWithLength(const QString& text, QChar mark, int maxChars)
{
    bool shortened = false;
    const QString q = quoted(text, mark, mark, &shortened, maxChars);
    // The length given counts UTF-16 units of the whole text, not only the part shown.
    return shortened ? q + QStringLiteral(" (%1 characters)").arg(text.size()) : q;
}

}  // namespace

QString quotedText(const QString& text, QChar mark)
{
    return quotedWithLength(text, mark, kQuotedTextChars);
}

QString quotedTextZh(const QString& text)
{
    bool shortened = false;
    const QString q = quoted(text, QChar(0x300C), QChar(0x300D), &shortened);
    return shortened ? q + QStringLiteral("（共 %1 個字元）").arg(text.size()) : q;
}

QString quotedDetail(const QString& text)
{
    return quotedWithLength(text, QChar(), kQuotedDetailChars);
}

std::optional<QString> textBySuffix(const QString& english, const QString& traditional)
{
    const QString& s = appState().LangSuffix;
    // Any other suffix, "_RUS" among them, gives nothing, and showMessageIf then stays silent.
    if (s == QLatin1String("_eng") || s == QLatin1String("_GB"))
        return english;
    if (s == QLatin1String("_TR"))
        return traditional;
    return std::nullopt;
}

QString refusalTextBySuffix(const QString& english, const QString& traditional)
{
    return appState().LangSuffix == QLatin1String("_TR") ? traditional : english;
}

std::optional<QString> textBySuffixElseChinese(const QString& english, const QString& traditional)
{
    const QString& s = appState().LangSuffix;
    if (s == QLatin1String("_eng") || s == QLatin1String("_GB"))
        return english;
    return traditional;
}

std::optional<QString> textOfMessageLangID(const QString& traditional, const QString& english,
                                           const QString& simplified)
{
    // Each Windows language ID picks one text; 0, which a new settings file holds, falls to
    // default.
    switch (appState().MessageLangID) {
    case 1028: return traditional;
    case 1033: return english;
    case 2052: return simplified;
    default: return std::nullopt;
    }
}

std::optional<QString> textByMessageLangID(const QString& traditional, const QString& english,
                                           const QString& simplified)
{
    if (auto text = textOfMessageLangID(traditional, english, simplified))
        return text;
    // No message language set (a new settings file holds 0): the language
    // the user chose, so that no refused entry goes without its reason.
    const QString& suffix = appState().LangSuffix;
    if (suffix == QLatin1String("_TR"))
        return traditional;
    if (suffix == QLatin1String("_GB"))
        return simplified;
    return english;
}

QStringList refusalTextsByMessageLangIDThenSuffix(const QString& traditional, const QString& english,
                                                  const QString& simplified)
{
    // MessageLangID 1033 with suffix "_eng" gives English once. MessageLangID 1028 with "_eng"
    // gives the traditional text, then English.
    QStringList texts;
    if (auto text = textOfMessageLangID(traditional, english, simplified))
        texts << *text;
    // A second box only when it says something in another language than
    // the first.
    if (auto text = textBySuffix(english, traditional); text && (texts.isEmpty() || texts.first() != *text))
        texts << *text;
    // Neither rule has a text (the Russian files, no message language set):
    // English, so that the refusal never goes without its reason.
    if (texts.isEmpty())
        texts << english;
    return texts;
}

QString textOfLanguage(const QString& english, const QString& traditional, const QString& simplified,
                       const QString& russian)
{
    // Every suffix not listed, "_eng" included, gets the English text.
    const QString& s = appState().LangSuffix;
    if (s == QLatin1String("_TR"))
        return traditional;
    if (s == QLatin1String("_GB"))
        return simplified;
    if (s == QLatin1String("_RUS"))
        return russian;
    return english;
}
