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

bool UrlOpener::open(const QUrl& url) {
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
