/*
 * Bundles the callbacks through which the wizard reads and drives a model manager and the
 * supervisor; each forwards to the live object when called.
 */
#include "app/WelcomeSources.h"

#include "core/models/ModelManager.h"
#include "core/supervision/AgentSupervisor.h"

WelcomeView::Sources WelcomeSources::of(ModelManager& models, AgentSupervisor& agent) {
    // The lambdas copy these pointers, so both objects must outlive the sources.
    ModelManager* wizard = &models;
    AgentSupervisor* supervisor = &agent;
    WelcomeView::Sources s;
    s.models = [wizard] { return wizard->models(); };
    s.modelsBusy = [wizard] { return wizard->busy(); };
    s.modelsError = [wizard] { return wizard->error(); };
    s.refreshModels = [wizard] { return wizard->refresh(); };
    s.toggleModel = [wizard](QString nsid) { return wizard->onboardingToggle(nsid); };
    s.startAgent = [supervisor] { return supervisor->start(); };
    s.isServing = [supervisor] { return supervisor->isServing(); };
    s.applyMachineName = [supervisor] { return supervisor->applyMachineNameAndReconnect(); };
    s.observe = [wizard](std::function<void()> onChange) {
        // The manager is also the context, so the connection lasts as long as it does. Observing
        // twice makes two connections, and each change is then reported twice.
        QObject::connect(wizard, &ModelManager::changed, wizard, onChange);
    };
    return s;
}
