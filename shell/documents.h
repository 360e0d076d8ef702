#pragma once
// Documents and web pages: everything the program hands to the desktop goes
// through openUrl(), which tests replace to record the addresses.
#include <QString>
#include <QUrl>
#include <functional>

using UrlOpener = std::function<bool(const QUrl&)>;

// Opens a web address or a local file with the desktop's default
// application (QDesktopServices::openUrl unless replaced). False when the
// desktop could not open it; callers report nothing then.
bool openUrl(const QUrl& url);
// Replaces the opener; an empty function restores the desktop's. Returns the
// previous opener.
UrlOpener setUrlOpener(UrlOpener opener);

// The maker's internet domain, the one place every host and address below
// (and the about box's) is made from: a reserved example domain.
QString makerDomain();
// The maker's web hosts ("https://" + host, no trailing slash): the main
// host, the host for mainland China (used with the "_GB" language suffix),
// and the host of the technical documents.
QString makerWebHost();
QString makerMainlandWebHost();
QString makerDocumentHost();
// Shown in the main window's web label.
QString makerWebHostName();
// The host of the maker's notices (asked by the part-load window).
QString makerNoticeHost();
// The maker's service e-mail address (the about box shows it).
QString makerEmailAddress();
