#pragma once

#include "core/base/Settings.h"
#include "core/menubar/StatusReport.h"
#include "platform/NoticeSink.h"

#include <chrono>
#include <functional>
#include <QObject>
#include <QString>

class QTimer;

struct MetricsExportPolicy {
    std::chrono::milliseconds interval{30000};
};

// Writes the status as a Prometheus text file every interval while the owner names a file in
// the settings ("metricsTextfile", an absolute path); off while the key is absent or empty.
// The setting is read at each turn, so a change applies without a restart. A failure is
// logged once until the path or the error changes, not on every turn; a path refused as unsafe
// is also shown to the owner once, as a notice.
class MetricsExporter : public QObject {
    Q_OBJECT
public:
    using Source = std::function<StatusReport()>;

    MetricsExporter(Source source, MetricsExportPolicy policy = {}, Settings settings = Settings(),
                    NoticeSink* notices = nullptr, QObject* parent = nullptr);

    // One turn: writes when a file is set. Whether a file was written.
    bool exportNow();

private:
    Source m_source;
    Settings m_settings;
    NoticeSink* m_notices;
    QTimer* m_timer;
    QString m_lastFailure;
};
