#pragma once

#include <chrono>
#include <optional>
#include <QCoroTask>
#include <QObject>
#include <QString>

class QFileSystemWatcher;

struct ReducedMotionPolicy {
    // gsettings by absolute path; empty where it is not installed.
    QString gsettings;
    std::chrono::milliseconds toolTimeout{5000};
    static ReducedMotionPolicy system();
};

// Whether the desktop asks applications to keep still: GNOME's enable-animations turned off,
// or KDE's animation speed set to instant (AnimationDurationFactor 0 in kdeglobals). Read at
// start and again whenever either desktop's settings files change.
class ReducedMotion : public QObject {
    Q_OBJECT
public:
    explicit ReducedMotion(ReducedMotionPolicy policy = ReducedMotionPolicy::system(),
                           QObject* parent = nullptr);
    ~ReducedMotion() override;

    bool reduced() const { return m_kde || m_gnome; }

    // KDE's answer from one kdeglobals text: none when it sets no animation speed.
    static std::optional<bool> kdeReduced(const QByteArray& kdeglobals);

signals:
    void changed();

private:
    void reread();
    QCoro::Task<> readGnome();
    void set(bool& which, bool value);

    ReducedMotionPolicy m_policy;
    QFileSystemWatcher* m_watcher;
    bool m_kde = false;
    bool m_gnome = false;
    bool m_reading = false;
    bool m_readAgain = false;
};
