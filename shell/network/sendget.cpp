// The network module (see CMakeLists.txt beside this file): one GET whose
// reply is read by no one and deleted when it ends.
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

extern "C" Q_DECL_EXPORT void csSendGet(const char* encodedUrl)
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkReply* reply = manager->get(QNetworkRequest(QUrl::fromEncoded(encodedUrl)));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}
