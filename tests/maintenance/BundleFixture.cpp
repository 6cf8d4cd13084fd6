/*
 * Helpers that build, sign and pack a small application bundle, and that write, read and list
 * files for the tests. A signed archive is made by makeBundle, then sign, then pack, since packing
 * takes the folder as it stands. Failures are reported through gtest, and an ASSERT in here leaves
 * only the helper, not the test that called it.
 */
#include "BundleFixture.h"

#include "core/maintenance/BundleManifest.h"
#include "ZipWriter.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace BundleFixture {

Ed25519::KeyPair newKey() {
    const auto key = Ed25519::generate();
    EXPECT_TRUE(key.has_value());
    // If generation fails the test is marked as failed, but the caller still gets an empty pair
    // and goes on.
    return key.value_or(Ed25519::KeyPair{});
}

void writeFile(const QString& path, const QByteArray& content, bool executable) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so callers cannot tell the two apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void makeBundle(const QString& dir) {
    writeFile(dir + "/bin/tarnix-shell", "#!/bin/sh\nexit 0\n", true);
    writeFile(dir + "/lib/tarnix/tarnix", "#!/bin/sh\necho agent\n", true);
    writeFile(dir + "/share/tarnix/notes.txt", "new build\n");
    // The target is relative, so the link still holds when the folder is moved or unpacked
    // elsewhere.
    ASSERT_TRUE(QFile::link("tarnix-shell", dir + "/bin/shell"));
}

void sign(const QString& dir, const Ed25519::KeyPair& key, const QString& version,
          const QString& application) {
    const auto error = BundleManifest::sign(dir, key.privatePem, {application, version});
    ASSERT_FALSE(error.has_value()) << error->toStdString();
}

void pack(const QString& dir, const QString& archive) {
    ZipWriter zip(archive);
    ASSERT_TRUE(zip.addTree(dir, QStringLiteral("tarnix.app")));
    ASSERT_TRUE(zip.close());
}

QStringList tree(const QString& root) {
    QStringList paths;
    // The System filter adds broken links and special files such as FIFOs, which Qt would
    // otherwise leave out.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(root).relativeFilePath(it.next()));
    // Directory order is not defined, so the list is sorted to make two of them comparable.
    paths.sort();
    return paths;
}

qint64 exitedProcessId() {
    QProcess process;
    qint64 pid = 0;
    // The id is taken while the process starts, because QProcess reports 0 once it has finished.
    QObject::connect(&process, &QProcess::started, [&] { pid = process.processId(); });
    process.start("/bin/true", {});
    EXPECT_TRUE(process.waitForFinished(5000));
    return pid;
}

} // namespace BundleFixture
