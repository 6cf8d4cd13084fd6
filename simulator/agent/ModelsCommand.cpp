/*
 * Checks the verb and its argument count, then lists, adds or removes names in the stored model
 * list. Each change loads the whole list, edits it in memory and saves it back, and an unreadable
 * list stops the command before anything is overwritten. Loading a model is only simulated, from
 * its name.
 */
#include "ModelsCommand.h"

#include "ModelList.h"
#include "Output.h"

namespace {

// Wrong usage exits with 2, while a failure to read, change or write the list exits with 1.
constexpr int usageStatus = 2;

QString unreadableList() {
    return QStringLiteral("cannot read the model list at %1; fix or remove it first")
        .arg(ModelList::path());
}

// Commas and line breaks would split the name in the lists it travels through.
bool isUsableName(const QString& nsid) {
    return !nsid.trimmed().isEmpty() && !nsid.contains(u',') && !nsid.contains(u'\n') &&
           !nsid.contains(u'\r');
}

} // namespace

int ModelsCommand::run(const QStringList& arguments) {
    // With no arguments this is an empty string, which matches no verb and leads to the usage
    // text.
    const QString verb = arguments.value(0);
    if (verb == u"list" && arguments.size() == 1) return list();
    if (verb == u"add" && arguments.size() == 2) return add(arguments[1]);
    if (verb == u"remove" && arguments.size() == 2) return remove(arguments[1]);
    Output::error(QStringLiteral("usage: tarnix agent models list | add NSID | remove NSID"));
    return usageStatus;
}

bool ModelsCommand::loadsFail(const QString& nsid) {
    return nsid.contains(QStringLiteral("broken"), Qt::CaseInsensitive);
}

int ModelsCommand::list() {
    const auto models = ModelList::load();
    if (!models) {
        Output::error(unreadableList());
        return 1;
    }
    for (const QString& nsid : *models)
        Output::line(nsid);
    return 0;
}

int ModelsCommand::add(const QString& nsid) {
    if (!isUsableName(nsid)) {
        Output::error(QStringLiteral("\"%1\" is not a model id").arg(nsid));
        return usageStatus;
    }
    auto models = ModelList::load();
    if (!models) {
        Output::error(unreadableList());
        return 1;
    }
    // Adding a name twice keeps one entry, yet still saves and reports the load result again.
    if (!models->contains(nsid)) models->append(nsid);
    if (!ModelList::save(*models)) {
        Output::error(QStringLiteral("cannot write the model list at %1").arg(ModelList::path()));
        return 1;
    }
    // Like the real agent, a model that will not load stays configured: the owner removes it.
    if (loadsFail(nsid))
        Output::line(
            QStringLiteral("✗ %1 failed to load: weights are not in MLX format").arg(nsid));
    else
        Output::line(QStringLiteral("✓ %1 loaded").arg(nsid));
    return 0;
}

int ModelsCommand::remove(const QString& nsid) {
    auto models = ModelList::load();
    if (!models) {
        Output::error(unreadableList());
        return 1;
    }
    if (!models->contains(nsid)) {
        Output::error(QStringLiteral("model %1 is not configured").arg(nsid));
        return 1;
    }
    // Removes every copy, since a file edited by hand may hold the same name more than once.
    models->removeAll(nsid);
    if (!ModelList::save(*models)) {
        Output::error(QStringLiteral("cannot write the model list at %1").arg(ModelList::path()));
        return 1;
    }
    Output::line(QStringLiteral("removed %1").arg(nsid));
    return 0;
}
