/*
 * Keeps one key blob in a text file made of a header line and name=value lines, with the tag and
 * data in hex. load parses the file and accepts it only when its attributes match this program's
 * own item. save removes an identical item, writes a temporary file and links it into place, so a
 * file with other contents stays and the save fails as a duplicate. Inner steps report status
 * numbers, which load and save throw as EnclaveError.
 */
#include "KeyStore.h"

#include "EnclaveError.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* fileHeader = "tarnix-keystore 1";
constexpr const char* hexDigits = "0123456789abcdef";
constexpr size_t maxFileSize = 64 * 1024;

std::string toHex(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += hexDigits[b >> 4];
        out += hexDigits[b & 0xf];
    }
    return out;
}

// Takes lowercase digits alone, as toHex writes them. Empty text succeeds with no bytes; after a
// bad digit, out keeps the bytes decoded before it.
bool fromHex(const std::string& text, std::vector<uint8_t>& out) {
    if (text.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const auto high = std::string_view(hexDigits).find(text[i]);
        const auto low = std::string_view(hexDigits).find(text[i + 1]);
        if (high == std::string_view::npos || low == std::string_view::npos) return false;
        // For "a5", high is 10 and low is 5, giving 10 * 16 + 5 = 165.
        out.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return true;
}

fs::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

// Write all of it, retrying short writes.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written counts as failure, so the loop cannot spin without progress.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Syncing the directory makes the new name itself durable. Failure is ignored because the item is
// already in place by then.
void syncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

fs::path KeyStore::defaultPath() {
    fs::path data;
    // Relative values are invalid for XDG variables and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        data = xdg;
    else
        data = homeDirectory() / ".local" / "share";
    return data / "tarnix" / "identity-keystore";
}

KeyStore::KeyStore(fs::path file)
    : m_file(std::move(file)) {}

KeyStore::Item KeyStore::ownItem(const std::vector<uint8_t>& blob) {
    return {itemClass, service, account,
            std::vector<uint8_t>(tag, tag + std::string_view(tag).size()), blob};
}

std::string KeyStore::render(const Item& item) {
    std::ostringstream out;
    out << fileHeader << '\n'
        << "class=" << item.itemClass << '\n'
        << "service=" << item.service << '\n'
        << "account=" << item.account << '\n'
        << "generic=" << toHex(item.tag) << '\n'
        << "data=" << toHex(item.data) << '\n';
    return out.str();
}

// Lines after the header may come in any order. A line without '=' fails the parse, a repeated
// name keeps its last value, and unknown names are ignored. A missing name reads as empty, which
// is left for load to refuse through the attribute and data checks.
bool KeyStore::parse(const std::string& text, Item& item) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != fileHeader) return false;
    std::map<std::string, std::string> fields;
    while (std::getline(in, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) return false;
        // Splitting at the first '=' lets a value contain more of them.
        fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    item.itemClass = fields["class"];
    item.service = fields["service"];
    item.account = fields["account"];
    return fromHex(fields["generic"], item.tag) && fromHex(fields["data"], item.data);
}

bool KeyStore::sameAttributes(const Item& a, const Item& b) {
    return a.itemClass == b.itemClass && a.service == b.service && a.account == b.account &&
           a.tag == b.tag;
}

int32_t KeyStore::readItem(Item& item) const {
    // O_NOFOLLOW makes the open fail when the file itself is a symbolic link; that is reported as
    // statusIo, not as a missing item.
    const int fd = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? statusItemNotFound : statusIo;
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
        // Checked after each read of up to 4096 bytes, so at most 65536 + 4096 bytes are held. n
        // is positive on this exit, so the oversized file is reported as statusDecode below.
        if (text.size() > maxFileSize) break;
    }
    ::close(fd);
    if (n < 0) return statusIo;
    if (text.size() > maxFileSize || !parse(text, item)) return statusDecode;
    return 0;
}

std::vector<uint8_t> KeyStore::load() const {
    Item stored;
    if (const int32_t status = readItem(stored); status != 0)
        throw EnclaveError::keychainLoad(status);
    // An item with other attributes is reported as absent. The empty blob does not matter here, as
    // sameAttributes does not compare data.
    if (!sameAttributes(stored, ownItem({}))) throw EnclaveError::keychainLoad(statusItemNotFound);
    if (stored.data.empty()) throw EnclaveError::keychainLoad(statusDecode);
    return stored.data;
}

// Lets the same blob be saved twice, while a different or unreadable item is left for link() to
// collide with.
void KeyStore::removeIfExactly(const Item& item) const {
    Item stored;
    if (readItem(stored) == 0 && sameAttributes(stored, item) && stored.data == item.data)
        ::unlink(m_file.c_str());
}

void KeyStore::save(const std::vector<uint8_t>& blob) const {
    const Item item = ownItem(blob);
    removeIfExactly(item);

    const fs::path directory = m_file.parent_path();
    std::error_code error;
    // The error is not examined because mkdir below fails anyway if the parent is missing.
    fs::create_directories(directory.parent_path(), error);
    // Mode 0700 applies only to a directory made here; one that already exists keeps its own mode.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        throw EnclaveError::keychainStore(statusIo);

    // Written in full beside the target, then linked into place: the item appears complete or
    // not at all, and link() refuses to replace an item that is already there.
    std::string temporary = (directory / (m_file.filename().string() + ".XXXXXX")).string();
    // mkostemp replaces the X characters in place, so temporary holds the real name for the link
    // and unlink below.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) throw EnclaveError::keychainStore(statusIo);
    // The contents are synced before the link, so that the final name does not reach the disk
    // ahead of its data.
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, render(item)) && ::fsync(fd) == 0;
    ::close(fd);
    int32_t status = 0;
    if (!written)
        status = statusIo;
    else if (::link(temporary.c_str(), m_file.c_str()) != 0)
        status = errno == EEXIST ? statusDuplicateItem : statusIo;
    ::unlink(temporary.c_str());
    // Thrown only after the unlink, so a failed write or link does not leave the temporary file
    // behind.
    if (status != 0) throw EnclaveError::keychainStore(status);
    syncDirectory(directory);
}
