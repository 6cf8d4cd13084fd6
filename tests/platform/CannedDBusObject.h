#pragma once

#include <map>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QVariantList>

// An object on the test's bus that answers each method, Properties.GetAll included, with the
// arguments set for it, of whatever D-Bus type a faulty service might send; other methods get
// an error.
class CannedDBusObject : public QDBusVirtualObject {
public:
    std::map<QString, QVariantList> answers;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const auto found = answers.find(message.member());
        connection.send(found == answers.end()
                            ? message.createErrorReply(QDBusError::UnknownMethod, message.member())
                            : message.createReply(found->second));
        return true;
    }
};
