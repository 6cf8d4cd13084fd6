#include "ui/ScreenFit.h"

#include <algorithm>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

// A title bar and borders, which the frame geometry only knows once the window is mapped.
constexpr QSize frameAllowance(8, 40);

const QScreen* screenOf(const QWidget* window) {
    const QScreen* screen = window->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Wayland keeps the panels' zones and the windows' positions to the compositor.
bool platformReportsWorkArea() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The screen a window places itself on: none where the compositor places it.
const QScreen* placingScreenOf(const QWidget* window) {
    return platformReportsWorkArea() ? screenOf(window) : nullptr;
}

} // namespace

namespace ScreenFit {

QSize workArea(const Screen& screen, PanelAllowance allowance) {
    if (screen.reportsWorkArea || screen.available != screen.geometry)
        return screen.available.size();
    return (screen.geometry.size() - allowance.size).expandedTo({0, 0});
}

QSize room(const QWidget* window) {
    const QScreen* screen = screenOf(window);
    if (!screen) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QSize area =
        workArea({screen->geometry(), screen->availableGeometry(), platformReportsWorkArea()});
    return (area - frameAllowance).expandedTo({0, 0});
}

QSize capped(QSize preferred, const QWidget* window) {
    return preferred.boundedTo(room(window));
}

void fit(QWidget* window, QSize preferred, QSize minimum) {
    const QSize space = room(window);
    window->setMinimumSize(minimum.boundedTo(space));
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(preferred.boundedTo(space).expandedTo(window->minimumSize()));
}

void centre(QWidget* window) {
    const QScreen* screen = placingScreenOf(window);
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    // Before the window is mapped its frame is not known: the allowance stands in for it.
    const QSize frame =
        window->isVisible() ? window->frameGeometry().size() : window->size() + frameAllowance;
    window->move(available.left() + std::max(0, (available.width() - frame.width()) / 2),
                 available.top() + std::max(0, (available.height() - frame.height()) / 2));
}

void keepOnScreen(QWidget* window) {
    const QScreen* screen = placingScreenOf(window);
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (available.contains(frame)) return;
    // The top-left corner wins where the window is larger than the screen: the title bar and
    // the start of the content stay reachable.
    const int x =
        std::max(available.left(), std::min(frame.left(), available.right() - frame.width() + 1));
    const int y =
        std::max(available.top(), std::min(frame.top(), available.bottom() - frame.height() + 1));
    window->move(x, y);
}

} // namespace ScreenFit
