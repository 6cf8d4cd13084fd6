/*
 * Tarnix hardware identity: one P-256 signing key per machine and user, created inside the
 * TPM 2.0 and never leaving it. Only its TPM-wrapped blob is kept on disk, in
 * $XDG_DATA_HOME/tarnix/identity-keystore (readable by the user alone).
 *
 * The TPM is reached through the TCTI named by the environment variable TARNIX_ENCLAVE_TCTI,
 * or "device:/dev/tpmrm0" when it is unset.
 *
 * Calling order: tarnix_enclave_create_or_load once for a handle, then tarnix_enclave_public_key
 * and tarnix_enclave_sign any number of times (from any thread, and from a child forked after
 * the handle was made, which then talks to the TPM on its own), then tarnix_enclave_release
 * exactly once (in each process that uses the handle). Every handle wraps the same persisted key
 * and is released on its own.
 */
#ifndef TARNIX_ENCLAVE_H
#define TARNIX_ENCLAVE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TARNIX_ENCLAVE_API __attribute__((visibility("default")))

/* Sizes of the wire forms: X then Y, 32 bytes each, big-endian; a DER ECDSA signature. */
#define TARNIX_ENCLAVE_PUBLIC_KEY_SIZE 64
#define TARNIX_ENCLAVE_MAX_SIGNATURE_SIZE 72

/*
 * Loads the stored key, or creates and stores one when none is stored. On success writes a new
 * handle to *outHandle and returns 0; on failure leaves *outHandle untouched and returns -1
 * (no TPM reachable, a stored key the TPM no longer accepts, or the key store is not writable).
 */
TARNIX_ENCLAVE_API int32_t tarnix_enclave_create_or_load(void** outHandle);

/*
 * Copies the 64-byte public key (X then Y) to out. Returns 0, or -1 when handle or out is null
 * or len is below 64; nothing is written then. Bytes of out beyond 64 are not touched.
 */
TARNIX_ENCLAVE_API int32_t tarnix_enclave_public_key(void* handle, uint8_t* out, intptr_t len);

/*
 * Signs SHA-256 of the dataLen bytes at data (ECDSA, DER-encoded). *outSigLen holds the capacity
 * of outSig on entry and the signature's length on return.
 * Returns 0 on success; -1 when an argument is null or dataLen is negative (an empty message
 * still needs a non-null data); -2 when the capacity is too small, with the needed length in
 * *outSigLen and outSig untouched; -3 when the TPM could not sign.
 */
TARNIX_ENCLAVE_API int32_t tarnix_enclave_sign(void* handle, const uint8_t* data, intptr_t dataLen,
                                               uint8_t* outSig, intptr_t* outSigLen);

/* Releases a handle; null is ignored. The stored key is never deleted. */
TARNIX_ENCLAVE_API void tarnix_enclave_release(void* handle);

#ifdef __cplusplus
}
#endif

#endif
