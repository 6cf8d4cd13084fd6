#pragma once

#include "core/base/Clock.h"

#include <chrono>
#include <optional>
#include <QDateTime>
#include <QList>
#include <QString>

// One console status read: when, what the last 24 hours earned, and the balance if known.
struct EarningsSample {
    QDateTime time;
    qint64 earned24h = 0;
    std::optional<qint64> balance;

    friend bool operator==(const EarningsSample&, const EarningsSample&) = default;
};

struct EarningsHistoryPolicy {
    std::chrono::seconds maxAge{std::chrono::hours(24 * 366)};
    // Reads come every 30 s; one sample per spacing is plenty for a plot over days and keeps a
    // year of them near 1.5 MB.
    std::chrono::seconds minSpacing{600};
    int maxSamples = 366 * 24 * 6;
    qint64 maxFileBytes = 8 * 1024 * 1024;
};

// A small local record of the console's earnings figures beside the settings file, newest
// last. An append-only text file, one "seconds<TAB>earned<TAB>balance" line per sample: a read
// costs one short append, a crash tears at most the last line (which is skipped), and the owner
// can read it. It is rewritten (temporary file and rename) only when it outgrows its bounds:
// samples older than maxAge go, and at most maxSamples stay. A file that is too large or holds
// a line that is not a sample is not ours to guess at: it is moved aside
// (earnings-history.tsv.broken-<UTC time>) and a new one begins. Only the newest maxFileBytes
// of a larger file are read. Anything but a regular file at the path (a FIFO, a device, a
// link to one) is neither read nor written; a write that fails leaves the file as it was. Each
// failure is logged once until it changes.
class EarningsHistory {
public:
    // Loads the file, dropping what is older than maxAge at the clock's now.
    explicit EarningsHistory(QString path = standardPath(), EarningsHistoryPolicy policy = {},
                             const Clock& clock = Clock::system());

    // $XDG_CONFIG_HOME/tarnix/earnings-history.tsv
    static QString standardPath();
    const QString& path() const { return m_path; }

    // Samples of the file as it is now, oldest first, without the ones older than maxAge at
    // `now`. Reads nothing else and changes nothing.
    static QList<EarningsSample> read(const QString& path, const QDateTime& now,
                                      EarningsHistoryPolicy policy = {});

    // Appends unless the last sample is closer than minSpacing; whether it was stored.
    bool record(const EarningsSample& sample);
    const QList<EarningsSample>& samples() const { return m_samples; }

private:
    enum class Parse { ok, missing, broken, unusable };
    static Parse parse(const QString& path, const EarningsHistoryPolicy& policy,
                       QList<EarningsSample>& out, bool* endsWithLineFeed = nullptr);
    void load();
    void setAside();
    bool compact(const QDateTime& now);
    bool rewrite(const QDateTime& now);
    void dropOld(const QDateTime& now);
    bool succeeded(const std::optional<QString>& failure);
    void report(const QString& failure);

    QString m_path;
    EarningsHistoryPolicy m_policy;
    const Clock& m_clock;
    QList<EarningsSample> m_samples;
    QString m_lastFailure;
};
