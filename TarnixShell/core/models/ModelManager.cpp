/*
 * Reads and changes the list of inference models by one of two routes. With a supervisor and no
 * launch agent installed, the list is a comma-joined setting and a running agent is restarted to
 * pick it up; otherwise the agent binary's `models` commands run and their output is parsed.
 * Adding or removing ends in a refresh, which publishes the list through signals, and an added
 * model also gets a load status read from command or agent output. The remaining functions work on
 * a fixed catalog and on stored schedules: which models fit the memory, and at which hours they
 * run.
 */
#include "core/models/ModelManager.h"

#include "core/base/HourLabel.h"
#include "core/base/JsonInteger.h"
#include "core/base/PlatformWording.h"
#include "core/base/Settings.h"
#include "core/base/Text.h"
#include "core/models/LoadWatchHub.h"
#include "core/supervision/AgentCommand.h"
#include "core/supervision/AgentSupervisor.h"
#include "platform/MemorySize.h"

#include <algorithm>
#include <limits>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

namespace {

// The sentences name the default console's host, whatever console the owner has set.
QString consoleHost() {
    return QUrl(Settings::defaultConsoleBaseUrl).host();
}

// Both markers are matched as substrings of the agent's output in classifyAgentLine, so they must
// stay equal to the agent's own wording and must not be translated.
const QString agentReadyMarker = QStringLiteral("inference subprocess engine ready");
const QString agentFailedMarker = QStringLiteral("inference engine load failed");

} // namespace

// --- The list and the agent's model commands ---

namespace {

// Used both to run the listing and to derive the kind that refresh() polls, so the two cannot
// drift apart.
const QStringList listArguments = {QStringLiteral("agent"), QStringLiteral("models"),
                                   QStringLiteral("list")};

QStringList modelsCommand(const QString& verb, const QString& nsid) {
    return {QStringLiteral("agent"), QStringLiteral("models"), verb, nsid};
}

QString listFailureText(int status) {
    return QCoreApplication::translate("ModelManager", "`models list` failed (exit %1)")
        .arg(status);
}

QString stillRunningText(const QString& command) {
    return QCoreApplication::translate("ModelManager",
                                       "`%1` is still running; try again when it has finished")
        .arg(command);
}

QString timedOutText(const QString& command) {
    return QCoreApplication::translate("ModelManager",
                                       "`%1` gave no answer in time and was stopped")
        .arg(command);
}

QString commandFailureText(int status) {
    return QCoreApplication::translate("ModelManager", "command failed (exit %1)").arg(status);
}

// Blank pieces are dropped after trimming, so "a, ,b" gives a and b. Serves the comma-joined
// setting as well as the lines of `models list`.
QStringList trimmedPieces(const QStringList& pieces) {
    QStringList out;
    for (const QString& piece : pieces) {
        const QString trimmed = Text::trimSpacesAndTabs(piece);
        if (!trimmed.isEmpty()) out.append(trimmed);
    }
    return out;
}

void storeModels(const QStringList& models) {
    UserDefaults().setText(Settings::Key::inferenceModels, models.join(QLatin1Char(',')));
}

} // namespace

ModelManager::ModelManager(AgentSupervisor* supervisor, ModelManagerPolicy policy, QObject* parent)
    : QObject(parent)
    , m_supervisor(supervisor)
    , m_policy(policy) {}

AgentSupervisor* ModelManager::supervisor() const {
    return m_supervisor;
}

// Decides which route a call takes. Without a supervisor, or once it has been destroyed, the
// answer is false and the command route is used.
bool ModelManager::appManaged() const {
    return m_supervisor && !m_supervisor->launchAgentInstalled();
}

QStringList ModelManager::storedModels() {
    return trimmedPieces(Settings().inferenceModels().split(QLatin1Char(','), Qt::SkipEmptyParts));
}

// Status -1 marks a command that gave no exit status of its own: no binary, not started, timed out
// or skipped. In those cases the output holds the sentence to show instead of what the command
// printed.
QCoro::Task<ModelManager::CommandResult> ModelManager::run(QStringList arguments,
                                                           AgentCommandPolicy policy) {
    const auto binary = AgentSupervisor::locateBinary();
    if (!binary) co_return CommandResult{-1, binaryNotFound()};
    AgentCommand::Request request;
    request.program = *binary;
    // The timeout, the deadline rule and the kind are all worked out from the arguments, so they
    // must be read before the arguments are moved into the request below.
    request.timeout = policy.timeoutFor(arguments);
    request.outputExtendsDeadline = AgentCommandPolicy::progressExtends(arguments);
    request.termGrace = policy.termGrace;
    request.outputCap = policy.outputCap;
    request.kind = AgentCommandPolicy::kindOf(arguments);
    request.arguments = std::move(arguments);
    // Joined now because the request is moved away in the next step, while the skipped and
    // timed-out texts still need the command.
    const QString command = request.arguments.join(u' ');
    const AgentCommand::Outcome outcome = co_await AgentCommand::run(std::move(request));
    switch (outcome.kind) {
    case AgentCommand::Outcome::Kind::skipped:
        // The third field tells a caller that the command never ran because one was still under
        // way; refresh() waits on it, mutate() reports it as a failure.
        co_return CommandResult{-1, stillRunningText(command), true};
    case AgentCommand::Outcome::Kind::failedToStart:
        co_return CommandResult{-1, outcome.error};
    case AgentCommand::Outcome::Kind::timedOut:
        co_return CommandResult{-1, timedOutText(command)};
    case AgentCommand::Outcome::Kind::finished:
        break;
    }
    // Output that is not valid UTF-8 becomes an empty string, and callers then fall back to a text
    // with the exit status if the command failed.
    co_return CommandResult{outcome.status, Text::decodeUtf8(outcome.output).value_or(QString())};
}

// The temporary manager lives in the coroutine frame until the refresh is done. A listing that
// fails leaves its list empty, so the answer is then false.
QCoro::Task<bool> ModelManager::anyConfigured(AgentSupervisor* supervisor) {
    ModelManager manager(supervisor);
    co_await manager.refresh();
    co_return !manager.models().isEmpty();
}

// On the command route a failed listing sets the error and leaves the models as they were; a
// successful one replaces them and clears the error.
QCoro::Task<> ModelManager::refresh() {
    if (appManaged()) {
        setModels(storedModels());
        setError(std::nullopt);
        co_return;
    }
    // The manager may be destroyed while the coroutine is suspended, so this guard is checked
    // after each wait before a member is touched.
    QPointer self(this);
    CommandResult result = co_await run(listArguments);
    // The listing under way may have started before a change this one must show: wait for it
    // to end, then list again.
    while (self && result.skipped) {
        const QString kind = AgentCommandPolicy::kindOf(listArguments);
        // Polls until no listing runs. Another caller may start one before the next run() gets its
        // turn, which is why the outer loop tests for a skip again.
        while (self && AgentCommand::running(kind))
            co_await QCoro::sleepFor(m_policy.listingRecheck);
        if (!self) co_return;
        result = co_await run(listArguments);
    }
    if (!self) co_return;
    if (result.status != 0) {
        setError(result.output.isEmpty() ? listFailureText(result.status) : result.output);
        co_return;
    }
    setModels(trimmedPieces(Text::splitLines(result.output)));
    setError(std::nullopt);
}

// The NSID is taken by value: a reference could dangle once the coroutine suspends.
QCoro::Task<> ModelManager::add(QString nsid) {
    if (appManaged()) {
        co_await applyAppManaged(nsid, std::nullopt);
    } else {
        co_await mutate(modelsCommand(QStringLiteral("add"), nsid), nsid);
    }
}

QCoro::Task<> ModelManager::remove(QString nsid) {
    if (appManaged()) {
        co_await applyAppManaged(std::nullopt, nsid);
    } else {
        co_await mutate(modelsCommand(QStringLiteral("remove"), nsid), std::nullopt);
    }
}

// On the app-managed route this only stores and publishes the new list; unlike add() and remove()
// it neither restarts the agent nor sets busy or a load status.
QCoro::Task<> ModelManager::onboardingToggle(QString nsid) {
    if (appManaged()) {
        QStringList models = storedModels();
        const qsizetype index = models.indexOf(nsid);
        if (index >= 0)
            models.removeAt(index);
        else
            models.append(nsid);
        storeModels(models);
        setModels(models);
        co_return;
    }
    // Here the choice rests on the last published list, not on a new listing, so a refresh must
    // have come first for the toggle to go the right way.
    if (m_models.contains(nsid))
        co_await remove(nsid);
    else
        co_await add(nsid);
}

// `model` is the NSID whose load verdict is looked for in the output; remove() passes none, so its
// output is not classified. The failure is held back in a local because a successful refresh
// clears the error.
QCoro::Task<> ModelManager::mutate(QStringList arguments, std::optional<QString> model) {
    QPointer self(this);
    setBusy(true);
    setLoadStatus(std::nullopt);
    const CommandResult result = co_await run(std::move(arguments));
    if (!self) co_return;
    std::optional<QString> failure;
    if (result.status != 0)
        failure = result.output.isEmpty() ? commandFailureText(result.status) : result.output;
    else if (model)
        setLoadStatus(classifyCliOutput(result.output, *model));
    co_await refresh();
    if (!self) co_return;
    // After the listing, so that a failed command stays visible.
    if (failure) setError(failure);
    setBusy(false);
}

// Saves the list before the restart, since the restarted agent has to find the new one. Adding a
// model already listed does not duplicate it, and removing takes out all its occurrences.
QCoro::Task<> ModelManager::applyAppManaged(std::optional<QString> adding,
                                            std::optional<QString> removing) {
    QPointer self(this);
    setBusy(true);
    setLoadStatus(std::nullopt);
    QStringList models = storedModels();
    if (adding && !models.contains(*adding)) models.append(*adding);
    if (removing) models.removeAll(*removing);
    storeModels(models);
    // The agent reads the list only at launch: a running one restarts even when nothing
    // changed; one that is not running (paused, signed out) gets the list at its next start.
    if (QPointer supervisor = m_supervisor) {
        co_await supervisor->restartIfRunning();
        if (!self) co_return;
    }
    co_await refresh();
    if (!self) co_return;
    setBusy(false);
    // The supervisor may have gone during the waits above, so it is tested again before it is
    // asked whether it is serving.
    if (!adding || !m_supervisor) co_return;
    if (m_supervisor->isServing())
        watchLoad(*adding);
    else
        setLoadStatus(LoadStatus::waiting(*adding));
}

// Shows the pending text first, then lets the first matching chunk of agent output replace it. If
// the timeout comes first, the listener is removed and the pending text stays.
void ModelManager::watchLoad(const QString& nsid) {
    if (!m_supervisor) return;
    setLoadStatus(LoadStatus::pending(nsid));
    LoadWatchHub* hub = LoadWatchHub::of(m_supervisor);
    struct Watch {
        int id = -1;
        bool delivered = false;
    };
    // Shared by the listener and the timer, because the id is known only after add() returns, when
    // both closures must be able to see it.
    auto watch = std::make_shared<Watch>();
    auto deliver = [self = QPointer(this), hub = QPointer(hub),
                    watch](std::optional<LoadStatus> verdict) {
        // The verdict and the timeout can both arrive; the flag lets the first one through and
        // turns the later one into a no-op.
        if (watch->delivered) return;
        watch->delivered = true;
        if (hub) hub->remove(watch->id);
        if (self && verdict) self->setLoadStatus(verdict);
    };
    watch->id = hub->add([nsid, deliver](const QString& chunk) {
        if (auto verdict = classifyAgentLine(chunk, nsid)) deliver(verdict);
    });
    // Tied to the hub, not to this manager, so that the listener leaves even when the manager
    // has gone first.
    QTimer::singleShot(m_policy.loadWatchTimeout, hub, [deliver] { deliver(std::nullopt); });
}

// The member is set before the signals go out, so a slot that reads it back sees the new value.
// The signals are sent even when the value is the same; the three setters below work alike.
void ModelManager::setModels(QStringList value) {
    m_models = std::move(value);
    emit modelsChanged();
    emit changed();
}

void ModelManager::setBusy(bool value) {
    m_busy = value;
    emit busyChanged();
    emit changed();
}

void ModelManager::setError(std::optional<QString> value) {
    m_error = std::move(value);
    emit errorChanged();
    emit changed();
}

void ModelManager::setLoadStatus(std::optional<LoadStatus> value) {
    m_loadStatus = std::move(value);
    emit loadStatusChanged();
    emit changed();
}

// --- Load verdicts ---

QString ModelManager::LoadStatus::text() const {
    switch (kind) {
    case Kind::loaded:
        return QCoreApplication::translate("ModelManager", "✓ %1 loaded and serving.").arg(nsid);
    case Kind::failed:
        return QCoreApplication::translate(
                   "ModelManager",
                   "✗ %1 failed to load. Tarnix runs MLX-format models only "
                   "(mlx-community/… or another repo with MLX 4-bit weights); a stock "
                   "PyTorch repo won't load. See this machine on %2 for details.")
            .arg(nsid, consoleHost());
    case Kind::waiting:
        return QCoreApplication::translate("ModelManager",
                                           "Added %1. The agent isn't running now; the model "
                                           "loads when serving starts.")
            .arg(nsid);
    case Kind::pending:
        break;
    }
    return QCoreApplication::translate(
               "ModelManager",
               "Added %1. First-time downloads can take a minute — watch this machine "
               "on %2 to confirm it starts serving.")
        .arg(nsid, consoleHost());
}

// The order matters: a failure wins over a success reported in the same output, and both win over
// an unfinished load. With none of these phrases there is no verdict, and mutate() then shows no
// load status.
std::optional<ModelManager::LoadStatus> ModelManager::classifyCliOutput(const QString& output,
                                                                        const QString& nsid) {
    if (output.contains(QStringLiteral("✗ ") + nsid + QStringLiteral(" failed")))
        return LoadStatus::failed(nsid);
    if (output.contains(QStringLiteral("✓ ") + nsid + QStringLiteral(" loaded")))
        return LoadStatus::loaded(nsid);
    if (output.contains(QStringLiteral("did not finish loading")) ||
        output.contains(QStringLiteral("couldn't confirm")))
        return LoadStatus::pending(nsid);
    return std::nullopt;
}

// The NSID and a marker must stand in the same chunk. Chunks about other models give no verdict,
// so the watch goes on listening.
std::optional<ModelManager::LoadStatus> ModelManager::classifyAgentLine(const QString& chunk,
                                                                        const QString& nsid) {
    if (!chunk.contains(nsid)) return std::nullopt;
    if (chunk.contains(agentReadyMarker)) return LoadStatus::loaded(nsid);
    if (chunk.contains(agentFailedMarker)) return LoadStatus::failed(nsid);
    return std::nullopt;
}

// --- Catalog and memory fit ---

const QList<ModelManager::CatalogEntry>& ModelManager::catalog() {
    // Built once and kept for the life of the process, so references and pointers to its rows stay
    // valid. Where two rows need the same memory, their order here decides which comes first and
    // which is recommended.
    static const QList<CatalogEntry> rows = {
        {QStringLiteral("mlx-community/Qwen2.5-0.5B-Instruct-4bit"),
         QStringLiteral("Qwen 2.5 0.5B"), 4},
        {QStringLiteral("mlx-community/Qwen2.5-3B-Instruct-4bit"), QStringLiteral("Qwen 2.5 3B"),
         8},
        {QStringLiteral("mlx-community/gemma-3-4b-it-qat-4bit"), QStringLiteral("Gemma 3 4B"), 8},
        {QStringLiteral("mlx-community/Qwen2.5-7B-Instruct-4bit"), QStringLiteral("Qwen 2.5 7B"),
         16},
        {QStringLiteral("mlx-community/Qwen2.5-32B-Instruct-4bit"), QStringLiteral("Qwen 2.5 32B"),
         32},
        {QStringLiteral("mlx-community/Llama-3.3-70B-Instruct-4bit"),
         QStringLiteral("Llama 3.3 70B"), 64},
    };
    return rows;
}

namespace {

struct MemoryCache {
    ModelManager::MemoryQuery query = &MemorySize::physicalBytes;
    std::optional<int> ramGB;
};

MemoryCache& memoryCache() {
    static MemoryCache cache;
    return cache;
}

// A model outside the catalog counts as 0, so it adds nothing to the total in
// overprovisionWarning.
int minRamGBOf(const QString& nsid) {
    for (const auto& row : ModelManager::catalog())
        if (row.nsid == nsid) return row.minRamGB;
    return 0;
}

} // namespace

int ModelManager::deviceRamGB() {
    auto& cache = memoryCache();
    // The result is kept even when the query gave nothing and the value is 0, so the query runs
    // once until setMemoryQuery replaces it.
    if (!cache.ramGB) cache.ramGB = ramGBFromBytes(cache.query());
    return *cache.ramGB;
}

void ModelManager::setMemoryQuery(MemoryQuery query) {
    if (!query) query = &MemorySize::physicalBytes;
    // Replaces the query and the cached size together; otherwise the old query's answer would
    // still be returned.
    memoryCache() = MemoryCache{std::move(query), std::nullopt};
}

int ModelManager::ramGBFromBytes(std::optional<quint64> bytes) {
    if (!bytes) return 0;
    constexpr quint64 gib = quint64(1) << 30;
    // Rounds to the nearest GiB, halves up: 15.5 GiB gives 16, 15.4 gives 15. Testing the
    // remainder avoids adding half a GiB to the byte count, which could overflow.
    const quint64 rounded = *bytes / gib + (*bytes % gib >= gib / 2 ? 1 : 0);
    return static_cast<int>(std::min<quint64>(rounded, std::numeric_limits<int>::max()));
}

// Models that fit come first, largest need first, then the rest, smallest first. For 16 GB the
// needs run 16, 8, 8, 4, then 32, 64. An unknown size (below 1) keeps the catalog's order.
QList<ModelManager::CatalogEntry> ModelManager::catalogForDevice(int ramGB) {
    if (ramGB < 1) return catalog();
    QList<CatalogEntry> fitting;
    QList<CatalogEntry> others;
    for (const auto& row : catalog())
        (row.minRamGB <= ramGB ? fitting : others).append(row);
    std::stable_sort(fitting.begin(), fitting.end(),
                     [](const auto& a, const auto& b) { return a.minRamGB > b.minRamGB; });
    std::stable_sort(others.begin(), others.end(),
                     [](const auto& a, const auto& b) { return a.minRamGB < b.minRamGB; });
    return fitting + others;
}

std::optional<QString> ModelManager::recommendedNSID(int ramGB) {
    if (ramGB < 1) return std::nullopt;
    const CatalogEntry* best = nullptr;
    for (const auto& row : catalog()) {
        // The strict comparison keeps the earlier row on a tie: with 8 GB the Qwen 3B row is
        // chosen, not the Gemma row. Below 4 GB nothing fits and there is no recommendation.
        if (row.minRamGB <= ramGB && (!best || row.minRamGB > best->minRamGB)) best = &row;
    }
    return best ? std::optional(best->nsid) : std::nullopt;
}

ModelManager::FitNote ModelManager::fitNote(const CatalogEntry& entry, int ramGB) {
    // With the memory unknown, only the need is stated and the model counts as fitting.
    if (ramGB <= 0)
        return {QCoreApplication::translate("ModelManager", "needs ~%1GB").arg(entry.minRamGB),
                true};
    const PlatformWording& wording = PlatformWording::current();
    const bool fits = ramGB >= entry.minRamGB;
    return {(fits ? wording.fitsMemory : wording.exceedsMemory).arg(entry.minRamGB).arg(ramGB),
            fits};
}

// Adds up the needs hour by hour and compares the highest total with the memory. A 16 GB model
// without a window and a 32 GB one set for 22 to 6 peak at 48, so a 32 GB machine gets the warning
// and a 48 GB one does not.
std::optional<QString> ModelManager::overprovisionWarning(const QStringList& models,
                                                          const Schedules& schedules, int ramGB) {
    if (ramGB <= 0) return std::nullopt;
    int peak = -1;
    int peakHour = 0;
    for (int hour = 0; hour < 24; ++hour) {
        int total = 0;
        for (const auto& nsid : models) {
            const auto window = schedules.find(nsid);
            // A model without a window counts in all 24 hours.
            if (window == schedules.end() || window->second.covers(hour)) total += minRamGBOf(nsid);
        }
        // Strictly greater, so the first hour of the highest total is named. In a window from 22
        // to 6 that is hour 0, not 22. Starting at -1 makes hour 0 set the peak even when its
        // total is 0.
        if (total > peak) {
            peak = total;
            peakHour = hour;
        }
    }
    if (peak <= ramGB) return std::nullopt;
    return PlatformWording::current().overprovision.arg(hourLabel(peakHour), QString::number(peak),
                                                        QString::number(ramGB));
}

// --- Per-model schedules ---

bool ModelManager::Window::covers(int hour) const {
    // The end hour is not included: 9 to 17 covers 9 up to 16. When start is past end the window
    // runs over midnight, so 22 to 6 covers 22, 23 and 0 to 5. Equal hours would cover the whole
    // day, but loading and saving both drop such windows.
    if (start < end) return start <= hour && hour < end;
    return hour >= start || hour < end;
}

namespace {

bool isHour(int value) {
    return value >= 0 && value <= 23;
}

// A whole number in int range; anything else cannot be an hour.
std::optional<int> wholeNumber(const QJsonValue& value) {
    const auto number = JsonInteger::read(value);
    // The range is checked before narrowing to int. A value such as 25 still passes here;
    // loadSchedules drops it afterwards.
    if (!number || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*number);
}

// All or nothing: one entry that is not an object, or lacks a whole start or end, rejects the
// whole text.
std::optional<ModelManager::Schedules> decodeSchedules(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    ModelManager::Schedules schedules;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject()) return std::nullopt;
        const QJsonObject window = it.value().toObject();
        const auto start = wholeNumber(window.value(QStringLiteral("start")));
        const auto end = wholeNumber(window.value(QStringLiteral("end")));
        if (!start || !end) return std::nullopt;
        schedules[it.key()] = ModelManager::Window{*start, *end};
    }
    return schedules;
}

// Lets Qt do the quoting and escaping by writing a one-element array and cutting off its brackets:
// a"b becomes ["a\"b"] and then "a\"b".
QString jsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

ModelManager::Schedules ModelManager::loadSchedules() {
    const auto stored = Settings().inferenceModelsSchedules();
    if (!stored) return {};
    auto schedules = decodeSchedules(stored->toUtf8()).value_or(Schedules{});
    // Entries with an hour outside 0 to 23, or with equal hours, are dropped one by one while the
    // others are kept.
    std::erase_if(schedules, [](const auto& entry) {
        const Window& window = entry.second;
        return !isHour(window.start) || !isHour(window.end) || window.start == window.end;
    });
    return schedules;
}

void ModelManager::saveSchedules(const Schedules& schedules) {
    Schedules kept = schedules;
    std::erase_if(kept, [](const auto& entry) { return entry.second.start == entry.second.end; });
    UserDefaults store;
    // With no window left the key is removed, so an empty object is never stored.
    if (kept.empty())
        store.remove(Settings::Key::inferenceModelsSchedules);
    else
        store.setText(Settings::Key::inferenceModelsSchedules, encodeSchedules(kept));
}

std::optional<QString> ModelManager::modelSchedulesEnvJSON() {
    const Schedules schedules = loadSchedules();
    if (schedules.empty()) return std::nullopt;
    return encodeSchedules(schedules);
}

QString ModelManager::encodeSchedules(const Schedules& schedules) {
    QStringList members;
    for (const auto& [nsid, window] : schedules) {
        // Concatenated, not formatted: an NSID may itself hold "%1".
        members.append(jsonString(nsid) + QStringLiteral(":{\"start\":") +
                       QString::number(window.start) + QStringLiteral(",\"end\":") +
                       QString::number(window.end) + QLatin1Char('}'));
    }
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}
