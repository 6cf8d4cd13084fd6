/*
 * Tests the updater from version comparison through the policy check to staging a build and
 * starting the install helper. The fixture serves the policy and the archive from StubServer,
 * signs bundles with a key the updater trusts, and replaces the shell with one that records its
 * arguments. A check turns the policy into a status and a notice; apply downloads, unpacks,
 * verifies, writes swap.sh, starts it and asks the application to quit. The recorded statuses, the
 * quit requests and the files left behind show how far an attempt came.
 */
#include "core/maintenance/Updater.h"

#include "BundleFixture.h"
#include "core/base/Settings.h"
#include "core/maintenance/Installation.h"
#include "core/maintenance/SwapScript.h"
#include "platform/LoginItem.h"
#include "platform/ProcessTable.h"
#include "platform/SystemLog.h"
#include "RunTask.h"
#include "StubServer.h"
#include "TempHome.h"
#include "ZipWriter.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;
using Status = Updater::Status;
using UpdateError = Updater::UpdateError;
using BundleFixture::readFile;
using BundleFixture::tree;
using BundleFixture::writeFile;

namespace {

// Readable form for failure messages: the number of the kind, then its text.
std::string describe(const Status& status) {
    return std::to_string(static_cast<int>(status.kind)) + " " + status.text.toStdString();
}

// Members are public: the archive table's builders reach into the fixture.
class UpdaterTest : public ::testing::Test {
public:
    // Runs before each test body. Tests adjust config afterwards and then call makeUpdater, so
    // changes must come before that call.
    void SetUp() override {
        // The updater reads this at each check, so a test can change the address of an updater
        // that already exists.
        UserDefaults().setText(Settings::Key::consoleBaseUrl, console.baseUrl());
        config.runningVersion = QStringLiteral("1.3.9");
        config.workRoot = home.file("tmp");
        config.installLocation = home.file(".local/opt/tarnix");
        config.trustedKeysFolder = home.file("keys");
        config.systemTrustedKeysFolder = home.file("etc/tarnix/trusted-keys");
        // The helper the fake shell stands for never runs: the test's own id is safe to name.
        config.processId = QCoreApplication::applicationPid();
        config.shell = home.script("fake-sh", BundleFixture::recordingShell);
        // Makes the fixture's key trusted. A bundle signed with another key is properly signed but
        // comes from a stranger.
        writeFile(home.file("keys/release.pem"), trusted.publicPem);
    }

    // Quit requests are counted instead of obeyed, or the test program would end. Both the count
    // and the status list go on across the updaters of one test.
    std::unique_ptr<Updater> makeUpdater() {
        auto updater = std::make_unique<Updater>(config);
        updater->setTerminateRequest([this] { ++terminations; });
        // The updater is also the context object, so the connection ends with it and the captured
        // pointer is not used afterwards. The status is read while the signal is delivered, which
        // keeps passing states as well.
        QObject::connect(updater.get(), &Updater::statusChanged, updater.get(),
                         [this, u = updater.get()] { statuses.push_back(u->status()); });
        return updater;
    }

    void servePolicy(const QByteArray& json) { console.reply("/agent/policy", {200, json}); }

    // The file is read now, so the archive must be complete before this call.
    void serveArchive(const QString& zip) { console.reply("/agent/app", {200, readFile(zip)}); }

    // Signing comes last, as it covers the files just made. The default version 1.4.0 is above the
    // fixture's running 1.3.9, so such a bundle is acceptable unless a test changes something.
    QString goodBundle(const QString& name, const Ed25519::KeyPair& key,
                       const QString& version = QStringLiteral("1.4.0"),
                       const QString& application = Installation::applicationId) {
        const QString dir = home.file("build/" + name);
        BundleFixture::makeBundle(dir);
        BundleFixture::sign(dir, key, version, application);
        return dir;
    }

    // Hidden entries count too. A folder that was never created also passes as empty.
    bool workRootEmpty() const {
        return QDir(config.workRoot)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
            .isEmpty();
    }

    // Everything in the home except the updater's temporary folder.
    QStringList outsideWork() {
        // Lists the paths so that two calls can be compared. The recorded shell arguments and the
        // settings are left out; the refusal test looks for sh-args separately.
        QStringList paths = tree(home.path());
        paths.removeIf([](const QString& path) {
            return path.startsWith("tmp") || path == "sh-args" || path.startsWith(".config");
        });
        return paths;
    }

    QString onlyWorkDir() {
        const QStringList entries =
            QDir(config.workRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // EXPECT is used because ASSERT needs a function returning void. With an empty list
        // value(0) gives an empty string, so the failure is reported without a crash.
        EXPECT_EQ(entries.size(), 1) << entries.join(' ').toStdString();
        EXPECT_TRUE(entries.value(0).startsWith("tarnix-update-"));
        return QDir(config.workRoot).filePath(entries.value(0));
    }

    TempHome home;
    StubServer console;
    Ed25519::KeyPair trusted = BundleFixture::newKey();
    UpdaterConfig config;
    int terminations = 0;
    // One entry per statusChanged signal, in order. Tests clear it when only the next step
    // matters.
    std::vector<Status> statuses;
};

TEST(UpdaterVersion, ComparesLikeReleaseNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // One leading v is dropped, empty parts are skipped and absent parts count as 0. A part that
    // is not a whole number is 0 as well, so "3-beta" equals "0" and " 1" is below "1". A sign is
    // accepted, and a number too large to hold also counts as 0.
    const Case cases[] = {
        {"1.2", "1.2.0", 0},
        {"v1.2.0", "1.2", 0},
        {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},
        {"1.2.0-rc1", "1.2.0", 0},
        {"1..2", "1.2", 0},
        {"3-beta", "0", 0},
        {"2.0", "1.9.9", 1},
        {"", "0.0.0", 0},
        {"vv1", "1", -1},
        {"+2", "2", 0},
        {"-1", "0", -1},
        {"1.2.3.4", "1.2.3", 1},
        {" 1", "1", -1},
        {"99999999999999999999", "0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Updater::compare(c.a, c.b), c.expected);
        // Swapping the two versions must exactly reverse the result, so each row tests both
        // directions.
        EXPECT_EQ(Updater::compare(c.b, c.a), -c.expected);
    }
}

TEST(UpdaterVersion, OnlyDottedReleaseNumbersAreVersions) {
    struct Case {
        QString text;
        bool expected;
    };
    // Stricter than compare: one to four parts of ASCII digits, an optional small v, and suffixes
    // of letters, digits and dots. The two rows with 26 and 27 letters mark the length limit: 6 +
    // 26 = 32 characters pass, 33 do not.
    const Case cases[] = {
        {"1", true},
        {"v1.4.0", true},
        {"1.2.3.4", true},
        {"2.0.1-rc.1", true},
        {"1.0.0+build.7", true},
        {"1.0.0-rc.1+build.7", true},
        {"1.0.0-" + QString(26, 'a'), true},
        {"1.0.0-" + QString(27, 'a'), false},
        {QString(60000, '9'), false},
        {"", false},
        {"v", false},
        {"1.", false},
        {".1", false},
        {"1..2", false},
        {"1.2.3.4.5", false},
        {"V1.0", false},
        {"vv1", false},
        {"+2", false},
        {"1.0 ", false},
        {" 1.0", false},
        {"1.0\n", false},
        {"1.0-", false},
        {"1.0-rc_1", false},
        {"1.0-rc 1", false},
        {QString::fromUtf8("\u0661.\u0662"), false},
        {"latest", false},
        {"<html>", false},
    };
    for (const auto& c : cases) {
        // Shortened so that the number of 60000 digits does not flood a failure message.
        SCOPED_TRACE(c.text.left(40).toStdString());
        EXPECT_EQ(Updater::isVersion(c.text), c.expected);
    }
}

TEST(UpdaterVersion, RunningVersionComesFromTheBuild) {
    EXPECT_EQ(Updater::currentVersion(), QStringLiteral(TARNIX_VERSION));
    EXPECT_FALSE(Updater::currentVersion().isEmpty());
}

TEST_F(UpdaterTest, CheckPublishesWhatThePolicyMeans) {
    struct Case {
        const char* name;
        const char* running;
        QByteArray policy;
        Status expected;
        std::optional<QString> notice;
        // Lines saying a version was ignored.
        int logged = 0;
    };
    // Starts like a version far above the running one, so it would be offered if the text were not
    // first checked to be a version.
    const QByteArray longLatest =
        QJsonDocument(QJsonObject{{"latest", "9.9.9" + QString(60000, 'x')}, {"minSupported", ""}})
            .toJson();
    // The minimum is looked at before latest: 1.9.9 is below 2.0, so 2.1 is required and not just
    // available. When latest is missing or ignored, the word "required" takes its place in the
    // status. A text that is not a version counts as absent and costs one log line, so two of them
    // give two.
    const Case cases[] = {
        {"newer latest keeps its v", "1.3.9", R"({"latest":"v1.4.0","minSupported":"1.0"})",
         Status::available("v1.4.0"), std::nullopt},
        {"same version written shorter", "1.4", R"({"latest":"1.4.0","minSupported":""})",
         Status::upToDate(), std::nullopt},
        {"running is newer", "2.0", R"({"latest":"1.4.0","minSupported":"1.0"})",
         Status::upToDate(), std::nullopt},
        {"nothing published", "1.0", R"({"latest":"","minSupported":""})", Status::upToDate(),
         std::nullopt},
        {"below the minimum", "1.9.9", R"({"latest":"2.1","minSupported":"2.0"})",
         Status::required("2.1"), std::nullopt},
        {"below the minimum without latest", "1.0", R"({"latest":"","minSupported":"2.0"})",
         Status::required("required"), std::nullopt},
        {"missing version is 0.0.0", "0.0.0", R"({"latest":"0.0.1","minSupported":""})",
         Status::available("0.0.1"), std::nullopt},
        {"notice and other keys", "1.3.9",
         R"({"latest":"1.3.9","minSupported":"","notice":"Maintenance at 2 AM","x":1})",
         Status::upToDate(), QStringLiteral("Maintenance at 2 AM")},
        {"null notice", "1.3.9", R"({"latest":"1.3.9","minSupported":"","notice":null})",
         Status::upToDate(), std::nullopt},
        {"60 KB latest", "1.3.9", longLatest, Status::upToDate(), std::nullopt, 1},
        {"latest with a line feed", "1.3.9", R"({"latest":"2.0\n","minSupported":""})",
         Status::upToDate(), std::nullopt, 1},
        {"minSupported is not a version", "1.3.9",
         R"({"latest":"1.4.0","minSupported":"9.0 or newer"})", Status::available("1.4.0"),
         std::nullopt, 1},
        {"only minSupported is a version", "1.3.9",
         R"({"latest":"2.0, soon","minSupported":"2.0"})", Status::required("required"),
         std::nullopt, 1},
        {"neither is a version", "1.3.9", R"({"latest":"soon","minSupported":"later"})",
         Status::upToDate(), std::nullopt, 2},
    };
    QStringList log;
    SystemLog::setSink([&](const QString& line) { log.append(line); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before makeUpdater, so each case gets an updater that runs its own version.
        config.runningVersion = c.running;
        auto updater = makeUpdater();
        servePolicy(c.policy);
        int noticeChanges = 0;
        QObject::connect(updater.get(), &Updater::noticeChanged, [&] { ++noticeChanges; });
        // Cleared right before the check, so the counts below belong to this one answer.
        statuses.clear();
        log.clear();
        // With false a required update is only reported, which keeps the status at what the policy
        // said.
        EXPECT_EQ(runTask(updater->check(false), 5s), UpdateCheck::answered);
        EXPECT_EQ(updater->status(), c.expected) << describe(updater->status());
        EXPECT_EQ(updater->notice(), c.notice);
        EXPECT_EQ(log.size(), c.logged) << log.join('\n').left(200).toStdString();
        // Observers hear every assignment, also of an unchanged value.
        EXPECT_EQ(statuses.size(), 1u);
        EXPECT_EQ(noticeChanges, 1);
    }
    SystemLog::setSink({});
    // Checking must not download anything, whatever the policy says.
    for (const auto& request : console.requests())
        EXPECT_EQ(request.path, "/agent/policy");
}

TEST_F(UpdaterTest, BadPolicyAnswersChangeNothing) {
    auto updater = makeUpdater();
    // A good answer comes first, so there are a status and a notice that a bad one could damage.
    servePolicy(R"({"latest":"v1.4.0","minSupported":"","notice":"hello"})");
    ASSERT_TRUE(runTask(updater->check(false), 5s));
    ASSERT_EQ(updater->status(), Status::available("v1.4.0"));

    struct Case {
        const char* name;
        StubServer::Reply reply;
    };
    // Where they can be read, the bodies announce 9.0 and another notice, so accepting a single
    // one would show in the status or the notice. The 201 answer is well formed and is refused for
    // its code alone, and the cut body is complete JSON under a longer announced length.
    const Case cases[] = {
        {"503", {503, R"({"latest":"9.0","minSupported":"9.0","notice":"x"})"}},
        {"201 is not 200", {201, R"({"latest":"9.0","minSupported":"","notice":"x"})"}},
        {"latest is a number", {200, R"({"latest":9,"minSupported":"","notice":"x"})"}},
        {"minSupported missing", {200, R"({"latest":"9.0","notice":"x"})"}},
        {"notice is a number", {200, R"({"latest":"9.0","minSupported":"","notice":3})"}},
        {"an array", {200, R"([{"latest":"9.0","minSupported":""}])"}},
        {"not JSON", {200, "<html>maintenance</html>"}},
        {"100 MB body", {200, {}, false, qint64(100) * 1024 * 1024}},
        {"body cut short", {200, R"({"latest":"9.0","minSupported":"","notice":"x"})", true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.reply("/agent/policy", c.reply);
        // Passing true makes this stricter: a refused answer must not start an update either.
        EXPECT_EQ(runTask(updater->check(true), 10s), UpdateCheck::unanswered);
        EXPECT_EQ(updater->status(), Status::available("v1.4.0"));
        EXPECT_EQ(updater->notice(), QStringLiteral("hello"));
    }

    UserDefaults().setText(Settings::Key::consoleBaseUrl, "not a url");
    const size_t before = console.requests().size();
    EXPECT_EQ(runTask(updater->check(true), 5s), UpdateCheck::unanswered);
    // An address that is not valid is noticed before anything is sent.
    EXPECT_EQ(console.requests().size(), before);
    EXPECT_EQ(updater->status(), Status::available("v1.4.0"));
}

TEST_F(UpdaterTest, RequiredUpdateStartsOnlyWhenAskedTo) {
    config.runningVersion = "1.9.9";
    servePolicy(R"({"latest":"2.1","minSupported":"2.0"})");
    auto updater = makeUpdater();

    ASSERT_TRUE(runTask(updater->check(false), 5s));
    // 1.9.9 is below the minimum of 2.0, yet with false the update only waits and the work folder
    // stays empty.
    EXPECT_EQ(updater->status(), Status::required("2.1"));
    EXPECT_TRUE(QDir(config.workRoot).isEmpty());

    // The bundle endpoint has nothing (404): the started update fails with its status.
    statuses.clear();
    // With true the check also carries out the required update and ends after it has failed.
    ASSERT_TRUE(runTask(updater->check(true), 5s));
    const Status failed = Status::failed("Update failed: download failed (HTTP 404)");
    // The first of the three is the check's own required status, followed by the start and the
    // failure of the update.
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[1], Status::updating("2.1"));
    EXPECT_EQ(statuses[2], failed);
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(workRootEmpty());

    // A later successful check overwrites the failure.
    servePolicy(R"({"latest":"2.1","minSupported":""})");
    ASSERT_TRUE(runTask(updater->check(true), 5s));
    EXPECT_EQ(updater->status(), Status::available("2.1"));
}

// While an update downloads, neither a check that finds it required nor another apply starts a
// second one, and the status keeps telling of the first.
TEST_F(UpdaterTest, OneUpdateAtATime) {
    config.runningVersion = "1.9.9";
    servePolicy(R"({"latest":"2.1","minSupported":"2.0"})");
    // A 404 lets the first update fail by itself, after which a new one must be possible.
    console.reply("/agent/app", {404, "none"});
    auto updater = makeUpdater();
    ASSERT_TRUE(runTask(updater->check(false), 5s));

    auto first = updater->apply(); // under way until its download answers
    EXPECT_EQ(runTask(updater->check(true), 5s), UpdateCheck::skipped);
    // The second apply ends without doing anything; the single request for /agent/app counted
    // below confirms it.
    EXPECT_TRUE(runTask(updater->apply(), 5s));
    EXPECT_EQ(updater->status(), Status::updating("2.1"));
    ASSERT_TRUE(runTask(std::move(first), 5s));

    EXPECT_EQ(updater->status(), Status::failed("Update failed: download failed (HTTP 404)"));
    const auto requests = console.requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const auto& r) { return r.path == "/agent/app"; }),
              1);
    // Once it has failed, the next check and update run again.
    EXPECT_EQ(runTask(updater->check(true), 5s), UpdateCheck::answered);
    // Two more requests: one for the policy, and one for the archive of the update that this check
    // starts again.
    EXPECT_EQ(console.requests().size(), requests.size() + 2);
}

// The package manager owns a packaged copy: a check offers nothing and starts nothing, even
// below the minimum, and an update asked for anyway fails saying where updates come from,
// without a download.
TEST_F(UpdaterTest, APackagedCopyNeverUpdatesItself) {
    config.packaged = true;
    config.runningVersion = "1.9.9";
    servePolicy(R"({"latest":"2.1","minSupported":"2.0","notice":"maintenance at noon"})");
    // An archive is on offer, so the missing request shows a decision of the updater and not a
    // lack of something to fetch.
    console.reply("/agent/app", {200, "never fetched"});
    auto updater = makeUpdater();

    ASSERT_TRUE(runTask(updater->check(true), 5s));
    // The policy calls for a required update, but for a packaged copy the result is up to date,
    // and true starts nothing.
    EXPECT_EQ(updater->status(), Status::upToDate());
    EXPECT_EQ(updater->notice(), QStringLiteral("maintenance at noon")) << "notices still show";

    ASSERT_TRUE(runTask(updater->apply(), 5s));
    EXPECT_EQ(updater->status(),
              Status::failed("Update failed: updates come through the package manager"));
    for (const auto& request : console.requests())
        EXPECT_NE(request.path, "/agent/app");
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(workRootEmpty());
    EXPECT_FALSE(QFile::exists(config.installLocation));
}

TEST_F(UpdaterTest, ApplyWithoutAnOfferInstallsLatest) {
    // No check has run, so no version is known and the status speaks of "latest".
    auto updater = makeUpdater();
    console.reply("/agent/app", {500, "oops"});
    QList<SystemLog::Entry> logged;
    // The entry sink receives priority and fields along with the text, which the plain line sink
    // does not show.
    SystemLog::setEntrySink([&logged](const SystemLog::Entry& entry) { logged << entry; });
    ASSERT_TRUE(runTask(updater->apply(), 5s));
    SystemLog::setEntrySink({});
    ASSERT_EQ(logged.size(), 1) << "a failed update is one error in the journal";
    EXPECT_EQ(logged[0].line, "tarnix: update failed: download failed (HTTP 500)");
    EXPECT_EQ(logged[0].priority, SystemLog::Priority::error);
    // The single field names the kind of event, so journal entries can be found without matching
    // their text.
    ASSERT_EQ(logged[0].fields.size(), 1);
    EXPECT_EQ(logged[0].fields[0].value, "updateFailed");
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], Status::updating("latest"));
    EXPECT_EQ(statuses[1], Status::failed("Update failed: download failed (HTTP 500)"));
    EXPECT_TRUE(workRootEmpty());
}

TEST_F(UpdaterTest, RefusedArchivesFailWithTheirOwnTextAndWriteNothingOutside) {
    using Build = std::function<void(UpdaterTest&, const QString& zip)>;
    // Signs a good bundle and changes it afterwards, so the signature no longer fits what is
    // packed.
    const auto signedThen = [](std::function<void(const QString& dir)> change) -> Build {
        return [change](UpdaterTest& t, const QString& zip) {
            const QString dir = t.goodBundle("signed", t.trusted);
            change(dir);
            BundleFixture::pack(dir, zip);
        };
    };
    // Packs an untouched, signed bundle and adds entries beside it. The refusal therefore comes
    // from the added entry and not from the signature.
    const auto bundleWith = [](std::function<void(ZipWriter&, UpdaterTest&)> extra) -> Build {
        return [extra](UpdaterTest& t, const QString& zip) {
            const QString dir = t.goodBundle("good", t.trusted);
            ZipWriter writer(zip);
            // This ASSERT leaves only the builder; the loop then goes on with whatever archive was
            // written.
            ASSERT_TRUE(writer.addTree(dir, "tarnix.app"));
            extra(writer, t);
            writer.close();
        };
    };
    // The signature and the key are good here, so only the signed version or application can be
    // the reason for refusal.
    const auto signedAs = [](QString version, QString application) -> Build {
        return [version, application](UpdaterTest& t, const QString& zip) {
            BundleFixture::pack(t.goodBundle("release", t.trusted, version, application), zip);
        };
    };
    const auto refusal = [](UpdateError error) { return Updater::describe(error); };
    struct Case {
        const char* name;
        Build build;
        QString error;
    };
    // The rows follow the updater's path: first archives that cannot be unpacked within bounds,
    // then bundles that differ from their signature, then an unknown key, and finally properly
    // signed builds that are not newer or belong to another application. Each kind has its own
    // text, so a row also shows which check refused it.
    const Case cases[] = {
        {"not a zip", [](UpdaterTest&, const QString& zip) { writeFile(zip, "PK? no"); },
         refusal(UpdateError::unzip)},
        {"truncated",
         [](UpdaterTest& t, const QString& zip) {
             BundleFixture::pack(t.goodBundle("cut", t.trusted), zip);
             // A zip keeps its directory at the end, so the first half alone cannot be opened as
             // an archive.
             QFile file(zip);
             ASSERT_TRUE(file.resize(file.size() / 2));
         },
         refusal(UpdateError::unzip)},
        {"dot-dot path",
         bundleWith([](ZipWriter& w, UpdaterTest&) { w.addFile("../../../evil", "x"); }),
         refusal(UpdateError::unzip)},
        {"absolute path",
         bundleWith([](ZipWriter& w, UpdaterTest& t) { w.addFile(t.home.file("abs-evil"), "x"); }),
         refusal(UpdateError::unzip)},
        {"link to /etc",
         bundleWith([](ZipWriter& w, UpdaterTest&) { w.addSymlink("tarnix.app/etc", "/etc"); }),
         refusal(UpdateError::unzip)},
        {"link climbing out",
         bundleWith([](ZipWriter& w, UpdaterTest&) { w.addSymlink("tarnix.app/up", "../../.."); }),
         refusal(UpdateError::unzip)},
        {"links that climb out together", bundleWith([](ZipWriter& w, UpdaterTest&) {
             // Read as text, tarnix.app/self/../.. stays at the archive's root. Followed on disk,
             // self is tarnix.app itself, so the two steps up end one folder above the root.
             // Judging each link by its text would miss this.
             w.addSymlink("tarnix.app/self", ".");
             w.addSymlink("tarnix.app/out", "self/../..");
         }),
         refusal(UpdateError::unzip)},
        {"zeros unpacking to a thousand times their size",
         bundleWith([](ZipWriter& w, UpdaterTest&) {
             // The entry shrinks to a few kilobytes, so a limit on the download would not notice
             // it; the ratio while unpacking has to.
             w.addFile("tarnix.app/share/tarnix/zeros", QByteArray(8 * 1024 * 1024, '\0'));
         }),
         refusal(UpdateError::unzip)},
        {"no tarnix.app",
         [](UpdaterTest& t, const QString& zip) {
             ZipWriter writer(zip);
             // The bundle itself is good and signed, but the updater looks for it under the name
             // tarnix.app only.
             ASSERT_TRUE(writer.addTree(t.goodBundle("other", t.trusted), "other.app"));
             writer.close();
         },
         refusal(UpdateError::unzip)},
        {"tarnix.app is a link",
         [](UpdaterTest&, const QString& zip) {
             ZipWriter writer(zip);
             // The expected name exists, but it must be a real folder and not a link to one.
             writer.addSymlink("tarnix.app", ".");
             writer.close();
         },
         refusal(UpdateError::unzip)},
        {"unsigned",
         [](UpdaterTest& t, const QString& zip) {
             const QString dir = t.home.file("build/unsigned");
             BundleFixture::makeBundle(dir);
             BundleFixture::pack(dir, zip);
         },
         refusal(UpdateError::notSigned)},
        {"file changed after signing",
         signedThen([](const QString& d) { writeFile(d + "/share/tarnix/notes.txt", "evil\n"); }),
         refusal(UpdateError::notSigned)},
        {"extra file", signedThen([](const QString& d) { writeFile(d + "/bin/extra", "x"); }),
         refusal(UpdateError::notSigned)},
        {"missing file",
         signedThen([](const QString& d) { QFile::remove(d + "/lib/tarnix/tarnix"); }),
         refusal(UpdateError::notSigned)},
        {"executable bit dropped", signedThen([](const QString& d) {
             // The contents stay the same, so this row shows that the executable bit is covered by
             // the signature.
             QFile::setPermissions(d + "/bin/tarnix-shell", QFile::ReadOwner | QFile::WriteOwner);
         }),
         refusal(UpdateError::notSigned)},
        {"link retargeted", signedThen([](const QString& d) {
             // The new target lies inside the bundle and unpacks without trouble; it is refused
             // because it is not the one that was signed.
             QFile::remove(d + "/bin/shell");
             QFile::link("../lib/tarnix/tarnix", d + "/bin/shell");
         }),
         refusal(UpdateError::notSigned)},
        {"signature garbled",
         signedThen([](const QString& d) { writeFile(d + "/.signature/manifest.sig", "AAAA\n"); }),
         refusal(UpdateError::notSigned)},
        {"manifest edited", signedThen([](const QString& d) {
             const QString path = d + "/.signature/manifest.json";
             writeFile(path,
                       readFile(path).replace("\"executable\": true", "\"executable\": false"));
         }),
         refusal(UpdateError::notSigned)},
        {"untrusted key",
         [](UpdaterTest& t, const QString& zip) {
             // The signature fits the files, so the error is notNotarized and not notSigned: the
             // key is missing from the trusted folders.
             BundleFixture::pack(t.goodBundle("stranger", BundleFixture::newKey()), zip);
         },
         refusal(UpdateError::notNotarized)},
        {"the running version, validly signed", signedAs("1.3.9", Installation::applicationId),
         Updater::describeNotNewer("1.3.9", "1.3.9")},
        {"an older version written longer", signedAs("v1.3.9.0", Installation::applicationId),
         Updater::describeNotNewer("v1.3.9.0", "1.3.9")},
        {"an old version", signedAs("1.2", Installation::applicationId),
         Updater::describeNotNewer("1.2", "1.3.9")},
        {"another application", signedAs("9.0", "dev.example.Other"),
         refusal(UpdateError::otherApplication)},
        {"manifest of the old format", signedThen([](const QString& d) {
             const QString path = d + "/.signature/manifest.json";
             writeFile(path, readFile(path).replace("\"format\": 2", "\"format\": 1"));
         }),
         refusal(UpdateError::notSigned)},
        {"signed version edited", signedThen([](const QString& d) {
             const QString path = d + "/.signature/manifest.json";
             // Raising the version in the manifest breaks its signature, so an old build cannot be
             // passed off as a newer one this way.
             writeFile(path, readFile(path).replace("\"1.4.0\"", "\"9.9.9\""));
         }),
         refusal(UpdateError::notSigned)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with empty work and build folders, so leftovers of one row cannot pass
        // or fail the next.
        QDir(config.workRoot).removeRecursively();
        QDir(home.file("build")).removeRecursively();
        const QString zip = home.file("build/update.zip");
        // Created again because some builders write only the zip and make no bundle folder first.
        QDir().mkpath(home.file("build"));
        c.build(*this, zip);
        serveArchive(zip);
        // Taken after the archive is built, so a path that appears later comes from the updater.
        const QStringList before = outsideWork();

        auto updater = makeUpdater();
        ASSERT_TRUE(runTask(updater->apply(), 10s));
        EXPECT_EQ(updater->status(), Status::failed("Update failed: " + c.error))
            << describe(updater->status());
        EXPECT_EQ(outsideWork(), before);
        EXPECT_FALSE(QFile::exists(home.file("abs-evil")));
        // No recorded arguments means that the helper was never started.
        EXPECT_FALSE(QFile::exists(home.file("sh-args")));
        EXPECT_EQ(terminations, 0);

        // Nothing of the attempt is left behind.
        EXPECT_TRUE(workRootEmpty()) << tree(config.workRoot).join(' ').toStdString();
    }
}

TEST_F(UpdaterTest, VerifiedBuildIsStagedAndTheHelperStarted) {
    servePolicy(R"({"latest":"v1.4.0","minSupported":""})");
    const QString zip = home.file("update.zip");
    // The bundle stays in build/release and is later compared with what was staged.
    BundleFixture::pack(goodBundle("release", trusted), zip);
    serveArchive(zip);
    auto updater = makeUpdater();
    ASSERT_TRUE(runTask(updater->check(false), 5s));
    ASSERT_TRUE(runTask(updater->apply(), 10s));

    // The status remains at updating after apply has ended, because the swap itself happens once
    // the application has quit.
    EXPECT_EQ(updater->status(), Status::updating("v1.4.0"));
    EXPECT_EQ(terminations, 1);
    const QString work = onlyWorkDir();
    const QString script = work + "/swap.sh";
    // The script names this test process by id and start time, since config gives its id as the
    // application to wait for.
    EXPECT_EQ(QString::fromUtf8(readFile(script)),
              SwapScript::text(config.processId, *ProcessTable::startTime(qint32(config.processId)),
                               config.installLocation, work + "/tarnix.app", work));
    // The helper runs by itself and apply does not wait for it, so its record may appear a little
    // later.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.file("sh-args")); }, 5s));
    EXPECT_EQ(QString::fromUtf8(readFile(home.file("sh-args"))), script);
    EXPECT_EQ(tree(work + "/tarnix.app"), tree(home.file("build/release")));
    // The updater leaves the install folder to the helper, and the recording shell does not run
    // the script.
    EXPECT_FALSE(QFile::exists(config.installLocation));
}

TEST_F(UpdaterTest, HelperThatCannotStartIsReported) {
    const QString zip = home.file("update.zip");
    BundleFixture::pack(goodBundle("release", trusted), zip);
    serveArchive(zip);
    // The archive is good, so the attempt gets as far as starting the helper and fails only there.
    config.shell = home.file("no-such-shell");
    auto updater = makeUpdater();
    ASSERT_TRUE(runTask(updater->apply(), 10s));
    EXPECT_EQ(updater->status(),
              Status::failed("Update failed: could not launch the install helper"));
    // The application must not be asked to quit when no helper is there to start it again.
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(workRootEmpty());
}

TEST_F(UpdaterTest, ArchiveOverTheCapIsRefusedAsItArrives) {
    struct Case {
        const char* name;
        StubServer::Reply reply;
    };
    // The first row is far above the limit of 4096, the second exceeds it by a single byte, which
    // fixes the exact boundary.
    const Case cases[] = {
        {"streamed past the cap", {200, {}, false, qint64(8) * 1024 * 1024}},
        {"one byte over", {200, QByteArray(4097, 'x')}},
    };
    config.maxArchiveBytes = 4096;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.reply("/agent/app", c.reply);
        auto updater = makeUpdater();
        ASSERT_TRUE(runTask(updater->apply(), 10s));
        EXPECT_EQ(updater->status(),
                  Status::failed("Update failed: " + Updater::describe(UpdateError::tooLarge)))
            << describe(updater->status());
        EXPECT_TRUE(workRootEmpty());
    }
}

// A server dripping the archive a byte at a time is cut off by the rate rule, well before the
// download's deadline.
TEST_F(UpdaterTest, ADrippingArchiveFailsAtTheMinimumRate) {
    // At 20 ms a byte this is about 50 bytes a second, and the whole body would need some 82
    // seconds.
    console.reply("/agent/app", {200, QByteArray(4096, 'x'), false, 0, 20ms});
    // The rule asks for 1000 bytes a second over 200 ms, that is 200 bytes, while about 10 arrive.
    config.archiveDownload = {10s, 10s, 1000, 200ms};
    auto updater = makeUpdater();
    // The test waits for 5 seconds, less than the 10 second limits above, so only the rate rule
    // can end the download in time.
    ASSERT_TRUE(runTask(updater->apply(), 5s));
    EXPECT_EQ(updater->status(),
              Status::failed("Update failed: slower than 1000 bytes a second over 0.2 s"))
        << describe(updater->status());
    EXPECT_TRUE(workRootEmpty());
}

TEST_F(UpdaterTest, LoginItemFollowsTheInstalledCopy) {
    const QString zip = home.file("update.zip");
    BundleFixture::pack(goodBundle("release", trusted), zip);
    serveArchive(zip);
    const QString installed = config.installLocation + "/bin/tarnix-shell";

    // An owner who turned the login item off keeps it off.
    ASSERT_TRUE(runTask(makeUpdater()->apply(), 10s));
    // The update itself went through; it just must not create an entry that was not there.
    EXPECT_FALSE(LoginItem::isEnabled());

    // So does one who hid the entry.
    const QByteArray hidden = "[Desktop Entry]\nExec=/old/tarnix-shell\nHidden=true\n";
    home.write(".config/autostart/tarnix-shell.desktop", hidden);
    // The temporary updater lives until the end of the whole expression, so it is still there
    // while runTask waits for its task.
    ASSERT_TRUE(runTask(makeUpdater()->apply(), 10s));
    EXPECT_EQ(home.read(".config/autostart/tarnix-shell.desktop"), hidden);

    // An active entry that points to a build folder, the one case in which the update may rewrite
    // it.
    ASSERT_EQ(LoginItem::registerItem(home.file("src/build/bin/tarnix-shell")), std::nullopt);
    ASSERT_TRUE(runTask(makeUpdater()->apply(), 10s));
    // One quit request for each of the three updates, counted across their separate updaters.
    EXPECT_EQ(terminations, 3);
    // The entry already names the installed copy, although the helper has not put the files there
    // yet.
    EXPECT_EQ(LoginItem::program(), installed);
}

} // namespace
