#pragma once

#include <QString>

// Absolute paths of the external tools the application runs. Tools are always started by
// absolute path: Qt resolves a bare name against the parent's PATH even with a replaced
// environment. Tests point these at stand-in tools.
struct ToolPaths {
    QString systemctl{QStringLiteral("/usr/bin/systemctl")};
    QString launchctl{QStringLiteral("/bin/launchctl")};
    QString plistBuddy{QStringLiteral("/usr/libexec/PlistBuddy")};
    QString sh{QStringLiteral("/bin/sh")};
};

// The one place that answers where the user's files and the tools live. The home directory
// and the XDG folders follow the environment, so a test that sets HOME and XDG_* to a
// temporary folder never touches the real ones.
class Paths {
public:
    static QString home();
    static QString configHome();
    static QString dataHome();
    static QString stateDir();

    static ToolPaths tools();
    static void setTools(const ToolPaths& tools);
};
