/*
 * Brings a window forward through the given function, or directly when that is empty, then hands
 * it to ScreenFit.
 */
#include "ui/WindowPresenter.h"

#include "ui/ScreenFit.h"

#include <QWidget>

void WindowPresenter::present(QWidget* window, const Function& presenter) {
    if (presenter) {
        presenter(window);
    } else {
        window->show();
        window->raise();
        window->activateWindow();
    }
    ScreenFit::keepOnScreen(window);
}
