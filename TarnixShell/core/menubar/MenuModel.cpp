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
