/*
 * Signs a bundle by hashing its files into a JSON manifest and signing that manifest's bytes, and
 * verifies one by comparing the signed list with a fresh scan of the disk. scan builds the same
 * map from path to Entry that readSigned decodes, so one comparison catches a missing, added or
 * altered file. readSigned checks the signature against the key the manifest itself carries, which
 * shows only that the two belong together. Whether that key is one the caller accepts is decided
 * last, in verify.
 */
#include "core/maintenance/BundleManifest.h"

#include "core/maintenance/Ed25519.h"
#include "platform/AtomicFile.h"

#include <filesystem>
#include <map>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace fs = std::filesystem;

namespace {

// A file fills sha256 and executable, a link fills target, and the rest keep their defaults.
// Equality compares all four fields, so scan and decode must both leave the unused ones untouched.
struct Entry {
    bool link = false;
    QString sha256;
    bool executable = false;
    QString target;

    friend bool operator==(const Entry&, const Entry&) = default;
};

using Entries = std::map<QString, Entry>;

// Qt and std::filesystem exchange paths as encoded file-name bytes; fromPath is the reverse step.
fs::path toPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString fromPath(const fs::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// Reads through the device instead of loading the file whole. The hex is lower case and later
// compared as text, so a manifest with upper-case digits would not match.
std::optional<QString> sha256Of(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

// The manifest cannot hold its own hash, and the signature is made after it. Only these two exact
// paths are exempt; another file in the same folder is listed like the rest.
bool isManifestItself(const QString& relative) {
    return relative == BundleManifest::manifestFile || relative == BundleManifest::signatureFile;
}

// What is on disk; none when the bundle holds anything but folders, files and links.
std::optional<Entries> scan(const QString& bundleDir) {
    Entries entries;
    std::error_code error;
    const fs::path root = toPath(bundleDir);
    fs::recursive_directory_iterator it(root, error), end;
    if (error) return std::nullopt;
    for (; it != end; it.increment(error)) {
        if (error) return std::nullopt;
        // Looks at the link itself, not at what it points to. The iterator does not follow folder
        // links by default either, so a link to a folder is recorded as one entry.
        const fs::file_status status = it->symlink_status(error);
        if (error) return std::nullopt;
        const QString relative = fromPath(it->path().lexically_relative(root));
        if (fs::is_directory(status)) continue;
        if (isManifestItself(relative)) continue;
        Entry entry;
        if (fs::is_symlink(status)) {
            entry.link = true;
            // The target is kept as written and never resolved, so a dangling link can be listed
            // too.
            entry.target = fromPath(fs::read_symlink(it->path(), error));
            if (error) return std::nullopt;
        } else if (fs::is_regular_file(status)) {
            const auto hash = sha256Of(fromPath(it->path()));
            if (!hash) return std::nullopt;
            entry.sha256 = *hash;
            // Modes 0755 and 0700 both give true; the other permission bits play no part in the
            // comparison.
            entry.executable = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
        } else {
            return std::nullopt;
        }
        entries[relative] = entry;
    }
    return entries;
}

// The presence of "link" is how decode tells the two kinds apart, so a file's object must not
// contain it.
QJsonObject encode(const QString& path, const Entry& entry) {
    if (entry.link) return {{"path", path}, {"link", entry.target}};
    return {{"path", path}, {"sha256", entry.sha256}, {"executable", entry.executable}};
}

// A value that is not an object becomes an empty one and fails at the path check.
std::optional<std::pair<QString, Entry>> decode(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const QJsonValue path = object.value("path");
    if (!path.isString() || path.toString().isEmpty()) return std::nullopt;
    Entry entry;
    if (object.contains("link")) {
        if (!object.value("link").isString()) return std::nullopt;
        entry.link = true;
        entry.target = object.value("link").toString();
    } else {
        if (!object.value("sha256").isString() || !object.value("executable").isBool())
            return std::nullopt;
        entry.sha256 = object.value("sha256").toString();
        entry.executable = object.value("executable").toBool();
    }
    return std::pair{path.toString(), entry};
}

struct Signed {
    QByteArray key;
    BundleManifest::Identity identity;
    Entries entries;
};

std::optional<BundleManifest::Identity> decodeIdentity(const QJsonObject& object) {
    const QJsonValue application = object.value("application");
    const QJsonValue version = object.value("version");
    if (!application.isString() || !version.isString() || application.toString().isEmpty() ||
        version.toString().isEmpty())
        return std::nullopt;
    return BundleManifest::Identity{application.toString(), version.toString()};
}

std::optional<Signed> readSigned(const QString& bundleDir) {
    const QDir dir(bundleDir);
    QFile manifestFile(dir.filePath(BundleManifest::manifestFile));
    QFile signatureFile(dir.filePath(BundleManifest::signatureFile));
    if (!manifestFile.open(QIODevice::ReadOnly) || !signatureFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The signature covers these exact bytes, so they are kept as read; JSON parsed and written
    // again could differ.
    const QByteArray manifest = manifestFile.readAll();
    // sign ends the file with a line break, which the strict decoding would reject if it were not
    // trimmed.
    const auto signature = QByteArray::fromBase64Encoding(signatureFile.readAll().trimmed(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    // Text that does not parse gives an empty object, which decodeIdentity then refuses.
    const QJsonObject object = QJsonDocument::fromJson(manifest).object();
    const auto key = QByteArray::fromBase64Encoding(object.value("key").toString().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    const auto identity = decodeIdentity(object);
    // A missing format reads as 0 and is refused. The file entries are decoded only after the
    // signature has held.
    if (!signature || !key || !identity ||
        object.value("format").toInt() != BundleManifest::format ||
        !object.value("files").isArray() || !Ed25519::verify(*key, manifest, *signature))
        return std::nullopt;
    Signed result{*key, *identity, {}};
    for (const QJsonValue& value : object.value("files").toArray()) {
        const auto entry = decode(value);
        // insert reports false for a path already present, so a manifest naming one path twice is
        // refused whole.
        if (!entry || !result.entries.insert(*entry).second) return std::nullopt;
    }
    return result;
}

} // namespace

std::optional<QString> BundleManifest::sign(const QString& bundleDir, const QByteArray& privatePem,
                                            const Identity& identity) {
    // The key and identity are checked before the earlier manifest is removed, so a bad argument
    // leaves the bundle as it was.
    const auto publicKey = Ed25519::rawPublicKey(privatePem);
    if (!publicKey) return QStringLiteral("not an Ed25519 private key");
    if (identity.application.isEmpty() || identity.version.isEmpty())
        return QStringLiteral("the application identifier and version must not be empty");
    const QDir dir(bundleDir);
    QFile::remove(dir.filePath(manifestFile));
    QFile::remove(dir.filePath(signatureFile));
    const auto entries = scan(bundleDir);
    if (!entries) return QStringLiteral("the bundle holds something other than files and links");

    QJsonArray files;
    // The map is sorted by path, so the order of the list does not depend on the order of the
    // folder scan.
    for (const auto& [path, entry] : *entries)
        files.append(encode(path, entry));
    const QJsonObject object{{"format", format},
                             {"application", identity.application},
                             {"version", identity.version},
                             {"key", QString::fromLatin1(publicKey->toBase64())},
                             {"files", files}};
    // The same byte array is signed and then written; verification depends on the two being
    // identical.
    const QByteArray manifest = QJsonDocument(object).toJson(QJsonDocument::Indented);
    const auto signature = Ed25519::sign(privatePem, manifest);
    if (!signature) return QStringLiteral("signing failed");

    if (!dir.mkpath(folder)) return QStringLiteral("cannot create %1").arg(folder);
    for (const auto& [name, bytes] : {std::pair{manifestFile, manifest},
                                      std::pair{signatureFile, signature->toBase64() + '\n'}}) {
        if (const auto failure = AtomicFile::write(dir.filePath(name), bytes))
            return QStringLiteral("cannot write %1: %2").arg(name, *failure);
    }
    return std::nullopt;
}

BundleManifest::Verification BundleManifest::verify(const QString& bundleDir,
                                                    const QList<QByteArray>& trustedKeys) {
    const auto signedManifest = readSigned(bundleDir);
    // The default result says notSigned and has no identity. A bad signature and a mismatch on
    // disk give the same answer.
    if (!signedManifest) return {};
    const auto onDisk = scan(bundleDir);
    if (!onDisk || *onDisk != signedManifest->entries) return {};
    // An unknown key still returns the identity, since the signature and the files did match.
    return {trustedKeys.contains(signedManifest->key) ? Verdict::trusted : Verdict::untrustedKey,
            signedManifest->identity};
}

QList<QByteArray> BundleManifest::trustedKeys(const QString& folder) {
    QList<QByteArray> keys;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({"*" + trustedKeySuffix}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        // Files that do not hold an Ed25519 key are skipped, and a missing folder simply gives an
        // empty list.
        if (const auto key = Ed25519::rawPublicKey(file.readAll())) keys.append(*key);
    }
    return keys;
}
