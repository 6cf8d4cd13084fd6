#pragma once

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>

// The signed manifest that vouches for every file of an application bundle (an install prefix
// such as tarnix.app/bin, lib, share). It lives in the bundle's ".signature" folder:
//
//   manifest.json  {"format":2,
//                   "application":"dev.tarnix.Shell", "version":"1.4.0",
//                   "key":"<base64 of the signer's raw 32-byte Ed25519 public key>",
//                   "files":[{"path":"bin/tarnix-shell","sha256":"<hex>","executable":true},
//                            {"path":"lib/libx.so","link":"libx.so.1"}]}
//   manifest.sig   base64 of the Ed25519 signature, by that key, of manifest.json's exact bytes
//
// Paths are relative to the bundle and "/"-separated. Every regular file and symbolic link of
// the bundle is listed (regular files with their SHA-256 and owner-executable bit, links with
// their target text); folders are implied; the two files above are the only ones not listed.
// A bundle verifies when the signature holds and the files on disk are exactly the listed ones;
// it is trusted when, in addition, its key is one of the installation's trusted keys. The
// application identifier and version are signed with the files, so an old build cannot be
// passed off as a new one.
class BundleManifest {
public:
    static inline const QString folder = QStringLiteral(".signature");
    static inline const QString manifestFile = QStringLiteral(".signature/manifest.json");
    static inline const QString signatureFile = QStringLiteral(".signature/manifest.sig");
    static inline const QString trustedKeySuffix = QStringLiteral(".pem");
    static constexpr int format = 2;

    enum class Verdict { trusted, notSigned, untrustedKey };

    // What the signature vouches for besides the files; both texts are never empty.
    struct Identity {
        QString application;
        QString version;

        friend bool operator==(const Identity&, const Identity&) = default;
    };

    struct Verification {
        Verdict verdict = Verdict::notSigned;
        // Set whenever the signature holds over the files on disk.
        std::optional<Identity> identity;
    };

    // Writes the manifest and its signature into the bundle, replacing earlier ones. Returns
    // the reason on failure.
    static std::optional<QString> sign(const QString& bundleDir, const QByteArray& privatePem,
                                       const Identity& identity);

    static Verification verify(const QString& bundleDir, const QList<QByteArray>& trustedKeys);

    // The raw public keys of every "*.pem" file in the folder; unreadable files are skipped.
    static QList<QByteArray> trustedKeys(const QString& folder);
};
