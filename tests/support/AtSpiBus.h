#pragma once

#include <QList>
#include <QProcess>
#include <QString>

class PrivateSessionBus;

// One object of the accessibility tree: the bus name of the application that serves it and
// its object path there.
struct AtSpiNode {
    QString service;
    QString path;
};

// The desktop's accessibility bus as a session starts it: at-spi-bus-launcher on the test's
// private session bus, its socket in the given runtime folder, read the way a screen reader
// reads it. Stopped with the fixture, which takes the accessibility bus and registry with it.
class AtSpiBus {
public:
    // Bits of an object's state set.
    enum class State { checked = 4, focusable = 11, visible = 30 };

    AtSpiBus(const PrivateSessionBus& session, const QString& runtimeFolder);
    ~AtSpiBus();
    AtSpiBus(const AtSpiBus&) = delete;
    AtSpiBus& operator=(const AtSpiBus&) = delete;

    // The accessibility bus's address; empty, with the reason in error(), when it is not up.
    QString address() const { return m_address; }
    QString error() const { return m_error; }

    // The registry's root, whose children are the applications.
    static AtSpiNode desktop();

    QList<AtSpiNode> children(const AtSpiNode& node) const;
    QString name(const AtSpiNode& node) const;
    QString roleName(const AtSpiNode& node) const;
    bool has(const AtSpiNode& node, State state) const;
    // Whether another object (a label) names this one.
    bool labelled(const AtSpiNode& node) const;
    // Runs the object's first action (a button's press).
    bool press(const AtSpiNode& node) const;

private:
    QProcess m_launcher;
    QString m_address;
    QString m_error;
    QString m_connection;
};
