/*
 * Picks the backend at compile time and shares one constant instance, created on the first call.
 */
#include "platform/ServiceManager.h"

#include "platform/LaunchdServiceManager.h"
#include "platform/SystemdServiceManager.h"

#include <QtGlobal>

const ServiceManager& ServiceManager::platform() {
#ifdef Q_OS_MACOS
    static const LaunchdServiceManager manager;
#else
    static const SystemdServiceManager manager;
#endif
    return manager;
}
