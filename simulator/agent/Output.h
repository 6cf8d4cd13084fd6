#pragma once

#include <QString>

// Whole lines on standard output and standard error, flushed at once: the application reads
// them from pipes as they arrive, and a marker must reach it in one piece with its model.
class Output {
public:
    static void line(const QString& text);
    static void error(const QString& text);
};
