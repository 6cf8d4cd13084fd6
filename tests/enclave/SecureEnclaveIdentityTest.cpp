/*
 * Exercises the error descriptions, the file behind the key store and the identity that signs
 * through a TPM. Tests that touch files first create a TempHome, so the paths they save, read and
 * corrupt lie below its folder. The identity test also needs a running SoftwareTpm before its
 * first loadOrCreate, because that object's constructor sets the variable naming the TPM to use.
 * Expected failures arrive as EnclaveError and are compared by kind, status or description.
 */
#include "SecureEnclaveIdentity.h"

#include "EnclaveError.h"
#include "KeyStore.h"
#include "SignatureCheck.h"
#include "SoftwareTpm.h"
#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(EnclaveError, Descriptions) {
    struct Case {
        EnclaveError error;
        const char* description;
    };
    const Case cases[] = {
        {EnclaveError::keychainStore(-25299), "keychainStore(-25299)"},
        {EnclaveError::keychainLoad(-25300), "keychainLoad(-25300)"},
        {EnclaveError::unavailable(), "unavailable"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error.description(), c.description);
}

TEST(KeyStore, PathFollowsTheDataHome) {
    TempHome home;
    EXPECT_EQ(KeyStore::defaultPath(),
              home.path().toStdString() + "/.local/share/tarnix/identity-keystore");
    qputenv("XDG_DATA_HOME", "/elsewhere/data");
    EXPECT_EQ(KeyStore::defaultPath(), "/elsewhere/data/tarnix/identity-keystore");
    qputenv("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(KeyStore::defaultPath(),
              home.path().toStdString() + "/.local/share/tarnix/identity-keystore");
}

// Turns the outcome of a load into one number: 0 when it returns, otherwise the status carried by
// the exception. The kind check does not stop the function, so a wrong kind fails the test and the
// status is still compared.
int32_t loadStatus(const KeyStore& store) {
    try {
        store.load();
        return 0;
    } catch (const EnclaveError& e) {
        EXPECT_EQ(e.kind(), EnclaveError::Case::keychainLoad);
        return e.status();
    }
}

TEST(KeyStore, HoldsExactlyOneItemAndNeverReplacesIt) {
    TempHome home;
    const KeyStore store;
    EXPECT_EQ(loadStatus(store), KeyStore::statusItemNotFound);

    const Bytes first{1, 2, 3}, second{4, 5, 6};
    store.save(first);
    EXPECT_EQ(store.load(), first);
    try {
        store.save(second);
        ADD_FAILURE() << "a second item was stored";
    } catch (const EnclaveError& e) {
        EXPECT_EQ(e.description(), "keychainStore(-25299)");
    }
    EXPECT_EQ(store.load(), first);
}

TEST(KeyStore, ItemsOfAnotherServiceOrBrokenFilesAreNotLoaded) {
    TempHome home;
    const KeyStore store;
    store.save({1, 2, 3});
    const QByteArray mine = home.read(".local/share/tarnix/identity-keystore");
    struct Case {
        const char* name;
        QByteArray content;
        int32_t status;
    };
    // Each edited case starts from the bytes the store itself wrote. If a replacement found no
    // match, the file would still load, loadStatus would give 0 and the case would fail instead of
    // passing unnoticed. In "bad hex", 01020 has five digits, which leaves half a byte.
    const Case cases[] = {
        {"other service",
         QByteArray(mine).replace("service=tarnix.provider.enclave", "service=someone.else"),
         KeyStore::statusItemNotFound},
        {"other tag", QByteArray(mine).replace("generic=64", "generic=65"),
         KeyStore::statusItemNotFound},
        {"no data", QByteArray(mine).replace("data=010203", "data="), KeyStore::statusDecode},
        {"bad hex", QByteArray(mine).replace("data=010203", "data=01020"), KeyStore::statusDecode},
        {"not a key store", "hello\n", KeyStore::statusDecode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home.write(".local/share/tarnix/identity-keystore", c.content);
        EXPECT_EQ(loadStatus(store), c.status);
    }
}

TEST(SecureEnclaveIdentity, LoadsOrCreatesAndSigns) {
    TempHome home;
    SoftwareTpm tpm;
    const auto created = SecureEnclaveIdentity::loadOrCreate();
    const auto loaded = SecureEnclaveIdentity::loadOrCreate();
    EXPECT_EQ(created->publicKeyRaw64(), loaded->publicKeyRaw64());
    const Bytes message{'h', 'i'};
    const Bytes der = loaded->sign(message);
    // Two 32-byte integers, each with a possible leading zero and a two-byte header, take 2 * 35 =
    // 70 bytes, and the sequence header adds 2.
    EXPECT_LE(der.size(), 72u);
    EXPECT_TRUE(SignatureCheck::verifies(created->publicKeyRaw64(), message, der));

    // Stopping leaves the TCTI variable set, so the next call still aims at this stopped TPM.
    tpm.stop();
    try {
        SecureEnclaveIdentity::loadOrCreate();
        ADD_FAILURE() << "loaded without a TPM";
    } catch (const EnclaveError& e) {
        EXPECT_EQ(e.kind(), EnclaveError::Case::unavailable);
    }
}

} // namespace
