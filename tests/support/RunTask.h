#pragma once

#include <QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>

// Drives a coroutine on the event loop until it finishes or the deadline passes, so a hung
// task fails its test instead of hanging the suite. Empty means it never finished.
template <typename T>
auto runTask(QCoro::Task<T> task, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    using Result = std::conditional_t<std::is_void_v<T>, bool, T>;
    auto result = std::make_shared<std::optional<Result>>();
    auto wrapper = [](QCoro::Task<T> inner,
                      std::shared_ptr<std::optional<Result>> out) -> QCoro::Task<> {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(inner);
            *out = true;
        } else {
            *out = co_await std::move(inner);
        }
    }(std::move(task), result);
    QElapsedTimer timer;
    timer.start();
    while (!result->has_value() && timer.elapsed() < deadline.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return *result;
}

// Runs the event loop until the condition holds or the deadline passes; returns the condition.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < deadline.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return condition();
}
