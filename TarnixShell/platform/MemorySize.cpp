/*
 * Works out the installed memory from two sources in turn. The count of online memory blocks in
 * sysfs comes first; only when that gives nothing does the rounded MemTotal from meminfo answer.
 * Both take their root folder as an argument and report failure as an empty result, never as zero.
 */
#include "platform/MemorySize.h"

#include "platform/BoundedFile.h"

#include <limits>
#include <QDir>
#include <QRegularExpression>

namespace {

// sysfs files claim one page whatever they hold; meminfo is a few kilobytes.
constexpr qint64 maxSysfsFileBytes = 8 * 1024;
constexpr qint64 maxMeminfoBytes = 64 * 1024;
constexpr quint64 kibibyte = 1024;

std::optional<QString> readSmall(const QString& path, qint64 cap = maxSysfsFileBytes) {
    const auto bytes = BoundedFile::read(path, cap);
    if (!bytes) return std::nullopt;
    return QString::fromLatin1(*bytes).trimmed();
}

// The online file decides whenever it can be read; the state file is asked only when it cannot.
bool blockOnline(const QString& block) {
    if (const auto online = readSmall(block + QStringLiteral("/online"))) return *online == u"1";
    const auto state = readSmall(block + QStringLiteral("/state"));
    return state && *state == u"online";
}

std::optional<quint64> fromMemoryBlocks(const QString& sysRoot) {
    const QString root = sysRoot + QStringLiteral("/devices/system/memory");
    const auto sizeText = readSmall(root + QStringLiteral("/block_size_bytes"));
    if (!sizeText) return std::nullopt;
    bool ok = false;
    // The kernel writes the block size in hexadecimal without a prefix: 8000000 is 134217728
    // bytes, so 128 online blocks make 16 GiB.
    const quint64 blockSize = sizeText->toULongLong(&ok, 16);
    if (!ok || blockSize == 0) return std::nullopt;
    static const QRegularExpression blockName(QStringLiteral("^memory[0-9]+$"));
    quint64 online = 0;
    const QStringList blocks = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : blocks) {
        if (blockName.match(name).hasMatch() && blockOnline(root + u'/' + name)) ++online;
    }
    if (online == 0) return std::nullopt;
    return blockSize * online;
}

std::optional<quint64> fromMemTotal(const QString& procRoot) {
    const auto meminfo = readSmall(procRoot + QStringLiteral("/meminfo"), maxMeminfoBytes);
    if (!meminfo) return std::nullopt;
    static const QRegularExpression memTotal(QStringLiteral("^MemTotal:\\s*([0-9]+)\\s*kB$"),
                                             QRegularExpression::MultilineOption);
    const auto match = memTotal.match(*meminfo);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const quint64 kib = match.captured(1).toULongLong(&ok);
    // Halving the limit leaves room for the addition in the rounding below, so neither it nor the
    // multiplication can overflow.
    if (!ok || kib == 0 || kib > std::numeric_limits<quint64>::max() / kibibyte / 2)
        return std::nullopt;
    const quint64 bytes = kib * kibibyte;
    const quint64 gib = MemorySize::gibibyte;
    // Rounds up to a whole GiB: 16077216 kB is about 15.3 GiB and gives 16 GiB, while an exact
    // multiple stays unchanged.
    return (bytes + gib - 1) / gib * gib;
}

} // namespace

std::optional<quint64> MemorySize::physicalBytes() {
    return physicalBytesAt(Roots{});
}

std::optional<quint64> MemorySize::physicalBytesAt(const Roots& roots) {
    if (const auto blocks = fromMemoryBlocks(roots.sys)) return blocks;
    return fromMemTotal(roots.proc);
}
