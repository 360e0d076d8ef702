/*
 * Sends every address the program opens through one replaceable opener held in a function-local
 * static, and falls back to the desktop when none is set; the maker's hosts and addresses are all
 * built by prefixing the one domain.
 */
#include "shell/documents.h"

#include <QDesktopServices>

namespace {

UrlOpener& opener()
{
    // Starts empty, so openUrl uses QDesktopServices until setUrlOpener installs a function.
    static UrlOpener o;
    return o;
}

}  // namespace

bool openUrl(const QUrl& url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

UrlOpener setUrlOpener(UrlOpener o)
{
    // Copied out before the overwrite, so a test can hand it back later to restore the earlier
    // opener.
    UrlOpener previous = opener();
    opener() = std::move(o);
    return previous;
}

QString makerDomain()
{
    // The reserved example domain: the demonstration program names no real
    // internet address.
    return QStringLiteral("corvane.example");
}

QString makerWebHostName()
{
    return QStringLiteral("www.") + makerDomain();
}

QString makerWebHost()
{
    return QStringLiteral("https://") + makerWebHostName();
}

QString makerMainlandWebHost()
{
    return QStringLiteral("https://cn.") + makerDomain();
}

QString makerEmailAddress()
{
    return QStringLiteral("service@") + makerDomain();
}

QString makerDocumentHost()
{
    return makerWebHost();
}

QString makerNoticeHost()
{
    return makerWebHost();
}
