#include "core/base/SerialGate.h"

#include <QTimer>
#include <utility>

SerialGate::SerialGate()
    : m_state(std::make_shared<State>()) {}

// Every waiting step resumes with false and ends, so that none is left suspended for ever.
SerialGate::~SerialGate() {
    m_state->alive = false;
    std::deque<std::coroutine_handle<>> waiting = std::exchange(m_state->waiting, {});
    if (auto admitted = std::exchange(m_state->admitted, {})) waiting.push_front(admitted);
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
