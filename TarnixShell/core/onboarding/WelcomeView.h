#pragma once

#include "core/base/Clock.h"
#include "core/base/PlatformWording.h"
#include "core/base/Settings.h"
#include "core/menubar/MachineState.h"
#include "core/onboarding/PairPrompt.h"
#include "core/onboarding/VenvBootstrapper.h"

#include <chrono>
#include <functional>
#include <optional>
#include <QCoreApplication>
#include <QCoroTask>
#include <QObject>
#include <QStringList>

class AppState;
class QTimer;

struct WelcomePolicy {
    std::chrono::milliseconds refreshInterval{3000};
};

// The welcome wizard's content: four steps (sign in, choose a model, set up the runtime,
// start serving) and the machine's name, all recomputed from live sources that are polled
// while the window is on screen. The window only renders what this model derives.
class WelcomeView : public QObject {
    Q_OBJECT
public:
    // The model manager and the supervisor as the wizard uses them.
    struct Sources {
        std::function<QStringList()> models;
        std::function<bool()> modelsBusy;
        std::function<std::optional<QString>()> modelsError;
        std::function<QCoro::Task<>()> refreshModels;
        // Adds the model when it is not configured, removes it when it is.
        std::function<QCoro::Task<>(QString nsid)> toggleModel;
        std::function<QCoro::Task<>()> startAgent;
        std::function<bool()> isServing;
        std::function<QCoro::Task<>()> applyMachineName;
        // Optional: registers the callback to run whenever the models, busy flag or error
        // change, so the window re-renders while a model command runs.
        std::function<void(std::function<void()> onChange)> observe;
    };

    struct Texts {
        static QString title() {
            return QCoreApplication::translate("WelcomeView", "Welcome to Tarnix");
        }
        static QString subtitle() { return PlatformWording::current().welcomeSubtitle; }
        static QString nameHeading() {
            return QCoreApplication::translate("WelcomeView", "Name this machine");
        }
        static QString nameHelp() { return PlatformWording::current().nameHelp; }
        static QString namePlaceholder() {
            return PlatformWording::current().machineNamePlaceholder;
        }
        static QString approveInBrowser() { return PlatformWording::current().approveInBrowser; }
        static QString openApprovalPage() {
            return QCoreApplication::translate("WelcomeView", "Open approval page");
        }
        static QString browserFailed() {
            return QCoreApplication::translate("WelcomeView",
                                               "Couldn\u2019t open a browser here. Open this link "
                                               "on any device and enter the code:");
        }
        static QString copyLink() {
            return QCoreApplication::translate("WelcomeView", "Copy link");
        }
        // %1: why, as a whole sentence.
        static QString pairError() {
            return QCoreApplication::translate("WelcomeView",
                                               "Couldn't finish pairing. %1 Click \u201cSign in "
                                               "with ATProto\u201d to try again.");
        }
        // %1: why, in a few words.
        static QString signInLastError() {
            return QCoreApplication::translate(
                "WelcomeView", "Sign-in didn\u2019t finish (%1) \u2014 open Tarnix to retry.");
        }
        static QString manageModels() {
            return QCoreApplication::translate("WelcomeView", "Manage all models\u2026");
        }
        static QString retryRuntime() {
            return QCoreApplication::translate("WelcomeView", "Retry runtime setup");
        }
        static QString installRuntime() {
            return QCoreApplication::translate("WelcomeView", "Install the runtime (~280 MB)");
        }
        static QString removeModel() {
            return QCoreApplication::translate("WelcomeView", "Remove this model");
        }
        static QString serving() {
            return QCoreApplication::translate(
                "WelcomeView", "Serving \u2014 answering requests and earning credits.");
        }
        static QString runtimePendingServe() {
            return QCoreApplication::translate(
                "WelcomeView", "Ready to serve as soon as the runtime finishes installing.");
        }
        static QString runtimeFailedServe() {
            return QCoreApplication::translate(
                "WelcomeView",
                "Your model needs the runtime \u2014 retry its setup above, then serve.");
        }
        static QString pausedServe() {
            return QCoreApplication::translate(
                "WelcomeView",
                "Stopped from the console \u2014 resume serving from the Tarnix menu.");
        }
        static QString ownerPausedServe() {
            return QCoreApplication::translate(
                "WelcomeView", "Paused by you \u2014 resume serving from the Tarnix menu.");
        }
        static QString heldServe() {
            return QCoreApplication::translate("WelcomeView",
                                               "Set up \u2014 paused (%1); serving resumes %2.");
        }
        static QString provisioningServe() {
            return QCoreApplication::translate("WelcomeView",
                                               "Provisioning a model\u2026 (not earning yet)");
        }
        static QString downloadingServe() {
            return QCoreApplication::translate(
                "WelcomeView",
                "Provisioning\u2026 downloading model (%1 MB) \u2014 not earning yet.");
        }
        static QString provisionFailedServe() {
            return QCoreApplication::translate(
                "WelcomeView", "Provisioning failed \u2014 not serving. The Status tab shows why.");
        }
        static QString idleServe() {
            return QCoreApplication::translate("WelcomeView",
                                               "Set up \u2014 idle until %1 (scheduled).");
        }
        static QString startServe() {
            return QCoreApplication::translate("WelcomeView",
                                               "Connect to the network and begin earning credits.");
        }
        static QString allSet() { return PlatformWording::current().allSet; }
    };

    struct Step {
        int number = 0;
        QString title;
        QString description;
        bool done = false;
        bool active = false;
        double opacity() const { return done || active ? 1.0 : 0.55; }
        friend bool operator==(const Step&, const Step&) = default;
    };

    struct MenuEntry {
        QString nsid;
        QString title;
        bool enabled = true;
        friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
    };

    // What step 3 shows below its description.
    struct RuntimeArea {
        enum class Kind { none, progress, failure, install };
        Kind kind = Kind::none;
        QString text; // progress: "Installing… " + line; failure: the failure text
        bool installEnabled = false;
    };

    WelcomeView(AppState& state, Sources sources, std::function<void()> openModels,
                std::function<void()> close, WelcomePolicy policy = {},
                QString setupScript = VenvBootstrapper::standardScriptPath(),
                QObject* parent = nullptr);
    ~WelcomeView() override;

    // The machine's pretty name, else its host name, else the platform's placeholder name; spaces
    // and tabs trimmed.
    static QString suggestedMachineName();
    static QString suggestedMachineName(const QString& prettyName, const QString& hostName);
    // The catalog label of a model, or the identifier itself.
    static QString shortLabel(const QString& nsid);

    AppState& state() const { return m_state; }
    VenvBootstrapper& venv() { return m_venv; }
    bool signingIn() const { return m_signingIn; }
    bool startingServe() const { return m_startingServe; }
    bool venvInstalled() const { return m_venvInstalled; }
    bool autoKickedRuntime() const { return m_autoKickedRuntime; }
    const std::optional<PairPrompt>& pairPrompt() const { return m_pairPrompt; }
    const std::optional<QString>& pairError() const { return m_pairError; }
    // The browser could not be opened on the approval link of the current sign-in.
    bool browserFailed() const { return m_browserFailed; }
    // Where the approval link goes: the browser (the default), or nowhere when the owner
    // reads it from a terminal.
    void setOpensBrowser(bool opens) { m_opensBrowser = opens; }
    QString machineName() const;
    void setMachineName(const QString& name);

    // Derived values.
    bool signedIn() const;
    QStringList models() const;
    bool allDone() const;
    // Step 4 is done exactly when the machine serves by the menu's rules and the chosen models
    // can run: a runtime that failed to install leaves it undone.
    bool serveDone() const;
    bool canServe() const;
    QString signInButtonTitle() const;
    QList<Step> steps() const;
    // Step 1 while signing in with a prompt: the bold place ("http://host:port/devices/new")
    // of the "Didn't open? Visit " line, or none when the prompt has no code.
    std::optional<QString> approvalPlace() const;
    // The whole approval link of the prompt, a relative one resolved against the console.
    std::optional<QUrl> approvalLink() const;
    bool signInSpinner() const { return m_signingIn && !m_pairPrompt; }
    QString modelMenuTitle() const;
    bool modelMenuEnabled() const;
    // The chosen models' remove buttons: not while a model change is applied.
    bool modelRemoveEnabled() const;
    QList<MenuEntry> modelMenu() const;
    std::optional<QString> modelsError() const;
    RuntimeArea runtimeArea() const;
    bool serveButtonVisible() const;
    QString serveButtonTitle() const;
    bool serveButtonEnabled() const;
    QString footerButtonTitle() const;

    // Actions. The synchronous ones start one task each and return.
    void appear();
    void disappear();
    void signIn();
    void runBootstrap();
    void startServing();
    void chooseModel(const QString& nsid);
    void removeModel(const QString& nsid);
    void openApprovalPage();
    void openModels();
    void submitMachineName();
    void finish();
    QCoro::Task<> refresh();

    // Where "now" comes from for the schedule and the provision status.
    void setClock(const Clock& clock) { m_clock = &clock; }

signals:
    void changed();

private:
    QCoro::Task<> signInTask();
    QCoro::Task<> bootstrapTask();
    QCoro::Task<> startServingTask();
    QCoro::Task<> toggleTask(QString nsid);
    void setSigningIn(bool value);
    void setStartingServe(bool value);
    void setVenvInstalled(bool value);
    void setPairPrompt(std::optional<PairPrompt> value);
    void setPairError(std::optional<QString> value);
    void setBrowserFailed(bool value);
    MachineState activity() const;
    QString serveDescription() const;

    AppState& m_state;
    Sources m_sources;
    std::function<void()> m_openModels;
    std::function<void()> m_close;
    Settings m_settings;
    const Clock* m_clock = &Clock::system();
    // A child, not a member: the install it runs ends with it, and a task resumed by that end
    // must already find this view gone.
    VenvBootstrapper& m_venv;
    QTimer* m_timer;

    bool m_signingIn = false;
    bool m_startingServe = false;
    bool m_venvInstalled = false;
    bool m_autoKickedRuntime = false;
    std::optional<PairPrompt> m_pairPrompt;
    std::optional<QString> m_pairError;
    bool m_browserFailed = false;
    bool m_opensBrowser = true;
};
