#pragma once

#include <array>
#include <cstdint>
#include <span>

// Independent checks of the identity's outputs with OpenSSL.
namespace SignatureCheck {
// True when der is a valid ECDSA signature over SHA-256 of message by the 64-byte X||Y key.
bool verifies(const std::array<uint8_t, 64>& publicKey, std::span<const uint8_t> message,
              std::span<const uint8_t> der);
// True when r or s needs fewer than 32 bytes.
bool hasShortComponent(std::span<const uint8_t> der);
// True when the key's Y is the smaller of Y and p - Y.
bool isCompact(const std::array<uint8_t, 64>& publicKey);
} // namespace SignatureCheck
