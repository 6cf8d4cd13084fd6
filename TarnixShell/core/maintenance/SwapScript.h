#pragma once

#include <QString>

// The small shell script that replaces the installed application once it has quit, then starts
// the new copy. Every path is passed as one single-quoted shell word, so quotes, dollar signs
// and backquotes in a path stay plain text.
namespace SwapScript {

// The program inside an installation that is started again after the swap.
inline const QString relaunchProgram = QStringLiteral("bin/tarnix-shell");

// Wraps text in single quotes for a POSIX shell; a single quote inside becomes '\''.
QString quote(const QString& text);

// Waits for the process `pid` that started at `startTime` (ProcessTable::startTime) to exit,
// copies `newApp` next to `install` and swaps it into place (the old
// installation is only removed once the copy is complete), starts the new copy detached and
// removes `workDir`. A process that has exited counts as gone even while its parent has not
// reaped it, and so does another process that took its id; without a start time the wait
// falls back to the id alone.
QString text(qint64 pid, const QByteArray& startTime, const QString& install, const QString& newApp,
             const QString& workDir);

} // namespace SwapScript
