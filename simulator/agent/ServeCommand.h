#pragma once

#include "ConsoleClient.h"
#include "ServeConfig.h"
#include "SimTimings.h"

#include <memory>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <vector>

// `agent serve`: loads the configured models (a simulated download per model, reported in
// provision-status.json), serves simulated jobs inside the serving hours, follows the console's
// serve switch and standing, and runs until SIGINT or SIGTERM.
class ServeCommand : public QObject {
    Q_OBJECT
public:
    // The arguments after "serve"; returns the exit status.
    static int run(const QStringList& arguments);

    ServeCommand(ServeConfig config, SimTimings timings);
    ~ServeCommand() override;
    int exec();

private:
    enum class ModelState { Waiting, Provisioning, Ready, Failed };
    struct Model {
        QString nsid;
        ModelState state = ModelState::Waiting;
    };

    void review();
    QStringList wantedModels(int hour, bool& outsideHours) const;
    void provisionNext();
    void provisionStep();
    void finishProvisioning(Model& model);
    void writeProvisionStatus(const QString& phase, const QString& nsid,
                              const QString& fault = {}) const;
    void settleProvisionStatus() const;
    Model* find(const QString& nsid);
    void serveJob();
    void pollConsole();
    void applySwitch(const ConsoleClient::Reply& reply);
    void applyStanding(const ConsoleClient::Reply& reply);
    ConsoleClient* console();
    void noteConsoleProblem(const QString& problem);
    void shutDown();

    ServeConfig m_config;
    SimTimings m_timings;
    std::vector<Model> m_models;
    QString m_provisioning;
    int m_provisionStep = 0;
    int m_nextJob = 0;
    int m_pollsInFlight = 0;
    bool m_paused = false;
    bool m_outsideHours = false;
    QString m_consoleProblem;
    std::unique_ptr<ConsoleClient> m_console;
    QString m_consoleKey;
    QTimer m_provisionTimer;
    QTimer m_jobTimer;
    QTimer m_pollTimer;
};
