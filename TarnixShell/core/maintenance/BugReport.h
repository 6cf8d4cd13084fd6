#pragma once

#include <chrono>
#include <functional>
#include <optional>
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

    // Runs "agent diag" with only HOME in its environment, without blocking; the path it
    // prints, trimmed. None also while another diagnostic is still running.
    static QCoro::Task<std::optional<QString>> generateBugReportBundle(BugReportConfig config);

    // None when no bundle could be built; the bundle's absolute "file://" URL when it could not
    // be uploaded; otherwise the console's ticket id. The bundle file is always kept.
    static QCoro::Task<std::optional<QString>> sendBugReport(std::optional<QString> note,
                                                             BugReportConfig config);
};
