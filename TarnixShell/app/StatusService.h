#pragma once

#include "core/menubar/StatusReport.h"

#include <QObject>

class AppDelegate;
class MetricsExporter;
class NoticeSink;
class SingleInstance;

// The running copy's status for scripts and fleets: the answer to a status request on the
// single-instance socket, and the metrics text file when the owner asked for one.
class StatusService : public QObject {
    Q_OBJECT
public:
    // `notices` shows the owner what the metrics file refused.
    StatusService(AppDelegate& delegate, SingleInstance& instance, NoticeSink& notices,
                  QObject* parent = nullptr);

    StatusReport report() const;

private:
    AppDelegate& m_delegate;
    MetricsExporter* m_metrics;
};
