#pragma once

#include "core/menubar/MenuModel.h"
#include "core/onboarding/WelcomeView.h"

#include <functional>
#include <optional>
#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QString>

class AppState;
class TextPresenter;

// The welcome wizard in a terminal: the same steps as the window, printed as text, with its
// actions numbered and its fixed ones keyed ("(sign-in)"). While it is open the typed numbers
// and keys are its own, and commands still run; its last item closes it and gives the numbers
// back to the menu. The sign-in prints the approval link and code instead of
// opening a browser, the runtime install prints its progress line by line.
class TerminalWelcome : public QObject {
    Q_OBJECT
public:
    struct Texts {
        static inline const QString header = QStringLiteral("tarnix: welcome");
        static QString signInPrompt() {
            return QCoreApplication::translate("TerminalWelcome",
                                               "tarnix: sign in: open %1 and enter code %2");
        }
        static QString signInNoCode() {
            return QCoreApplication::translate("TerminalWelcome", "tarnix: sign in: open %1");
        }
        static QString signedIn() {
            return QCoreApplication::translate("TerminalWelcome", "tarnix: signed in as %1");
        }
        static QString signInFailed() {
            return QCoreApplication::translate("TerminalWelcome", "tarnix: sign-in failed: %1");
        }
        static QString runtimeProgress() {
            return QCoreApplication::translate("TerminalWelcome", "tarnix: runtime: %1");
        }
        static QString runtimeFailed() {
            return QCoreApplication::translate("TerminalWelcome", "tarnix: runtime failed: %1");
        }
        static QString runtimeInstalled() {
            return QCoreApplication::translate("TerminalWelcome", "tarnix: runtime installed");
        }
        static inline const QString closed = QStringLiteral("tarnix: welcome closed");
        static QString chooseNumber() {
            return QCoreApplication::translate("TerminalWelcome",
                                               "tarnix: type a number from 1 to %1");
        }
        static QString addModel() {
            return QCoreApplication::translate("TerminalWelcome", "Add %1");
        }
        static QString removeModel() {
            return QCoreApplication::translate("TerminalWelcome", "Remove %1");
        }
        static QString installing() {
            return QCoreApplication::translate("TerminalWelcome", "Installing the runtime\u2026");
        }
    };

    TerminalWelcome(TextPresenter& presenter, AppState& state, WelcomeView::Sources sources,
                    WelcomePolicy policy = {},
                    QString setupScript = VenvBootstrapper::standardScriptPath(),
                    QObject* parent = nullptr);
    ~TerminalWelcome() override;

    // Prints the wizard and takes the typed lines; opened by "Sign in", it starts signing in.
    void open(std::optional<MenuModel::Action> chosenBy = std::nullopt);
    bool isOpen() const { return m_open; }
    WelcomeView& view() { return *m_view; }

    void handleLine(const QString& line);

private:
    struct Item {
        QString text;
        std::function<void()> run;
        // The word that chooses it whatever its number; none for the models, which the
        // `models add ID` command names.
        QString key = {};
    };

    void close();
    void render(bool force);
    void reportEvents();
    QList<Item> items() const;
    QString block(const QList<Item>& items) const;

    TextPresenter& m_presenter;
    AppState& m_state;
    WelcomeView* m_view;
    bool m_open = false;
    QString m_printed;
    QList<Item> m_items;
    // What was last reported, to print each event once.
    std::optional<PairPrompt> m_prompt;
    bool m_signingIn = false;
    QString m_runtimeLine;
    bool m_runtimeInstalled = false;
};
