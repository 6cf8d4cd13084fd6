#pragma once

#include "core/models/ModelManager.h"
#include "core/onboarding/VenvBootstrapper.h"

#include <chrono>
#include <functional>
#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QTimer>

struct ModelsViewPolicy {
    // Schedule edits closer together than this are saved and applied once.
    std::chrono::milliseconds scheduleDebounce{800};
};

// The Models tab as a presentation model: the configured models, the catalog with its memory
// fit, the custom NSID field, per-model hours with their debounced save-and-apply, and the
// one-time runtime setup. The manager's `busy` disables every model control, never the
// runtime buttons.
class ModelsView : public QObject {
    Q_OBJECT
public:
    using Schedules = ModelManager::Schedules;
    // Pushes the saved schedules to the agent (restart in child mode, service edit otherwise).
    using ApplySchedules = std::function<QCoro::Task<>()>;

    struct CatalogRow {
        ModelManager::CatalogEntry entry;
        bool recommended = false;
        ModelManager::FitNote note;
        double opacity = 1.0;
        bool addEnabled = true;
    };

    struct RuntimeBanner {
        enum class Kind { none, progress, failure, offer };
        Kind kind = Kind::none;
        QString text;
        QString buttonTitle;
    };

    static QString title() { return QCoreApplication::translate("ModelsView", "Models"); }
    static QString introText() {
        return QCoreApplication::translate("ModelsView",
                                           "Models this machine loads and advertises. Changes "
                                           "bounce the agent and re-publish your "
                                           "provider record within seconds.");
    }
    static QString formatText() {
        return QCoreApplication::translate(
            "ModelsView",
            "Any MLX-format model works \u2014 not just the suggestions below. Tarnix runs MLX "
            "weights (mlx-community/\u2026 or another repo with MLX 4-bit weights); stock PyTorch "
            "repos won't load.");
    }
    static QString noModelsText() {
        return QCoreApplication::translate(
            "ModelsView", "No models configured \u2014 the agent serves the stub engine only.");
    }
    static QString scheduleIntroText() {
        return QCoreApplication::translate(
            "ModelsView",
            "Give a model its own hours so it only loads (and uses RAM) part of the day. A model "
            "with no schedule is always on while the agent serves.");
    }
    static QString scheduleEmptyText() {
        return QCoreApplication::translate("ModelsView", "Add a model above to schedule it.");
    }
    static QString busyText() {
        return QCoreApplication::translate("ModelsView", "Applying\u2026 (bouncing the agent)");
    }
    static QString customPlaceholder() {
        return QCoreApplication::translate("ModelsView",
                                           "mlx-community/\u2026 (any MLX-format NSID)");
    }
    static inline const QString hubUrl = QStringLiteral("https://huggingface.co/mlx-community");
    static QString recommendedBadge() {
        return QCoreApplication::translate("ModelsView", "recommended");
    }
    static constexpr double unfitOpacity = 0.65;

    ModelsView(ModelManager& manager, ApplySchedules applySchedules,
               VenvBootstrapper* venv = nullptr, ModelsViewPolicy policy = {},
               QObject* parent = nullptr);
    // Hours picked within the quiet period are saved, not lost: the agent reads them at its
    // next start.
    ~ModelsView() override;

    ModelManager& manager() const { return m_manager; }
    VenvBootstrapper& venv() const { return *m_venv; }

    const QString& customNSID() const { return m_customNSID; }
    void setCustomNSID(const QString& text);
    bool customAddEnabled() const;

    bool venvInstalled() const { return m_venvInstalled; }
    const Schedules& schedules() const { return m_schedules; }
    // The window a picker shows: the entry's, or 9 to 17 without one.
    ModelManager::Window window(const QString& nsid) const;

    bool modelControlsEnabled() const { return !m_manager.busy(); }
    QList<CatalogRow> catalogRows() const;
    // Not while a change is applied, nor for a model already configured.
    bool catalogAddEnabled(const QString& nsid) const;
    // "⚠ " and the over-provisioning text, only while models are configured.
    std::optional<QString> scheduleWarning() const;
    RuntimeBanner runtimeBanner() const;
    // "Browse MLX models at " with the hub's address shown without its scheme.
    static QString hubLinkText();

    // Each time the view is shown: re-check the runtime, reload the schedules and refresh the
    // list.
    void shown();
    void addCustom();
    void addFromCatalog(const QString& nsid);
    void remove(const QString& nsid);
    void setCustomHours(const QString& nsid, bool on);
    void setHour(const QString& nsid, bool isStart, int hour);
    void runBootstrap();

signals:
    void changed();

private:
    void scheduleChanged();
    // The runtime as the disk has it now; the list is refreshed when it has just appeared.
    void recheckRuntime();
    QCoro::Task<> saveAndApply(Schedules schedules);
    QCoro::Task<> bootstrap();

    ModelManager& m_manager;
    ApplySchedules m_applySchedules;
    VenvBootstrapper* m_venv;
    ModelsViewPolicy m_policy;
    QString m_customNSID;
    bool m_venvInstalled;
    Schedules m_schedules;
    Schedules m_pendingSchedules;
    QTimer m_scheduleTimer;
};
