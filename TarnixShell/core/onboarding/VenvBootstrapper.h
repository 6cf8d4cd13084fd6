#pragma once

#include <optional>
#include <QCoreApplication>
#include <QCoroTask>
#include <QObject>
#include <QString>

// Installs the Python runtime that real models need by running the bundled setup script once
// on request, and publishes its progress as a one-line state. Main thread only. There is one
// install at a time in the process: every bootstrapper shows the one in flight, and a request
// made while it runs joins it rather than starting the script again under it.
class VenvBootstrapper : public QObject {
    Q_OBJECT
public:
    struct State {
        enum class Kind { idle, running, done, failed };
        Kind kind = Kind::idle;
        QString text; // running: the latest progress line; failed: the text for the owner

        static State idle() { return {}; }
        static State running(QString text) { return {Kind::running, std::move(text)}; }
        static State done() { return {Kind::done, {}}; }
        static State failed(QString text) { return {Kind::failed, std::move(text)}; }
        bool isRunning() const { return kind == Kind::running; }

        friend bool operator==(const State&, const State&) = default;
    };

    static QString startingText() {
        return QCoreApplication::translate("VenvBootstrapper", "Starting\u2026");
    }
    static QString missingScriptText() {
        return QCoreApplication::translate("VenvBootstrapper",
                                           "Setup script missing from the app bundle.");
    }
    static QString failedText(int status);

    // The script installed with the application: share/tarnix/scripts beside its bin folder.
    static QString standardScriptPath();
    // ~/.tarnix/python, handed to the script as TARNIX_PYTHON_VENV.
    static QString runtimeDirectory();
    // The callers' installed test: the runtime's bin/python is an executable file.
    static bool runtimeInstalled();
    // The line a chunk of script output shows: its last non-blank line without "==> ".
    static std::optional<QString> progressLine(const QString& chunk);

    explicit VenvBootstrapper(QString scriptPath = standardScriptPath(), QObject* parent = nullptr);
    ~VenvBootstrapper() override;

    const State& state() const { return m_state; }
    void setState(State state);

    // Runs the script, or joins the run in flight; returns when it has ended, with the outcome
    // left in `state`.
    QCoro::Task<> bootstrap();

signals:
    void stateChanged();

private:
    std::optional<QString> bundledScript() const;
    // Sets the state of every bootstrapper, so that each view shows the one install.
    static void publish(const State& state);
    QCoro::Task<int> runScript(QString script);

    QString m_scriptPath;
    State m_state;
};
