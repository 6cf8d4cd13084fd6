#pragma once

#include "KeyBlob.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The machine's signing identity: one P-256 key inside the TPM, persisted only as its
// TPM-wrapped blob in the key store. Shared by reference; its methods do not modify it, so any
// thread may use it (TPM access is serialised underneath).
//
// Throws EnclaveError (no TPM, key store failures) and TpmError (the TPM refused the key).
class SecureEnclaveIdentity {
public:
    // Loads the stored key, or creates and stores one when none can be read. A stored key the
    // TPM no longer accepts is an error; it is never replaced.
    static std::shared_ptr<SecureEnclaveIdentity> loadOrCreate();

    explicit SecureEnclaveIdentity(const KeyBlob& privateKey);

    // X then Y, 32 bytes each, big-endian.
    std::array<uint8_t, 64> publicKeyRaw64() const { return m_publicKey; }
    // ECDSA over SHA-256 of the message, DER-encoded (at most 72 bytes); fresh on every call.
    std::vector<uint8_t> sign(std::span<const uint8_t> message) const;
    // The same, given the message's SHA-256 digest.
    std::vector<uint8_t> signDigest(const std::array<uint8_t, 32>& digest) const;
    const KeyBlob& keyBlob() const { return m_privateKey; }

private:
    const KeyBlob m_privateKey;
    const std::array<uint8_t, 64> m_publicKey;
};
