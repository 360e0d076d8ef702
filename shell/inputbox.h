#pragma once
// Input boxes: a title, a prompt and one line of text with a default.
//
// InputQuery gives the confirmed text, or nothing when the user cancelled.
// InputBox gives the confirmed text, or the default text when the user
// cancelled (the classic input box).
//
// The boxes are shown through one replaceable provider, so that tests can
// answer them:
//     InputBoxScript script({InputBoxScript::reply("2E-1"), InputBoxScript::cancel()});
//     ... code that asks twice ...
//     script.asked()  // what was asked: title, prompt, default text
#include <QList>
#include <QString>
#include <functional>
#include <optional>

using InputBoxProvider =
    std::function<std::optional<QString>(const QString& title, const QString& prompt, const QString& defaultText)>;

std::optional<QString> InputQuery(const QString& title, const QString& prompt, const QString& defaultText);
QString InputBox(const QString& title, const QString& prompt, const QString& defaultText);

// Replaces the provider (an empty function restores the dialog); returns the
// previous one.
InputBoxProvider setInputBoxProvider(InputBoxProvider provider);

// A provider for tests: answers the boxes in order from a list of replies
// (a reply without text is Cancel; when the list runs out, Cancel) and
// records what was asked. Restores the previous provider when destroyed.
class InputBoxScript {
public:
    struct Asked {
        QString title, prompt, defaultText;
    };
    static std::optional<QString> reply(const QString& text) { return text; }
    static std::optional<QString> cancel() { return std::nullopt; }

    explicit InputBoxScript(QList<std::optional<QString>> replies = {});
    ~InputBoxScript();
    InputBoxScript(const InputBoxScript&) = delete;
    InputBoxScript& operator=(const InputBoxScript&) = delete;

    void add(std::optional<QString> reply) { m_replies.append(std::move(reply)); }
    const QList<Asked>& asked() const { return m_asked; }
    Asked lastAsked() const { return m_asked.isEmpty() ? Asked{} : m_asked.last(); }

private:
    QList<std::optional<QString>> m_replies;
    QList<Asked> m_asked;
    InputBoxProvider m_previous;
};
