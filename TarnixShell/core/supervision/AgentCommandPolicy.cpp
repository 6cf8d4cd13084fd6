#include "core/supervision/AgentCommandPolicy.h"

namespace {

const QString models = QStringLiteral("models");
const QString addKind = QStringLiteral("agent models add");

} // namespace

std::chrono::milliseconds AgentCommandPolicy::timeoutFor(const QStringList& arguments) const {
    const QString kind = kindOf(arguments);
    if (kind == u"agent active") return active;
    if (kind == u"agent pause" || kind == u"agent resume") return pauseResume;
    if (kind == u"agent models list") return modelsList;
    if (kind == addKind) return modelsAdd;
    if (kind == u"agent models remove") return modelsRemove;
    return other;
}

bool AgentCommandPolicy::progressExtends(const QStringList& arguments) {
    return kindOf(arguments) == addKind;
}

QString AgentCommandPolicy::kindOf(const QStringList& arguments) {
    // {"agent", "models", "add", "x"} gives "agent models add". Short lists are fine: value(1) is
    // then empty and mid() takes what there is.
    const qsizetype words = arguments.value(1) == models ? 3 : 2;
    return arguments.mid(0, words).join(u' ');
}
