#include "IdentityClient.h"

#include "HelperChannel.h"
#include "MessageDigest.h"

#include <algorithm>
#include <mutex>
#include <pthread.h>

namespace {

constexpr size_t publicKeySize = 64;
// The longest DER signature for P-256: two integers of 2 header bytes and up to 33 value bytes
// each make 70, plus a 2-byte sequence header.
constexpr size_t maxSignatureSize = 72;
constexpr const char* notStarted = "the TPM helper could not be started";
constexpr const char* stopped = "the TPM helper stopped";
constexpr const char* malformed = "the TPM helper sent a malformed reply";

// One TPM conversation at a time from this process, as a TPM without a resource manager has
// room for very few loaded objects; this also orders the requests on each helper's socket.
// Held across fork(), so that a child never starts with it locked by a thread it lacks.
std::mutex& helperMutex() {
    static std::mutex mutex;
    static const int forkHandlers =
        pthread_atfork([] { mutex.lock(); }, [] { mutex.unlock(); }, [] { mutex.unlock(); });
    (void)forkHandlers;
    return mutex;
}

// The reply must not be empty, which both callers check first; a lone status byte gives an empty
// text.
std::string failureText(const std::vector<uint8_t>& reply) {
    return {reply.begin() + 1, reply.end()};
}

} // namespace

IdentityClient::IdentityClient(std::string program, std::unique_ptr<HelperProcess> helper,
                               const std::array<uint8_t, 64>& publicKey, std::vector<uint8_t> blob)
    : m_program(std::move(program))
    , m_helper(std::move(helper))
    , m_publicKey(publicKey)
    , m_blob(std::move(blob)) {}

IdentityClient::Created IdentityClient::createOrLoad(const std::string& helperProgram) {
    const std::lock_guard lock(helperMutex());
    auto helper = HelperProcess::start(helperProgram);
    if (!helper) return {nullptr, notStarted};
    const uint8_t request[] = {HelperChannel::createOrLoad};
    const auto reply = helper->exchange(request);
    if (!reply || reply->empty()) return {nullptr, stopped};
    if (reply->front() != HelperChannel::succeeded) return {nullptr, failureText(*reply)};
    // One status byte, 64 key bytes and at least one blob byte are needed, so 65 bytes are refused
    // and 66 accepted.
    if (reply->size() <= 1 + publicKeySize) return {nullptr, malformed};
    std::array<uint8_t, 64> publicKey{};
    std::copy_n(reply->begin() + 1, publicKeySize, publicKey.begin());
    std::vector<uint8_t> blob(reply->begin() + 1 + publicKeySize, reply->end());
    return {std::unique_ptr<IdentityClient>(
                new IdentityClient(helperProgram, std::move(helper), publicKey, std::move(blob))),
            {}};
}

IdentityClient::Signed IdentityClient::sign(std::span<const uint8_t> message) const {
    const auto digest = MessageDigest::sha256(message);
    if (!digest) return {std::nullopt, "hashing the message failed"};
    std::vector<uint8_t> request{HelperChannel::sign};
    request.insert(request.end(), digest->begin(), digest->end());
    request.insert(request.end(), m_blob.begin(), m_blob.end());

    const std::lock_guard lock(helperMutex());
    // A forked child gets its own helper: the inherited one answers the parent.
    if (m_helper && m_helper->inherited()) m_helper.reset();
    if (!m_helper) m_helper = HelperProcess::start(m_program);
    if (!m_helper) return {std::nullopt, notStarted};
    const auto reply = m_helper->exchange(request);
    if (!reply || reply->empty()) {
        m_helper.reset();
        return {std::nullopt, stopped};
    }
    if (reply->front() != HelperChannel::succeeded) return {std::nullopt, failureText(*reply)};
    if (reply->size() == 1 || reply->size() > 1 + maxSignatureSize)
        return {std::nullopt, malformed};
    return {std::vector<uint8_t>(reply->begin() + 1, reply->end()), {}};
}
