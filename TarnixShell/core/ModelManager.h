#pragma once

#include <functional>
#include <map>
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

// The configured inference models and the rules around them: load verdicts, the catalog and
// its memory fit, and per-model serving hours.
class ModelManager {
public:
    // What became of the last model added.
    struct LoadStatus {
        enum class Kind { loaded, failed, pending };
        Kind kind = Kind::pending;
        QString nsid;

        static LoadStatus loaded(QString nsid) { return {Kind::loaded, std::move(nsid)}; }
        static LoadStatus failed(QString nsid) { return {Kind::failed, std::move(nsid)}; }
        static LoadStatus pending(QString nsid) { return {Kind::pending, std::move(nsid)}; }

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
};
