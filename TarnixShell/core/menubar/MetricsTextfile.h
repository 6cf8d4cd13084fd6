#pragma once

#include "core/menubar/StatusReport.h"
#include "platform/AtomicFile.h"

#include <optional>
#include <QByteArray>
#include <QString>

// The status as a Prometheus text file for node exporter's textfile collector, so a fleet is
// scraped with the tools its owner already runs. Same figures as the status report, no
// credential, and no handle or DID either: a label would spread them to every dashboard.
class MetricsTextfile {
public:
    static QByteArray format(const StatusReport& report);

    // Written to a new file in the same folder and renamed into place, so the collector never
    // reads half a file. The textfile folder is often shared (/tmp, a group's folder): a link
    // at the name is never followed, only a regular file is replaced, and a folder others can
    // write is refused unless sticky, and then only for a file of ours (or none yet). The path
    // must be absolute; why it failed, if it did.
    static std::optional<AtomicFile::Failure> write(const QString& path,
                                                    const StatusReport& report);
};
