/*
 * Checks signatures and public keys through OpenSSL alone, without calling the identity library,
 * so an error there cannot hide itself here. A raw 64-byte key is first rebuilt as an OpenSSL key
 * and then used to verify a DER signature. The other two checks look at number sizes and need no
 * key object.
 */
#include "SignatureCheck.h"

#include <memory>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

namespace {

template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Context = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Bignum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

// Prefixes X||Y with 0x04, the mark of an uncompressed point, giving the 65 bytes OpenSSL expects.
// Returns null when OpenSSL refuses the parameters, which verifies turns into false.
Key p256Key(const std::array<uint8_t, 64>& raw) {
    uint8_t point[65] = {0x04};
    std::copy(raw.begin(), raw.end(), point + 1);
    char group[] = "prime256v1";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point),
        OSSL_PARAM_construct_end()};
    Context context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY,
                          const_cast<OSSL_PARAM*>(params)) != 1)
        return nullptr;
    return Key(key);
}

} // namespace

bool SignatureCheck::verifies(const std::array<uint8_t, 64>& publicKey,
                              std::span<const uint8_t> message, std::span<const uint8_t> der) {
    const Key key = p256Key(publicKey);
    const DigestContext context(EVP_MD_CTX_new());
    return key && context &&
           EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), der.data(), der.size(), message.data(),
                            message.size()) == 1;
}

// Bytes that do not parse as a signature also give false. An r whose top byte is zero needs at
// most 31 bytes, so it counts as short.
bool SignatureCheck::hasShortComponent(std::span<const uint8_t> der) {
    const uint8_t* in = der.data();
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &in, static_cast<long>(der.size()));
    if (!sig) return false;
    const bool shortOne =
        BN_num_bytes(ECDSA_SIG_get0_r(sig)) < 32 || BN_num_bytes(ECDSA_SIG_get0_s(sig)) < 32;
    ECDSA_SIG_free(sig);
    return shortOne;
}

bool SignatureCheck::isCompact(const std::array<uint8_t, 64>& publicKey) {
    BIGNUM* prime = nullptr;
    BN_hex2bn(&prime, "FFFFFFFF00000001000000000000000000000000FFFFFFFFFFFFFFFFFFFFFFFF");
    const Bignum p(prime);
    const Bignum y(BN_bin2bn(publicKey.data() + 32, 32, nullptr));
    const Bignum negated(BN_new());
    // Negating a point replaces y with p - y. With a small prime 23, y = 5 gives 18 and is
    // compact, while y = 18 gives 5 and is not.
    BN_sub(negated.get(), p.get(), y.get());
    return BN_cmp(y.get(), negated.get()) <= 0;
}
