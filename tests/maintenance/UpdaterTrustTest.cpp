/*
 * Runs the updater end to end against a stub server that serves a freshly signed zip, and checks
 * which key files let that update through. Each table row gets its own home, server and updater,
 * so rows share nothing but the key pairs made at the top of the first test. A row lays out its
 * keys, fills in the config, runs `apply()` to completion and then reads `status()`. The first
 * test varies what one key folder holds, while the second holds the key fixed and varies where it
 * lies.
 */
#include "BundleFixture.h"
#include "core/base/Settings.h"
#include "core/maintenance/Updater.h"
#include "RunTask.h"
#include "StubServer.h"
#include "TempHome.h"

#include <functional>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

using namespace std::chrono_literals;
using Status = Updater::Status;
using BundleFixture::writeFile;

namespace {

// Every way the installation's trusted keys can be laid out, against one validly signed
// update: only a readable copy of the signer's own key lets it install.
TEST(UpdaterTrust, OnlyTheSignersKeyAmongTheInstalledOnesLetsAnUpdateInstall) {
    const Ed25519::KeyPair signer = BundleFixture::newKey();
    // A well-formed key that signs nothing here, so a row using it fails for lack of a match and
    // not because the key can't be parsed.
    const Ed25519::KeyPair stranger = BundleFixture::newKey();
    // Opens, but every read fails: what an unreadable key file looks like even to root.
    const QString unreadable = QStringLiteral("/proc/self/mem");

    // The defaults let a row name only the leading fields: `{"c.pem", "junk"}` is a plain file,
    // and `{"b.pem", {}, {}, true}` a folder.
    struct KeyFile {
        QString name;
        QByteArray content; // written as a file unless `linkTo` or `folder` is set
        QString linkTo = {};
        bool folder = false;
    };
    struct Case {
        const char* name;
        bool folderExists;
        std::vector<KeyFile> files;
        bool installs;
    };
    // In rows with several files the letters fix the name order: the signer's key is `e.pem`,
    // after four useless entries, or `a.pem`, before them. Neither a bad entry nor a non-matching
    // key may end the search or spoil a match.
    const Case cases[] = {
        {"no key folder", false, {}, false},
        {"an empty key folder", true, {}, false},
        {"the signer's key unreadable", true, {{"release.pem", {}, unreadable}}, false},
        {"a folder in the key's place", true, {{"release.pem", {}, {}, true}}, false},
        {"a key file holding no key", true, {{"release.pem", "not a key\n"}}, false},
        {"another signer's key", true, {{"release.pem", stranger.publicPem}}, false},
        {"several keys, none the signer's",
         true,
         {{"a.pem", {}, unreadable}, {"b.pem", "junk"}, {"c.pem", stranger.publicPem}},
         false},
        {"the signer's key without the key suffix",
         true,
         {{"release.pub", signer.publicPem}},
         false},
        {"the signer's key", true, {{"release.pem", signer.publicPem}}, true},
        {"the signer's key after unreadable, broken and other keys",
         true,
         {{"a.pem", {}, unreadable},
          {"b.pem", {}, {}, true},
          {"c.pem", "junk"},
          {"d.pem", stranger.publicPem},
          {"e.pem", signer.publicPem}},
         true},
        {"the signer's key before other keys",
         true,
         {{"a.pem", signer.publicPem}, {"b.pem", {}, unreadable}, {"c.pem", stranger.publicPem}},
         true},
    };

    for (const Case& c : cases) {
        // Adds the row's name to failure messages. A failed ASSERT leaves the whole test, so later
        // rows don't run, while a failed EXPECT lets the loop go on.
        SCOPED_TRACE(c.name);
        TempHome home;
        StubServer console;
        UserDefaults().setText(Settings::Key::consoleBaseUrl, console.baseUrl());

        const QString bundle = home.file("build/release");
        BundleFixture::makeBundle(bundle);
        // Signing has to come between building and packing, because the zip is made from the
        // bundle folder as it stands. The signed 1.4.0 is newer than the running 1.3.9 set below.
        BundleFixture::sign(bundle, signer, QStringLiteral("1.4.0"));
        const QString zip = home.file("build/update.zip");
        BundleFixture::pack(bundle, zip);
        console.reply("/agent/app", {200, BundleFixture::readFile(zip)});

        const QDir keys(home.file("keys"));
        // Without this step the configured path doesn't exist at all, which is a different case
        // from a folder with nothing in it.
        if (c.folderExists) {
            ASSERT_TRUE(QDir().mkpath(keys.path()));
        }
        for (const KeyFile& file : c.files) {
            const QString path = keys.filePath(file.name);
            if (file.folder)
                ASSERT_TRUE(QDir().mkpath(path));
            else if (!file.linkTo.isEmpty())
                ASSERT_TRUE(QFile::link(file.linkTo, path));
            else
                writeFile(path, file.content);
        }

        UpdaterConfig config;
        config.runningVersion = QStringLiteral("1.3.9");
        config.workRoot = home.file("tmp");
        config.installLocation = home.file(".local/opt/tarnix");
        config.trustedKeysFolder = keys.path();
        // Nothing in this test creates this folder, so a key can come only from the files laid out
        // above.
        config.systemTrustedKeysFolder = home.file("etc/tarnix/trusted-keys");
        config.processId = BundleFixture::exitedProcessId();
        config.shell = home.script("fake-sh", BundleFixture::recordingShell);
        Updater updater(config);
        int terminations = 0;
        // Counts the requests instead of ending the test process. The lambda holds a reference to
        // `terminations`, which therefore has to live as long as the updater may call it.
        updater.setTerminateRequest([&terminations] { ++terminations; });

        // This has to hold for refused updates too: a refusal is a finished task whose outcome is
        // read from `status()`, not a failed run.
        ASSERT_TRUE(runTask(updater.apply(), 10s));
        if (c.installs) {
            EXPECT_EQ(updater.status().kind, Status::Kind::updating)
                << updater.status().text.toStdString();
            EXPECT_EQ(terminations, 1);
            // The script's output file may appear only after `apply()` is done, so it is polled
            // for up to 5 seconds.
            EXPECT_TRUE(waitUntil([&] { return QFile::exists(home.file("sh-args")); }, 5s));
        } else {
            // Compares the whole status, text included, so a failed download or another unrelated
            // error can't pass for a refused signature.
            EXPECT_EQ(updater.status(),
                      Status::failed("Update failed: " +
                                     Updater::describe(Updater::UpdateError::notNotarized)))
                << updater.status().text.toStdString();
            EXPECT_EQ(terminations, 0);
            EXPECT_FALSE(QFile::exists(home.file("sh-args")));
            // Hidden entries count as leftovers too. The check also holds if the work folder was
            // never created, as Qt lists a missing folder as empty.
            EXPECT_TRUE(QDir(config.workRoot)
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                            .isEmpty());
        }
    }
}

// Keys the owner or the administrator added live outside the installation, so the update that
// replaces it (and its own key folder) leaves them in force for the next one.
TEST(UpdaterTrust, KeysAddedOutsideTheInstallationVouchForUpdates) {
    struct Case {
        const char* name;
        const char* keyFolder; // relative to the home; none means nowhere
        bool installs;
    };
    // Every row stores the signer's own key, so the location alone decides the result. The last
    // row shows that a matching key counts for nothing outside the folders the updater looks in.
    const Case cases[] = {
        {"the installation's own folder", "opt/share/tarnix/trusted-keys", true},
        {"the owner's folder", ".config/tarnix/trusted-keys", true},
        {"the machine's folder", "etc/tarnix/trusted-keys", true},
        {"a folder nobody reads", "elsewhere/trusted-keys", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        StubServer console;
        UserDefaults().setText(Settings::Key::consoleBaseUrl, console.baseUrl());
        const Ed25519::KeyPair signer = BundleFixture::newKey();
        const QString bundle = home.file("build/release");
        BundleFixture::makeBundle(bundle);
        BundleFixture::sign(bundle, signer, QStringLiteral("1.4.0"));
        const QString zip = home.file("build/update.zip");
        BundleFixture::pack(bundle, zip);
        console.reply("/agent/app", {200, BundleFixture::readFile(zip)});
        writeFile(home.file(c.keyFolder) + "/owner.pem", signer.publicPem);

        UpdaterConfig config;
        config.runningVersion = QStringLiteral("1.3.9");
        config.workRoot = home.file("tmp");
        config.installLocation = home.file(".local/opt/tarnix");
        // This folder and the system one are passed in, but no field names
        // `.config/tarnix/trusted-keys`, so the owner's row passes only if the updater finds that
        // folder by itself.
        config.trustedKeysFolder = home.file("opt/share/tarnix/trusted-keys");
        config.systemTrustedKeysFolder = home.file("etc/tarnix/trusted-keys");
        config.processId = BundleFixture::exitedProcessId();
        // Does nothing and reports success, since this test looks only at the final status and not
        // at how the script was called.
        config.shell = home.script("fake-sh", "exit 0\n");
        Updater updater(config);
        updater.setTerminateRequest([] {});
        ASSERT_TRUE(runTask(updater.apply(), 10s));
        EXPECT_EQ(updater.status().kind, c.installs ? Status::Kind::updating : Status::Kind::failed)
            << updater.status().text.toStdString();
    }
}

} // namespace
