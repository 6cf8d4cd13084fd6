#pragma once

#include "core/menubar/StatusPresenter.h"

#include <optional>
#include <QCoroTask>
#include <QObject>

class QIODevice;

// The status menu for a machine without a system tray: every change of the menu or of the
// icon state is written as lines of text, menu actions are numbered, and a number typed on
// a line chooses that action (or answers the alert waiting for one; an empty line takes its
// default button, marked "(Return)"). A menu that did not
// change is not written again; a pulse of the dot is not an icon change.
class TextPresenter : public QObject, public StatusPresenter {
    Q_OBJECT
public:
    explicit TextPresenter(QIODevice& output, QObject* parent = nullptr);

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

    QIODevice& m_output;
    ActionHandler m_handler;
    std::optional<IconState> m_icon;
    std::optional<MenuModel> m_menu;
    QList<MenuModel::Action> m_numbered;
    int m_alertButtons = 0;
    int m_alertDefault = 0;
    std::optional<int> m_alertAnswer;
    bool m_inputEnded = false;
};
