/*
 * Checks which session files count as signed in and which as signed out. PersistedSession::decode
 * is tested alone on a table of JSON texts, where one bad field rejects the whole session.
 * SessionStore is then tested on a temporary home, from no file through a stored one to a cleared
 * one. A missing or unusable file loads as no session.
 */
#include "core/account/SessionStore.h"

#include "TempHome.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

// An empty expected value means that decode must refuse the text.
struct Case {
    const char* name;
    QByteArray json;
    std::optional<PersistedSession> expected;
};

const QString did = QStringLiteral("did:plc:abc");
const QString handle = QStringLiteral("owner.test");

} // namespace

// Never print a session: its apiKey is a credential, even in a failing test's output.
void PrintTo(const PersistedSession& session, std::ostream* out) {
    *out << "session(" << session.handle.toStdString() << ")";
}

TEST(PersistedSession, DecodesStrictly) {
    // An absent or null apiKey or apiBase means none, but a value of another type rejects
    // everything; did and handle are required. The escapes stand in raw string literals, so the
    // JSON parser is what turns them into real control characters. Even a tab is refused in
    // apiKey, because the key later becomes part of a request header.
    const Case cases[] = {
        {"did and handle only", R"({"did":"did:plc:abc","handle":"owner.test"})",
         PersistedSession{did, handle, std::nullopt, std::nullopt}},
        {"all four", R"({"did":"did:plc:abc","handle":"owner.test","apiKey":"k","apiBase":"b"})",
         PersistedSession{did, handle, QStringLiteral("k"), QStringLiteral("b")}},
        {"nulls are none",
         R"({"did":"did:plc:abc","handle":"owner.test","apiKey":null,"apiBase":null})",
         PersistedSession{did, handle, std::nullopt, std::nullopt}},
        {"extra keys ignored", R"({"did":"did:plc:abc","handle":"owner.test","x":[1]})",
         PersistedSession{did, handle, std::nullopt, std::nullopt}},
        {"apiKey is a number", R"({"did":"did:plc:abc","handle":"owner.test","apiKey":5})",
         std::nullopt},
        {"apiBase is an object", R"({"did":"did:plc:abc","handle":"owner.test","apiBase":{}})",
         std::nullopt},
        {"handle missing", R"({"did":"did:plc:abc"})", std::nullopt},
        {"did is null", R"({"did":null,"handle":"owner.test"})", std::nullopt},
        {"keys differ in case", R"({"DID":"did:plc:abc","handle":"owner.test"})", std::nullopt},
        {"not JSON", "did=abc", std::nullopt},
        {"an array", R"([{"did":"did:plc:abc","handle":"owner.test"}])", std::nullopt},
        {"trailing garbage", R"({"did":"did:plc:abc","handle":"owner.test"} x)", std::nullopt},
        {"empty", "", std::nullopt},
        {"apiKey with CR LF",
         R"({"did":"did:plc:abc","handle":"owner.test","apiKey":"k\r\nX-Injected: 1"})",
         std::nullopt},
        {"apiKey with a NUL", R"({"did":"did:plc:abc","handle":"owner.test","apiKey":"k\u0000"})",
         std::nullopt},
        {"apiKey with DEL", R"({"did":"did:plc:abc","handle":"owner.test","apiKey":"k\u007f"})",
         std::nullopt},
        {"apiKey with a tab", R"({"did":"did:plc:abc","handle":"owner.test","apiKey":"k\tk"})",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PersistedSession::decode(c.json), c.expected);
    }
}

TEST(SessionStore, LoadsFromTheStateFolderAndClearIsHarmlessWhenAbsent) {
    TempHome home;
    EXPECT_EQ(SessionStore::load(), std::nullopt);
    // Nothing is stored yet, so this call only has to return without failing.
    SessionStore::clear();

    home.write(".tarnix/session.json", R"({"did":"did:plc:abc","handle":"owner.test"})");
    // Stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(SessionStore::load().has_value());
    EXPECT_EQ(SessionStore::load()->handle, handle);

    SessionStore::clear();
    EXPECT_FALSE(QFile::exists(home.file(".tarnix/session.json")));
    EXPECT_EQ(SessionStore::load(), std::nullopt);
}

TEST(SessionStore, AFolderInPlaceOfTheFileMeansSignedOut) {
    TempHome home;
    // Writing a file below session.json turns that path into a folder: it exists, but cannot be
    // read as a session.
    home.write(".tarnix/session.json/inner", "{}");
    EXPECT_EQ(SessionStore::load(), std::nullopt);
}
