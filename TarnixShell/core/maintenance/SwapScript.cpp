/*
 * Builds a shell script that waits for the running app to exit, swaps in the new copy and starts
 * the program again.
 */
#include "core/maintenance/SwapScript.h"

namespace SwapScript {

// A quote inside closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
QString quote(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

namespace {

// A shell function `running` that succeeds while the process is there. Signal 0 alone also
// reaches a process that has exited but is not yet reaped, which may be never.
QString runningTest(const QString& pidText, const QByteArray& startTime) {
    if (startTime.isEmpty())
        return QStringLiteral("running() { kill -0 %1 2>/dev/null; }\n").arg(pidText);
    // The command name in stat may hold spaces, so the text is cut after its last ") ". Then $1 is
    // the state and ${20} the start time, which tells a reused pid apart.
    return QStringLiteral("running() {\n"
                          "  stat=$(cat /proc/%1/stat 2>/dev/null) || return 1\n"
                          "  set -- ${stat##*') '}\n"
                          "  [ \"$1\" != Z ] && [ \"${20}\" = %2 ]\n"
                          "}\n")
        .arg(pidText, quote(QString::fromLatin1(startTime)));
}

} // namespace

QString text(qint64 pid, const QByteArray& startTime, const QString& install, const QString& newApp,
             const QString& workDir) {
    const QString pidText = QString::number(pid);
    const QString target = quote(install);
    const QString staged = quote(install + QStringLiteral(".new"));
    const QString program = quote(install + QLatin1Char('/') + relaunchProgram);
    // The old folder is removed only once the copy beside it is complete; the program is started
    // even if copying failed.
    return QStringLiteral("#!/bin/sh\n"
                          "# wait for the running app (pid %1) to exit\n"
                          "%2"
                          "while running; do sleep 0.3; done\n"
                          "rm -rf %3 && mkdir -p \"$(dirname %4)\" && cp -R %5 %3 &&\n"
                          "  rm -rf %4 && mv %3 %4\n"
                          "nohup %6 </dev/null >/dev/null 2>&1 &\n"
                          "rm -rf %7")
        .arg(pidText, runningTest(pidText, startTime), staged, target, quote(newApp), program,
             quote(workDir));
}

} // namespace SwapScript
