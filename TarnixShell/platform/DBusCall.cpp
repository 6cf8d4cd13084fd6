/*
 * Sends a D-Bus method call without waiting and hands its reply arguments, or none, to a callback.
 * getAll builds a Properties call on top of it and unpacks the map in the reply. A bus without a
 * connection, an error and a timeout all end as none, so callers have one failure case.
 */
#include "platform/DBusCall.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace DBusCall {

void call(const QDBusConnection& bus, const QDBusMessage& message, QObject* context,
          std::function<void(Reply)> done) {
    if (!bus.isConnected()) {
        // Here the callback runs before call returns, so a caller must have its own state set
        // beforehand.
        done(std::nullopt);
        return;
    }
    // The context owns the watcher, so deleting the context drops the pending answer as well.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusMessage reply = finished->reply();
                         if (reply.type() != QDBusMessage::ReplyMessage) {
                             done(std::nullopt);
                             return;
                         }
                         done(reply.arguments());
                     });
}

void getAll(const QDBusConnection& bus, const QString& service, const QString& path,
            const QString& interface, QObject* context,
            std::function<void(std::optional<QVariantMap>)> done) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    message << interface;
    call(bus, message, context, [done = std::move(done)](Reply reply) {
        // A successful reply may still carry no arguments, so both cases are tested.
        if (!reply || reply->isEmpty()) {
            done(std::nullopt);
            return;
        }
        const QVariant first = reply->first();
        if (!first.canConvert<QDBusArgument>()) {
            done(std::nullopt);
            return;
        }
        QVariantMap properties;
        first.value<QDBusArgument>() >> properties;
        done(properties);
    });
}

} // namespace DBusCall
