#include "platform/UrlOpener.h"

#include "LookAlikeLinks.h"

#include <gtest/gtest.h>

TEST(UrlOpener, OnlyWebLinksReachTheBrowser) {
    QList<QUrl> opened;
    UrlOpener::setHandler([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    for (const LookAlikeLink& row : lookAlikeLinks()) {
        SCOPED_TRACE(row.name);
        opened.clear();
        // The opener takes a parsed link: white space around the text is the parser's to drop.
        const QUrl url(row.link(QStringLiteral("c.test/devices/new?code=AB")).trimmed());
        EXPECT_EQ(UrlOpener::isWebLink(url), row.web);
        EXPECT_EQ(UrlOpener::open(url), row.web);
        EXPECT_EQ(opened.size(), row.web ? 1 : 0);
    }
    UrlOpener::setHandler({});
}
