/*
 * Builds exception text from an operation name and a TPM return code, keeping the code too.
 */
#include "TpmError.h"

#include <cstdio>

namespace {
std::string describe(const std::string& operation, uint32_t rc) {
    // Room for "0x", eight digits and the terminator.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08x", rc);
    return operation + " failed (TPM rc " + code + ")";
}
} // namespace

TpmError::TpmError(const std::string& operation, uint32_t rc)
    : std::runtime_error(describe(operation, rc))
    , m_rc(rc) {}
