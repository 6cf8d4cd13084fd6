#pragma once

#include <functional>
#include <QUrl>

// Opens a link in the owner's default browser. The standard handler runs xdg-open by absolute
// path, detached; the application or a test may install another one.
class UrlOpener {
public:
    using Handler = std::function<bool(const QUrl& url)>;

    static bool open(const QUrl& url);
    // An empty handler restores the standard one.
    static void setHandler(Handler handler);
};
