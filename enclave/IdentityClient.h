#pragma once

#include "HelperProcess.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The caller's side of the identity: its public key and TPM-wrapped blob, and a helper process
// of its own that talks to the TPM. One per handle. Failures come back as descriptions.
class IdentityClient {
public:
    struct Created {
        std::unique_ptr<IdentityClient> identity;
        std::string error;
    };
    struct Signed {
        std::optional<std::vector<uint8_t>> der;
        std::string error;
    };

    static Created createOrLoad(const std::string& helperProgram);

    const std::array<uint8_t, 64>& publicKey() const { return m_publicKey; }
    // Safe from several threads and in a forked child, which starts a helper of its own; a
    // helper that has gone fails this call and is replaced on the next.
    Signed sign(std::span<const uint8_t> message) const;

private:
    IdentityClient(std::string program, std::unique_ptr<HelperProcess> helper,
                   const std::array<uint8_t, 64>& publicKey, std::vector<uint8_t> blob);

    const std::string m_program;
    mutable std::unique_ptr<HelperProcess> m_helper;
    const std::array<uint8_t, 64> m_publicKey;
    const std::vector<uint8_t> m_blob;
};
