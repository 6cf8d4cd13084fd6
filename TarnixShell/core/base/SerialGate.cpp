#include "core/base/SerialGate.h"

#include <QObject>
#include <QTimer>
#include <utility>

// A child of the owner marks its end: children go after the owner's QPointers are cleared.
SerialGate::SerialGate(QObject* owner)
    : m_state(std::make_shared<State>()) {
    auto* anchor = new QObject(owner);
    QObject::connect(anchor, &QObject::destroyed, [state = m_state] { endAll(state); });
}

// The owner is being destroyed; its anchor ends the waiting steps a moment later.
SerialGate::~SerialGate() {
    m_state->alive = false;
}

// Every waiting step resumes with false and ends, so that none is left suspended for ever.
void SerialGate::endAll(const std::shared_ptr<State>& state) {
    state->alive = false;
    std::deque<std::coroutine_handle<>> waiting = std::exchange(state->waiting, {});
    if (auto admitted = std::exchange(state->admitted, {})) waiting.push_front(admitted);
    for (const auto handle : waiting)
        handle.resume();
}

bool SerialGate::Entry::await_ready() const {
    if (m_state->busy) return false;
    m_state->busy = true;
    return true;
}

void SerialGate::Entry::await_suspend(std::coroutine_handle<> waiting) const {
    m_state->waiting.push_back(waiting);
}

SerialGate::Entry SerialGate::enter() {
    return Entry(m_state);
}

void SerialGate::leave() {
    if (m_state->waiting.empty()) {
        m_state->busy = false;
        return;
    }
    m_state->admitted = m_state->waiting.front();
    m_state->waiting.pop_front();
    QTimer::singleShot(0, [state = m_state] {
        if (auto admitted = std::exchange(state->admitted, {})) admitted.resume();
    });
}
