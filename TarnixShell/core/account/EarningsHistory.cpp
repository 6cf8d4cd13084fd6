/*
 * Keeps a list of earnings samples in step with a tab-separated text file. Loading, recording and
 * the static read share one parser, whose result decides whether the samples are taken, the file
 * is moved aside or it is left alone. Recording rereads the file and replaces the list in memory
 * before the new sample joins it. A sample then costs one appended line, or a rewrite of the whole
 * file when old samples must go or the last line is torn.
 */
#include "core/account/EarningsHistory.h"

#include "platform/AppendFile.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString fileName = QStringLiteral("earnings-history.tsv");
const QString brokenSuffix = QStringLiteral(".broken-");
constexpr char separator = '\t';

// A missing balance leaves the third field empty but keeps its tab, so 1700000000 and 250 without
// a balance still split into three fields when read back.
QByteArray line(const EarningsSample& sample) {
    QByteArray text = QByteArray::number(sample.time.toSecsSinceEpoch()) + separator +
                      QByteArray::number(sample.earned24h) + separator;
    if (sample.balance) text += QByteArray::number(*sample.balance);
    return text + '\n';
}

// One malformed number rejects the line, and so does a time before 1970; earned and balance may be
// negative.
std::optional<EarningsSample> sample(const QByteArray& text) {
    const QList<QByteArray> fields = text.split(separator);
    if (fields.size() != 3) return std::nullopt;
    bool timeOk = false;
    bool earnedOk = false;
    bool balanceOk = true;
    const qint64 seconds = fields[0].toLongLong(&timeOk);
    const qint64 earned = fields[1].toLongLong(&earnedOk);
    std::optional<qint64> balance;
    if (!fields[2].isEmpty()) balance = fields[2].toLongLong(&balanceOk);
    if (!timeOk || !earnedOk || !balanceOk || seconds < 0) return std::nullopt;
    return EarningsSample{QDateTime::fromSecsSinceEpoch(seconds), earned, balance};
}

} // namespace

EarningsHistory::EarningsHistory(QString path, EarningsHistoryPolicy policy, const Clock& clock)
    : m_path(std::move(path))
    , m_policy(policy)
    , m_clock(clock) {
    load();
}

QString EarningsHistory::standardPath() {
    return Paths::configHome() + QStringLiteral("/tarnix/") + fileName;
}

// On broken, `out` still holds the samples before the bad line, so callers must discard it.
// `endsWithLineFeed` is written only once the file has been read; a missing file leaves the
// caller's value.
EarningsHistory::Parse EarningsHistory::parse(const QString& path,
                                              const EarningsHistoryPolicy& policy,
                                              QList<EarningsSample>& out, bool* endsWithLineFeed) {
    if (!QFileInfo::exists(path)) return Parse::missing;
    // Only the newest part is needed: older samples beyond the bound would be dropped anyway.
    const auto tail = BoundedFile::readTail(path, policy.maxFileBytes);
    if (!tail) return Parse::unusable;
    QByteArray bytes = tail->bytes;
    // A cut tail may begin inside a line, so everything through its first line feed goes. With no
    // line feed at all, indexOf gives -1 and nothing is removed here; the single fragment then
    // falls to removeLast below.
    if (tail->cut) bytes.remove(0, bytes.indexOf('\n') + 1);
    if (endsWithLineFeed) *endsWithLineFeed = bytes.isEmpty() || bytes.endsWith('\n');
    QList<QByteArray> lines = bytes.split('\n');
    // The text after the last line feed is empty, or a line a crash cut short.
    lines.removeLast();
    for (const QByteArray& text : lines) {
        const auto parsed = sample(text);
        if (!parsed) return Parse::broken;
        out.append(*parsed);
    }
    // Appends made after the clock was set back can stand out of order; samples of the same second
    // keep their file order.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    return Parse::ok;
}

QList<EarningsSample> EarningsHistory::read(const QString& path, const QDateTime& now,
                                            EarningsHistoryPolicy policy) {
    QList<EarningsSample> samples;
    if (parse(path, policy, samples) != Parse::ok) return {};
    const QDateTime oldest = now.addSecs(-policy.maxAge.count());
    samples.removeIf([&](const EarningsSample& s) { return s.time < oldest; });
    return samples;
}

void EarningsHistory::load() {
    m_samples.clear();
    switch (parse(m_path, m_policy, m_samples)) {
    case Parse::missing:
        return;
    case Parse::unusable:
        report(QStringLiteral("not a regular file, or unreadable"));
        return;
    case Parse::broken:
        m_samples.clear();
        setAside();
        return;
    case Parse::ok:
        break;
    }
    compact(m_clock.now());
}

void EarningsHistory::setAside() {
    const QString aside =
        m_path + brokenSuffix +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    if (QFile::rename(m_path, aside))
        SystemLog::log("tarnix: the earnings history could not be read; kept it as %@", aside);
    else
        SystemLog::log("tarnix: the earnings history could not be read nor moved aside: %@",
                       m_path);
}

void EarningsHistory::dropOld(const QDateTime& now) {
    const QDateTime oldest = now.addSecs(-m_policy.maxAge.count());
    m_samples.removeIf([&](const EarningsSample& s) { return s.time < oldest; });
    // Removing from the front drops the oldest, which relies on the order the parser established.
    if (m_samples.size() > m_policy.maxSamples)
        m_samples.remove(0, m_samples.size() - m_policy.maxSamples);
}

// Rewrites the file when something had to go; the appends in between keep it cheap.
bool EarningsHistory::compact(const QDateTime& now) {
    // dropOld only removes, so an equal count means the file needs no rewrite.
    const qsizetype before = m_samples.size();
    dropOld(now);
    if (m_samples.size() == before) return true;
    return rewrite(now);
}

bool EarningsHistory::rewrite(const QDateTime& now) {
    dropOld(now);
    QDir().mkpath(QFileInfo(m_path).path());
    QByteArray text;
    for (const EarningsSample& s : m_samples)
        text += line(s);
    return succeeded(AtomicFile::write(m_path, text));
}

// A success clears the remembered failure, so the same trouble coming back later is logged again.
bool EarningsHistory::succeeded(const std::optional<QString>& failure) {
    if (!failure) {
        m_lastFailure.clear();
        return true;
    }
    report(*failure);
    return false;
}

void EarningsHistory::report(const QString& failure) {
    if (failure == m_lastFailure) return;
    m_lastFailure = failure;
    SystemLog::warning("tarnix: the earnings history %@ was left as it was: %@", m_path, failure);
}

bool EarningsHistory::record(const EarningsSample& sample) {
    const auto tooClose = [&] {
        return !m_samples.isEmpty() &&
               qAbs(m_samples.last().time.secsTo(sample.time)) < m_policy.minSpacing.count();
    };
    // Checked against memory first, which spares reading the file for most calls, and again below
    // against what the file really holds. With 600 s spacing, 599 s either way is refused and 600
    // s is stored.
    if (tooClose()) return false;
    // The file is the truth: one moved aside, or broken by another program since the last
    // read, starts afresh; one whose last line a crash cut short is rewritten without it.
    QList<EarningsSample> onDisk;
    bool endsWithLineFeed = true;
    const Parse state = parse(m_path, m_policy, onDisk, &endsWithLineFeed);
    if (state == Parse::unusable) {
        report(QStringLiteral("not a regular file, or unreadable"));
        return false;
    }
    if (state == Parse::broken) {
        setAside();
        onDisk.clear();
    }
    m_samples = onDisk;
    if (tooClose()) return false;
    m_samples.append(sample);
    // The count may run an eighth over before a rewrite: with the default 52704 the slack is 6588,
    // so the 59293rd sample triggers it and dropOld cuts back to 52704.
    const bool overBounds = m_samples.size() > m_policy.maxSamples + m_policy.maxSamples / 8 ||
                            m_samples.first().time < sample.time.addSecs(-m_policy.maxAge.count());
    // Appending to a torn line would fuse two samples: "1700000000, tab, 2" followed by a full
    // line gives four fields, and the next parse would call the whole file broken.
    if (overBounds || (state == Parse::ok && !endsWithLineFeed)) {
        if (rewrite(sample.time)) return true;
        // The sample did not reach the file; left in memory, it would make the next attempt look
        // too close.
        m_samples.removeLast();
        return false;
    }
    QDir().mkpath(QFileInfo(m_path).path());
    if (succeeded(AppendFile::append(m_path, line(sample)))) return true;
    m_samples.removeLast();
    return false;
}
