#pragma once

#include "core/maintenance/UpdateSource.h"
#include "platform/NoticeSink.h"

#include <functional>
#include <optional>
#include <QObject>
#include <QSet>
#include <QString>

class AppState;
class MenuBarController;

// Decides which events reach the owner as desktop notices, and how often: a crash loop once
// per run of crashes, entering bad standing, each new update version once, each failed update,
// a failed uninstall, and a finished sign-in. Where they are shown is the sink's business.
class DesktopNotices : public QObject {
    Q_OBJECT
public:
    using LastLine = std::function<std::optional<QString>()>;

    // `lastAgentLine` reads the last line the agent wrote to standard error.
    explicit DesktopNotices(NoticeSink& sink, LastLine lastAgentLine, QObject* parent = nullptr);

    // Follows the controller, the updater and the account from here on; the session present
    // now is where the owner already was, not a sign-in.
    void follow(MenuBarController& menu, UpdateSource& updater, AppState& state);

    void crashLoop(int count);
    void badStanding(bool inBadStanding);
    void updateStatus(const UpdateStatus& status);
    void uninstallFailed(const QString& reason);
    void session(bool signedIn);

private:
    NoticeSink& m_sink;
    LastLine m_lastAgentLine;
    int m_crashCount = 0;
    bool m_badStanding = false;
    QSet<QString> m_versionsOffered;
    std::optional<bool> m_signedIn;
};
