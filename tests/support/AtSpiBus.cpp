/*
 * Starts an accessibility bus of its own for a test and queries the objects on it over D-Bus. The
 * constructor runs the launcher against a private session bus, asks it for the new bus's address
 * and connects there; the first step that fails leaves its reason in m_error and ends the setup.
 * The query methods then share that one named connection, and each makes a blocking call. They
 * turn a failed call into an empty or false result, so a caller can't tell it from a real absence.
 * A walk begins at desktop() and goes down through children().
 */
#include "AtSpiBus.h"

#include "PrivateSessionBus.h"
#include "RunTask.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

const QString launcherPath = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
// Used for each of the two waits in the destructor, so stopping can take twice as long.
constexpr int stopTimeoutMs = 5000;
constexpr int stateBitsPerWord = 32;
constexpr uint labelledByRelation = 2;

// Looks the connection up by its name and blocks until the answer is there. Errors come back as a
// message of another type, not as an exception.
QDBusMessage call(const QString& connection, const AtSpiNode& node, const QString& interface,
                  const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection(connection).call(message);
}

// An array of (bus name, object path) structures, as AT-SPI names objects.
QList<AtSpiNode> readNodes(const QDBusArgument& array) {
    // Reading moves the argument's own cursor, so it must stand at the array on entry and stands
    // just behind it on return. labelled() relies on this for an array nested in a structure.
    QList<AtSpiNode> nodes;
    array.beginArray();
    while (!array.atEnd()) {
        QString service;
        QDBusObjectPath path;
        array.beginStructure();
        array >> service >> path;
        array.endStructure();
        nodes.append({service, path.path()});
    }
    array.endArray();
    return nodes;
}

} // namespace

AtSpiBus::AtSpiBus(const PrivateSessionBus& session, const QString& runtimeFolder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without a display the launcher names its socket "bus" in the runtime folder, which is the
    // test's own; a display would also have it announce the bus on that display's root window.
    env.remove(QStringLiteral("DISPLAY"));
    // Points the launcher at the private session bus, where the wait below expects its name to
    // appear.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session.address());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    m_launcher.setProcessEnvironment(env);
    m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_launcher.start(launcherPath, {QStringLiteral("--launch-immediately")});
    if (!m_launcher.waitForStarted()) {
        m_error = launcherPath + QStringLiteral(": ") + m_launcher.errorString();
        return;
    }
    // A started process does not own its bus name yet, and GetAddress would have nobody to answer
    // it.
    if (!session.waitForName(QStringLiteral("org.a11y.Bus"))) {
        m_error = QStringLiteral("org.a11y.Bus did not appear on the session bus");
        return;
    }
    const QDBusMessage reply =
        session.connect(QStringLiteral("a11y-launcher"))
            .call(QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        m_error = QStringLiteral("GetAddress: ") + reply.errorMessage();
        return;
    }
    const QString address = reply.arguments().constFirst().toString();
    // Qt hands back an existing connection when a name is reused, so the address is made part of
    // it to keep two buses in one process apart.
    m_connection = QStringLiteral("a11y@") + address;
    if (!QDBusConnection::connectToBus(address, m_connection).isConnected()) {
        m_error = QStringLiteral("cannot connect to the accessibility bus at ") + address;
        return;
    }
    // Set last, so an address is present only when the connection works too.
    m_address = address;
}

// Disconnects first, while the bus still runs, then asks the launcher to end and kills it if that
// takes too long. The last wait collects the killed process and returns at once if it had already
// ended.
AtSpiBus::~AtSpiBus() {
    if (!m_connection.isEmpty()) QDBusConnection::disconnectFromBus(m_connection);
    if (m_launcher.state() == QProcess::NotRunning) return;
    m_launcher.terminate();
    if (!m_launcher.waitForFinished(stopTimeoutMs)) m_launcher.kill();
    m_launcher.waitForFinished(stopTimeoutMs);
}

// The registry's root object, whose children are the applications on the bus.
AtSpiNode AtSpiBus::desktop() {
    return {QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/accessible/root")};
}

QList<AtSpiNode> AtSpiBus::children(const AtSpiNode& node) const {
    const QDBusMessage reply =
        call(m_connection, node, accessibleInterface, QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    // Qt leaves an array of structures undecoded, as a QDBusArgument, so it has to be read by
    // hand.
    return readNodes(reply.arguments().constFirst().value<QDBusArgument>());
}

QString AtSpiBus::name(const AtSpiNode& node) const {
    // The name is a property and not a method, so it is fetched through the standard Properties
    // interface. Its value arrives wrapped in a variant, which needs a second unwrapping.
    const QDBusMessage reply =
        call(m_connection, node, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Name")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

QString AtSpiBus::roleName(const AtSpiNode& node) const {
    const QDBusMessage reply =
        call(m_connection, node, accessibleInterface, QStringLiteral("GetRoleName"));
    return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

bool AtSpiBus::has(const AtSpiNode& node, State state) const {
    const QDBusMessage reply =
        call(m_connection, node, accessibleInterface, QStringLiteral("GetState"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    QList<uint> words;
    reply.arguments().constFirst().value<QDBusArgument>() >> words;
    const int bit = static_cast<int>(state);
    // States are bits spread over 32-bit words: state 35 is bit 3 of word 1. The size is tested
    // first, so a state beyond the words received counts as not set.
    return bit / stateBitsPerWord < words.size() &&
           (words.at(bit / stateBitsPerWord) >> (bit % stateBitsPerWord)) & 1U;
}

bool AtSpiBus::labelled(const AtSpiNode& node) const {
    const QDBusMessage reply =
        call(m_connection, node, accessibleInterface, QStringLiteral("GetRelationSet"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    // Each relation is a structure of a type number and an array of target objects.
    const auto relations = reply.arguments().constFirst().value<QDBusArgument>();
    bool found = false;
    relations.beginArray();
    while (!relations.atEnd()) {
        uint type = 0;
        relations.beginStructure();
        relations >> type;
        // The targets are read for every relation, whatever its type, because the cursor must pass
        // them before the structure can be closed. For the same reason the loop does not stop at
        // the first match.
        const bool targets = !readNodes(relations).isEmpty();
        found = found || (type == labelledByRelation && targets);
        relations.endStructure();
    }
    relations.endArray();
    return found;
}

// Runs the action with index 0, the object's first one. The result is true only if the object
// itself reports success, not merely because a reply came.
bool AtSpiBus::press(const AtSpiNode& node) const {
    const QDBusMessage reply = call(m_connection, node, QStringLiteral("org.a11y.atspi.Action"),
                                    QStringLiteral("DoAction"), {0});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}
