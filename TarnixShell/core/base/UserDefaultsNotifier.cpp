/*
 * Relays the path of a written settings file to listeners through one shared object.
 */
#include "core/base/UserDefaultsNotifier.h"

UserDefaultsNotifier& UserDefaultsNotifier::instance() {
    static UserDefaultsNotifier notifier;
    return notifier;
}

void UserDefaultsNotifier::notifyWritten(const QString& filePath) {
    emit written(filePath);
}
