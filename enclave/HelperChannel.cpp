/*
 * Moves whole frames over a stream socket, which may take or deliver only part of one at a time.
 * send() and receive() handle the length header and its limit; sendAll() and receiveAll() loop
 * until the last byte has passed. A failure midway leaves the stream inside a frame, so no further
 * frame can be read from it.
 */
#include "HelperChannel.h"

#include <array>
#include <cerrno>
#include <sys/socket.h>

namespace {

constexpr size_t headerSize = 4;

bool sendAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool receiveAll(int fd, uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t received = ::recv(fd, data, size, 0);
        if (received < 0 && errno == EINTR) continue;
        if (received <= 0) return false;
        data += received;
        size -= static_cast<size_t>(received);
    }
    return true;
}

} // namespace

bool HelperChannel::send(int fd, std::span<const uint8_t> message) {
    if (message.size() > maxFrameSize) return false;
    std::array<uint8_t, headerSize> header{};
    // Lowest byte first: a length of 300 (0x012C) goes out as 2C 01 00 00.
    for (size_t i = 0; i < headerSize; ++i)
        header[i] = static_cast<uint8_t>(message.size() >> (8 * i));
    return sendAll(fd, header.data(), header.size()) && sendAll(fd, message.data(), message.size());
}

std::optional<std::vector<uint8_t>> HelperChannel::receive(int fd) {
    std::array<uint8_t, headerSize> header{};
    if (!receiveAll(fd, header.data(), header.size())) return std::nullopt;
    size_t size = 0;
    for (size_t i = 0; i < headerSize; ++i)
        size |= static_cast<size_t>(header[i]) << (8 * i);
    // Checked before the allocation, since four header bytes can claim almost 4 GiB.
    if (size > maxFrameSize) return std::nullopt;
    std::vector<uint8_t> message(size);
    if (!receiveAll(fd, message.data(), size)) return std::nullopt;
    return message;
}
