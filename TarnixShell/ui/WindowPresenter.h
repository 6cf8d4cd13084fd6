#pragma once

#include <functional>

class QWidget;

// How the application's window controllers bring their window to the front: through the
// given function (window activation, which keeps the task-bar presence in step), or plainly.
class WindowPresenter {
public:
    using Function = std::function<void(QWidget*)>;

    static void present(QWidget* window, const Function& presenter);
};
