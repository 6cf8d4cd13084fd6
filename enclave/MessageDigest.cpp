/*
 * Computes SHA-256 with one call to OpenSSL's EVP interface, into a fixed 32-byte array returned
 * by value.
 */
#include "MessageDigest.h"

#include <openssl/evp.h>

std::optional<std::array<uint8_t, 32>> MessageDigest::sha256(std::span<const uint8_t> message) {
    std::array<uint8_t, 32> digest{};
    unsigned int size = 0;
    if (!EVP_Digest(message.data(), message.size(), digest.data(), &size, EVP_sha256(), nullptr))
        return std::nullopt;
    return digest;
}
