#pragma once

#include "ConversationLock.h"
#include "KeyBlob.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <tss2/tss2_esys.h>
#include <vector>

// One short conversation with the TPM. Opening one takes the process-wide TPM lock (the TPM
// context is not thread-safe, and a TPM without a resource manager has room for very few
// loaded objects), then the user's lock across processes, and every object it loads is flushed
// before it returns.
//
// The TCTI is named by TARNIX_ENCLAVE_TCTI, else "device:/dev/tpmrm0"; the loader's own search
// is never used, as it would talk to whatever listens on 127.0.0.1:2321.
class TpmConnection {
public:
    // Throws EnclaveError::unavailable() when no TPM can be reached.
    TpmConnection();
    ~TpmConnection();
    TpmConnection(const TpmConnection&) = delete;
    TpmConnection& operator=(const TpmConnection&) = delete;

    // Throws EnclaveError::unavailable() unless the TPM answers a harmless query.
    void probe();
    // A new P-256 ECDSA/SHA-256 key under the storage key, its public point compact-representable.
    KeyBlob createSigningKey();
    // Throws TpmError when the TPM no longer accepts the blob (cleared, or not its blob).
    void checkLoads(const KeyBlob& blob);
    // ECDSA r and s over a SHA-256 digest, as the TPM returns them.
    struct Signature {
        std::vector<uint8_t> r, s;
    };
    Signature sign(const KeyBlob& blob, const std::array<uint8_t, 32>& digest);

private:
    class Object;
    ESYS_TR createStorageKey();
    ESYS_TR load(ESYS_TR parent, const KeyBlob& blob);

    std::unique_lock<std::mutex> m_lock;
    ConversationLock m_userLock;
    TSS2_TCTI_CONTEXT* m_tcti = nullptr;
    ESYS_CONTEXT* m_esys = nullptr;
};
