#include "platform/UrlOpener.h"

#include <QMutex>
#include <QProcess>

namespace {

QMutex handlerMutex;
UrlOpener::Handler currentHandler;

const QString xdgOpen = QStringLiteral("/usr/bin/xdg-open");

bool openWithXdg(const QUrl& url) {
    return QProcess::startDetached(xdgOpen, {url.toString(QUrl::FullyEncoded)});
}

} // namespace

bool UrlOpener::isWebLink(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme.compare(u"http", Qt::CaseInsensitive) == 0 ||
            scheme.compare(u"https", Qt::CaseInsensitive) == 0);
}

bool UrlOpener::open(const QUrl& url) {
    if (!isWebLink(url)) return false;
    Handler handler;
    {
        QMutexLocker lock(&handlerMutex);
        handler = currentHandler;
    }
    return handler ? handler(url) : openWithXdg(url);
}

void UrlOpener::setHandler(Handler handler) {
    QMutexLocker lock(&handlerMutex);
    currentHandler = std::move(handler);
}
