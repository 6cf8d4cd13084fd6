#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace MessageDigest {
// SHA-256 of the bytes; empty only when the hashing library fails.
std::optional<std::array<uint8_t, 32>> sha256(std::span<const uint8_t> message);
} // namespace MessageDigest
