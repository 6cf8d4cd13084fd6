#include "core/onboarding/PairFlow.h"
#include "LookAlikeLinks.h"

#include <gtest/gtest.h>

// The agent's output names the approval link; only a web link may go to the browser, and a
// look-alike never becomes the link either.
TEST(ApprovalLinkScheme, OnlyWebLinksInTheAgentsOutputOpen) {
    for (const LookAlikeLink& row : lookAlikeLinks()) {
        SCOPED_TRACE(row.name);
        const QString link = row.link(QStringLiteral("c.test/devices/new?code=AB"));
        const auto prompt = PairFlow::parsePrompt("Approve this device at " + link + "\n");
        const bool opens = prompt && PairFlow::opensInBrowser(prompt->url);
        EXPECT_EQ(opens, row.web);
        if (prompt) {
            EXPECT_EQ(prompt->code, QStringLiteral("AB"));
            EXPECT_TRUE(row.web || prompt->url.scheme().isEmpty())
                << prompt->url.toString().toStdString();
        }
    }
}
