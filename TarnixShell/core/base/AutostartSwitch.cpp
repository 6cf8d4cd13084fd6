/*
 * Stores the owner's autostart choice and brings the login entry into line with it, both at the
 * switch and at launch.
 */
#include "core/base/AutostartSwitch.h"

#include "platform/LoginItem.h"

#include <QFileInfo>

AutostartSwitch::AutostartSwitch(QString program, Settings settings)
    : m_program(std::move(program))
    , m_settings(std::move(settings)) {}

std::optional<QString> AutostartSwitch::set(bool on) {
    m_settings.store().setBoolean(Settings::Key::startAtLogin, on);
    return on ? LoginItem::registerItem(m_program) : LoginItem::remove();
}

std::optional<QString> AutostartSwitch::registerAtLaunch() const {
    if (!isOn()) return std::nullopt;
    const auto program = LoginItem::program();
    // An enabled entry is replaced only when it names a program that no longer exists; one whose
    // program is unknown stays.
    if (LoginItem::isEnabled() && !(program && !QFileInfo::exists(*program))) return std::nullopt;
    return LoginItem::registerItem(m_program);
}
