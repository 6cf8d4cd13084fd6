#pragma once

#include <optional>
#include <QtGlobal>

// The machine's physical memory.
class MemorySize {
public:
    // Physical pages times the page size; none when the system cannot tell.
    static std::optional<quint64> physicalBytes();
};
