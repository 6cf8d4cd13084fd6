#include "ui/WindowPresenter.h"

#include "ui/ScreenFit.h"

#include <QVariant>
#include <QWidget>

namespace {

// Set once a window has been placed: after that, where it is is the owner's choice.
const char* const placedProperty = "tarnixPlaced";

} // namespace

void WindowPresenter::present(QWidget* window, const Function& presenter) {
    if (!window->property(placedProperty).toBool()) {
        window->setProperty(placedProperty, true);
        ScreenFit::centre(window);
    }
    if (presenter) {
        presenter(window);
    } else {
        window->show();
        window->raise();
        window->activateWindow();
    }
    ScreenFit::keepOnScreen(window);
}
