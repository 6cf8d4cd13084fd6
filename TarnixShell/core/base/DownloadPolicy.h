#pragma once

#include "core/base/HttpClient.h"

#include <chrono>

// The limits of one download: a stall (no byte for so long), an overall deadline however
// steadily bytes trickle in, and a minimum rate over each window once the answer has begun, so
// that a server dripping a byte at a time is cut off long before the deadline.
struct DownloadPolicy {
    std::chrono::milliseconds stallTimeout;
    std::chrono::milliseconds deadline;
    qint64 minBytesPerSecond;
    std::chrono::milliseconds rateWindow;

    void applyTo(HttpRequest& request) const {
        request.timeout = stallTimeout;
        request.deadline = deadline;
        request.minBytesPerSecond = minBytesPerSecond;
        request.rateWindow = rateWindow;
    }
};
