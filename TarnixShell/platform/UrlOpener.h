#pragma once

#include <functional>
#include <QUrl>

// Opens a link in the owner's default browser. The standard handler runs xdg-open by absolute
// path, detached; the application or a test may install another one.
class UrlOpener {
public:
    using Handler = std::function<bool(const QUrl& url)>;

    // An absolute http or https link with a host: the only kind handed to the browser, which
    // would pass any other scheme (file:, a look-alike such as httpx:) to another program.
    static bool isWebLink(const QUrl& url);

    // False, opening nothing, for anything but a web link.
    static bool open(const QUrl& url);
    // An empty handler restores the standard one.
    static void setHandler(Handler handler);
};
