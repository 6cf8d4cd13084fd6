#include "core/base/SerialGate.h"

#include "RunTask.h"

#include <gtest/gtest.h>
#include <memory>
#include <QCoroTimer>
#include <QObject>
#include <QPointer>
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
    QObject owner;
    SerialGate gate(&owner);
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

// An owner that holds its gate as a member, as the supervisor and the menu do.
struct Owner : QObject {
    SerialGate gate{this};
};

// Steps still waiting when the owner goes end, without entering, once the owner's pointers
// read null: none stays suspended, none touches a half-destroyed owner.
TEST(SerialGate, WaitersEndWhenTheOwnerGoes) {
    auto trace = std::make_shared<QStringList>();
    auto owner = std::make_unique<Owner>();
    QPointer<Owner> watched = owner.get();
    owner->gate.enter().await_ready();
    step(owner->gate, "b", trace);
    [](SerialGate& gate, QPointer<Owner> watched,
       std::shared_ptr<QStringList> trace) -> QCoro::Task<> {
        const bool entered = co_await gate.enter();
        trace->append(watched ? "c saw its owner" : "c saw no owner");
        if (entered) gate.leave();
    }(owner->gate, watched, trace);
    owner->gate.leave();
    owner.reset();
    EXPECT_EQ(*trace, (QStringList{"b gone", "c saw no owner"}));
    waitUntil([] { return false; }, 50ms);
    EXPECT_EQ(trace->size(), 2) << "the admission queued before the gate went does nothing";
}
