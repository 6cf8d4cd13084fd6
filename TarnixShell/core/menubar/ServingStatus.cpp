#include "core/menubar/ServingStatus.h"

#include "core/base/StateFiles.h"
#include "core/base/Text.h"
#include "platform/BoundedFile.h"

#include <limits>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTextBoundaryFinder>

namespace {

// The end offsets (in UTF-16 units) of the user-perceived characters of a text.
QList<qsizetype> graphemeEnds(const QString& text) {
    QList<qsizetype> ends;
    // The finder starts at 0 and only later boundaries are kept, so the list has one entry per
    // character: e with a combining accent, followed by x, gives 2 and 3.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        ends.append(finder.position());
    return ends;
}

// Anything but a number, and any negative number, counts as 0; a fraction is cut, so 1.9 gives 1.
quint64 unsignedNumber(const QJsonValue& value) {
    if (!value.isDouble()) return 0;
    // Whole numbers take the integer path, since a double holds every integer exactly only up to
    // 2^53.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong) {
        const qint64 whole = variant.toLongLong();
        return whole < 0 ? 0 : static_cast<quint64>(whole);
    }
    const double number = value.toDouble();
    if (!(number > 0)) return 0;
    // The limit rounds up to 2^64 as a double, so this comparison keeps the cast below in range.
    if (number >= static_cast<double>(std::numeric_limits<quint64>::max()))
        return std::numeric_limits<quint64>::max();
    return static_cast<quint64>(number);
}

// What the owner's own pause writes into the marker.
const QByteArray ownerMark = QByteArrayLiteral("owner\n");

} // namespace

namespace ServingStatus {

ScheduleState scheduleState(const Settings& settings, const Clock& clock) {
    ScheduleState state;
    state.limited = settings.scheduleLimited();
    state.start = settings.idleStart();
    state.end = settings.idleEnd();
    const int hour = clock.now().toLocalTime().time().hour();
    // The end hour is excluded. With 22 to 6 the window crosses midnight, so 23 and 3 are within
    // and 12 is not. Equal hours take the second branch and cover the whole day.
    if (state.start < state.end)
        state.within = state.start <= hour && hour < state.end;
    else
        state.within = hour >= state.start || hour < state.end;
    return state;
}

bool isRemotelyPaused() {
    return StateFiles::pauseMarkerExists();
}

void setOwnerPaused(bool paused) {
    StateFiles::setPauseMarker(paused, paused ? ownerMark : QByteArray());
}

void setConsolePaused() {
    if (!StateFiles::pauseMarkerExists()) StateFiles::setPauseMarker(true);
}

bool pausedByOwnerMark() {
    // Read on every heartbeat while paused: only a marker that changed is read again.
    static QMutex mutex;
    static PolledFile file(maxStateFileBytes);
    QMutexLocker lock(&mutex);
    const auto content = file.read(StateFiles::pauseMarker());
    return content && content->contains(ownerMark);
}

std::optional<ProvisionStatus> provisionStatus(const Clock& clock) {
    const QString path = StateFiles::provisionStatus();
    const auto age = StateFiles::ageSeconds(path, clock);
    if (!age || *age >= provisionStatusMaxAge) return std::nullopt;
    // Read on every heartbeat: only a file that changed is read again.
    static QMutex mutex;
    static PolledFile file(maxStateFileBytes);
    // The static file object is shared by all callers, so its read happens under the lock.
    QMutexLocker lock(&mutex);
    const auto bytes = file.read(path);
    if (!bytes) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue phase = object.value(QStringLiteral("phase"));
    // The phase is required; a missing byte count becomes 0 and a missing fault leaves the message
    // unset.
    if (!phase.isString()) return std::nullopt;
    ProvisionStatus status;
    status.phase = phase.toString();
    status.bytesDownloaded = unsignedNumber(object.value(QStringLiteral("bytesDownloaded")));
    const QJsonValue fault = object.value(QStringLiteral("fault"));
    // A fault of another type converts to an empty object, so this lookup then finds nothing.
    const QJsonValue message = fault.toObject().value(QStringLiteral("message"));
    if (fault.isObject() && message.isString()) status.message = message.toString();
    return status;
}

bool isInBadStanding(const Clock& clock) {
    // Without a file there is no bad standing, and a file aged 12 hours or more no longer counts.
    const auto age = StateFiles::ageSeconds(StateFiles::badStandingAt(), clock);
    return age && *age < badStandingMaxAge;
}

std::optional<QString> badStandingReason() {
    static QMutex mutex;
    static PolledFile file(maxStateFileBytes);
    QMutexLocker lock(&mutex);
    const auto bytes = file.read(StateFiles::badStandingAt());
    if (!bytes) return std::nullopt;
    const auto text = Text::decodeUtf8(*bytes);
    if (!text) return std::nullopt;
    // The reason is the second line; a file of one line gives none.
    const QStringList pieces = text->split(u'\n');
    if (pieces.size() < 2) return std::nullopt;
    const QString reason = Text::trimWhitespace(pieces.at(1));
    if (reason.isEmpty()) return std::nullopt;
    return reason;
}

std::optional<double> secondsSinceLastServe(const Clock& clock) {
    return StateFiles::ageSeconds(StateFiles::lastServedAt(), clock);
}

bool servedRecently(std::optional<double> seconds) {
    // A negative age does not count as recent; exactly 15 seconds does.
    return seconds && *seconds >= 0 && *seconds <= recentServeSeconds;
}

bool needsAttention(const UpdateStatus& status, const std::optional<QString>& notice) {
    switch (status.kind) {
    case UpdateStatus::Kind::available:
    case UpdateStatus::Kind::required:
    case UpdateStatus::Kind::failed:
        return true;
    case UpdateStatus::Kind::updating:
    case UpdateStatus::Kind::upToDate:
        break;
    }
    // An update in progress needs nothing by itself, but a notice still asks for attention.
    return notice.has_value();
}

std::optional<QString> friendlyBadStandingDetail(const std::optional<QString>& reason) {
    if (!reason || reason->isEmpty()) return std::nullopt;
    if (*reason == u"preflight-no-response")
        return QCoreApplication::translate(
            "ServingStatus", "It stopped answering readiness checks — trying to self-right.");
    if (*reason == u"job-idle-timeout")
        return QCoreApplication::translate("ServingStatus",
                                           "It took a job and went quiet — trying to self-right.");
    if (*reason == u"console-requested")
        return QCoreApplication::translate("ServingStatus",
                                           "Recovery requested — restarting the inference engine.");
    return clip(*reason, detailLimit);
}

QString clip(const QString& text, int limit) {
    const QString trimmed = Text::trimWhitespace(text);
    const QList<qsizetype> ends = graphemeEnds(trimmed);
    if (ends.size() <= limit) return trimmed;
    if (limit <= 0) return QString();
    // The entry at limit - 2 is the end of character limit - 1: for abcdef and a limit of 4 it is
    // 3, which gives abc…. A limit of 1 leaves just the ellipsis.
    const qsizetype keep = limit == 1 ? 0 : ends.at(limit - 2);
    return trimmed.left(keep) + QStringLiteral("…");
}

} // namespace ServingStatus
