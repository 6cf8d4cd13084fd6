#pragma once

#include <optional>
#include <QByteArray>

// Ed25519 keys and signatures over OpenSSL. Public keys travel as their raw 32 bytes;
// private keys only as PKCS#8 PEM text, which never leaves the signing tool.
namespace Ed25519 {

inline constexpr int publicKeySize = 32;
inline constexpr int signatureSize = 64;

struct KeyPair {
    QByteArray privatePem;
    QByteArray publicPem;
};

std::optional<KeyPair> generate();

// The raw public key of a private or public PEM key; none when it is not an Ed25519 key.
std::optional<QByteArray> rawPublicKey(const QByteArray& pem);

std::optional<QByteArray> sign(const QByteArray& privatePem, const QByteArray& message);

bool verify(const QByteArray& rawPublicKey, const QByteArray& message, const QByteArray& signature);

} // namespace Ed25519
