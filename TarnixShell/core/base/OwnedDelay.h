#pragma once

#include <chrono>
#include <coroutine>
#include <memory>
#include <QObject>
#include <QTimer>
#include <utility>

// Awaits a delay on a timer that belongs to `owner`, so that the wait also ends, at once, when
// the owner is destroyed. After quit no timer fires again: a task suspended on a plain sleep
// would never end, nor free what it holds. After resuming, a QPointer to the owner tells the
// delay's end from the owner's.
struct OwnedDelay {
    QObject* owner;
    std::chrono::milliseconds delay;

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const {
        auto* timer = new QTimer(owner);
        timer->setSingleShot(true);
        auto resumed = std::make_shared<bool>(false);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, waiting, resumed] {
            *resumed = true;
            timer->deleteLater();
            waiting.resume();
        });
        QObject::connect(timer, &QObject::destroyed, [waiting, resumed] {
            if (!std::exchange(*resumed, true)) waiting.resume();
        });
        timer->start(delay);
    }
    void await_resume() const {}
};
