#pragma once

#include "core/menubar/StatusIcon.h"

#include <optional>
#include <QColor>
#include <QIcon>
#include <utility>
#include <vector>

// The tray icon's frames, each drawn once. Where the owner lets the dot pulse, drawing the
// mark afresh on every beat was most of what the idle tray cost; a frame that is
// the same icon object also lets the tray reuse the copy it scaled to the panel's size.
// Frames are kept for one ink at a time: a new ink (the theme changed) drops the others, so
// at most one frame per distinct status icon is held.
class TrayIconFrames {
public:
    // Valid until the next call.
    const QIcon& icon(const StatusIcon& frame, const QColor& ink,
                      const std::optional<QColor>& outline = std::nullopt);

private:
    QColor m_ink;
    std::optional<QColor> m_outline;
    std::vector<std::pair<StatusIcon, QIcon>> m_frames;
};
