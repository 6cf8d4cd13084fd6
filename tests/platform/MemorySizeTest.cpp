/*
 * Checks how the size of installed memory is worked out from the kernel's files, using a made-up
 * sys and proc tree below a temporary folder. Online memory blocks times the block size come
 * first; without a usable result there, MemTotal rounded up to a whole GiB is taken, and without
 * that there is no value. Each case writes just the files it needs and states the bytes expected.
 */
#include "platform/MemorySize.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

constexpr quint64 gib = MemorySize::gibibyte;

// A 16 GB machine as the kernel shows it: 128 MiB blocks, and a MemTotal short of 16 GiB by
// what firmware and the kernel keep.
struct MemoryFixture {
    TempHome root;
    // Built from root, so it has to stay declared after it.
    MemorySize::Roots roots{root.file(QStringLiteral("sys")), root.file(QStringLiteral("proc"))};

    // The text is hexadecimal without a prefix: 8000000 is 134217728 bytes, or 128 MiB.
    void blockSize(const QByteArray& text) const {
        root.write(QStringLiteral("sys/devices/system/memory/block_size_bytes"), text);
    }
    void blocks(int first, int count, const QString& file, const QByteArray& value) const {
        for (int i = first; i < first + count; ++i)
            root.write(QStringLiteral("sys/devices/system/memory/memory%1/%2").arg(i).arg(file),
                       value);
    }
    // MemTotal is the second line, so it has to be found by name. The unit is KiB: 16035332 is
    // about 15.3 GiB and rounds up to 16, while 8388608 is exactly 8 GiB and stays 8.
    void memTotal(const QByteArray& kib) const {
        root.write(QStringLiteral("proc/meminfo"),
                   "MemFree:         1234 kB\nMemTotal:       " + kib + " kB\nSwapTotal: 0 kB\n");
    }
};

} // namespace

TEST(MemorySize, CountsInstalledMemoryNotWhatTheKernelKeepsFree) {
    const struct {
        const char* name;
        std::function<void(const MemoryFixture&)> setUp;
        std::optional<quint64> bytes;
    } cases[] = {
        {"online blocks times the block size",
         [](const MemoryFixture& f) {
             f.blockSize("8000000\n");
             f.blocks(0, 128, QStringLiteral("online"), "1\n");
             // Eight blocks that are offline: counted as well, they would make 136 blocks, or 17
             // GiB.
             f.blocks(128, 8, QStringLiteral("online"), "0\n");
             f.memTotal("16035332");
         },
         16 * gib},
        {"blocks that only tell their state",
         [](const MemoryFixture& f) {
             f.blockSize("8000000");
             f.blocks(0, 64, QStringLiteral("state"), "online\n");
             f.blocks(64, 64, QStringLiteral("state"), "offline\n");
         },
         8 * gib},
        {"no memory blocks: MemTotal rounded up to a whole GiB",
         [](const MemoryFixture& f) { f.memTotal("16035332"); }, 16 * gib},
        {"MemTotal already whole", [](const MemoryFixture& f) { f.memTotal("8388608"); }, 8 * gib},
        {"unreadable block size falls back to MemTotal",
         [](const MemoryFixture& f) {
             f.blockSize("not hex");
             f.blocks(0, 4, QStringLiteral("online"), "1");
             // About 3.7 GiB, so 4 after rounding up.
             f.memTotal("3900000");
         },
         4 * gib},
        {"no block online falls back to MemTotal",
         [](const MemoryFixture& f) {
             f.blockSize("8000000");
             f.blocks(0, 4, QStringLiteral("online"), "0");
             f.memTotal("1000000");
         },
         1 * gib},
        {"meminfo without MemTotal",
         [](const MemoryFixture& f) {
             f.root.write(QStringLiteral("proc/meminfo"), "MemFree: 1 kB\n");
         },
         std::nullopt},
        {"nothing to read", [](const MemoryFixture&) {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFixture fixture;
        c.setUp(fixture);
        EXPECT_EQ(MemorySize::physicalBytesAt(fixture.roots), c.bytes);
    }
}
