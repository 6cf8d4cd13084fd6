/*
 * Keeps the login entry and the stored switch in agreement, in both directions. Setting the switch
 * writes or removes the entry; a launch first looks at the entry and may turn the switch off
 * instead.
 */
#include "core/base/AutostartSwitch.h"

#include "platform/LoginItem.h"

#include <QFileInfo>

AutostartSwitch::AutostartSwitch(QString program, Settings settings)
    : m_program(std::move(program))
    , m_settings(std::move(settings)) {}

std::optional<QString> AutostartSwitch::set(bool on) {
    m_settings.store().setBoolean(Settings::Key::startAtLogin, on);
    return on ? writeEntry() : LoginItem::remove();
}

// No error text means the entry was written or nothing had to be done.
std::optional<QString> AutostartSwitch::registerAtLaunch() {
    if (!isOn()) return std::nullopt;
    const bool present = LoginItem::exists();
    const bool written =
        m_settings.store().boolean(Settings::Key::autostartEntryWritten).value_or(false);
    // A missing entry counts as deleted only if one was recorded before; otherwise this is a first
    // launch and falls through to writeEntry.
    if (LoginItem::isHidden() || (!present && written)) {
        m_settings.store().setBoolean(Settings::Key::startAtLogin, false);
        return std::nullopt;
    }
    // An entry found in place (one written before this was recorded, or the owner's own) counts
    // as written: should it go, the owner removed it.
    if (present && !written)
        m_settings.store().setBoolean(Settings::Key::autostartEntryWritten, true);
    const auto program = LoginItem::program();
    // An entry whose program cannot be determined is kept, like one whose program exists.
    if (present && !(program && !QFileInfo::exists(*program))) return std::nullopt;
    return writeEntry();
}

void AutostartSwitch::forgetEntry(Settings settings) {
    settings.store().remove(Settings::Key::autostartEntryWritten);
}

std::optional<QString> AutostartSwitch::writeEntry() {
    const auto error = LoginItem::registerItem(m_program);
    if (!error) m_settings.store().setBoolean(Settings::Key::autostartEntryWritten, true);
    return error;
}
