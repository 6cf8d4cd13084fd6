#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <tss2/tss2_tpm2_types.h>
#include <vector>

// The identity key as the TPM hands it out: its public area and its private area wrapped by
// the storage key. Stored as the two marshalled structures back to back.
struct KeyBlob {
    TPM2B_PUBLIC publicPart{};
    TPM2B_PRIVATE privatePart{};

    std::vector<uint8_t> encode() const;
    // Empty unless the bytes are exactly one P-256 signing key's public and private parts.
    static std::optional<KeyBlob> decode(const std::vector<uint8_t>& bytes);

    // The public point as X then Y, 32 bytes each, big-endian.
    std::array<uint8_t, 64> publicKeyRaw64() const;
    // True when the point's Y is the smaller of Y and p - Y, so X alone names the point.
    bool compactRepresentable() const;
};
