#pragma once

#include <QStringList>

// `agent models list | add NSID | remove NSID` over the agent's own model list.
class ModelsCommand {
public:
    // The arguments after "models"; returns the exit status.
    static int run(const QStringList& arguments);

    // A name the simulation fails to load, as a model that is not in MLX format would.
    static bool loadsFail(const QString& nsid);

private:
    static int list();
    static int add(const QString& nsid);
    static int remove(const QString& nsid);
};
