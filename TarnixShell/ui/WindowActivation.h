#pragma once

#include "platform/ActivationPolicy.h"

#include <QObject>
#include <QSet>

class QWidget;

// Shows the application's regular windows in front and keeps the application regular while
// at least one of them is open, accessory once the last one has closed. Hiding or
// minimising a window is not closing it.
class WindowActivation : public QObject {
    Q_OBJECT
public:
    explicit WindowActivation(ActivationPolicy& policy, QObject* parent = nullptr);

    void present(QWidget* window);
    bool isOpen(const QWidget* window) const;
    qsizetype openCount() const { return m_open.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void releaseWhenClosed(QWidget* window);
    // Drops a window that closed or was destroyed; the last one makes the application an
    // accessory again.
    void forget(QObject* window);

    ActivationPolicy& m_policy;
    // Identities only: a window here is watched, never kept alive.
    QSet<const QObject*> m_open;
};
