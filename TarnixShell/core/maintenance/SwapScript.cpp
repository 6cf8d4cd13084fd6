/*
 * Builds the swap script as text; running it is left to the caller.
 */
#include "core/maintenance/SwapScript.h"

namespace SwapScript {

QString quote(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString text(qint64 pid, const QString& install, const QString& newApp, const QString& workDir) {
    const QString pidText = QString::number(pid);
    const QString target = quote(install);
    const QString staged = quote(install + QStringLiteral(".new"));
    const QString program = quote(install + QLatin1Char('/') + relaunchProgram);
    // This form of arg fills all places in one pass, so a "%1" inside a path stays as it is. Copy
    // and swap are chained with &&: if copying fails, the old installation stays and the nohup
    // line starts that one again.
    return QStringLiteral("#!/bin/sh\n"
                          "# wait for the running app (pid %1) to exit\n"
                          "while kill -0 %1 2>/dev/null; do sleep 0.3; done\n"
                          "rm -rf %2 && mkdir -p \"$(dirname %3)\" && cp -R %4 %2 &&\n"
                          "  rm -rf %3 && mv %2 %3\n"
                          "nohup %5 </dev/null >/dev/null 2>&1 &\n"
                          "rm -rf %6")
        .arg(pidText, staged, target, quote(newApp), program, quote(workDir));
}

} // namespace SwapScript
