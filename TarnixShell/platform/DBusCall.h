#pragma once

#include <functional>
#include <optional>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QDBusConnection;
class QDBusMessage;
class QObject;

// Asynchronous D-Bus calls for the readers of system state: a service that is missing, slow
// or answers an error gives none, never blocks the event loop and is never reported.
namespace DBusCall {

// Long enough for a busy system service, short enough that a hung one is not waited on.
inline constexpr int timeoutMs = 5000;

using Reply = std::optional<QList<QVariant>>;

// `done` runs once on the context's thread, and not at all when the context is gone.
void call(const QDBusConnection& bus, const QDBusMessage& message, QObject* context,
          std::function<void(Reply)> done);
void getAll(const QDBusConnection& bus, const QString& service, const QString& path,
            const QString& interface, QObject* context,
            std::function<void(std::optional<QVariantMap>)> done);

} // namespace DBusCall
