#include "ui/WindowPresenter.h"

#include <QWidget>

void WindowPresenter::present(QWidget* window, const Function& presenter) {
    if (presenter) {
        presenter(window);
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}
