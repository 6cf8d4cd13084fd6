#pragma once

#include "core/menubar/NumberedChoice.h"
#include "core/menubar/StatusPresenter.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <QCoroTask>
#include <QObject>

class QIODevice;
class SerialGate;

// The status menu for a machine without a system tray: every change of the menu or of the
// icon state is written as lines of text, menu actions are numbered and carry a key that does
// not move ("(pause)"), and a number or a key typed on a line chooses that action (or a number
// answers the alert waiting for one, one question at a time; an empty line takes its default
// button, marked "(Return)"). A number typed just after the list changed on its own is refused when
// it now names another item (see NumberedChoice). Other words are commands, for the command
// handler. Only what the owner would see change is written: a menu whose items all stand where they
// were gets just its changed lines ("tarnix: menu · Earnings (24h): 5 credits"), an unchanged one
// nothing, and a pulse of the dot is not an icon change.
//
// A window here is text too: its opener prints it and may take over the typed lines (its own
// numbered items) until it lets go; meanwhile menu changes wait and the latest menu is
// written again when the lines return to it. Without an opener a window needs a display.
class TextPresenter : public QObject, public StatusPresenter {
    Q_OBJECT
public:
    // `chosenBy` is the menu action whose choice opened the window, if any.
    using WindowOpener = std::function<void(std::optional<MenuModel::Action> chosenBy)>;
    // Takes one typed line.
    using LineTaker = std::function<void(const QString& line)>;

    explicit TextPresenter(QIODevice& output, const Clock& clock = Clock::system(),
                           NumberedChoicePolicy policy = {}, QObject* parent = nullptr);
    ~TextPresenter() override;

    void setWindowOpener(AppWindow window, WindowOpener opener);
    void takeInput(LineTaker taker);
    // The typed numbers choose menu actions again.
    void releaseInput();
    bool inputTaken() const { return static_cast<bool>(m_taker); }
    // Writes lines of text between the menus, for windows shown here.
    void print(const QString& text) { write(text); }
    // The numbered items a window printed, and a number typed for them (see NumberedChoice).
    void printedNumbers(QStringList items) { m_choice.printed(std::move(items)); }
    NumberedChoice::Result chooseNumber(int number) { return m_choice.choose(number); }
    // Takes the typed lines that are neither numbers nor menu keys.
    void setCommandHandler(LineTaker handler) { m_commandHandler = std::move(handler); }
    // Runs a typed line that is a command; false when it is none (or nothing runs commands).
    bool runCommand(const QString& typed);

    void setActionHandler(ActionHandler handler) override { m_handler = std::move(handler); }
    void showIcon(IconState state, bool phase) override;
    void showMenu(const MenuModel& menu) override;
    QCoro::Task<int> alert(Alert alert) override;
    void activate() override {}
    void openUrl(const QUrl& url) override;
    void showWindow(AppWindow window) override;
    void terminate() override;

    // One line of input from the owner.
    void handleLine(const QString& line);
    // No more input: a waiting alert takes its last (cancelling) button.
    void endOfInput();

signals:
    void alertAnswered();

private:
    void write(const QString& text);
    void writeMenu(const MenuModel& menu);
    // Only lines without a choice changed since the menu was printed: writes those and is true.
    bool writeChangedLines(const MenuModel& menu);
    // A key of the menu as shown, or a command: true when the line was one.
    bool takeWord(const QString& typed);

    QIODevice& m_output;
    ActionHandler m_handler;
    std::optional<IconState> m_icon;
    std::optional<MenuModel> m_menu;
    // The menu as the owner last saw it, its changed lines included.
    std::optional<MenuModel> m_printedMenu;
    QList<MenuModel::Action> m_numbered;
    NumberedChoice m_choice;
    std::unique_ptr<SerialGate> m_questions;
    LineTaker m_commandHandler;
    int m_alertButtons = 0;
    int m_alertDefault = 0;
    std::optional<int> m_alertAnswer;
    bool m_inputEnded = false;
    std::map<AppWindow, WindowOpener> m_openers;
    LineTaker m_taker;
    std::optional<MenuModel::Action> m_choosing;
};
