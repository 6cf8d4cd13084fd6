#include "app/AppDelegate.h"

#include "core/AgentSupervisor.h"
#include "core/AppState.h"
#include "core/SessionStore.h"

#include <QPointer>
#include <QTimer>

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
    , m_state(new AppState({}, Settings(), this))
    , m_supervisor(new AgentSupervisor(this)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    QPointer self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->startTask();
    });
}

QCoro::Task<> AppDelegate::startTask() {
    QPointer self(this);
    m_state->setSession(SessionStore::load());
    if (m_state->session()) co_await m_supervisor->start();
    if (!self) co_return;
}

void AppDelegate::applicationWillTerminate() { m_supervisor->stopSynchronously(); }
