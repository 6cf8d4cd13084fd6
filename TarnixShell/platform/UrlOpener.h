#pragma once

#include <functional>
#include <QUrl>

// Opens a link in the owner's default browser. The standard handler runs xdg-open by absolute
// path; the application or a test may install another one.
class UrlOpener {
public:
    using Handler = std::function<bool(const QUrl& url)>;
    // Called once when the link could not be opened: the opener did not start, or it
    // reported an error (no browser, no desktop).
    using FailureCallback = std::function<void()>;

    // Every failure reaches `onFailure`, at once or later; the result is false only for one
    // known at once.
    static bool open(const QUrl& url, FailureCallback onFailure = {});
    // An empty handler restores the standard one.
    static void setHandler(Handler handler);
};
