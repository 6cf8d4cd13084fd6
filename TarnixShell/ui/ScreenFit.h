#pragma once

#include <QSize>

class QWidget;

// Keeps windows within the screen they show on. At a large scale factor a laptop screen has
// few logical pixels (1280×800 at 2× is 640×400), and a window taller than its screen hides
// its footer.
namespace ScreenFit {

// Room for a window's contents on its screen: the available geometry less the frame the
// window manager adds around it.
QSize room(const QWidget* window);

// `preferred`, shrunk where the window's screen has less room.
QSize capped(QSize preferred, const QWidget* window);

// Sizes a window to `preferred` where its screen has room and lets the owner resize it, down
// to `minimum` (or the room, where the screen is smaller still).
void fit(QWidget* window, QSize preferred, QSize minimum);

// Places a window's frame in the middle of its screen's available geometry: below a top bar,
// beside a dock.
void centre(QWidget* window);

// Moves a shown window whose frame sticks out of its screen's available geometry back inside.
void keepOnScreen(QWidget* window);

} // namespace ScreenFit
