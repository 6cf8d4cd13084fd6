#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Keeps windows within the screen they show on. At a large scale factor a laptop screen has
// few logical pixels (1280×800 at 2× is 640×400), and a window taller than its screen hides
// its footer.
namespace ScreenFit {

// What a window leaves free where the platform does not say where the desktop's panels are.
struct PanelAllowance {
    // A top bar (GNOME's 32 px, waybar's 30) and a dock of up to 64 px below it or beside it.
    QSize size{64, 32 + 64};
};

// The screen's area as the platform reports it: its whole geometry, the part its panels leave
// free, and whether it can tell the two apart at all (a Wayland compositor tells no client).
struct Screen {
    QRect geometry;
    QRect available;
    bool reportsWorkArea = true;
};

// The screen's room for windows: its available geometry, or where the platform cannot know it
// and reports the whole screen, the screen less the allowance.
QSize workArea(const Screen& screen, PanelAllowance allowance = {});

// Room for a window's contents on its screen: the work area less the frame the window manager
// adds around it.
QSize room(const QWidget* window);

// `preferred`, shrunk where the window's screen has less room.
QSize capped(QSize preferred, const QWidget* window);

// Sizes a window to `preferred` where its screen has room and lets the owner resize it, down
// to `minimum` (or the room, where the screen is smaller still).
void fit(QWidget* window, QSize preferred, QSize minimum);

// Places a window's frame in the middle of its screen's available geometry: below a top bar,
// beside a dock. Where the platform reports no work area, placing is the compositor's.
void centre(QWidget* window);

// Moves a shown window whose frame sticks out of its screen's available geometry back inside;
// as centre(), only where the platform reports a work area.
void keepOnScreen(QWidget* window);

} // namespace ScreenFit
