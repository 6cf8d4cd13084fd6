#pragma once

#include "core/control/CommandOutcome.h"

#include <functional>
#include <QObject>

class AppDelegate;
class CommandPresenter;
class ControlSurface;
class ModelManager;
class SingleInstance;
class StatusService;

// The running copy's control surface: commands another process passes on over the
// single-instance socket, and the words typed in its terminal, both run by one ControlSurface.
class ControlService : public QObject {
    Q_OBJECT
public:
    ControlService(AppDelegate& delegate, CommandPresenter& presenter, SingleInstance& instance,
                   StatusService& status, QObject* parent = nullptr);
    ~ControlService() override;

    // One typed line that is neither a number nor a menu key: runs it as a command and prints
    // its outcome.
    void typed(const QString& line, const std::function<void(const QString&)>& print);
    // "Open Tarnix…" where there is no window: the status, then the commands of the tabs.
    void showMain(const std::function<void(const QString&)>& print);

private:
    AppDelegate& m_delegate;
    CommandPresenter& m_presenter;
    ModelManager* m_models;
    ControlSurface* m_surface;
};
