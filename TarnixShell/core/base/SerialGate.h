#pragma once

#include <coroutine>
#include <deque>
#include <memory>

class QObject;

// Lets the asynchronous steps of one owner run one at a time, in the order they came: a step
// awaits enter() and calls leave() when it is done, which lets the next one in from the event
// loop. enter() answers false when the owner was destroyed while the step waited: the waiting
// steps resume then, once the owner's QPointers read null (as its children go), and must end
// without touching it. Await it as a
// statement of its own (`const bool entered = co_await gate.enter();`): GCC 12 corrupts the
// frame when it is awaited inside a condition. Main thread only.
class SerialGate {
    struct State {
        bool alive = true;
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
        // Let in, to be resumed by the event loop.
        std::coroutine_handle<> admitted;
    };

public:
    class Entry {
    public:
        bool await_ready() const;
        void await_suspend(std::coroutine_handle<> waiting) const;
        bool await_resume() const { return m_state->alive; }

    private:
        friend class SerialGate;
        explicit Entry(std::shared_ptr<State> state)
            : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    explicit SerialGate(QObject* owner);
    ~SerialGate();
    SerialGate(const SerialGate&) = delete;
    SerialGate& operator=(const SerialGate&) = delete;

    [[nodiscard]] Entry enter();
    void leave();
    // A step is inside, or let in and about to resume.
    bool busy() const { return m_state->busy; }

private:
    static void endAll(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
};
