/*
 * Records the console's earnings readings in a text file and hands them back in time order. The
 * constructor loads the file, sets a broken one aside and trims what is out of bounds. A record
 * call that is not too early reads the file again, replaces the samples in memory with its
 * content, and then appends one line or rewrites the whole file. All reading of samples goes
 * through parse, whose result decides what happens next; the static read uses it too, but leaves a
 * broken file in place and returns nothing.
 */
#include "core/account/EarningsHistory.h"

#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString fileName = QStringLiteral("earnings-history.tsv");
const QString brokenSuffix = QStringLiteral(".broken-");
constexpr char separator = '\t';

QByteArray line(const EarningsSample& sample) {
    QByteArray text = QByteArray::number(sample.time.toSecsSinceEpoch()) + separator +
                      QByteArray::number(sample.earned24h) + separator;
    // Without a balance the last field is empty but the tab before it remains, so sample() still
    // finds its three fields.
    if (sample.balance) text += QByteArray::number(*sample.balance);
    return text + '\n';
}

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

// An empty file counts as ended, since it has no torn line to repair; one that cannot be opened
// does not.
bool endsWithLineFeed(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) &&
           (file.size() == 0 || (file.seek(file.size() - 1) && file.read(1) == "\n"));
}

} // namespace

// The clock is kept by reference and must outlive this object.
EarningsHistory::EarningsHistory(QString path, EarningsHistoryPolicy policy, const Clock& clock)
    : m_path(std::move(path))
    , m_policy(policy)
    , m_clock(clock) {
    load();
}

QString EarningsHistory::standardPath() {
    return Paths::configHome() + QStringLiteral("/tarnix/") + fileName;
}

EarningsHistory::Parse EarningsHistory::parse(const QString& path,
                                              const EarningsHistoryPolicy& policy,
                                              QList<EarningsSample>& out) {
    QFile file(path);
    if (!file.exists()) return Parse::missing;
    if (file.size() > policy.maxFileBytes || !file.open(QIODevice::ReadOnly)) return Parse::broken;
    const QByteArray bytes = file.readAll();
    QList<QByteArray> lines = bytes.split('\n');
    // The text after the last line feed is empty, or a line a crash cut short.
    lines.removeLast();
    for (const QByteArray& text : lines) {
        const auto parsed = sample(text);
        // Samples parsed before the bad line stay in `out`, so callers must discard it when the
        // result is broken.
        if (!parsed) return Parse::broken;
        out.append(*parsed);
    }
    // Later code takes the first sample as the oldest and the last as the newest, which a clock
    // set back between appends would upset; equal times keep their file order.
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
    // QFile::rename does not replace an existing file, so a copy set aside earlier is not lost.
    if (QFile::rename(m_path, aside))
        SystemLog::log("tarnix: the earnings history could not be read; kept it as %@", aside);
    else
        SystemLog::log("tarnix: the earnings history could not be read nor moved aside: %@",
                       m_path);
}

void EarningsHistory::dropOld(const QDateTime& now) {
    const QDateTime oldest = now.addSecs(-m_policy.maxAge.count());
    m_samples.removeIf([&](const EarningsSample& s) { return s.time < oldest; });
    if (m_samples.size() > m_policy.maxSamples)
        m_samples.remove(0, m_samples.size() - m_policy.maxSamples);
}

// Rewrites the file when something had to go; the appends in between keep it cheap.
bool EarningsHistory::compact(const QDateTime& now) {
    const qsizetype before = m_samples.size();
    dropOld(now);
    if (m_samples.size() == before) return true;
    return rewrite(now);
}

bool EarningsHistory::rewrite(const QDateTime& now) {
    dropOld(now);
    QDir().mkpath(QFileInfo(m_path).path());
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure leaves
    // the old file whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    for (const EarningsSample& s : m_samples)
        file.write(line(s));
    return file.commit();
}

bool EarningsHistory::record(const EarningsSample& sample) {
    // The distance counts in both directions, so a clock set back is held off too: with a spacing
    // of 600 s, 599 s either way is too close and 600 s is not.
    const auto tooClose = [&] {
        return !m_samples.isEmpty() &&
               qAbs(m_samples.last().time.secsTo(sample.time)) < m_policy.minSpacing.count();
    };
    // Checked in memory first to spare reading the file, and again below because another process
    // may have appended meanwhile.
    if (tooClose()) return false;
    // The file is the truth: one moved aside, or broken by another program since the last
    // read, starts afresh; one whose last line a crash cut short is rewritten without it.
    QList<EarningsSample> onDisk;
    const Parse state = parse(m_path, m_policy, onDisk);
    if (state == Parse::broken) {
        setAside();
        onDisk.clear();
    }
    m_samples = onDisk;
    if (tooClose()) return false;
    m_samples.append(sample);
    // The count may pass its limit by an eighth before a rewrite: with 52704 allowed, that comes
    // at 59293 samples and cuts back to 52704, so the count does not force a rewrite on each call.
    const bool overBounds = m_samples.size() > m_policy.maxSamples + m_policy.maxSamples / 8 ||
                            m_samples.first().time < sample.time.addSecs(-m_policy.maxAge.count());
    // Appending behind a torn line would join the two into one wrong line, which could make the
    // whole file count as broken at the next parse.
    if (overBounds || (state == Parse::ok && !endsWithLineFeed(m_path)))
        return rewrite(sample.time);
    QDir().mkpath(QFileInfo(m_path).path());
    QFile file(m_path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) &&
           file.write(line(sample)) == line(sample).size();
}
