/*
 * Builds the description once, at construction, so that what() can return a pointer that stays
 * valid as long as the error itself.
 */
#include "EnclaveError.h"

EnclaveError::EnclaveError(Case kind, int32_t status)
    : m_case(kind)
    , m_status(status) {
    switch (kind) {
    case Case::keychainStore:
        m_description = "keychainStore(" + std::to_string(status) + ")";
        break;
    case Case::keychainLoad:
        m_description = "keychainLoad(" + std::to_string(status) + ")";
        break;
    case Case::unavailable:
        m_description = "unavailable";
        break;
    }
}
