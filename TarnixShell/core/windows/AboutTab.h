#pragma once

#include <optional>
#include <QString>

// The fixed texts of the About tab and the one rule that decides whether the notice shows.
namespace AboutTab {

inline const QString softwareHeader = QStringLiteral("Software");
inline const QString versionLabel = QStringLiteral("Version");
inline const QString troubleHeader = QStringLiteral("Something wrong?");
inline const QString sendBugReportTitle = QStringLiteral("Send bug report\u2026");
inline const QString bugReportCaption = QStringLiteral(
    "Sends crash + health telemetry only \u2014 no prompts, no API key, no signing key.");
inline const QString uninstallTitle = QStringLiteral("Uninstall Tarnix\u2026");

// A notice shows only when present and not empty.
inline bool showsNotice(const std::optional<QString>& notice) {
    return notice && !notice->isEmpty();
}

} // namespace AboutTab
