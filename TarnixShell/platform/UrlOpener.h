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

    // An absolute http or https link with a host: the only kind handed to the browser, which
    // would pass any other scheme (file:, a look-alike such as httpx:) to another program.
    static bool isWebLink(const QUrl& url);

    // Every failure reaches `onFailure`, at once or later; the result is false only for one
    // known at once. Anything but a web link opens nothing and fails at once.
    static bool open(const QUrl& url, FailureCallback onFailure = {});
    // An empty handler restores the standard one.
    static void setHandler(Handler handler);
};
