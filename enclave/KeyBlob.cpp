/*
 * Converts a TPM key to bytes for storage and back, and reads its public point at a fixed width.
 * encode and decode each carry one offset through two calls, public part first and private part
 * second, so the two must keep the same order. compactRepresentable works on the raw point that
 * publicKeyRaw64 builds.
 */
#include "KeyBlob.h"

#include <algorithm>
#include <memory>
#include <openssl/bn.h>
#include <tss2/tss2_mu.h>

namespace {

constexpr size_t coordinateSize = 32;

// The P-256 field prime.
constexpr std::array<uint8_t, coordinateSize> fieldPrime = {
    0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

// Right-aligns a big-endian number in 32 bytes: a 31-byte value gets one zero in front, and a
// longer one would keep just its last 32 bytes.
void copyCoordinate(const TPM2B_ECC_PARAMETER& from, uint8_t* to) {
    const size_t size = std::min<size_t>(from.size, coordinateSize);
    std::fill(to, to + coordinateSize - size, 0);
    std::copy(from.buffer + from.size - size, from.buffer + from.size, to + coordinateSize - size);
}

// Restricted keys are refused because a TPM will not let them sign a digest that was hashed
// outside it.
bool isP256SigningKey(const TPMT_PUBLIC& area) {
    return area.type == TPM2_ALG_ECC && area.parameters.eccDetail.curveID == TPM2_ECC_NIST_P256 &&
           (area.objectAttributes & TPMA_OBJECT_SIGN_ENCRYPT) != 0 &&
           (area.objectAttributes & TPMA_OBJECT_RESTRICTED) == 0 &&
           area.unique.ecc.x.size <= coordinateSize && area.unique.ecc.y.size <= coordinateSize;
}

using Bignum = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

} // namespace

std::vector<uint8_t> KeyBlob::encode() const {
    std::vector<uint8_t> bytes(sizeof publicPart + sizeof privatePart);
    size_t offset = 0;
    Tss2_MU_TPM2B_PUBLIC_Marshal(&publicPart, bytes.data(), bytes.size(), &offset);
    Tss2_MU_TPM2B_PRIVATE_Marshal(&privatePart, bytes.data(), bytes.size(), &offset);
    // The buffer was sized by the in-memory structures; offset now marks the end of what was
    // marshalled.
    bytes.resize(offset);
    return bytes;
}

std::optional<KeyBlob> KeyBlob::decode(const std::vector<uint8_t>& bytes) {
    KeyBlob blob;
    size_t offset = 0;
    // The private part is read from where the public part ended. Trailing bytes leave offset short
    // of the size and are refused, and the key check comes last because it needs the parsed area.
    if (Tss2_MU_TPM2B_PUBLIC_Unmarshal(bytes.data(), bytes.size(), &offset, &blob.publicPart) !=
            TSS2_RC_SUCCESS ||
        Tss2_MU_TPM2B_PRIVATE_Unmarshal(bytes.data(), bytes.size(), &offset, &blob.privatePart) !=
            TSS2_RC_SUCCESS ||
        offset != bytes.size() || !isP256SigningKey(blob.publicPart.publicArea))
        return std::nullopt;
    return blob;
}

std::array<uint8_t, 64> KeyBlob::publicKeyRaw64() const {
    std::array<uint8_t, 64> raw{};
    copyCoordinate(publicPart.publicArea.unique.ecc.x, raw.data());
    copyCoordinate(publicPart.publicArea.unique.ecc.y, raw.data() + coordinateSize);
    return raw;
}

bool KeyBlob::compactRepresentable() const {
    const auto raw = publicKeyRaw64();
    Bignum y(BN_bin2bn(raw.data() + coordinateSize, coordinateSize, nullptr), BN_free);
    Bignum p(BN_bin2bn(fieldPrime.data(), coordinateSize, nullptr), BN_free);
    Bignum negated(BN_new(), BN_free);
    // A failed allocation also answers false, which createSigningKey treats as one more key to
    // skip.
    if (!y || !p || !negated || !BN_sub(negated.get(), p.get(), y.get())) return false;
    // With a small prime of 23, Y = 5 passes since 5 <= 18, and Y = 18 fails since 18 > 5.
    return BN_cmp(y.get(), negated.get()) <= 0;
}
