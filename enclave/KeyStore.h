#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The one stored item that holds the identity's key blob: a file readable by the user alone,
// carrying the item's class, service, account and tag beside the blob. Failures throw
// EnclaveError with the keychain's status numbering, so logs read the same on every platform.
class KeyStore {
public:
    static constexpr int32_t statusIo = -36;
    static constexpr int32_t statusDuplicateItem = -25299;
    static constexpr int32_t statusItemNotFound = -25300;
    static constexpr int32_t statusDecode = -26275;

    static constexpr const char* itemClass = "genp";
    static constexpr const char* service = "tarnix.provider.enclave";
    static constexpr const char* account = "default";
    static constexpr const char* tag = "dev.tarnix.provider.enclave-identity.v1";

    // $XDG_DATA_HOME/tarnix/identity-keystore, or ~/.local/share/tarnix/identity-keystore.
    static std::filesystem::path defaultPath();

    explicit KeyStore(std::filesystem::path file = defaultPath());

    // The stored blob; throws EnclaveError::keychainLoad when there is no matching item with data.
    std::vector<uint8_t> load() const;
    // Adds the item. Never replaces a stored one: throws EnclaveError::keychainStore with
    // statusDuplicateItem when an item is already there (another caller stored its key first).
    void save(const std::vector<uint8_t>& blob) const;

    const std::filesystem::path& path() const { return m_file; }

private:
    struct Item {
        std::string itemClass, service, account;
        std::vector<uint8_t> tag, data;
    };
    static Item ownItem(const std::vector<uint8_t>& blob);
    static std::string render(const Item& item);
    static bool parse(const std::string& text, Item& item);
    static bool sameAttributes(const Item& a, const Item& b);
    int32_t readItem(Item& item) const;
    void removeIfExactly(const Item& item) const;

    std::filesystem::path m_file;
};
