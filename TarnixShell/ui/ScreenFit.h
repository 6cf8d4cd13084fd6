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

// Moves a shown window whose frame sticks out of its screen's available geometry back inside.
void keepOnScreen(QWidget* window);

} // namespace ScreenFit
