/*
 * Keeps one table of the settings that can be read and written by name, and answers names(), get()
 * and set() from it. Each entry ties a key to its kind of value, its range, the section to apply
 * after a change and a function that reads it. A write looks up the entry, checks the text against
 * the kind, stores it and hands the section back to the caller, which does the applying.
 */
#include "core/control/SettingKeys.h"

#include <functional>
#include <QCoreApplication>
#include <vector>

namespace {

using Key = Settings::Key;
using Apply = SettingKeys::Apply;

enum class Kind { text, boolean, number };

// The bounds are inclusive and are consulted only for numbers; the other kinds leave them at 0.
struct Entry {
    QString key;
    Kind kind;
    int low = 0;
    int high = 0;
    Apply apply = Apply::none;
    std::function<QString(const Settings&)> read;
};

// Gives the same two words that set() accepts, so a value read with get can be passed back
// unchanged.
QString yesNo(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Built on the first call and constant from then on, so the pointers find() returns stay valid.
// The order here is the order names() lists.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> all{
        {Key::consoleBaseUrl, Kind::text, 0, 0, Apply::network,
         [](const Settings& s) { return s.consoleBaseUrl(); }},
        {Key::advisorUrl, Kind::text, 0, 0, Apply::network,
         [](const Settings& s) { return s.advisorUrl(); }},
        {Key::machineLabel, Kind::text, 0, 0, Apply::machineName,
         [](const Settings& s) { return s.machineLabel(); }},
        {Key::scheduleLimited, Kind::boolean, 0, 0, Apply::schedule,
         [](const Settings& s) { return yesNo(s.scheduleLimited()); }},
        {Key::idleStart, Kind::number, 0, 23, Apply::schedule,
         [](const Settings& s) { return QString::number(s.idleStart()); }},
        {Key::idleEnd, Kind::number, 0, 23, Apply::schedule,
         [](const Settings& s) { return QString::number(s.idleEnd()); }},
        {Key::startAtLogin, Kind::boolean, 0, 0, Apply::startAtLogin,
         [](const Settings& s) { return yesNo(s.startAtLogin()); }},
        {Key::pauseOnBattery, Kind::boolean, 0, 0, Apply::none,
         [](const Settings& s) { return yesNo(s.pauseOnBattery()); }},
        {Key::batteryStopLevel, Kind::number, 1, 100, Apply::none,
         [](const Settings& s) { return QString::number(s.batteryStopLevel()); }},
        {Key::batteryResumeLevel, Kind::number, 1, 100, Apply::none,
         [](const Settings& s) {
             // This level may be absent, which is shown as an empty string and not as a number.
             const auto level = s.batteryResumeLevel();
             return level ? QString::number(*level) : QString();
         }},
        {Key::pauseWhileInUse, Kind::boolean, 0, 0, Apply::none,
         [](const Settings& s) { return yesNo(s.pauseWhileInUse()); }},
        {Key::idleResumeMinutes, Kind::number, 1, Settings::maxIdleResumeMinutes, Apply::none,
         [](const Settings& s) { return QString::number(s.idleResumeMinutes()); }},
        {Key::animateTrayIcon, Kind::boolean, 0, 0, Apply::none,
         [](const Settings& s) { return yesNo(s.animateTrayIcon()); }},
        {Key::metricsTextfile, Kind::text, 0, 0, Apply::none,
         [](const Settings& s) {
             return s.store().text(Key::metricsTextfile).value_or(QString());
         }},
    };
    return all;
}

// Returns null for an unknown key; the comparison is exact, including case.
const Entry* find(const QString& key) {
    for (const Entry& entry : entries())
        if (entry.key == key) return &entry;
    return nullptr;
}

} // namespace

QStringList SettingKeys::names() {
    QStringList out;
    for (const Entry& entry : entries())
        out.append(entry.key);
    return out;
}

// No value means the key is unknown, while an empty string means a known setting with nothing to
// show.
std::optional<QString> SettingKeys::get(const Settings& settings, const QString& key) {
    const Entry* entry = find(key);
    if (!entry) return std::nullopt;
    return entry->read(settings);
}

std::variant<SettingKeys::Written, SettingKeys::Refused>
SettingKeys::set(Settings& settings, const QString& key, const QString& value) {
    const Entry* entry = find(key);
    if (!entry)
        return Refused{QCoreApplication::translate("SettingKeys", "unknown setting %1; one of: %2")
                           .arg(key, names().join(u' '))};
    bool stored = false;
    switch (entry->kind) {
    case Kind::text:
        stored = settings.store().setText(key, value);
        break;
    case Kind::boolean:
        // Only the exact lower-case words pass: True, yes and 1 are refused before anything is
        // stored.
        if (value != QLatin1String("true") && value != QLatin1String("false"))
            return Refused{
                QCoreApplication::translate("SettingKeys", "%1 takes true or false").arg(key)};
        stored = settings.store().setBoolean(key, value == QLatin1String("true"));
        break;
    case Kind::number: {
        bool whole = false;
        const int number = value.toInt(&whole);
        // The flag catches text that is no whole number, such as 9.5 or an empty word. For
        // idleStart, with bounds 0 and 23, 23 is stored and 24 is refused.
        if (!whole || number < entry->low || number > entry->high)
            return Refused{
                QCoreApplication::translate("SettingKeys", "%1 takes a whole number from %2 to %3")
                    .arg(key)
                    .arg(entry->low)
                    .arg(entry->high)};
        stored = settings.store().setWholeNumber(key, number);
        break;
    }
    }
    // Bad values have already returned above, so a false here comes from the store's own write.
    if (!stored)
        return Refused{
            QCoreApplication::translate("SettingKeys", "the settings file could not be written")};
    return Written{entry->apply};
}
