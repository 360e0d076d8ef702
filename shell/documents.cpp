#include "shell/documents.h"

#include <QDesktopServices>

namespace {

UrlOpener& opener()
{
    static UrlOpener o;
    return o;
}

} // namespace

bool openUrl(const QUrl& url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

UrlOpener setUrlOpener(UrlOpener o)
{
    UrlOpener previous = opener();
    opener() = std::move(o);
    return previous;
}

QString makerWebHostName()
{
    return QStringLiteral("www.corvane.com");
}

QString makerWebHost()
{
    return QStringLiteral("https://") + makerWebHostName();
}

QString makerMainlandWebHost()
{
    return QStringLiteral("https://www.corvane.com.cn");
}

QString makerDocumentHost()
{
    return makerWebHost();
}

QString makerNoticeHost()
{
    return makerWebHost();
}
