#pragma once

#include <filesystem>

// Takes turns with the user's other processes at the TPM: one without a resource manager (a
// software TPM, a bare /dev/tpm0) has room for only a few loaded objects, and two conversations
// at once run out of them. An exclusive flock on the key store's folder, held while this object
// lives; when the folder is not there yet (no key stored), nothing is locked.
class ConversationLock {
public:
    explicit ConversationLock(const std::filesystem::path& folder);
    ~ConversationLock();
    ConversationLock(const ConversationLock&) = delete;
    ConversationLock& operator=(const ConversationLock&) = delete;

private:
    int m_fd = -1;
};
