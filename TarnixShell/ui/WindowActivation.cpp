#include "ui/WindowActivation.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

WindowActivation::WindowActivation(ActivationPolicy& policy, QObject* parent)
    : QObject(parent)
    , m_policy(policy) {}

void WindowActivation::present(QWidget* window) {
    if (!m_open.contains(window)) {
        m_open.insert(window);
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this, window] { forget(window); });
    }
    if (m_policy.current() != ActivationPolicy::Policy::regular)
        m_policy.set(ActivationPolicy::Policy::regular);
    window->show();
    window->raise();
    window->activateWindow();
}

bool WindowActivation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        // Released after the close has been handled: a window that refused to close stays.
        QPointer<QWidget> window(static_cast<QWidget*>(watched));
        QTimer::singleShot(0, this, [this, window] {
            if (!window || window->isVisible()) return;
            window->removeEventFilter(this);
            disconnect(window, &QObject::destroyed, this, nullptr);
            forget(window);
        });
    }
    return QObject::eventFilter(watched, event);
}

bool WindowActivation::isOpen(const QWidget* window) const {
    return m_open.contains(window);
}

void WindowActivation::forget(QObject* window) {
    if (!m_open.remove(window)) return;
    if (m_open.isEmpty()) m_policy.set(ActivationPolicy::Policy::accessory);
}
