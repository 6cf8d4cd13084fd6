#pragma once

#include <cstdint>
#include <exception>
#include <string>

// The identity's own failures. The payload is a key store status (the keychain's numbering:
// 0 is success, see KeyStore).
class EnclaveError : public std::exception {
public:
    enum class Case { keychainStore, keychainLoad, unavailable };

    static EnclaveError keychainStore(int32_t status) { return {Case::keychainStore, status}; }
    static EnclaveError keychainLoad(int32_t status) { return {Case::keychainLoad, status}; }
    static EnclaveError unavailable() { return {Case::unavailable, 0}; }

    Case kind() const { return m_case; }
    int32_t status() const { return m_status; }
    // "keychainStore(-25299)", "keychainLoad(-25300)", "unavailable".
    const std::string& description() const { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

private:
    EnclaveError(Case kind, int32_t status);

    Case m_case;
    int32_t m_status;
    std::string m_description;
};
