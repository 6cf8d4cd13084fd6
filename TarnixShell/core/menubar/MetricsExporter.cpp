/*
 * A repeating timer drives turns that read the path, ask the source for a report and pass both to
 * the textfile writer, remembering the last failure between turns.
 */
#include "core/menubar/MetricsExporter.h"

#include "core/menubar/MetricsTextfile.h"
#include "platform/SystemLog.h"

#include <QTimer>

MetricsExporter::MetricsExporter(Source source, MetricsExportPolicy policy, Settings settings,
                                 QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_settings(std::move(settings))
    , m_timer(new QTimer(this)) {
    m_timer->setInterval(policy.interval);
    connect(m_timer, &QTimer::timeout, this, [this] { exportNow(); });
    m_timer->start();
    // The repeating timer first fires after a full interval; this queues an earlier turn for when
    // the event loop runs.
    QTimer::singleShot(0, this, [this] { exportNow(); });
}

bool MetricsExporter::exportNow() {
    const QString path =
        m_settings.store().text(Settings::Key::metricsTextfile).value_or(QString()).trimmed();
    if (path.isEmpty()) return false;
    const auto failure = MetricsTextfile::write(path, m_source());
    if (!failure) {
        // Forgetting the failure lets the same error be logged again if it returns after a
        // success.
        m_lastFailure.clear();
        return true;
    }
    const QString described = path + QStringLiteral(": ") + *failure;
    if (described != m_lastFailure)
        SystemLog::log("tarnix: could not write the metrics file %@", described);
    m_lastFailure = described;
    return false;
}
