#include "platform/ToolRunner.h"

#include <QProcess>

ToolRunner::Result ToolRunner::run(const QString& program, const QStringList& arguments,
                                   Output output, std::chrono::milliseconds timeout) {
    QProcess process;
    switch (output) {
    case Output::Merged:
        process.setProcessChannelMode(QProcess::MergedChannels);
        break;
    case Output::StdoutOnly:
        process.setStandardErrorFile(QProcess::nullDevice());
        break;
    case Output::Discarded:
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        break;
    case Output::Forwarded:
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        break;
    }
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    Result result;
    if (!process.waitForStarted(static_cast<int>(timeout.count()))) {
        result.error = process.errorString();
        return result;
    }
    result.launched = true;
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        process.kill();
        process.waitForFinished(-1);
    }
    if (output == Output::Merged || output == Output::StdoutOnly)
        result.output = process.readAllStandardOutput();
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}
