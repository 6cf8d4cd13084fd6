/*
 * Passes start on only while the callback reports a service; otherwise it does nothing.
 */
#include "core/control/ServiceOnlyControl.h"

QCoro::Task<> ServiceOnlyControl::start() {
    if (m_serviceInstalled()) co_await m_inner.start();
}
