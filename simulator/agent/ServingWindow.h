#pragma once

// Daily hours [start, end): a window with start > end runs over midnight, and one with
// start == end covers the whole day.
struct ServingWindow {
    int start = 0;
    int end = 0;

    bool contains(int hour) const;
};
