#pragma once

#include "core/menubar/StatusReport.h"

#include <optional>
#include <QByteArray>
#include <QString>

// The status as a Prometheus text file for node exporter's textfile collector, so a fleet is
// scraped with the tools its owner already runs. Same figures as the status report, no
// credential, and no handle or DID either: a label would spread them to every dashboard.
class MetricsTextfile {
public:
    static QByteArray format(const StatusReport& report);

    // Written to a temporary file in the same folder and renamed into place, so the collector
    // never reads half a file. The path must be absolute; why it failed, if it did.
    static std::optional<QString> write(const QString& path, const StatusReport& report);
};
