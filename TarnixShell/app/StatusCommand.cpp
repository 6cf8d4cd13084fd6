/*
 * Prints the provider's status once and turns it into the exit code. The running copy is asked
 * first; when there is none, the report is built from the settings files and the state of the user
 * service. A copy that is there but gives no usable answer is an error, not a reason to fall back
 * on the files. Errors go to standard error, which leaves standard output to the report.
 */
#include "app/StatusCommand.h"

#include "core/base/Clock.h"
#include "core/base/Settings.h"
#include "core/menubar/StatusReport.h"
#include "platform/ServiceManager.h"
#include "platform/SingleInstance.h"
#include "platform/Translations.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <QCoreApplication>
#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "tarnix-shell: %s\n", qPrintable(message));
    return StatusCommand::errorCode;
}

// Without a running copy the agent runs only as the user service.
bool serviceRunning() {
    // A service that is not installed is not asked. An empty answer counts as not running, and
    // waitFor blocks here, running the event loop until the answer comes.
    const ServiceManager& service = ServiceManager::platform();
    if (!service.installed()) return false;
    return QCoro::waitFor(service.serving()).value_or(false);
}

// Returns nothing only after filling error, which run() relies on for its message.
std::optional<StatusReport> report(QString& error) {
    const SingleInstance::StatusAnswer answer = SingleInstance().queryStatus();
    switch (answer.outcome) {
    case SingleInstance::StatusAnswer::Outcome::nobody:
        return StatusCommand::fromFiles();
    case SingleInstance::StatusAnswer::Outcome::noAnswer:
        error = QCoreApplication::translate(
            "StatusCommand", "the running Tarnix Shell did not answer the status request");
        return std::nullopt;
    case SingleInstance::StatusAnswer::Outcome::timedOut:
        // The deadline is turned into fractional seconds and written in its shortest form, so 1500
        // ms would read 1.5, or 1,5 where the locale uses a decimal comma.
        error =
            QCoreApplication::translate(
                "StatusCommand", "the running Tarnix Shell did not answer the status request "
                                 "within %1 s")
                .arg(QLocale().toString(
                    std::chrono::duration<double>(SingleInstancePolicy().statusDeadline).count(),
                    'g', QLocale::FloatingPointShortest));
        return std::nullopt;
    case SingleInstance::StatusAnswer::Outcome::answered:
        break;
    }
    // Bytes that are not JSON give a null document, so they fail the object check just as an array
    // does, and both end in the same message as an object that cannot be decoded.
    const QJsonDocument document = QJsonDocument::fromJson(answer.document);
    auto decoded = document.isObject() ? StatusReport::fromJson(document.object()) : std::nullopt;
    if (!decoded)
        error = QCoreApplication::translate("StatusCommand",
                                            "the running Tarnix Shell sent an unreadable status");
    return decoded;
}

} // namespace

// Also the status source of a command run without a running copy. It may wait on the service
// manager, so an application object must exist.
StatusReport StatusCommand::fromFiles() {
    return StatusReport::build(StatusReport::fileInputs(
        serviceRunning(), Settings(), Clock::system(), QStringLiteral(TARNIX_VERSION)));
}

int StatusCommand::run(int argc, char** argv, bool json) {
    QCoreApplication app(argc, argv);
    Translations::install();
    QString error;
    const std::optional<StatusReport> status = report(error);
    if (!status) return fail(error);
    // The JSON form is one line ended here; the text form is written just as the report gives it.
    const QByteArray out =
        json ? QJsonDocument(status->toJson()).toJson(QJsonDocument::Compact) + '\n'
             : status->toText().toUtf8();
    // Output is buffered, so a full disk may show only at the flush; both steps are checked before
    // the status code is returned. A failed write gives the error code, whatever the status was.
    if (std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout) !=
            static_cast<size_t>(out.size()) ||
        std::fflush(stdout) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return status->exitCode();
}
