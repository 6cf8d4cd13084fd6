#pragma once

#include <optional>

// What the power service says: whether the machine runs on battery and, when a battery is
// present, its charge in percent.
struct PowerReading {
    bool onBattery = false;
    std::optional<double> percentage;

    friend bool operator==(const PowerReading&, const PowerReading&) = default;
};
