/*
 * Wraps OpenSSL's EVP calls so that callers see only byte arrays. PEM text is parsed into a key,
 * checked to be Ed25519 and used for a single operation; nothing is kept between calls. The
 * OpenSSL objects sit in unique_ptrs with their matching free functions, so early returns release
 * them too. Failures come back as an empty result or false, without a reason.
 */
#include "core/maintenance/Ed25519.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// The BIO reads straight from the array without copying it, so the bytes must outlive it. In
// readKey and sign the BIO is a temporary that ends with its statement.
Bio memoryBio(const QByteArray& bytes) {
    return Bio(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())), &BIO_free);
}

// The data pointer belongs to the BIO; QByteArray copies from it, so the result outlives the BIO.
QByteArray drain(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

bool isEd25519(const Key& key) {
    return key && EVP_PKEY_get_id(key.get()) == EVP_PKEY_ED25519;
}

Key readKey(const QByteArray& pem) {
    Key key(PEM_read_bio_PrivateKey(memoryBio(pem).get(), nullptr, nullptr, nullptr),
            &EVP_PKEY_free);
    // The second attempt needs a fresh BIO, since the first has read through its own.
    if (!key) key.reset(PEM_read_bio_PUBKEY(memoryBio(pem).get(), nullptr, nullptr, nullptr));
    return isEd25519(key) ? std::move(key) : Key(nullptr, &EVP_PKEY_free);
}

} // namespace

namespace Ed25519 {

std::optional<KeyPair> generate() {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    if (!key) return std::nullopt;
    Bio privateOut(BIO_new(BIO_s_mem()), &BIO_free);
    Bio publicOut(BIO_new(BIO_s_mem()), &BIO_free);
    // No cipher is given, so the private PEM comes out unencrypted.
    if (PEM_write_bio_PrivateKey(privateOut.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                 nullptr) != 1 ||
        PEM_write_bio_PUBKEY(publicOut.get(), key.get()) != 1)
        return std::nullopt;
    return KeyPair{drain(privateOut.get()), drain(publicOut.get())};
}

std::optional<QByteArray> rawPublicKey(const QByteArray& pem) {
    const Key key = readKey(pem);
    if (!key) return std::nullopt;
    QByteArray raw(publicKeySize, '\0');
    // Holds the buffer's size going in and the number of bytes written coming out; only 32 is
    // accepted.
    size_t size = static_cast<size_t>(raw.size());
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()),
                                    &size) != 1 ||
        size != publicKeySize)
        return std::nullopt;
    return raw;
}

std::optional<QByteArray> sign(const QByteArray& privatePem, const QByteArray& message) {
    Key key(PEM_read_bio_PrivateKey(memoryBio(privatePem).get(), nullptr, nullptr, nullptr),
            &EVP_PKEY_free);
    if (!isEd25519(key)) return std::nullopt;
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(signatureSize, '\0');
    size_t size = static_cast<size_t>(signature.size());
    // No digest is named because Ed25519 does its own hashing; it also takes the whole message in
    // one call, not piece by piece.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       static_cast<size_t>(message.size())) != 1 ||
        size != signatureSize)
        return std::nullopt;
    return signature;
}

bool verify(const QByteArray& rawPublicKey, const QByteArray& message,
            const QByteArray& signature) {
    // Wrong lengths are turned away before OpenSSL sees them. A false result covers an unusable
    // key or an internal failure as well as a signature that does not match.
    if (rawPublicKey.size() != publicKeySize || signature.size() != signatureSize) return false;
    Key key(EVP_PKEY_new_raw_public_key(
                EVP_PKEY_ED25519, nullptr,
                reinterpret_cast<const unsigned char*>(rawPublicKey.constData()),
                static_cast<size_t>(rawPublicKey.size())),
            &EVP_PKEY_free);
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    return key && context &&
           EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(),
                            reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            static_cast<size_t>(message.size())) == 1;
}

} // namespace Ed25519
