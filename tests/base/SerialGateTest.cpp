#include "core/base/SerialGate.h"

#include "RunTask.h"

#include <gtest/gtest.h>
#include <memory>
#include <QCoroTimer>
#include <QStringList>

using namespace std::chrono_literals;

namespace {

// A step that enters, notes its name, holds the gate over one turn of the loop and leaves.
QCoro::Task<> step(SerialGate& gate, QString name, std::shared_ptr<QStringList> trace) {
    const bool entered = co_await gate.enter();
    if (!entered) {
        trace->append(name + " gone");
        co_return;
    }
    trace->append(name + " in");
    co_await QCoro::sleepFor(5ms);
    trace->append(name + " out");
    gate.leave();
}

} // namespace

TEST(SerialGate, StepsRunOneAtATimeInTheOrderTheyCame) {
    SerialGate gate;
    auto trace = std::make_shared<QStringList>();
    for (const char* name : {"a", "b", "c"})
        step(gate, name, trace);
    EXPECT_TRUE(gate.busy());
    ASSERT_TRUE(waitUntil([&] { return trace->size() == 6; }));
    EXPECT_EQ(*trace, (QStringList{"a in", "a out", "b in", "b out", "c in", "c out"}));
    EXPECT_FALSE(gate.busy());
    step(gate, "d", trace);
    EXPECT_EQ(trace->last(), "d in") << "a free gate lets in at once";
    ASSERT_TRUE(waitUntil([&] { return !gate.busy(); }));
}

// Steps still waiting when the gate goes end at once, without entering: none stays suspended.
TEST(SerialGate, WaitersEndWhenTheGateGoes) {
    auto trace = std::make_shared<QStringList>();
    {
        auto gate = std::make_unique<SerialGate>();
        gate->enter().await_ready();
        step(*gate, "b", trace);
        step(*gate, "c", trace);
        gate->leave();
        gate.reset();
    }
    EXPECT_EQ(*trace, (QStringList{"b gone", "c gone"}));
    waitUntil([] { return false; }, 50ms);
    EXPECT_EQ(trace->size(), 2) << "the admission queued before the gate went does nothing";
}
