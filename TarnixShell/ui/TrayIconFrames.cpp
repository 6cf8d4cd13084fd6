/*
 * Finds a tray frame's icon in a list and has BrandMark draw it when it is missing.
 */
#include "ui/TrayIconFrames.h"

#include "ui/BrandMark.h"

#include <algorithm>

const QIcon& TrayIconFrames::icon(const StatusIcon& frame, const QColor& ink,
                                  const std::optional<QColor>& outline) {
    // The search below compares frames alone, so icons in other colours have to go first.
    if (ink != m_ink || outline != m_outline) {
        m_frames.clear();
        m_ink = ink;
        m_outline = outline;
    }
    const auto found = std::find_if(m_frames.begin(), m_frames.end(),
                                    [&](const auto& entry) { return entry.first == frame; });
    if (found != m_frames.end()) return found->second;
    return m_frames.emplace_back(frame, BrandMark::statusIcon(frame, ink, outline)).second;
}
