/*
 * Every input box goes through one process-wide provider slot. InputQuery calls the installed
 * provider, or shows a QInputDialog over the active window when the slot holds an empty function.
 * InputBoxScript installs a provider bound to itself and puts back the one it replaced when
 * destroyed, so scripts that overlap must end in the reverse order they began.
 */
#include "shell/inputbox.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace {

std::optional<QString> dialogInput(const QString& title, const QString& prompt, const QString& defaultText)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

InputBoxProvider& providerSlot()
{
    static InputBoxProvider provider;
    return provider;
}

}  // namespace

std::optional<QString> InputQuery(const QString& title, const QString& prompt, const QString& defaultText)
{
    const InputBoxProvider& p = providerSlot();
    return p ? p(title, prompt, defaultText) : dialogInput(title, prompt, defaultText);
}

QString InputBox(const QString& title, const QString& prompt, const QString& defaultText)
{
    return InputQuery(title, prompt, defaultText).value_or(defaultText);
}

InputBoxProvider setInputBoxProvider(InputBoxProvider provider)
{
    // Moving out of the slot before assigning hands the caller exactly what was there, an empty
    // function included, so it can be restored later.
    InputBoxProvider previous = std::move(providerSlot());
    providerSlot() = std::move(provider);
    return previous;
}

InputBoxScript::InputBoxScript(QList<std::optional<QString>> replies) : m_replies(std::move(replies))
{
    m_previous = setInputBoxProvider([this](const QString& title, const QString& prompt, const QString& def) {
        m_asked.append({title, prompt, def});
        if (m_replies.isEmpty())
            return std::optional<QString>();
        return m_replies.takeFirst();
    });
}

InputBoxScript::~InputBoxScript()
{
    setInputBoxProvider(std::move(m_previous));
}
