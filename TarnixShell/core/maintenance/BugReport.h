#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <QCoreApplication>
#include <QCoroTask>
#include <QString>

// Where the agent executable is, if anywhere.
using BinaryLocator = std::function<std::optional<QString>()>;

struct BugReportConfig {
    BinaryLocator locateBinary;
    // A diagnostic still running by then is killed.
    std::chrono::milliseconds diagTimeout{120000};
    std::chrono::milliseconds uploadTimeout{30000};
    std::chrono::milliseconds uploadDeadline{std::chrono::minutes(5)};
    // A diagnostic bundle is logs and state, compressed; anything larger is not sent.
    qint64 maxBundleBytes = 64 * 1024 * 1024;
};

// Diagnostic bug reports: the agent builds a gzip bundle on disk and the application uploads
// it to the console with the owner's key.
class BugReport {
public:
    static inline const QString fileUrlScheme = QStringLiteral("file://");

    // A bundle's path, a ticket id or a file URL; or none, and why, in words for the owner.
    struct Outcome {
        std::optional<QString> value;
        QString failure;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    // Why no bundle was made, each naming what happened to the diagnostic.
    struct Texts {
        static QString agentNotFound() {
            return QCoreApplication::translate(
                "BugReport", "The Tarnix agent binary wasn't found. Try reinstalling.");
        }
        static QString couldNotStart() {
            return QCoreApplication::translate(
                "BugReport", "The Tarnix agent couldn't be started (%1). Try reinstalling.");
        }
        static QString alreadyRunning() {
            return QCoreApplication::translate(
                "BugReport", "A diagnostic is already running. Try again when it has finished.");
        }
        static QString timedOut() {
            return QCoreApplication::translate(
                "BugReport", "The agent's diagnostic gave no answer within %1 s and was stopped.");
        }
        static QString exitStatus() {
            return QCoreApplication::translate(
                "BugReport", "The agent's diagnostic failed with exit status %1.");
        }
        static QString crashed() {
            return QCoreApplication::translate(
                "BugReport", "The agent's diagnostic stopped abnormally (crashed or was killed).");
        }
        static QString noOutput() {
            return QCoreApplication::translate(
                "BugReport", "The agent's diagnostic finished without naming a bundle.");
        }
        static QString notText() {
            return QCoreApplication::translate(
                "BugReport", "The agent's diagnostic printed something that is not a file path.");
        }
    };

    // Runs "agent diag" with only HOME in its environment, without blocking; the path it
    // prints, trimmed. None also while another diagnostic is still running.
    static QCoro::Task<Outcome> generateBugReportBundle(BugReportConfig config);

    // None (with why) when no bundle could be built; the bundle's absolute "file://" URL when it
    // could not be uploaded; otherwise the console's ticket id. The bundle file is always kept.
    static QCoro::Task<Outcome> sendBugReport(std::optional<QString> note, BugReportConfig config);
};
