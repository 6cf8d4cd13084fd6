/*
 * Formats a status report as gauges in the Prometheus text format and replaces the named file with
 * the result. A small writer gathers the text, putting the help and type lines before a gauge's
 * samples. A metric with several labelled series is therefore built as one string first and added
 * in a single call, so its header appears once.
 */
#include "core/menubar/MetricsTextfile.h"

#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace {

// Label values escape the backslash, the double quote and the line feed.
QString labelValue(const QString& value) {
    QString escaped = value;
    // The backslash has to go first, or this step would double the ones the next two add. The
    // value a"b becomes a\"b; with the backslash last it would become a\\"b, where the quote ends
    // the label early.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return escaped;
}

class Writer {
public:
    // The sample must be whole lines, each ending in a line feed, because the next gauge's help
    // line is appended straight after it.
    void gauge(const char* name, const char* help, const QString& sample) {
        m_text += QStringLiteral("# HELP %1 %2\n# TYPE %1 gauge\n")
                      .arg(QLatin1String(name), QString::fromUtf8(help));
        m_text += sample;
    }
    void gauge(const char* name, const char* help, qint64 value) {
        gauge(name, help, QStringLiteral("%1 %2\n").arg(QLatin1String(name)).arg(value));
    }
    QByteArray bytes() const { return m_text.toUtf8(); }

private:
    QString m_text;
};

} // namespace

QByteArray MetricsTextfile::format(const StatusReport& report) {
    Writer out;
    out.gauge("tarnix_serving", "1 while this machine serves and earns credits, else 0.",
              report.serving ? 1 : 0);
    // Each known state gets a line, so a state that was just left reads 0 at the next write
    // instead of vanishing. With three states, one line reads 1 and two read 0.
    QString states;
    for (const QString& state : StatusReport::State::all())
        states += QStringLiteral("tarnix_state{state=\"%1\"} %2\n")
                      .arg(labelValue(state))
                      .arg(state == report.state ? 1 : 0);
    out.gauge("tarnix_state", "The serving state: 1 for the current one, 0 for the others.",
              states);
    out.gauge("tarnix_signed_in", "1 while a provider identity is signed in.",
              report.handle ? 1 : 0);
    out.gauge("tarnix_agent_running", "1 while the agent process runs.",
              report.agentRunning ? 1 : 0);
    // A gauge: the run of unexpected exits starts again at 0 after a healthy run.
    out.gauge("tarnix_agent_crash_loop_exits",
              "Unexpected agent exits in the current crash loop, 0 when there is none.",
              report.crashLoopCount);
    // Earnings and balance are left out when the report has none, so an unknown figure is not
    // mistaken for a real 0.
    if (report.earnings24h)
        out.gauge("tarnix_earnings_24h_credits", "Credits earned in the last 24 hours.",
                  *report.earnings24h);
    if (report.balance)
        out.gauge("tarnix_balance_credits", "Credit balance of the account.", *report.balance);
    out.gauge("tarnix_models_configured", "Models this machine is set to serve.",
              report.models.size());
    // One series per model: a name given twice would be a duplicate sample the scrape refuses.
    QStringList names = report.models;
    names.removeDuplicates();
    QString models;
    for (const QString& model : names)
        models +=
            QStringLiteral("tarnix_model_configured{model=\"%1\"} 1\n").arg(labelValue(model));
    // With no models this would write a help and type header without a sample, so the metric is
    // left out.
    if (!models.isEmpty())
        out.gauge("tarnix_model_configured", "1 for each model this machine is set to serve.",
                  models);
    // Both labels are filled by one arg call, so a "%2" inside the first version would stay as
    // text and not be replaced by the second.
    out.gauge("tarnix_info", "Versions of the application and the agent, always 1.",
              QStringLiteral("tarnix_info{app_version=\"%1\",agent_version=\"%2\"} 1\n")
                  .arg(labelValue(report.appVersion),
                       labelValue(report.agentVersion.value_or(QString()))));
    return out.bytes();
}

std::optional<AtomicFile::Failure> MetricsTextfile::write(const QString& path,
                                                          const StatusReport& report) {
    // A relative path would depend on the process's working directory. The refused kind matters to
    // the exporter, which shows a notice for it besides logging.
    if (!QDir::isAbsolutePath(path))
        return AtomicFile::Failure{
            AtomicFile::Failure::Kind::refused,
            QCoreApplication::translate("MetricsTextfile", "the path is not absolute")};
    return AtomicFile::replace(path, format(report), {.followLinks = false, .guardFolder = true});
}
