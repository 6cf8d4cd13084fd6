/*
 * Joins the key store to the TPM and produces DER signatures with the stored key. loadOrCreate
 * keeps one TpmConnection open while it probes the TPM, reads the store, and then either
 * test-loads the stored blob or creates and saves a key. Each signature opens a connection of its
 * own, so a thread that already holds one must not call sign.
 */
#include "SecureEnclaveIdentity.h"

#include "EnclaveError.h"
#include "KeyStore.h"
#include "MessageDigest.h"
#include "TpmConnection.h"
#include "TpmError.h"

#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <optional>

namespace {

std::optional<std::vector<uint8_t>> loadDataRepresentation(const KeyStore& store) {
    try {
        return store.load();
    } catch (const EnclaveError&) {
        // Whatever kept the item from being read, a new key is made; storing it will not
        // replace an item that is there but unreadable.
        return std::nullopt;
    }
}

std::vector<uint8_t> derEncode(const TpmConnection::Signature& signature) {
    ECDSA_SIG* sig = ECDSA_SIG_new();
    BIGNUM* r = BN_bin2bn(signature.r.data(), static_cast<int>(signature.r.size()), nullptr);
    BIGNUM* s = BN_bin2bn(signature.s.data(), static_cast<int>(signature.s.size()), nullptr);
    // ECDSA_SIG_set0 takes ownership of r and s only when it succeeds, so on failure all three are
    // freed here; the free functions accept null.
    if (!sig || !r || !s || !ECDSA_SIG_set0(sig, r, s)) {
        BN_free(r);
        BN_free(s);
        ECDSA_SIG_free(sig);
        throw TpmError("encoding the signature failed");
    }
    // The first call only measures. The second writes and advances its pointer, hence the separate
    // out.
    std::vector<uint8_t> der(static_cast<size_t>(i2d_ECDSA_SIG(sig, nullptr)));
    uint8_t* out = der.data();
    i2d_ECDSA_SIG(sig, &out);
    ECDSA_SIG_free(sig);
    return der;
}

} // namespace

SecureEnclaveIdentity::SecureEnclaveIdentity(const KeyBlob& privateKey)
    : m_privateKey(privateKey)
    , m_publicKey(privateKey.publicKeyRaw64()) {}

std::shared_ptr<SecureEnclaveIdentity> SecureEnclaveIdentity::loadOrCreate() {
    TpmConnection tpm;
    tpm.probe();
    const KeyStore store;
    if (const auto stored = loadDataRepresentation(store)) {
        const auto blob = KeyBlob::decode(*stored);
        // Bytes that were read but do not decode raise an error instead of leading to a new key.
        if (!blob) throw TpmError("the stored key is not a TPM key blob");
        tpm.checkLoads(*blob);
        return std::make_shared<SecureEnclaveIdentity>(*blob);
    }
    const KeyBlob blob = tpm.createSigningKey();
    // The key is handed out only once stored. If another process stored one first, save throws and
    // this key is dropped.
    store.save(blob.encode());
    return std::make_shared<SecureEnclaveIdentity>(blob);
}

std::vector<uint8_t> SecureEnclaveIdentity::sign(std::span<const uint8_t> message) const {
    const auto digest = MessageDigest::sha256(message);
    if (!digest) throw TpmError("hashing the message failed");
    return signDigest(*digest);
}

std::vector<uint8_t>
SecureEnclaveIdentity::signDigest(const std::array<uint8_t, 32>& digest) const {
    return derEncode(TpmConnection().sign(m_privateKey, digest));
}
