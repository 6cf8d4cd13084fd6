#include "platform/MemorySize.h"

#include <unistd.h>

std::optional<quint64> MemorySize::physicalBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::nullopt;
    return static_cast<quint64>(pages) * static_cast<quint64>(pageSize);
}
