#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A TPM operation that was refused: the key cannot be created, loaded or used.
class TpmError : public std::runtime_error {
public:
    TpmError(const std::string& operation, uint32_t rc);
    explicit TpmError(const std::string& message)
        : std::runtime_error(message) {}

    uint32_t rc() const { return m_rc; }

private:
    uint32_t m_rc = 0;
};
