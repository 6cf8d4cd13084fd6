/*
 * Runs a simulated serving agent on the Qt event loop. The static entry point reads the advisor
 * address and hands over to exec, which reviews the models, polls the console once and then lets
 * two repeating timers drive the work until a stop signal. Both timers call review first, so
 * m_models follows the hour and the model list before a job is served or the console is asked.
 * Models go one at a time from Waiting through Provisioning to Ready or Failed, with
 * m_provisioning naming the one in progress. No job is served while m_paused or m_outsideHours is
 * set.
 */
#include "ServeCommand.h"

#include "AgentHome.h"
#include "AgentLog.h"
#include "AgentSession.h"
#include "ModelList.h"
#include "ModelsCommand.h"
#include "Output.h"
#include "StopSignals.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int provisionSteps = 5;
constexpr quint64 bytesPerStep = 30ull * 1024 * 1024;
constexpr int usageStatus = 2;

const QString readyMarker = QStringLiteral("inference subprocess engine ready");
const QString failedMarker = QStringLiteral("inference engine load failed");

QString provisionStatusPath() {
    return AgentHome::file(QStringLiteral("provision-status.json"));
}
QString lastServedPath() {
    return AgentHome::file(QStringLiteral("last-served-at"));
}
QString badStandingPath() {
    return AgentHome::file(QStringLiteral("bad-standing-at"));
}

// The same text goes to standard output and into the status file, so both give one reason for a
// failed load.
QString faultOf(const QString& nsid) {
    return QStringLiteral("%1: weights are not in MLX format").arg(nsid);
}

// The time is in UTC and the newline is part of the result: it is the whole of last-served-at and
// the first line of bad-standing-at.
QByteArray timestampLine() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + '\n';
}

} // namespace

int ServeCommand::run(const QStringList& arguments) {
    // The environment gives the default and an argument overrides it; if --advisor is repeated,
    // the last one wins. A final --advisor with no value after it matches neither form and ends in
    // the usage error.
    QString advisor = qEnvironmentVariable("TARNIX_ADVISOR");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--advisor" && i + 1 < arguments.size()) {
            advisor = arguments[++i];
        } else if (arguments[i].startsWith(QStringLiteral("--advisor="))) {
            // "--advisor=" is 10 characters long, so mid(10) keeps what follows the equals sign,
            // which may be empty and is then refused below.
            advisor = arguments[i].mid(10);
        } else {
            Output::error(QStringLiteral("usage: tarnix agent serve --advisor URL"));
            return usageStatus;
        }
    }
    if (advisor.trimmed().isEmpty()) {
        Output::error(QStringLiteral("tarnix agent serve needs --advisor URL (or TARNIX_ADVISOR)"));
        return usageStatus;
    }
    ServeCommand command(ServeConfig::fromEnvironment(advisor), SimTimings::fromEnvironment());
    return command.exec();
}

ServeCommand::ServeCommand(ServeConfig config, SimTimings timings)
    : m_config(std::move(config))
    , m_timings(timings) {
    // The whole download time is split evenly over the steps: the default 4000 ms gives a tick
    // every 800 ms.
    m_provisionTimer.setInterval(static_cast<int>(m_timings.provision.count() / provisionSteps));
    m_jobTimer.setInterval(static_cast<int>(m_timings.jobInterval.count()));
    m_pollTimer.setInterval(static_cast<int>(m_timings.poll.count()));
    connect(&m_provisionTimer, &QTimer::timeout, this, &ServeCommand::provisionStep);
    connect(&m_jobTimer, &QTimer::timeout, this, [this] {
        review();
        serveJob();
    });
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        review();
        pollConsole();
    });
}

ServeCommand::~ServeCommand() = default;

int ServeCommand::exec() {
    // The handlers are installed only for the length of this call. A signal that arrives before
    // the event loop starts waits as a byte in the socket and is acted on once the loop runs.
    StopSignals stopSignals;
    int stopSignal = 0;
    connect(&stopSignals, &StopSignals::stopRequested, this, [&stopSignal](int number) {
        stopSignal = number;
        QCoreApplication::quit();
    });
    AgentLog::info(QStringLiteral("serving with advisor %1").arg(m_config.advisor));
    if (!m_config.machineLabel.isEmpty())
        AgentLog::info(QStringLiteral("machine label: %1").arg(m_config.machineLabel));
    if (!m_config.pythonVenv.isEmpty() &&
        !QFileInfo(m_config.pythonVenv + QStringLiteral("/bin/python")).isExecutable())
        AgentLog::info(QStringLiteral("no Python runtime at %1; simulated engines need none")
                           .arg(m_config.pythonVenv));
    if (!AgentHome::ensureDir(AgentHome::stateDir()))
        AgentLog::warn(QStringLiteral("cannot create %1").arg(AgentHome::stateDir()));
    // Both run once by hand so that the first download and the first console answer need not wait
    // for a timer interval. The provision timer is not started below because provisionNext starts
    // it when there is something to load.
    review();
    pollConsole();
    m_jobTimer.start();
    m_pollTimer.start();
    QCoreApplication::exec();
    shutDown();
    AgentLog::info(QStringLiteral("stopped by signal %1").arg(stopSignal));
    return 0;
}

void ServeCommand::shutDown() {
    m_provisionTimer.stop();
    m_jobTimer.stop();
    m_pollTimer.stop();
    // A download cut short must not leave the application showing it for an hour.
    m_provisioning.clear();
    // This must come after m_provisioning is cleared, since settling does nothing while a download
    // is marked as in progress. A failed load stays reported after the stop; otherwise the file is
    // removed.
    settleProvisionStatus();
    m_console.reset();
}

// Narrows the models in three stages: the global hours can empty the list, then the configured
// list or the agent's own list is taken, then each model's schedule is applied. A model without a
// schedule is wanted at any hour the global window allows. outsideHours is set on every path, so
// the caller can tell a closed window from an empty list.
QStringList ServeCommand::wantedModels(int hour, bool& outsideHours) const {
    outsideHours = m_config.hours && !m_config.hours->contains(hour);
    if (outsideHours) return {};
    QStringList configured;
    if (m_config.models) {
        configured = *m_config.models;
    } else if (const auto own = ModelList::load()) {
        // Joining and parsing again gives the agent's own list the same trimming and removal of
        // duplicates as the environment variable gets.
        configured = ServeConfig::parseModelList(own->join(u','));
    } else {
        // An unreadable list keeps what is loaded rather than unloading everything.
        for (const Model& model : m_models)
            configured << model.nsid;
    }
    QStringList wanted;
    for (const QString& nsid : configured) {
        const auto schedule = m_config.schedules.find(nsid);
        if (schedule == m_config.schedules.end() || schedule->second.contains(hour)) wanted << nsid;
    }
    return wanted;
}

// Brings m_models in line with the wanted list: drops what is no longer wanted, adds new names as
// Waiting and starts a download if none is running. A Failed model stays in the list and is not
// retried until it has been dropped and wanted again, for instance after its schedule closes and
// reopens.
void ServeCommand::review() {
    const int hour = m_timings.currentHour();
    bool outsideHours = false;
    const QStringList wanted = wantedModels(hour, outsideHours);
    // Logged only on a change, because this runs on each tick of two timers.
    if (outsideHours != m_outsideHours) {
        m_outsideHours = outsideHours;
        AgentLog::info(outsideHours ? QStringLiteral("outside serving hours: serving nothing")
                                    : QStringLiteral("inside serving hours"));
    }
    bool dropped = false;
    for (auto it = m_models.begin(); it != m_models.end();) {
        if (wanted.contains(it->nsid)) {
            ++it;
            continue;
        }
        AgentLog::info(QStringLiteral("%1: unloaded").arg(it->nsid));
        // Dropping the model being downloaded must also free the slot, or provisionNext would keep
        // returning early.
        if (it->nsid == m_provisioning) {
            m_provisionTimer.stop();
            m_provisioning.clear();
        }
        it = m_models.erase(it);
        dropped = true;
    }
    for (const QString& nsid : wanted) {
        if (!find(nsid)) m_models.push_back({nsid, ModelState::Waiting});
    }
    // The dropped model may be the one the status file tells of. If another download is still
    // running, its status is left alone.
    if (dropped) settleProvisionStatus();
    provisionNext();
}

// The pointer goes into m_models, so it must not be kept across an insertion or a removal there.
ServeCommand::Model* ServeCommand::find(const QString& nsid) {
    const auto it = std::find_if(m_models.begin(), m_models.end(),
                                 [&](const Model& model) { return model.nsid == nsid; });
    return it == m_models.end() ? nullptr : &*it;
}

// Starts the first Waiting model in list order, and only if nothing else is being provisioned. The
// timer is repeating, so provisionStep has to stop it.
void ServeCommand::provisionNext() {
    if (!m_provisioning.isEmpty()) return;
    for (Model& model : m_models) {
        if (model.state != ModelState::Waiting) continue;
        model.state = ModelState::Provisioning;
        m_provisioning = model.nsid;
        // Reset before the status is written, because the reported byte count is worked out from
        // it.
        m_provisionStep = 0;
        AgentLog::info(QStringLiteral("%1: provisioning").arg(model.nsid));
        writeProvisionStatus(QStringLiteral("provisioning"), model.nsid);
        m_provisionTimer.start();
        return;
    }
}

// One tick of the simulated download. With 5 steps, ticks 1 to 4 rewrite the status with a growing
// byte count and tick 5 finishes the model and starts the next.
void ServeCommand::provisionStep() {
    Model* model = find(m_provisioning);
    if (!model) {
        m_provisionTimer.stop();
        m_provisioning.clear();
        provisionNext();
        return;
    }
    if (++m_provisionStep < provisionSteps) {
        writeProvisionStatus(QStringLiteral("provisioning"), model->nsid);
        return;
    }
    m_provisionTimer.stop();
    // Cleared before finishProvisioning, whose call to settle the status file would otherwise
    // return at once and leave the file saying "provisioning".
    m_provisioning.clear();
    finishProvisioning(*model);
    provisionNext();
}

void ServeCommand::finishProvisioning(Model& model) {
    const bool failed = ModelsCommand::loadsFail(model.nsid);
    model.state = failed ? ModelState::Failed : ModelState::Ready;
    // The status file is settled before the line that announces the outcome.
    settleProvisionStatus();
    if (failed) {
        Output::line(
            QStringLiteral("model %1: %2: %3").arg(model.nsid, failedMarker, faultOf(model.nsid)));
        AgentLog::warn(QStringLiteral("%1: %2").arg(model.nsid, failedMarker));
    } else {
        Output::line(QStringLiteral("model %1: %2").arg(model.nsid, readyMarker));
        AgentLog::info(QStringLiteral("%1: ready").arg(model.nsid));
    }
}

// The count starts one step up, so the first report is 1 x 30 MiB = 31457280 bytes rather than
// zero, and the fourth tick reports 150 MiB. The fault object is present only when there is a
// fault text.
void ServeCommand::writeProvisionStatus(const QString& phase, const QString& nsid,
                                        const QString& fault) const {
    QJsonObject status{{QStringLiteral("phase"), phase},
                       {QStringLiteral("model"), nsid},
                       {QStringLiteral("bytesDownloaded"),
                        static_cast<qint64>(bytesPerStep * (m_provisionStep + 1))}};
    if (!fault.isEmpty())
        status.insert(QStringLiteral("fault"), QJsonObject{{QStringLiteral("message"), fault}});
    if (!AgentHome::writeAtomically(provisionStatusPath(),
                                    QJsonDocument(status).toJson(QJsonDocument::Compact)))
        AgentLog::warn(QStringLiteral("cannot write %1").arg(provisionStatusPath()));
}

// Once nothing downloads, the status file tells of a failed load, or goes.
void ServeCommand::settleProvisionStatus() const {
    if (!m_provisioning.isEmpty()) return;
    // With several failed models, the first in list order is the one reported.
    const auto failed = std::find_if(m_models.begin(), m_models.end(), [](const Model& model) {
        return model.state == ModelState::Failed;
    });
    if (failed == m_models.end())
        AgentHome::remove(provisionStatusPath());
    else
        writeProvisionStatus(QStringLiteral("failed"), failed->nsid, faultOf(failed->nsid));
}

// Serves one pretend job: picks a ready model, records the time locally and, if there is a
// console, reports the credits. Without a session the job still counts and is still logged.
void ServeCommand::serveJob() {
    if (m_paused || m_outsideHours) return;
    QStringList ready;
    for (const Model& model : m_models) {
        if (model.state == ModelState::Ready) ready << model.nsid;
    }
    if (ready.isEmpty()) return;
    // Takes turns over the models that are ready now: with two of them, counts 0, 1, 2 give the
    // first, the second, the first. The list is rebuilt for each job, so the turn can shift when a
    // model comes or goes. The empty check above keeps the divisor from being zero.
    const QString nsid = ready[m_nextJob++ % ready.size()];
    if (!AgentHome::writeAtomically(lastServedPath(), timestampLine()))
        AgentLog::warn(QStringLiteral("cannot write %1").arg(lastServedPath()));
    AgentLog::info(QStringLiteral("%1: served a job").arg(nsid));
    if (ConsoleClient* client = console()) {
        const QJsonObject body{{QStringLiteral("model"), nsid},
                               {QStringLiteral("credits"), m_timings.creditsPerJob}};
        client->post(QStringLiteral("/api/agent/served"), body, [this](const auto& reply) {
            if (!reply.ok()) noteConsoleProblem(reply.errorDetail());
        });
    }
}

// Loads the session afresh on each call, so signing in, signing out or changing account takes
// effect without a restart. Returns null when there is no key or no usable address. The client
// stays owned by m_console and may be replaced by the next call, so callers should not store the
// pointer.
ConsoleClient* ServeCommand::console() {
    const auto session = AgentSession::load();
    if (!session || session->apiKey.isEmpty()) {
        m_console.reset();
        return nullptr;
    }
    // The address saved in the session wins over the one from the environment.
    const QString base = session->apiBase.isEmpty() ? m_config.console : session->apiBase;
    if (!ConsoleClient::isUsableBase(base)) {
        noteConsoleProblem(QStringLiteral("no usable console address (\"%1\")").arg(base));
        m_console.reset();
        return nullptr;
    }
    // Address and key together identify the client; a change in either builds a new one and starts
    // the count of pending polls again.
    const QString key = base + u'\n' + session->apiKey;
    if (!m_console || key != m_consoleKey) {
        m_console = std::make_unique<ConsoleClient>(base, session->apiKey);
        m_consoleKey = key;
        m_pollsInFlight = 0;
    }
    return m_console.get();
}

// Logs a problem only when it differs from the last one, so a console that stays down does not
// fill the log. An empty text logs nothing but clears the memory, so the same problem is logged
// again if it returns after a good answer.
void ServeCommand::noteConsoleProblem(const QString& problem) {
    if (problem == m_consoleProblem) return;
    m_consoleProblem = problem;
    if (!problem.isEmpty()) AgentLog::warn(QStringLiteral("console: %1").arg(problem));
}

void ServeCommand::pollConsole() {
    ConsoleClient* client = console();
    if (!client) {
        // Without a console nothing can pause this machine.
        if (m_paused) AgentLog::info(QStringLiteral("no session: serving is no longer paused"));
        m_paused = false;
        return;
    }
    // Skips this round while either answer of the last one is pending, so slow replies do not pile
    // up requests.
    if (m_pollsInFlight > 0) return;
    m_pollsInFlight = 2;
    client->get(QStringLiteral("/api/agent/serve"), [this](const auto& reply) {
        // Counted down before the reply is looked at, so a failed answer also frees the next poll.
        --m_pollsInFlight;
        applySwitch(reply);
    });
    client->get(QStringLiteral("/api/agent/standing"), [this](const auto& reply) {
        --m_pollsInFlight;
        applyStanding(reply);
    });
}

// Changes m_paused only on a good answer with one of the two known words. After an error the last
// known state stays in force, so a console outage neither pauses nor resumes serving.
void ServeCommand::applySwitch(const ConsoleClient::Reply& reply) {
    if (!reply.ok()) {
        noteConsoleProblem(reply.errorDetail());
        return;
    }
    const QString state = reply.json().value(QStringLiteral("state")).toString();
    if (state != u"paused" && state != u"serving") {
        noteConsoleProblem(QStringLiteral("unexpected serve switch answer"));
        return;
    }
    noteConsoleProblem({});
    const bool paused = state == u"paused";
    if (paused != m_paused)
        AgentLog::info(paused ? QStringLiteral("paused from the console")
                              : QStringLiteral("resumed from the console"));
    m_paused = paused;
}

// Mirrors the console's standing into a file: bad standing writes it, good standing removes it,
// and an error or an answer without a boolean leaves it as it is.
void ServeCommand::applyStanding(const ConsoleClient::Reply& reply) {
    if (!reply.ok()) {
        noteConsoleProblem(reply.errorDetail());
        return;
    }
    const QJsonObject standing = reply.json();
    const QJsonValue bad = standing.value(QStringLiteral("badStanding"));
    if (!bad.isBool()) {
        noteConsoleProblem(QStringLiteral("unexpected standing answer"));
        return;
    }
    if (!bad.toBool()) {
        AgentHome::remove(badStandingPath());
        return;
    }
    // First line: when it was seen; second line: the reason code the application shows.
    QByteArray content = timestampLine();
    // simplified turns inner line breaks into single spaces, which keeps the reason on one line of
    // the file.
    const QString reason = standing.value(QStringLiteral("reason")).toString().simplified();
    if (!reason.isEmpty()) content += reason.toUtf8() + '\n';
    if (!AgentHome::writeAtomically(badStandingPath(), content))
        AgentLog::warn(QStringLiteral("cannot write %1").arg(badStandingPath()));
}
