#pragma once

#include <functional>
#include <QString>
#include <QWidget>

class UpdateSource;
class QVBoxLayout;

// The About tab: version and update control, the notice, bug report and uninstall. It
// re-renders whenever the updater's status or notice changes and starts no work itself.
class AboutTabWidget : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> sendBugReport;
        std::function<void()> checkUpdates;
        std::function<void()> installUpdate;
        std::function<void()> uninstall;
    };

    AboutTabWidget(UpdateSource& updater, QString appVersion, Actions actions,
                   QWidget* parent = nullptr);

    void render();

private:
    UpdateSource& m_updater;
    QString m_appVersion;
    Actions m_actions;
    QVBoxLayout* m_layout;
};
