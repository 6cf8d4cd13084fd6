#pragma once

#include <optional>
#include <QCoreApplication>
#include <QString>

// The fixed texts of the About tab and the one rule that decides whether the notice shows.
namespace AboutTab {

inline QString softwareHeader() {
    return QCoreApplication::translate("AboutTab", "Software");
}
inline QString versionLabel() {
    return QCoreApplication::translate("AboutTab", "Version");
}
inline QString troubleHeader() {
    return QCoreApplication::translate("AboutTab", "Something wrong?");
}
inline QString sendBugReportTitle() {
    return QCoreApplication::translate("AboutTab", "Send bug report\u2026");
}
inline QString bugReportCaption() {
    return QCoreApplication::translate(
        "AboutTab",
        "Sends crash + health telemetry only \u2014 no prompts, no API key, no signing key.");
}
inline QString uninstallTitle() {
    return QCoreApplication::translate("AboutTab", "Uninstall Tarnix\u2026");
}

// A notice shows only when present and not empty.
inline bool showsNotice(const std::optional<QString>& notice) {
    return notice && !notice->isEmpty();
}

} // namespace AboutTab
