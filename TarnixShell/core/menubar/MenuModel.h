#pragma once

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

// The status menu as data: greyed info lines, action items and separators, in order. The
// controller builds one from scratch on every change; a presenter renders it.
struct MenuModel {
    enum class Action {
        signIn,
        startServing,
        stopServing,
        restartServing,
        sendBugReport,
        checkUpdates,
        installUpdate,
        openMainWindow,
        quit,
    };

    struct Entry {
        enum class Kind { info, action, separator };
        Kind kind = Kind::separator;
        QString text;
        std::optional<Action> action;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    QList<Entry> entries;
    // One short phrase for what the machine is doing ("Serving"), for the icon's tooltip.
    QString status;

    void info(const QString& text) { entries.append({Entry::Kind::info, text, std::nullopt}); }
    void item(const QString& text, Action action) {
        entries.append({Entry::Kind::action, text, action});
    }
    void separator() { entries.append({Entry::Kind::separator, QString(), std::nullopt}); }

    // One line per entry: an info line as it reads, an action as "[text]", a separator as
    // "---". What the text presenter prints and what tests compare.
    QStringList lines() const;
    // "Tarnix — Serving", or just "Tarnix" without a status.
    QString tooltip() const;
    // The word that chooses an action in the terminal, whatever its place in the menu: the
    // command line's word where there is one ("pause", "resume", "bug-report").
    static QString key(Action action);
    // The action a typed word chooses: its key or the key's first letter ("p" for "pause");
    // restart has no letter of its own, as "r" resumes.
    static std::optional<Action> actionForKey(const QString& word);

    // The first action item with this text, if any.
    std::optional<Action> actionNamed(const QString& text) const;

    friend bool operator==(const MenuModel&, const MenuModel&) = default;
};
