#include "platform/DesktopNotifier.h"

#include "platform/SystemLog.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString appName = QStringLiteral("Tarnix");
// The installed launcher entry and icon share this name.
const QString desktopEntry = QStringLiteral("dev.tarnix.Shell");
// The action a click on the bubble itself invokes.
const QString defaultAction = QStringLiteral("default");
// The label of the bubble's click, where a server shows one.
const char* const defaultActionLabel = QT_TRANSLATE_NOOP("DesktopNotifier", "Open");
// Servers that list it render the body as markup.
const QString bodyMarkup = QStringLiteral("body-markup");
// The server's own default display time.
constexpr int serverDefaultTimeout = -1;
constexpr int bitsPerSample = 8;
constexpr int rgbaChannels = 4;

// The urgency hint must be a byte on the wire, so the level is a uchar; an int would be sent as
// another type.
uchar urgencyByte(DesktopNotice::Urgency urgency) {
    switch (urgency) {
    case DesktopNotice::Urgency::low:
        return 0;
    case DesktopNotice::Urgency::normal:
        return 1;
    case DesktopNotice::Urgency::critical:
        return 2;
    }
    // Reached only by a value outside the enum, which counts as normal.
    return 1;
}

// The image-data hint, (iiibiiay).
QVariant imageData(const NoticeImage& image) {
    QDBusArgument argument;
    argument.beginStructure();
    argument << image.width << image.height << image.rowStride << true << bitsPerSample
             << rgbaChannels << image.rgba;
    argument.endStructure();
    return QVariant::fromValue(argument);
}

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), parent) {}

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::make_unique<QDBusConnection>(bus)) {
    // Only the server's own signals: the connection filters them by the name's owner.
    m_bus->connect(service, path, service, QStringLiteral("ActionInvoked"), this,
                   SLOT(actionInvoked(uint, QString)));
    m_bus->connect(service, path, service, QStringLiteral("NotificationClosed"), this,
                   SLOT(notificationClosed(uint, uint)));
}

// Defined here, where QDBusConnection is complete, as the unique_ptr needs to delete it.
DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::setIcon(const QString& themeName, const NoticeImage& image) {
    m_iconName = themeName;
    m_image = image;
}

// The capabilities are asked each time: the server may have been replaced since the last
// notice, and notices are rare.
void DesktopNotifier::notify(const DesktopNotice& notice) {
    if (!m_bus->isConnected()) {
        noteFailure(QStringLiteral("no session bus"));
        return;
    }
    const QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notice](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<QStringList> reply = *done;
                if (reply.isError()) {
                    noteFailure(reply.error().message());
                    return;
                }
                send(notice, reply.value().contains(bodyMarkup));
            });
}

void DesktopNotifier::send(const DesktopNotice& notice, bool markup) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    QVariantMap hints{
        {QStringLiteral("desktop-entry"), desktopEntry},
        {QStringLiteral("urgency"), QVariant::fromValue(urgencyByte(notice.urgency))},
    };
    if (!m_image.rgba.isEmpty()) hints.insert(QStringLiteral("image-data"), imageData(m_image));
    // Escaped, a link or a tag from outside reads as the text it is.
    const QString body = markup ? notice.body.toHtmlEscaped() : notice.body;
    call << appName << 0u << m_iconName << notice.summary << body
         << QStringList{defaultAction,
                        QCoreApplication::translate("DesktopNotifier", defaultActionLabel)}
         << hints << serverDefaultTimeout;
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, subject = notice.subject](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<uint> reply = *done;
                if (reply.isError()) {
                    noteFailure(reply.error().message());
                    return;
                }
                m_failureLogged = false;
                m_shown.insert(reply.value(), subject);
            });
}

void DesktopNotifier::actionInvoked(uint id, const QString& action) {
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.constEnd() || action != defaultAction) return;
    emit opened(*shown);
}

void DesktopNotifier::notificationClosed(uint id, uint) {
    m_shown.remove(id);
}

void DesktopNotifier::noteFailure(const QString& why) {
    if (m_failureLogged) return;
    m_failureLogged = true;
    SystemLog::log("tarnix: desktop notifications unavailable: %@", why);
}
