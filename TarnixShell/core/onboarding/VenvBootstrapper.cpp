/*
 * Runs the bundled setup script through sh as a child process and turns its output and exit status
 * into a state that all live bootstrappers share. Two function-local statics carry the sharing:
 * the list of live bootstrappers and the process in flight. bootstrap() waits for a process
 * already in flight; otherwise it publishes a running state, awaits runScript() and publishes the
 * outcome. While the script runs, its output handler publishes the newest line to the same list.
 * The statics have no lock, so everything here must stay on one thread.
 */
#include "core/onboarding/VenvBootstrapper.h"

#include "core/base/PlatformWording.h"
#include "core/base/ProcessGroup.h"
#include "core/base/Text.h"
#include "core/base/Utf8ChunkDecoder.h"
#include "platform/Paths.h"
#include "platform/ProcessEnded.h"
#include "platform/SystemLog.h"

#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

namespace {

const QString progressPrefix = QStringLiteral("==> ");
const QString scriptRelativePath =
    QStringLiteral("/../share/tarnix/scripts/bootstrap-python-venv.sh");
// Stands in for an exit status when there is none: the script did not start, or its process was
// destroyed before it ended.
const int launchFailedStatus = -1;

QList<VenvBootstrapper*>& bootstrappers() {
    static QList<VenvBootstrapper*> all;
    return all;
}

// The script in flight, a child of the bootstrapper that started it.
QPointer<QProcess>& inFlight() {
    // Becomes null by itself when the owner's destruction deletes the process, so a dead run never
    // blocks the next one.
    static QPointer<QProcess> process;
    return process;
}

} // namespace

QString VenvBootstrapper::failedText(int status) {
    return PlatformWording::current().setupFailed.arg(status);
}

QString VenvBootstrapper::standardScriptPath() {
    // cleanPath folds the "..": from /opt/tarnix/bin the result is under
    // /opt/tarnix/share/tarnix/scripts.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + scriptRelativePath);
}

QString VenvBootstrapper::runtimeDirectory() {
    return Paths::home() + QStringLiteral("/.tarnix/python");
}

bool VenvBootstrapper::runtimeInstalled() {
    const QFileInfo python(runtimeDirectory() + QStringLiteral("/bin/python"));
    // Both tests follow symbolic links, so a bin/python whose target is gone counts as not
    // installed.
    return python.isFile() && python.isExecutable();
}

std::optional<QString> VenvBootstrapper::progressLine(const QString& chunk) {
    const QStringList lines = Text::splitLines(chunk);
    // Searches from the end, so "==> Creating\n==> Installing pip\n\n" gives "Installing pip". A
    // chunk of blank lines gives nothing, and the caller keeps the line it has.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString trimmed = Text::trimSpacesAndTabs(*line);
        if (!trimmed.isEmpty()) return QString(trimmed).remove(progressPrefix);
    }
    return {};
}

VenvBootstrapper::VenvBootstrapper(QString scriptPath, QObject* parent)
    : QObject(parent)
    , m_scriptPath(std::move(scriptPath)) {
    // One made while an install runs shows it from the start.
    if (const QPointer<QProcess> running = inFlight()) {
        if (const auto* owner = qobject_cast<VenvBootstrapper*>(running->parent()))
            m_state = owner->m_state;
    }
    bootstrappers().append(this);
}

VenvBootstrapper::~VenvBootstrapper() {
    bootstrappers().removeOne(this);
    // QProcess's own teardown kills only the script, which would leave pip running alone.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
        ProcessGroup::kill(process);
}

void VenvBootstrapper::publish(const State& state) {
    // Loops over a copy, because a slot on stateChanged may create a bootstrapper and so append to
    // the list during the loop.
    for (VenvBootstrapper* each : QList(bootstrappers()))
        each->setState(state);
}

void VenvBootstrapper::setState(State state) {
    m_state = std::move(state);
    emit stateChanged();
}

std::optional<QString> VenvBootstrapper::bundledScript() const {
    if (!QFileInfo(m_scriptPath).isFile()) return {};
    return m_scriptPath;
}

QCoro::Task<> VenvBootstrapper::bootstrap() {
    QPointer self(this);
    if (const QPointer<QProcess> running = inFlight()) {
        co_await ProcessEnded{running.data()};
        // Its owner publishes the outcome; one gone with the script never will.
        if (self && !running && m_state.isRunning())
            setState(State::failed(failedText(launchFailedStatus)));
        co_return;
    }
    // The running state is published before the process is registered, so a slot that calls back
    // in at that moment is stopped here and not by the test above.
    if (m_state.isRunning()) co_return;
    const auto script = bundledScript();
    if (!script) {
        // Set on this bootstrapper alone: the script path is its own, and another may have one
        // that exists.
        setState(State::failed(missingScriptText()));
        co_return;
    }
    publish(State::running(startingText()));
    const int status = co_await runScript(*script);
    if (!self) co_return;
    publish(status == 0 ? State::done() : State::failed(failedText(status)));
}

QCoro::Task<int> VenvBootstrapper::runScript(QString script) {
    // Owned by the bootstrapper, so that quitting stops the install (the script leaves no
    // half-made runtime) instead of leaving it running alone.
    QPointer<QProcess> process = new QProcess(this);
    process->setProgram(Paths::tools().sh);
    process->setArguments({script});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both values replace inherited ones, so the script installs into the directory that
    // runtimeInstalled() later examines.
    environment.insert(QStringLiteral("HOME"), Paths::home());
    environment.insert(QStringLiteral("TARNIX_PYTHON_VENV"), runtimeDirectory());
    process->setProcessEnvironment(environment);
    // Error output joins standard output, so the one handler below logs and shows both.
    process->setProcessChannelMode(QProcess::MergedChannels);
    ProcessGroup::lead(*process);

    QProcess* child = process.data();
    // One decoder serves all reads of the run, because a read can stop inside a character: the two
    // bytes of "é" may arrive separately.
    auto decoder = std::make_shared<Utf8ChunkDecoder>();
    QPointer self(this);
    QObject::connect(child, &QProcess::readyReadStandardOutput, child, [child, decoder, self] {
        const auto text = decoder->decode(child->readAllStandardOutput());
        if (!text || text->isEmpty()) return;
        SystemLog::lines(QStringLiteral("tarnix venv: "), *text);
        const auto line = progressLine(*text);
        // Output that arrives after the run has ended never overwrites its outcome.
        if (line && self && self->m_state.isRunning()) publish(State::running(*line));
    });

    inFlight() = process;
    process->start();
    // A failed start reports at once; waiting on the signal alone would never resume.
    if (!process->waitForStarted(-1)) {
        // Cleared before returning, or the next request would wait for a process that never ran.
        inFlight() = nullptr;
        process->deleteLater();
        co_return launchFailedStatus;
    }
    co_await ProcessEnded{child};
    // Compared first, so that a newer run registered in the meantime stays registered.
    if (inFlight() == process) inFlight() = nullptr;
    if (!process) co_return launchFailedStatus;
    QObject::disconnect(child, &QProcess::readyReadStandardOutput, nullptr, nullptr);
    const int status = process->exitCode();
    process->deleteLater();
    co_return status;
}
