#pragma once

#include "core/supervision/AgentCommandPolicy.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <QCoreApplication>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class AgentSupervisor;

struct ModelManagerPolicy {
    // How long a child-mode add waits for the agent to report the model's load.
    std::chrono::milliseconds loadWatchTimeout{120000};
    // How often a listing that found another one running looks again.
    std::chrono::milliseconds listingRecheck{50};
};

// The configured inference models and the rules around them: load verdicts, the catalog and
// its memory fit, and per-model serving hours. Main thread only; every assignment of a field
// notifies, also when the value is unchanged, and `changed` follows each field's own signal.
//
// With a supervisor and no installed service (child mode) the application owns the list: it
// lives in the `inferenceModels` setting and a change restarts the agent. Otherwise the agent
// owns it and the manager runs the agent's `models list|add|remove`.
class ModelManager : public QObject {
    Q_OBJECT
public:
    // What became of the last model added.
    struct LoadStatus {
        // waiting: added while the agent is not running; it loads when serving starts.
        enum class Kind { loaded, failed, pending, waiting };
        Kind kind = Kind::pending;
        QString nsid;

        static LoadStatus loaded(QString nsid) { return {Kind::loaded, std::move(nsid)}; }
        static LoadStatus failed(QString nsid) { return {Kind::failed, std::move(nsid)}; }
        static LoadStatus pending(QString nsid) { return {Kind::pending, std::move(nsid)}; }
        static LoadStatus waiting(QString nsid) { return {Kind::waiting, std::move(nsid)}; }

        // The sentence shown to the owner.
        QString text() const;
        bool operator==(const LoadStatus&) const = default;
    };

    // Daily hours in which a model is loaded: from the start of `start` to the start of `end`,
    // over midnight when `start` > `end`.
    struct Window {
        int start = 9;
        int end = 17;

        // start = end covers the whole day.
        bool covers(int hour) const;
        bool operator==(const Window&) const = default;
    };
    using Schedules = std::map<QString, Window>;

    struct CatalogEntry {
        QString nsid;
        QString label;
        int minRamGB = 0;
        bool operator==(const CatalogEntry&) const = default;
    };

    struct FitNote {
        QString text;
        // A row that does not fit is drawn dimmed and its note in orange.
        bool fits = true;
    };

    // An agent command's exit status and its merged standard output and error.
    struct CommandResult {
        int status = 0;
        QString output;
        // Not run: another command of its kind was still running.
        bool skipped = false;
        bool operator==(const CommandResult&) const = default;
    };

    static QString binaryNotFound() {
        return QCoreApplication::translate("ModelManager", "Tarnix binary not found");
    }

    explicit ModelManager(AgentSupervisor* supervisor = nullptr, ModelManagerPolicy policy = {},
                          QObject* parent = nullptr);

    const QStringList& models() const { return m_models; }
    // An add or remove is being applied; model controls stay disabled meanwhile.
    bool busy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<LoadStatus>& loadStatus() const { return m_loadStatus; }
    AgentSupervisor* supervisor() const;

    // Lists again after a listing already running: that one may predate a change.
    QCoro::Task<> refresh();
    QCoro::Task<> add(QString nsid);
    QCoro::Task<> remove(QString nsid);
    // The wizard's pick: in child mode only the stored list changes, the agent starts later.
    QCoro::Task<> onboardingToggle(QString nsid);

    // The NSIDs stored in `inferenceModels`, in order, duplicates kept.
    static QStringList storedModels();
    // Whether the list, wherever it lives in this mode, holds a model: the stored one in child
    // mode, the agent's own with the service installed.
    static QCoro::Task<bool> anyConfigured(AgentSupervisor* supervisor);

    // Runs the agent with these arguments in the application's own environment, without
    // blocking. Status -1 when the agent cannot be found or started, when it ran out of time
    // (stopped), or when the same command was still running (skipped).
    static QCoro::Task<CommandResult> run(QStringList arguments, AgentCommandPolicy policy = {});

    // --- Load verdicts ---

    // Reads the output of an `agent models add` once it has finished.
    static std::optional<LoadStatus> classifyCliOutput(const QString& output, const QString& nsid);
    // Reads one chunk of the serving agent's standard output; the NSID and the marker only
    // count when they arrive in the same chunk.
    static std::optional<LoadStatus> classifyAgentLine(const QString& chunk, const QString& nsid);

    // --- Catalog and memory fit ---

    static const QList<CatalogEntry>& catalog();

    // The machine's memory in whole GB, or 0 when unknown; asked once, then constant.
    static int deviceRamGB();
    using MemoryQuery = std::function<std::optional<quint64>()>;
    // Replaces the memory query (none: the machine's own) and forgets the remembered answer.
    static void setMemoryQuery(MemoryQuery query);
    // Bytes / 2^30, rounded half away from zero; 0 for none.
    static int ramGBFromBytes(std::optional<quint64> bytes);

    // Rows that fit, largest first, then the others, smallest first; stored order when the
    // memory is unknown.
    static QList<CatalogEntry> catalogForDevice(int ramGB = deviceRamGB());
    // The first of the largest rows that fit.
    static std::optional<QString> recommendedNSID(int ramGB = deviceRamGB());
    static FitNote fitNote(const CatalogEntry& entry, int ramGB = deviceRamGB());
    // Names the first hour at which the models loaded together need more memory than the
    // machine has.
    static std::optional<QString> overprovisionWarning(const QStringList& models,
                                                       const Schedules& schedules,
                                                       int ramGB = deviceRamGB());

    // --- Per-model schedules ---

    // The stored schedules; one unreadable entry discards them all, and windows outside 0-23
    // or with start = end are left out.
    static Schedules loadSchedules();
    // Stores the map without its start = end windows; nothing left removes the key.
    static void saveSchedules(const Schedules& schedules);
    // The stored, validated schedules as the agent reads them, or none.
    static std::optional<QString> modelSchedulesEnvJSON();
    // Compact JSON, "start" before "end" in every window.
    static QString encodeSchedules(const Schedules& schedules);

signals:
    void modelsChanged();
    void busyChanged();
    void errorChanged();
    void loadStatusChanged();
    void changed();

private:
    bool appManaged() const;
    QCoro::Task<> mutate(QStringList arguments, std::optional<QString> model);
    QCoro::Task<> applyAppManaged(std::optional<QString> adding, std::optional<QString> removing);
    // Sets pending, then the first verdict the agent prints for the model; a timeout leaves
    // pending standing.
    void watchLoad(const QString& nsid);

    void setModels(QStringList value);
    void setBusy(bool value);
    void setError(std::optional<QString> value);
    void setLoadStatus(std::optional<LoadStatus> value);

    QPointer<AgentSupervisor> m_supervisor;
    ModelManagerPolicy m_policy;
    QStringList m_models;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<LoadStatus> m_loadStatus;
};
