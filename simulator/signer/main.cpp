// tarnix-sign-bundle: makes update archives for the simulated console and the tests.
//
//   tarnix-sign-bundle keygen PRIVATE.pem PUBLIC.pem   new Ed25519 key pair (PUBLIC.pem goes into
//                                                      ~/.config/tarnix/trusted-keys, or a
//                                                      build's share/tarnix/trusted-keys)
//   tarnix-sign-bundle sign PRIVATE.pem BUNDLE_DIR VERSION [APPLICATION]
//                                                      writes BUNDLE_DIR/.signature/ vouching
//                                                      for the files, the version and the
//                                                      application (dev.tarnix.Shell if absent)
//   tarnix-sign-bundle pack BUNDLE_DIR ARCHIVE.zip     zips the bundle as tarnix.app/
#include "core/maintenance/BundleManifest.h"
#include "core/maintenance/Ed25519.h"
#include "core/maintenance/Installation.h"
#include "ZipWriter.h"

#include <cstdio>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace {

// Returns the failure exit code along with printing the message, so a caller can end with a single
// return statement.
int fail(const QString& message) {
    std::fprintf(stderr, "tarnix-sign-bundle: %s\n", qPrintable(message));
    return 1;
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure at
// any step leaves an existing file at path as it was. The permissions are set before the first
// byte is written, so a private key is not on disk under a wider mode even briefly.
bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.setPermissions(permissions) &&
           file.write(bytes) == bytes.size() && file.commit();
}

// The private key is readable and writable by its owner alone (0600), while the public one may be
// read by everyone (0644).
int keygen(const QString& privatePath, const QString& publicPath) {
    const auto pair = Ed25519::generate();
    if (!pair) return fail(QStringLiteral("key generation failed"));
    if (!writeFile(privatePath, pair->privatePem, QFile::ReadOwner | QFile::WriteOwner) ||
        !writeFile(publicPath, pair->publicPem,
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        return fail(QStringLiteral("cannot write the key files"));
    return 0;
}

int sign(const QString& privatePath, const QString& bundle,
         const BundleManifest::Identity& identity) {
    QFile key(privatePath);
    if (!key.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read ") + privatePath);
    // A result that holds a value is the reason for the failure; an empty one means the bundle was
    // signed.
    if (const auto error = BundleManifest::sign(bundle, key.readAll(), identity))
        return fail(*error);
    return 0;
}

// Closing counts towards success because a zip's central directory comes at its end, so an archive
// that was not closed properly cannot be relied on to open.
int pack(const QString& bundle, const QString& archivePath) {
    ZipWriter zip(archivePath);
    if (!zip.addTree(bundle, QStringLiteral("tarnix.app")) || !zip.close())
        return fail(QStringLiteral("cannot pack ") + bundle);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("keygen")) return keygen(args[1], args[2]);
    // Identity takes the application first and the version second, the reverse of the command
    // line. With four arguments, args.value(4, ...) is out of range and yields the default
    // application; with five it yields the one given.
    if ((args.size() == 4 || args.size() == 5) && args[0] == QLatin1String("sign"))
        return sign(args[1], args[2], {args.value(4, Installation::applicationId), args[3]});
    if (args.size() == 3 && args[0] == QLatin1String("pack")) return pack(args[1], args[2]);
    // An unknown command and a known one with the wrong number of arguments both end here, with
    // the same exit code 1 as a failed operation.
    return fail(QStringLiteral("usage: tarnix-sign-bundle keygen PRIVATE.pem PUBLIC.pem | "
                               "sign PRIVATE.pem BUNDLE_DIR VERSION [APPLICATION] | "
                               "pack BUNDLE_DIR ARCHIVE.zip"));
}
