// The exported C interface. No exception crosses it: every failure becomes a status code, and
// the two that a caller cannot see otherwise are logged.
#include "tarnix_enclave.h"

#include "EnclaveLog.h"
#include "SecureEnclaveIdentity.h"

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

// A handle owns one reference to the shared identity.
using Handle = std::shared_ptr<SecureEnclaveIdentity>;

const SecureEnclaveIdentity& identityOf(void* handle) {
    return **static_cast<Handle*>(handle);
}

std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

extern "C" int32_t tarnix_enclave_create_or_load(void** outHandle) {
    if (!outHandle) return statusFailure;
    try {
        *outHandle = new Handle(SecureEnclaveIdentity::loadOrCreate());
        return statusOk;
    } catch (...) {
        EnclaveLog::write(createFailedPrefix + describe(std::current_exception()));
        return statusFailure;
    }
}

extern "C" int32_t tarnix_enclave_public_key(void* handle, uint8_t* out, intptr_t len) {
    if (!handle || !out || len < TARNIX_ENCLAVE_PUBLIC_KEY_SIZE) return statusInvalidArgument;
    const auto key = identityOf(handle).publicKeyRaw64();
    std::copy(key.begin(), key.end(), out);
    return statusOk;
}

extern "C" int32_t tarnix_enclave_sign(void* handle, const uint8_t* data, intptr_t dataLen,
                                       uint8_t* outSig, intptr_t* outSigLen) {
    if (!handle || !data || dataLen < 0 || !outSig || !outSigLen) return statusInvalidArgument;
    std::vector<uint8_t> der;
    try {
        der = identityOf(handle).sign({data, static_cast<size_t>(dataLen)});
    } catch (...) {
        EnclaveLog::write(signFailedPrefix + describe(std::current_exception()));
        return statusSigningFailed;
    }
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
    delete static_cast<Handle*>(handle);
}
