#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Framing between the library and its helper process: each message is a 32-bit little-endian
// length and that many bytes, on a stream socket. The first byte of a request names it, the
// first byte of a reply says whether it succeeded.
namespace HelperChannel {

// The helper's end of the socket, in the helper.
constexpr int helperFd = 3;
// Far above any request or reply (a key blob is a few hundred bytes); longer frames are refused.
constexpr size_t maxFrameSize = 64 * 1024;

enum Request : uint8_t { createOrLoad = 'C', sign = 'S' };
enum Reply : uint8_t { succeeded = 0, failed = 1 };

// Never raises SIGPIPE: a peer that has gone is a false return.
bool send(int fd, std::span<const uint8_t> message);
// Empty at end of stream, on an error or on an oversized frame.
std::optional<std::vector<uint8_t>> receive(int fd);

} // namespace HelperChannel
