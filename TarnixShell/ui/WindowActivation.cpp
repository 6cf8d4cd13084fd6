/*
 * Keeps a set of open windows and moves the activation policy with it: present() adds a window and
 * asks for regular, forget() removes one and asks for accessory once the set is empty. A window
 * leaves on a close event, a dialog's finished signal or its destruction. The first two go through
 * a deferred check in releaseWhenClosed(); destruction goes straight to forget().
 */
#include "ui/WindowActivation.h"

#include <QDialog>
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
        // When destroyed fires, the widget part is already gone, so the pointer serves only as a
        // key.
        connect(window, &QObject::destroyed, this, [this, window] { forget(window); });
        // A dialog closed with Esc or by done() sends no close event: it only finishes.
        if (auto* dialog = qobject_cast<QDialog*>(window))
            connect(dialog, &QDialog::finished, this,
                    [this, dialog] { releaseWhenClosed(dialog); });
    }
    if (m_policy.current() != ActivationPolicy::Policy::regular)
        m_policy.set(ActivationPolicy::Policy::regular);
    window->show();
    window->raise();
    window->activateWindow();
}

bool WindowActivation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) releaseWhenClosed(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}

// Released after the close has been handled: a window that refused to close stays.
void WindowActivation::releaseWhenClosed(QWidget* closing) {
    QPointer<QWidget> window(closing);
    QTimer::singleShot(0, this, [this, window] {
        // A closing dialog can queue this twice, by its close event and by finished; the second
        // run finds nothing to release.
        if (!window || window->isVisible() || !m_open.contains(window)) return;
        window->removeEventFilter(this);
        disconnect(window, nullptr, this, nullptr);
        forget(window);
    });
}

bool WindowActivation::isOpen(const QWidget* window) const {
    return m_open.contains(window);
}

void WindowActivation::forget(QObject* window) {
    if (!m_open.remove(window)) return;
    if (m_open.isEmpty()) m_policy.set(ActivationPolicy::Policy::accessory);
}
