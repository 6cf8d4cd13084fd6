/*
 * Checks how an approval link and its code are found in printed output, both in whole texts and in
 * chunks, and tests a URI grammar check and a decoder for cut UTF-8. One table of cases drives the
 * first two parsing tests: the first compares with fixed answers, the second cuts the texts at
 * every position and compares the incremental buffer with a model built on parsePrompt. That model
 * reads up to the last break and takes the rest once the output is over, which is the timing the
 * buffer has to match. The remaining parsing tests pin down single rules, such as giving one
 * prompt per buffer and waiting for the link's end.
 */
#include "core/base/UriReference.h"
#include "core/base/Utf8ChunkDecoder.h"
#include "core/onboarding/PairFlow.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace {

// What a found link should give. An empty code means that the link counts but has no code fit to
// show.
struct Expected {
    QString url;
    QString code;
};

// No expected value means that no prompt may come at all, which differs from a prompt with an
// empty code.
struct Case {
    const char* name;
    QString text;
    std::optional<Expected> expected;
};

// Has to stay above the table: both are built at start-up in the order they are written, and many
// rows are joined from this string.
const QString approvalLink = QStringLiteral("https://console.test/devices/new?code=ABCD-1234");

// A refused code does not cost the link: "%1B%5B2J" decodes to an escape character followed by
// "[2J", so the code is empty while the URL stays as printed. With "code=AB%2DCD&code=EF" the
// first item wins and %2D becomes a hyphen, giving AB-CD. The length limit is held from both
// sides, 64 letters being shown and 65 not.
const Case cases[] = {
    {"bare link in a sentence", "Open " + approvalLink + " to approve\n",
     Expected{approvalLink, "ABCD-1234"}},
    {"angle brackets", "Approve at <" + approvalLink + ">\n", Expected{approvalLink, "ABCD-1234"}},
    {"parentheses", "(" + approvalLink + ")", Expected{approvalLink, "ABCD-1234"}},
    {"double quotes", "Open \"" + approvalLink + "\"\n", Expected{approvalLink, "ABCD-1234"}},
    {"quote inside a token is no link", "url=\"" + approvalLink + "\"", std::nullopt},
    {"nested quotes and brackets", "[('" + approvalLink + "')]",
     Expected{approvalLink, "ABCD-1234"}},
    {"carriage returns and tabs around", "\r\n\t" + approvalLink + "\r\n",
     Expected{approvalLink, "ABCD-1234"}},
    {"no code item", "go to https://console.test/devices/new now",
     Expected{"https://console.test/devices/new", ""}},
    {"code is percent-decoded", "https://c.test/devices/new?x=1&code=AB%2DCD&code=EF",
     Expected{"https://c.test/devices/new?x=1&code=AB-CD&code=EF", "AB-CD"}},
    {"a code with an escape sequence is not shown", "https://c.test/devices/new?code=AB%1B%5B2J",
     Expected{"https://c.test/devices/new?code=AB%1B%5B2J", ""}},
    {"a code with a line break is not shown", "https://c.test/devices/new?code=AB%0A%5B1%5D",
     Expected{"https://c.test/devices/new?code=AB%0A%5B1%5D", ""}},
    {"a code with a space is not shown", "https://c.test/devices/new?code=AB%20CD",
     Expected{"https://c.test/devices/new?code=AB%20CD", ""}},
    {"a code of the longest length is shown",
     "https://c.test/devices/new?code=" + QString(64, u'A'),
     Expected{"https://c.test/devices/new?code=" + QString(64, u'A'), QString(64, u'A')}},
    {"an overlong code is not shown", "https://c.test/devices/new?code=" + QString(65, u'A'),
     Expected{"https://c.test/devices/new?code=" + QString(65, u'A'), ""}},
    {"empty code value",
     "https://c.test/devices/new?code=", Expected{"https://c.test/devices/new?code=", ""}},
    {"item named like code is not code", "https://c.test/devices/new?Code=X&codes=Y",
     Expected{"https://c.test/devices/new?Code=X&codes=Y", ""}},
    {"second link is ignored", approvalLink + "\nhttps://other.test/devices/new?code=ZZZZ",
     Expected{approvalLink, "ABCD-1234"}},
    {"tokens naming the path that are no links are skipped",
     "see /devices/new{code} or https://[oops/devices/new or /devices/new%zz then " + approvalLink,
     Expected{approvalLink, "ABCD-1234"}},
    {"a relative link qualifies", "visit /devices/new?code=REL-1",
     Expected{"/devices/new?code=REL-1", "REL-1"}},
    {"IPv6 host with port", "http://[::1]:8080/devices/new?code=V6",
     Expected{"http://[::1]:8080/devices/new?code=V6", "V6"}},
    {"upper-case scheme", "HTTPS://console.test/devices/new?code=UP",
     Expected{"https://console.test/devices/new?code=UP", "UP"}},
    {"file link is not an approval link", "file:///devices/new?code=F", std::nullopt},
    {"custom scheme is skipped for a later web link",
     "tarnix://x/devices/new?code=C " + approvalLink, Expected{approvalLink, "ABCD-1234"}},
    {"no link at all", "Waiting for the console...\ncode: ABCD-1234\n", std::nullopt},
    {"path must be present", "https://console.test/devices/old?code=X", std::nullopt},
    {"empty text", "", std::nullopt},
};

// Returns void because a fatal assertion needs that. A failed ASSERT leaves just this helper, so
// the caller goes on with its next check.
void expectPrompt(const std::optional<PairPrompt>& prompt,
                  const std::optional<Expected>& expected) {
    ASSERT_EQ(prompt.has_value(), expected.has_value());
    // Both sides are known to agree here, so an empty prompt means that nothing was expected
    // either.
    if (!prompt) return;
    // Compared as QUrl, which lower-cases the scheme, so a link printed with HTTPS matches an
    // expected https.
    EXPECT_EQ(prompt->url, QUrl(expected->url));
    EXPECT_EQ(prompt->code, expected->code);
}

// The first prompt the incremental buffer gives for these chunks, and after which chunk; the
// output going quiet after the last chunk counts as one more.
std::pair<std::optional<PairPrompt>, int> feed(const QStringList& chunks) {
    PairFlow::OutputBuffer buffer;
    std::optional<PairPrompt> first;
    // Stays -1 when no prompt comes, the same mark wholeText() uses, so the two results can be
    // compared directly.
    int at = -1;
    // Runs one round past the last chunk, and that round calls settle(). With two chunks, a prompt
    // that needed the quiet is therefore reported at index 2.
    for (int i = 0; i <= chunks.size(); ++i) {
        auto prompt = i < chunks.size() ? buffer.appendAndParse(chunks[i]) : buffer.settle();
        // Feeding goes on after the first prompt so that a second one, from a later chunk or from
        // settle(), is caught.
        if (prompt && first) ADD_FAILURE() << "prompt fired twice";
        if (prompt && !first) {
            first = prompt;
            at = i;
        }
    }
    return {first, at};
}

// These four characters end a token in the model. A closing bracket or quote does not, so "(link)"
// with nothing after it is found when the output goes quiet and not before.
bool isBreak(QChar c) {
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

// What parsing the text up to its last break after every chunk would give, and the whole
// text once the output is quiet.
std::pair<std::optional<PairPrompt>, int> wholeText(const QStringList& chunks) {
    QString text;
    for (int i = 0; i < chunks.size(); ++i) {
        text += chunks[i];
        qsizetype ended = text.size();
        while (ended > 0 && !isBreak(text[ended - 1]))
            --ended;
        if (auto prompt = PairFlow::parsePrompt(text.left(ended))) return {prompt, i};
    }
    // Uses chunks.size() as the index, matching the round in which feed() calls settle().
    if (auto prompt = PairFlow::parsePrompt(text)) return {prompt, static_cast<int>(chunks.size())};
    return {std::nullopt, -1};
}

} // namespace

TEST(PairParsing, FindsTheApprovalLinkAndItsCode) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPrompt(PairFlow::parsePrompt(c.text), c.expected);
        // The whole text as one chunk, followed by settle(), must give the same answer as parsing
        // it directly.
        expectPrompt(feed({c.text}).first, c.expected);
    }
}

TEST(PairParsing, ChunkedOutputGivesWhatTheWholeTextGives) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ends are included, so the first or the last chunk is empty at the outermost cuts
        // and an empty chunk must change nothing.
        for (qsizetype cut = 0; cut <= c.text.size(); ++cut) {
            const QStringList two{c.text.left(cut), c.text.mid(cut)};
            // Compares the index along with the prompt, so finding the right link one chunk too
            // early or too late fails as well.
            EXPECT_EQ(feed(two), wholeText(two)) << "cut at " << cut;
        }
        // One character per chunk puts a cut at every place at once. The empty text gives an empty
        // list, so settle() is then the only call.
        QStringList single;
        for (QChar ch : c.text)
            single.append(QString(ch));
        EXPECT_EQ(feed(single), wholeText(single));
    }
}

TEST(PairParsing, LinkSplitAcrossChunksFiresWhenItsRestArrives) {
    PairFlow::OutputBuffer buffer;
    EXPECT_FALSE(buffer.appendAndParse(QStringLiteral("Open https://console.te")));
    // The line break in this chunk ends the link, so the prompt comes from this call without
    // waiting for settle().
    const auto prompt = buffer.appendAndParse(QStringLiteral("st/devices/new?code=ABCD-1234\n"));
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->url, QUrl(approvalLink));
    EXPECT_EQ(prompt->code, QStringLiteral("ABCD-1234"));
    // The link comes a second time, and the text checked next must still end at the line break of
    // the chunk that gave the prompt.
    EXPECT_FALSE(buffer.appendAndParse(QStringLiteral(" ") + approvalLink));
    EXPECT_EQ(buffer.text(), "Open " + approvalLink + "\n") << "nothing is kept after the prompt";
}

// A pipe may cut the output anywhere inside the link: the prompt waits for the link's end,
// so the code is neither missing nor cut short.
TEST(PairParsing, LinkCutInsideWaitsForItsEnd) {
    // What was printed before the cut is already a valid link in all three rows. Firing on it
    // would give no code in the first row and AB in the second; in the third the link looks
    // complete, but its token goes on with the closing bracket.
    const QStringList cuts[] = {
        {"Open https://console.test/devices/new", "?code=ABCD-1234\n"},
        {"Open https://console.test/devices/new?code=AB", "CD-1234\n"},
        {"Open <https://console.test/devices/new?code=ABCD-1234", "> to approve"},
    };
    for (const QStringList& chunks : cuts) {
        SCOPED_TRACE(chunks.join(u'|').toStdString());
        PairFlow::OutputBuffer buffer;
        EXPECT_FALSE(buffer.appendAndParse(chunks[0]));
        const auto prompt = buffer.appendAndParse(chunks[1]);
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->url, QUrl(approvalLink));
        EXPECT_EQ(prompt->code, QStringLiteral("ABCD-1234"));
    }
}

// An agent that prints the link without a line break and waits is heard once it is quiet.
TEST(PairParsing, LinkAtTheEndFiresWhenTheOutputSettles) {
    PairFlow::OutputBuffer buffer;
    EXPECT_FALSE(buffer.settle()) << "nothing printed yet";
    EXPECT_FALSE(buffer.appendAndParse(QStringLiteral("Waiting ")));
    // A settle() that finds nothing must not close the buffer: the chunks after it are still read,
    // and the link comes out of the third settle().
    EXPECT_FALSE(buffer.settle()) << "a word that is no link";
    EXPECT_FALSE(buffer.appendAndParse(QStringLiteral("Open https://console.test/devices/new")));
    EXPECT_FALSE(buffer.appendAndParse(QStringLiteral("?code=ABCD-1234")));
    const auto prompt = buffer.settle();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->url, QUrl(approvalLink));
    EXPECT_EQ(prompt->code, QStringLiteral("ABCD-1234"));
    // Once the prompt is given, neither another quiet spell nor the late line break may bring it
    // again.
    EXPECT_FALSE(buffer.settle());
    EXPECT_FALSE(buffer.appendAndParse(QStringLiteral("\n")));
}

TEST(PairParsing, TenMegabytesBeforeTheLinkAreReadOnce) {
    // The line names the path inside braces, so looking for the path alone is not enough to pass
    // over it; the token around it has to be turned down too.
    const QString line = QStringLiteral("loading shard 0001 of 9999 {/devices/new} ok\n");
    PairFlow::OutputBuffer buffer;
    const qsizetype chunkSize = 64 * 1024;
    // The output is built whole and cut afterwards, because the padding depends on the total
    // length. If the text ends 100 characters past a chunk boundary, 65436 blanks are added; if it
    // ends right on one, a full chunk of 65536 is added.
    QString output;
    while (output.size() < 10 * 1024 * 1024)
        output += line;
    // One unbroken 1 MB token that names the path but can never become a link, however cut.
    output += QStringLiteral("x{/devices/new") + QString(1024 * 1024, u'x') + u'\n';
    // The link arrives at the start of a chunk: one cut after "/devices/new" would fire early.
    output += QString(chunkSize - output.size() % chunkSize, u' ');
    output += "<" + approvalLink + ">\n";
    std::optional<PairPrompt> prompt;
    // Stops at the first prompt. Thanks to the padding the last chunk holds the bracketed link and
    // its line break and nothing else.
    for (qsizetype at = 0; at < output.size() && !prompt; at += chunkSize)
        prompt = buffer.appendAndParse(output.mid(at, chunkSize));
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->code, QStringLiteral("ABCD-1234"));
    EXPECT_EQ(prompt->url, QUrl(approvalLink));
}

// parsePrompt() also accepts a relative link, as the table shows, so whether a browser may open it
// is a separate question. A link without a scheme is refused here, and HTTP passes in capitals
// because QUrl lower-cases the scheme.
TEST(PairParsing, OnlyWebLinksGoToTheBrowser) {
    EXPECT_TRUE(PairFlow::opensInBrowser(QUrl(QStringLiteral("https://c.test/devices/new"))));
    EXPECT_TRUE(PairFlow::opensInBrowser(QUrl(QStringLiteral("HTTP://c.test/devices/new"))));
    EXPECT_FALSE(PairFlow::opensInBrowser(QUrl(QStringLiteral("/devices/new?code=X"))));
    EXPECT_FALSE(PairFlow::opensInBrowser(QUrl(QStringLiteral("file:///devices/new"))));
    EXPECT_FALSE(PairFlow::opensInBrowser(QUrl(QStringLiteral("tarnix://devices/new"))));
}

TEST(UriReference, AcceptsExactlyTheGrammar) {
    // Many rows sit just beside a rule. "a:b/c" is valid because "a" reads as a scheme, while
    // "1http:" fails since a scheme cannot start with a digit and the first segment of a relative
    // path cannot hold a colon. "%4" lacks its second hex digit, the nine-group address has one
    // group too many, and "::" may stand in an address once. The empty text is a valid relative
    // reference.
    const struct {
        const char* text;
        bool valid;
    } table[] = {
        {"https://console.test/devices/new?code=A-1#top", true},
        {"http://user:pw@host.test:8080/devices/new", true},
        {"http://[::1]/devices/new", true},
        {"http://[2001:db8::192.0.2.1]/", true},
        {"http://[v7.a:b]/", true},
        {"//host/devices/new", true},
        {"/devices/new?code=(x)'y'", true},
        {"devices/new", true},
        {"mailto:a@b.test", true},
        {"file:///devices/new", true},
        {"", true},
        {"http://host:8x/", false},
        {"http://[::1/devices/new", false},
        {"http://[1:2:3:4:5:6:7:8:9]/", false},
        {"http://[::1::2]/", false},
        {"http://[127.0.0.256]/", false},
        {"http://a@b@c/", false},
        {"1http://host/devices/new", false},
        {"a:b/c", true},
        {"/devices/new%zz", false},
        {"/devices/new%4", false},
        {"/devices/new?x=a b", false},
        {"/devices/new#a#b", false},
        {"/devices/new[1]", false},
        {"/devices/new\"", false},
        {"/devices/caf\u00e9", false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(UriReference::isValid(QString::fromUtf8(row.text)), row.valid);
    }
}

TEST(Utf8ChunkDecoder, JoinsCharactersCutByAChunkAndDropsInvalidChunks) {
    Utf8ChunkDecoder decoder;
    // The two bytes at the end begin the three-byte check mark U+2713. They are held back, and the
    // next chunk's \x93 completes them.
    EXPECT_EQ(decoder.decode("ok \xe2\x9c"), QStringLiteral("ok "));
    EXPECT_EQ(decoder.decode("\x93 done"), QStringLiteral("\u2713 done"));
    // One invalid byte costs the whole chunk, the readable words around it included, but the next
    // chunk decodes normally.
    EXPECT_FALSE(decoder.decode("bad \xff\xfe chunk").has_value());
    EXPECT_EQ(decoder.decode("next"), QStringLiteral("next"));
    // Half of a four-byte character gives an empty text, which is still a value and so differs
    // from a refused chunk.
    EXPECT_EQ(decoder.decode("\xf0\x9f"), QString());
    // "x" cannot continue the held bytes, so the chunk is refused. The held bytes must go with it,
    // or the next chunk would fail as well.
    EXPECT_FALSE(decoder.decode("xy").has_value()) << "a cut character never completed";
    EXPECT_EQ(decoder.decode("clean"), QStringLiteral("clean"));
}

TEST(Utf8ChunkDecoder, CompleteKeepsTheBytesDecodeWouldTurnIntoText) {
    // Covers cut characters, an encoded surrogate (ed a0 80), an overlong zero (c0 80) and an
    // empty chunk. The two refused chunks are followed by good ones, so recovery is compared too.
    const QList<QByteArray> chunks = {
        "ok \xe2\x9c",    "\x93 done", "bad \xed\xa0\x80 surrogate", "next \xc0\x80", "\xf0\x9f",
        "\x98\x80 smile", ""};
    // Two decoders, because a decoder carries cut bytes from one chunk to the next; a single one
    // would see each chunk twice.
    Utf8ChunkDecoder texts;
    Utf8ChunkDecoder bytes;
    for (const QByteArray& chunk : chunks) {
        SCOPED_TRACE(chunk.toStdString());
        const auto text = texts.decode(chunk);
        const auto raw = bytes.complete(chunk);
        ASSERT_EQ(text.has_value(), raw.has_value());
        if (text) {
            // After the first cut, the second chunk must come back as e2 9c 93 and " done", with
            // the held bytes put in front.
            EXPECT_EQ(text->toUtf8(), *raw);
        }
    }
}

TEST(Utf8ChunkDecoder, TextAConsumerKeptSurvivesTheNextChunk) {
    // All three strings are kept while decoding goes on. The second chunk is shorter than the
    // first and the third is longer, so text sharing a reused buffer would be seen to change.
    Utf8ChunkDecoder decoder;
    const QString first = *decoder.decode("first chunk");
    const QString second = *decoder.decode("two");
    const QString third = *decoder.decode("a longer third chunk");
    EXPECT_EQ(first, QStringLiteral("first chunk"));
    EXPECT_EQ(second, QStringLiteral("two"));
    EXPECT_EQ(third, QStringLiteral("a longer third chunk"));
}
