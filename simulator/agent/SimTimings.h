#pragma once

#include <chrono>
#include <optional>

// How fast the simulation moves. Defaults are lively for demos; tests set the TARNIX_SIM_*
// variables small. TARNIX_SIM_HOUR pins the hour of day so serving hours can be tested.
struct SimTimings {
    std::chrono::milliseconds provision{4000};
    std::chrono::milliseconds jobInterval{5000};
    std::chrono::milliseconds poll{3000};
    int creditsPerJob = 3;
    std::optional<int> hour;

    static SimTimings fromEnvironment();
    int currentHour() const;
};
