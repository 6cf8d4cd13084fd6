/*
 * Runs one exchange with the TPM per connection: the constructor takes the locks and opens the
 * transport and ESYS context, and the destructor closes both in reverse. Creating, checking and
 * using a key each begin by rebuilding the storage key, because no object stays loaded between
 * calls. Loaded handles sit in a scoped wrapper, so they are flushed while the context is still
 * open, even when a later step throws. Failures divide into an unreachable TPM and a TPM that
 * refused the operation.
 */
#include "TpmConnection.h"

#include "EnclaveError.h"
#include "KeyStore.h"
#include "TpmError.h"

#include <cstdlib>
#include <string>
#include <tss2/tss2_tctildr.h>

namespace {

constexpr const char* tctiVariable = "TARNIX_ENCLAVE_TCTI";
constexpr const char* defaultTcti = "device:/dev/tpmrm0";
// About half of all keys qualify; this many misses in a row means something else is wrong.
constexpr int maxKeyAttempts = 64;

// Not recursive: a thread that already holds a TpmConnection must not open a second one.
std::mutex& tpmMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string tctiConfiguration() {
    const char* configured = std::getenv(tctiVariable);
    // A variable that is set but empty counts as unset.
    return configured && *configured ? configured : defaultTcti;
}

// The layer bits of a response code name the component that raised it. For example, 0x000A000A
// masks to 0x000A0000, the TCTI layer, while 0x0000018B masks to 0, the TPM itself.
bool isTransportFailure(TSS2_RC rc) {
    return (rc & TSS2_RC_LAYER_MASK) == TSS2_TCTI_RC_LAYER;
}

void check(TSS2_RC rc, const char* operation) {
    if (rc == TSS2_RC_SUCCESS) return;
    if (isTransportFailure(rc)) throw EnclaveError::unavailable();
    throw TpmError(operation, rc);
}

// The deterministic primary: the owner hierarchy's usual ECC P-256 storage key template.
TPM2B_PUBLIC storageKeyTemplate() {
    // A primary key is derived from the hierarchy's seed and this template, so changing any field
    // yields a different parent, under which blobs already stored no longer load.
    TPM2B_PUBLIC t{};
    t.publicArea.type = TPM2_ALG_ECC;
    t.publicArea.nameAlg = TPM2_ALG_SHA256;
    t.publicArea.objectAttributes = TPMA_OBJECT_FIXEDTPM | TPMA_OBJECT_FIXEDPARENT |
                                    TPMA_OBJECT_SENSITIVEDATAORIGIN | TPMA_OBJECT_USERWITHAUTH |
                                    TPMA_OBJECT_NODA | TPMA_OBJECT_RESTRICTED | TPMA_OBJECT_DECRYPT;
    auto& ecc = t.publicArea.parameters.eccDetail;
    ecc.symmetric.algorithm = TPM2_ALG_AES;
    ecc.symmetric.keyBits.aes = 128;
    ecc.symmetric.mode.aes = TPM2_ALG_CFB;
    ecc.scheme.scheme = TPM2_ALG_NULL;
    ecc.curveID = TPM2_ECC_NIST_P256;
    ecc.kdf.scheme = TPM2_ALG_NULL;
    return t;
}

TPM2B_PUBLIC signingKeyTemplate() {
    TPM2B_PUBLIC t{};
    t.publicArea.type = TPM2_ALG_ECC;
    t.publicArea.nameAlg = TPM2_ALG_SHA256;
    // Without the RESTRICTED attribute the key may sign a digest that was computed outside the
    // TPM.
    t.publicArea.objectAttributes = TPMA_OBJECT_FIXEDTPM | TPMA_OBJECT_FIXEDPARENT |
                                    TPMA_OBJECT_SENSITIVEDATAORIGIN | TPMA_OBJECT_USERWITHAUTH |
                                    TPMA_OBJECT_NODA | TPMA_OBJECT_SIGN_ENCRYPT;
    auto& ecc = t.publicArea.parameters.eccDetail;
    ecc.symmetric.algorithm = TPM2_ALG_NULL;
    ecc.scheme.scheme = TPM2_ALG_ECDSA;
    ecc.scheme.details.ecdsa.hashAlg = TPM2_ALG_SHA256;
    ecc.curveID = TPM2_ECC_NIST_P256;
    ecc.kdf.scheme = TPM2_ALG_NULL;
    return t;
}

std::vector<uint8_t> bytesOf(const TPM2B_ECC_PARAMETER& value) {
    return {value.buffer, value.buffer + value.size};
}

} // namespace

// A loaded transient object, flushed when it goes.
class TpmConnection::Object {
public:
    // Takes over the flushing of the handle; copying is deleted because two owners would flush it
    // twice.
    Object(ESYS_CONTEXT* esys, ESYS_TR handle)
        : m_esys(esys)
        , m_handle(handle) {}
    ~Object() { Esys_FlushContext(m_esys, m_handle); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ESYS_TR handle() const { return m_handle; }

private:
    ESYS_CONTEXT* m_esys;
    ESYS_TR m_handle;
};

// The locks are members initialised before the body runs, so the transport is opened only once
// both are held, and they are released after the destructor has closed it.
TpmConnection::TpmConnection()
    : m_lock(tpmMutex())
    , m_userLock(KeyStore::defaultPath().parent_path()) {
    if (Tss2_TctiLdr_Initialize(tctiConfiguration().c_str(), &m_tcti) != TSS2_RC_SUCCESS)
        throw EnclaveError::unavailable();
    if (Esys_Initialize(&m_esys, m_tcti, nullptr) != TSS2_RC_SUCCESS) {
        // The destructor does not run when the constructor throws, so the transport is closed
        // here.
        Tss2_TctiLdr_Finalize(&m_tcti);
        throw EnclaveError::unavailable();
    }
}

TpmConnection::~TpmConnection() {
    Esys_Finalize(&m_esys);
    Tss2_TctiLdr_Finalize(&m_tcti);
}

void TpmConnection::probe() {
    TPMI_YES_NO more = TPM2_NO;
    TPMS_CAPABILITY_DATA* data = nullptr;
    const TSS2_RC rc =
        Esys_GetCapability(m_esys, ESYS_TR_NONE, ESYS_TR_NONE, ESYS_TR_NONE,
                           TPM2_CAP_TPM_PROPERTIES, TPM2_PT_MANUFACTURER, 1, &more, &data);
    // Freed before the result is tested, so both paths release it; data is still null if nothing
    // was returned.
    Esys_Free(data);
    if (rc != TSS2_RC_SUCCESS) throw EnclaveError::unavailable();
}

ESYS_TR TpmConnection::createStorageKey() {
    const TPM2B_SENSITIVE_CREATE sensitive{};
    const TPM2B_PUBLIC templ = storageKeyTemplate();
    const TPM2B_DATA outside{};
    const TPML_PCR_SELECTION pcrs{};
    ESYS_TR handle = ESYS_TR_NONE;
    // No auth value is set on the handles, so the password session sends an empty one; this works
    // only while the owner hierarchy has no password.
    check(Esys_CreatePrimary(m_esys, ESYS_TR_RH_OWNER, ESYS_TR_PASSWORD, ESYS_TR_NONE, ESYS_TR_NONE,
                             &sensitive, &templ, &outside, &pcrs, &handle, nullptr, nullptr,
                             nullptr, nullptr),
          "creating the storage key");
    return handle;
}

// The caller owns the returned handle and must wrap it in an Object.
ESYS_TR TpmConnection::load(ESYS_TR parent, const KeyBlob& blob) {
    ESYS_TR handle = ESYS_TR_NONE;
    check(Esys_Load(m_esys, parent, ESYS_TR_PASSWORD, ESYS_TR_NONE, ESYS_TR_NONE, &blob.privatePart,
                    &blob.publicPart, &handle),
          "loading the stored key");
    return handle;
}

KeyBlob TpmConnection::createSigningKey() {
    const Object storage(m_esys, createStorageKey());
    const TPM2B_SENSITIVE_CREATE sensitive{};
    const TPM2B_PUBLIC templ = signingKeyTemplate();
    const TPM2B_DATA outside{};
    const TPML_PCR_SELECTION pcrs{};
    // Esys_Create returns the key without loading it, so a rejected candidate leaves nothing to
    // flush. With about half qualifying, 64 straight misses have a chance near 1 in 2^64.
    for (int attempt = 0; attempt < maxKeyAttempts; ++attempt) {
        TPM2B_PRIVATE* privatePart = nullptr;
        TPM2B_PUBLIC* publicPart = nullptr;
        check(Esys_Create(m_esys, storage.handle(), ESYS_TR_PASSWORD, ESYS_TR_NONE, ESYS_TR_NONE,
                          &sensitive, &templ, &outside, &pcrs, &privatePart, &publicPart, nullptr,
                          nullptr, nullptr),
              "creating the key");
        KeyBlob blob;
        blob.privatePart = *privatePart;
        blob.publicPart = *publicPart;
        Esys_Free(privatePart);
        Esys_Free(publicPart);
        if (blob.compactRepresentable()) return blob;
    }
    throw TpmError("no compact-representable key in " + std::to_string(maxKeyAttempts) +
                   " attempts");
}

void TpmConnection::checkLoads(const KeyBlob& blob) {
    // Loading is the whole test. The key is declared after its parent, so it is flushed first.
    const Object storage(m_esys, createStorageKey());
    const Object key(m_esys, load(storage.handle(), blob));
}

TpmConnection::Signature TpmConnection::sign(const KeyBlob& blob,
                                             const std::array<uint8_t, 32>& digest) {
    const Object storage(m_esys, createStorageKey());
    const Object key(m_esys, load(storage.handle(), blob));
    TPM2B_DIGEST toSign{};
    toSign.size = digest.size();
    std::copy(digest.begin(), digest.end(), toSign.buffer);
    TPMT_SIG_SCHEME scheme{};
    // The null scheme selects the one fixed in the key's template, ECDSA with SHA-256.
    scheme.scheme = TPM2_ALG_NULL;
    // A null ticket makes no claim that the TPM hashed the message, which an unrestricted key
    // accepts.
    TPMT_TK_HASHCHECK validation{};
    validation.tag = TPM2_ST_HASHCHECK;
    validation.hierarchy = TPM2_RH_NULL;
    TPMT_SIGNATURE* signature = nullptr;
    check(Esys_Sign(m_esys, key.handle(), ESYS_TR_PASSWORD, ESYS_TR_NONE, ESYS_TR_NONE, &toSign,
                    &scheme, &validation, &signature),
          "signing");
    // Both values are copied out before the ESYS buffer is freed, at the lengths the TPM gave,
    // without padding to 32 bytes.
    Signature out{bytesOf(signature->signature.ecdsa.signatureR),
                  bytesOf(signature->signature.ecdsa.signatureS)};
    Esys_Free(signature);
    return out;
}
