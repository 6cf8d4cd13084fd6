// The helper process behind the identity library: answers the library's requests on its socket
// until the library closes it. The TPM libraries run here, where their environment and their
// standard error are the helper's own.
#include "HelperChannel.h"
#include "KeyBlob.h"
#include "SecureEnclaveIdentity.h"

#include <algorithm>
#include <csignal>
#include <exception>
#include <string>

namespace {

// A digest has a fixed length in a signing request, so the key blob after it needs no length
// field.
constexpr size_t digestSize = 32;

std::vector<uint8_t> failure(const std::string& description) {
    std::vector<uint8_t> reply{HelperChannel::failed};
    reply.insert(reply.end(), description.begin(), description.end());
    return reply;
}

std::vector<uint8_t> success(std::vector<uint8_t> body) {
    body.insert(body.begin(), HelperChannel::succeeded);
    return body;
}

// The body is the raw public key followed directly by the encoded key blob, with no separator, so
// the reader must know the key's length to split them.
std::vector<uint8_t> createOrLoad() {
    const auto identity = SecureEnclaveIdentity::loadOrCreate();
    const auto key = identity->publicKeyRaw64();
    std::vector<uint8_t> body(key.begin(), key.end());
    const auto blob = identity->keyBlob().encode();
    body.insert(body.end(), blob.begin(), blob.end());
    return success(std::move(body));
}

std::vector<uint8_t> sign(const std::vector<uint8_t>& request) {
    // A request is one kind byte, 32 digest bytes and then the blob, so anything up to 33 bytes
    // has no blob. The check also keeps the copy below within the request.
    if (request.size() <= 1 + digestSize) return failure("malformed signing request");
    std::array<uint8_t, digestSize> digest{};
    std::copy_n(request.begin() + 1, digestSize, digest.begin());
    const auto blob = KeyBlob::decode({request.begin() + 1 + digestSize, request.end()});
    if (!blob) return failure("the key is not a TPM key blob");
    // No key is held between requests: the identity is rebuilt from the blob that came with this
    // one.
    return success(SecureEnclaveIdentity(*blob).signDigest(digest));
}

// Exceptions become failed replies, so one bad request does not end the process.
std::vector<uint8_t> answer(const std::vector<uint8_t>& request) {
    try {
        if (request.empty()) return failure("empty request");
        switch (request.front()) {
        case HelperChannel::createOrLoad:
            return createOrLoad();
        case HelperChannel::sign:
            return sign(request);
        default:
            return failure("unknown request");
        }
    } catch (const std::exception& e) {
        return failure(e.what());
    } catch (...) {
        return failure("unknown error");
    }
}

} // namespace

int main() {
    // Otherwise writing to a socket whose other end has closed could kill the process.
    std::signal(SIGPIPE, SIG_IGN);
    while (const auto request = HelperChannel::receive(HelperChannel::helperFd))
        if (!HelperChannel::send(HelperChannel::helperFd, answer(*request))) return 1;
    return 0;
}
