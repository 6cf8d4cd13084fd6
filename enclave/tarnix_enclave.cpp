// The exported C interface. No exception crosses it: every failure becomes a status code, and
// the two that a caller cannot see otherwise are logged. The TPM itself is reached through a
// helper process, which keeps the TPM libraries away from the caller's environment and
// standard error.
#include "tarnix_enclave.h"

#include "EnclaveLog.h"
#include "HelperProcess.h"
#include "IdentityClient.h"

#include <algorithm>
#include <exception>
#include <string>

namespace {

constexpr int32_t statusOk = 0;
constexpr int32_t statusFailure = -1;
constexpr int32_t statusInvalidArgument = -1;
constexpr int32_t statusBufferTooSmall = -2;
constexpr int32_t statusSigningFailed = -3;

constexpr const char* createFailedPrefix = "tarnix enclave create_or_load failed: ";
constexpr const char* signFailedPrefix = "tarnix enclave sign failed: ";

// A handle is one IdentityClient, with a helper process of its own.
const IdentityClient& identityOf(void* handle) {
    return *static_cast<const IdentityClient*>(handle);
}

} // namespace

extern "C" int32_t tarnix_enclave_create_or_load(void** outHandle) {
    if (!outHandle) return statusFailure;
    try {
        auto created = IdentityClient::createOrLoad(HelperProcess::installedProgram());
        if (!created.identity) {
            EnclaveLog::write(createFailedPrefix + created.error);
            return statusFailure;
        }
        *outHandle = created.identity.release();
        return statusOk;
    } catch (const std::exception& e) {
        EnclaveLog::write(std::string(createFailedPrefix) + e.what());
        return statusFailure;
    }
}

extern "C" int32_t tarnix_enclave_public_key(void* handle, uint8_t* out, intptr_t len) {
    if (!handle || !out || len < TARNIX_ENCLAVE_PUBLIC_KEY_SIZE) return statusInvalidArgument;
    const auto& key = identityOf(handle).publicKey();
    std::copy(key.begin(), key.end(), out);
    return statusOk;
}

extern "C" int32_t tarnix_enclave_sign(void* handle, const uint8_t* data, intptr_t dataLen,
                                       uint8_t* outSig, intptr_t* outSigLen) {
    if (!handle || !data || dataLen < 0 || !outSig || !outSigLen) return statusInvalidArgument;
    IdentityClient::Signed signature;
    try {
        signature = identityOf(handle).sign({data, static_cast<size_t>(dataLen)});
    } catch (const std::exception& e) {
        signature.error = e.what();
    }
    if (!signature.der) {
        EnclaveLog::write(signFailedPrefix + signature.error);
        return statusSigningFailed;
    }
    const std::vector<uint8_t>& der = *signature.der;
    const auto size = static_cast<intptr_t>(der.size());
    if (*outSigLen < size) {
        *outSigLen = size;
        return statusBufferTooSmall;
    }
    std::copy(der.begin(), der.end(), outSig);
    *outSigLen = size;
    return statusOk;
}

extern "C" void tarnix_enclave_release(void* handle) {
    delete static_cast<IdentityClient*>(handle);
}
