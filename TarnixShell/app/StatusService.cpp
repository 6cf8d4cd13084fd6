/*
 * Builds one status report from the delegate's live state and offers it two ways: as compact JSON
 * to whoever asks through the single instance, and through a callback to the metrics exporter, so
 * both tell the same facts.
 */
#include "app/StatusService.h"

#include "app/AppDelegate.h"
#include "core/base/Settings.h"
#include "core/menubar/MetricsExporter.h"
#include "platform/SingleInstance.h"

#include <QJsonDocument>
#include <QPointer>

StatusService::StatusService(AppDelegate& delegate, SingleInstance& instance, NoticeSink& notices,
                             QObject* parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_metrics(new MetricsExporter([this] { return report(); }, {}, Settings(), &notices, this)) {
    // The provider stays with the instance, which can outlive this service; once the service is
    // gone the answer is empty bytes.
    QPointer self(this);
    instance.setStatusProvider([self]() -> QByteArray {
        if (!self) return {};
        return QJsonDocument(self->report().toAnswer()).toJson(QJsonDocument::Compact);
    });
}

StatusReport StatusService::report() const {
    return StatusReport::build(
        StatusReport::liveInputs(m_delegate.state(), QStringLiteral(TARNIX_VERSION)));
}
