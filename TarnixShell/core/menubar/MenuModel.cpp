/*
 * Puts the status menu into words for a terminal and turns typed words back into actions. The key
 * table and the lookup by word work as a pair: the lookup asks the table for each action's word,
 * so a word is spelled in one place only. Neither depends on what a menu currently holds, whereas
 * the lookup by item text searches the entries of the menu it is called on.
 */
#include "core/menubar/MenuModel.h"

#include <QCoreApplication>

QStringList MenuModel::lines() const {
    QStringList out;
    for (const Entry& entry : entries) {
        switch (entry.kind) {
        case Entry::Kind::info:
            out.append(entry.text);
            break;
        case Entry::Kind::action:
            out.append(QStringLiteral("[%1]").arg(entry.text));
            break;
        case Entry::Kind::separator:
            out.append(QStringLiteral("---"));
            break;
        }
    }
    return out;
}

QString MenuModel::key(Action action) {
    switch (action) {
    case Action::signIn:
        return QStringLiteral("sign-in");
    case Action::startServing:
        return QStringLiteral("resume");
    case Action::stopServing:
        return QStringLiteral("pause");
    case Action::restartServing:
        return QStringLiteral("restart");
    case Action::sendBugReport:
        return QStringLiteral("bug-report");
    case Action::checkUpdates:
        return QStringLiteral("check");
    case Action::installUpdate:
        return QStringLiteral("update");
    case Action::openMainWindow:
        return QStringLiteral("open");
    case Action::quit:
        return QStringLiteral("quit");
    }
    // Without a default label in the switch, a compiler can warn when a new action has no word
    // here.
    return {};
}

std::optional<MenuModel::Action> MenuModel::actionForKey(const QString& word) {
    // An action has to be in this list as well as in key(), or no typed word can choose it.
    for (const Action action : {Action::signIn, Action::startServing, Action::stopServing,
                                Action::restartServing, Action::sendBugReport, Action::checkUpdates,
                                Action::installUpdate, Action::openMainWindow, Action::quit}) {
        const QString name = key(action);
        if (word == name) return action;
        // The size check keeps an empty word from choosing sign-in, since any name starts with the
        // empty string. It also limits short forms to one letter: "p" pauses, but "pa" matches
        // nothing.
        if (action != Action::restartServing && word.size() == 1 && name.startsWith(word))
            return action;
    }
    return std::nullopt;
}

std::optional<MenuModel::Action> MenuModel::actionNamed(const QString& text) const {
    for (const Entry& entry : entries)
        if (entry.kind == Entry::Kind::action && entry.text == text) return entry.action;
    return std::nullopt;
}

QString MenuModel::tooltip() const {
    const QString name = QStringLiteral("Tarnix");
    return status.isEmpty()
               ? name
               : QCoreApplication::translate("MenuModel", "Tarnix \u2014 %1").arg(status);
}
