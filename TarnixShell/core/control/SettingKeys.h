#pragma once

#include "core/base/Settings.h"

#include <optional>
#include <QString>
#include <QStringList>
#include <variant>

// The owner's settings as `get KEY` and `set KEY VALUE` reach them: the keys the settings form
// edits, each read with the default every reader applies and written only when the value is
// one that key takes. The cached account values and the model list are not among them.
class SettingKeys {
public:
    // Which agent settings a change must bring to the running agent.
    enum class Apply { none, network, machineName, schedule, startAtLogin };

    struct Written {
        Apply apply = Apply::none;
    };
    // Why nothing was written.
    struct Refused {
        QString text;
    };

    static QStringList names();
    static std::optional<QString> get(const Settings& settings, const QString& key);
    static std::variant<Written, Refused> set(Settings& settings, const QString& key,
                                              const QString& value);
};
