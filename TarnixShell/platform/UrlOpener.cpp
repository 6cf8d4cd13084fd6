/*
 * Lets only web links through and hands them to the handler set by setHandler(), or to xdg-open in
 * a child process when there is none. A refused link or a handler returning false calls the
 * failure callback before open() returns. With xdg-open the outcome comes later through the
 * process signals, so open() has already returned true by then.
 */
#include "platform/UrlOpener.h"

#include <memory>
#include <QCoreApplication>
#include <QMutex>
#include <QProcess>
#include <utility>

namespace {

QMutex handlerMutex;
UrlOpener::Handler currentHandler;

const QString xdgOpen = QStringLiteral("/usr/bin/xdg-open");

// xdg-open may stay until the browser it started exits, so the process is watched, not
// waited for; it belongs to the application, which ends it at the latest when it quits.
bool openWithXdg(const QUrl& url, UrlOpener::FailureCallback onFailure) {
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(xdgOpen);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Both signal handlers share this one callback, and report() empties it before calling it, so
    // it runs at most once.
    auto failed = std::make_shared<UrlOpener::FailureCallback>(std::move(onFailure));
    const auto report = [failed] {
        if (*failed) std::exchange(*failed, {})();
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, report](int status, QProcess::ExitStatus exit) {
                         if (exit != QProcess::NormalExit || status != 0) report();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, report](QProcess::ProcessError error) {
                         // A process that never started emits no finished(), so it is reported and
                         // deleted here. A crash also arrives here but is followed by finished(),
                         // which deals with it.
                         if (error != QProcess::FailedToStart) return;
                         report();
                         process->deleteLater();
                     });
    process->start();
    return true;
}

} // namespace

bool UrlOpener::isWebLink(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme.compare(u"http", Qt::CaseInsensitive) == 0 ||
            scheme.compare(u"https", Qt::CaseInsensitive) == 0);
}

bool UrlOpener::open(const QUrl& url, FailureCallback onFailure) {
    if (!isWebLink(url)) {
        if (onFailure) onFailure();
        return false;
    }
    Handler handler;
    {
        // The handler is copied under the lock and called after its release, so it may itself call
        // open() or setHandler() without deadlocking on this mutex.
        QMutexLocker lock(&handlerMutex);
        handler = currentHandler;
    }
    if (!handler) return openWithXdg(url, std::move(onFailure));
    if (handler(url)) return true;
    if (onFailure) onFailure();
    return false;
}

void UrlOpener::setHandler(Handler handler) {
    QMutexLocker lock(&handlerMutex);
    currentHandler = std::move(handler);
}
