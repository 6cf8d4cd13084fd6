/*
 * Exports the status to a file once as soon as the event loop runs and then on a repeating timer.
 * Each turn reads the path from the settings, fetches a new report from the source and hands both
 * to the file writer. The last failure's text is carried from turn to turn and decides whether a
 * failure is reported again.
 */
#include "core/menubar/MetricsExporter.h"

#include "core/menubar/MetricsTextfile.h"
#include "platform/SystemLog.h"

#include <QTimer>

namespace {

namespace Texts {
const char* const refusedSummary =
    QT_TRANSLATE_NOOP("MetricsExporter", "Tarnix didn’t write the metrics file");
const char* const refusedBody = QT_TRANSLATE_NOOP("MetricsExporter", "%1 was left alone: %2.");
} // namespace Texts

} // namespace

MetricsExporter::MetricsExporter(Source source, MetricsExportPolicy policy, Settings settings,
                                 NoticeSink* notices, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_settings(std::move(settings))
    , m_notices(notices)
    , m_timer(new QTimer(this)) {
    m_timer->setInterval(policy.interval);
    connect(m_timer, &QTimer::timeout, this, [this] { exportNow(); });
    m_timer->start();
    // Without this the first file would come only after a full interval, 30 s by default. The zero
    // delay also keeps the source from being called inside the constructor.
    QTimer::singleShot(0, this, [this] { exportNow(); });
}

bool MetricsExporter::exportNow() {
    const QString path =
        m_settings.store().text(Settings::Key::metricsTextfile).value_or(QString()).trimmed();
    if (path.isEmpty()) return false;
    const auto failure = MetricsTextfile::write(path, m_source());
    if (!failure) {
        // Forgetting the failure makes the same error count as new if it returns after a good
        // write.
        m_lastFailure.clear();
        return true;
    }
    const QString described = path + QStringLiteral(": ") + failure->reason;
    // Leaves before both the log and the notice, so a lasting error repeats neither.
    if (described == m_lastFailure) return false;
    m_lastFailure = described;
    SystemLog::warning("tarnix: could not write the metrics file %@", described);
    // A refusal needs the owner to move the file or fix the folder; the log alone goes unread.
    if (failure->kind == AtomicFile::Failure::Kind::refused && m_notices)
        m_notices->notify(
            {tr(Texts::refusedSummary), tr(Texts::refusedBody).arg(path, failure->reason)});
    return false;
}
