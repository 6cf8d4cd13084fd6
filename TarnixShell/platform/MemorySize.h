#pragma once

#include <optional>
#include <QString>
#include <QtGlobal>

// The machine's installed memory, as its owner would name it: 16 GB on a 16 GB machine, not the
// smaller total the kernel keeps for itself after firmware and reserved areas.
class MemorySize {
public:
    // Where the kernel's memory blocks and meminfo are read; tests point these at fixtures.
    struct Roots {
        QString sys = QStringLiteral("/sys");
        QString proc = QStringLiteral("/proc");
    };

    // Memory block size times the online blocks; else MemTotal rounded up to a whole GiB;
    // none when neither can be read.
    static std::optional<quint64> physicalBytes();
    static std::optional<quint64> physicalBytesAt(const Roots& roots);

    static constexpr quint64 gibibyte = quint64(1) << 30;
};
