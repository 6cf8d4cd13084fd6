/*
 * Drives the identity library through its C functions against a software TPM and checks what a
 * caller can observe: status codes, buffers, the stored item and its file modes. The fixture gives
 * a test its own home folder and TPM; handles made there yield public keys and signatures, which
 * OpenSSL verifies apart from the library. Failure tests stop, clear or redirect the TPM, or
 * rewrite the stored item, then look at what was left behind. Separate C programs cover plain C
 * use, fork() and a caller whose environment and standard error must stay untouched.
 */
#include "IdentityClient.h"
#include "SignatureCheck.h"
#include "SoftwareTpm.h"
#include "TempHome.h"

#include <array>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <sys/stat.h>
#include <tarnix_enclave.h>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using PublicKey = std::array<uint8_t, 64>;
using Handle = std::unique_ptr<void, decltype(&tarnix_enclave_release)>;

// Relative to the temporary home, so tests can read, replace and compare the stored item without
// touching the user's own.
constexpr const char* storeFile = ".local/share/tarnix/identity-keystore";

// Leaves out the terminating zero, so the result equals what a C caller signs with strlen() as the
// length.
Bytes bytes(const char* text) {
    return Bytes(text, text + std::strlen(text));
}

// GoogleTest builds a new fixture for every test, so a key stored, a TPM stopped or an item
// damaged in one test does not reach the next.
class CInterfaceTest : public ::testing::Test {
protected:
    // The unique_ptr releases the handle when it goes out of scope. If the call fails and raw
    // stays null, the failure is recorded and no release is made, since unique_ptr skips its
    // deleter for null.
    Handle create() {
        void* raw = nullptr;
        EXPECT_EQ(tarnix_enclave_create_or_load(&raw), 0);
        return Handle(raw, tarnix_enclave_release);
    }

    static PublicKey publicKey(void* handle) {
        PublicKey key{};
        EXPECT_EQ(tarnix_enclave_public_key(handle, key.data(), key.size()), 0);
        return key;
    }

    // The size variable works both ways: on entry it holds the buffer's capacity, on return the
    // signature's real length. The resize cuts off the unused tail, which would otherwise be taken
    // as part of the DER.
    static Bytes sign(void* handle, const Bytes& message) {
        Bytes signature(TARNIX_ENCLAVE_MAX_SIGNATURE_SIZE);
        intptr_t size = signature.size();
        EXPECT_EQ(
            tarnix_enclave_sign(handle, message.data(), message.size(), signature.data(), &size),
            0);
        signature.resize(size);
        return signature;
    }

    QByteArray storedItem() const { return home.read(storeFile); }

    // Runs create_or_load expecting failure, and returns the description it logs.
    std::string failedCreate() {
        // A marker other than null, so that a failing call which stored null would be noticed too.
        // It is only compared, never dereferenced.
        void* raw = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(tarnix_enclave_create_or_load(&raw), -1);
        EXPECT_EQ(raw, reinterpret_cast<void*>(0x1)) << "the handle variable was written";
        // The C function tells no more than -1, so the description comes from a second attempt
        // through IdentityClient. The cause of the failure must therefore still hold after the
        // first attempt.
        const auto created = IdentityClient::createOrLoad(ENCLAVE_HELPER);
        EXPECT_FALSE(created.identity);
        return created.error;
    }

    // Declared before the TPM, so it is built first and destroyed last: the home exists for as
    // long as the TPM runs.
    TempHome home;
    SoftwareTpm tpm;
};

TEST_F(CInterfaceTest, CreatesOnceThenLoadsTheSameKeyFromOneStoredItem) {
    // The temporary handle is released at the end of this statement. The second create() below
    // therefore meets no live handle of this test and has to get the key from the stored item.
    const PublicKey created = publicKey(create().get());
    const QByteArray item = storedItem();
    ASSERT_FALSE(item.isEmpty());

    const PublicKey loaded = publicKey(create().get());
    EXPECT_EQ(loaded, created);
    // Compares the whole item byte for byte: loading must not rewrite it, even with equal content
    // in another form.
    EXPECT_EQ(storedItem(), item);
    EXPECT_TRUE(SignatureCheck::isCompact(created));

    // Hidden entries are listed as well, so a temporary or lock file left beside the item would
    // fail the comparison.
    const QDir folder(home.file(".local/share/tarnix"));
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"identity-keystore"});
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(home.file(storeFile)).constData(), &info), 0);
    // The mask drops the file type bits that stat() puts in the same field. What remains must be
    // read and write for the owner alone, and for the folder below also search.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folder.path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    for (const char* attribute :
         {"service=tarnix.provider.enclave", "account=default",
          // the tag's UTF-8 bytes, in hex
          "generic=6465762e7461726e69782e70726f76696465722e656e636c6176652d6964656e746974792e7631"})
        EXPECT_TRUE(item.contains(attribute)) << attribute;
}

TEST_F(CInterfaceTest, TwoLiveHandlesAgreeAndVerifyEachOther) {
    const Handle first = create();
    const Handle second = create();
    // Two separate handles to one key: a signature made through the second must verify with the
    // public key read through the first.
    ASSERT_NE(first.get(), second.get());
    EXPECT_EQ(publicKey(first.get()), publicKey(second.get()));
    const Bytes message = bytes("two handles");
    EXPECT_TRUE(
        SignatureCheck::verifies(publicKey(first.get()), message, sign(second.get(), message)));
    // Releasing null has to be harmless; ConcurrentCallsFromSeveralThreads relies on it for
    // threads that made no handle of their own.
    tarnix_enclave_release(nullptr);
}

TEST_F(CInterfaceTest, PublicKeyBufferRules) {
    const Handle handle = create();
    const PublicKey expected = publicKey(handle.get());
    struct Case {
        intptr_t len;
        int32_t status;
    };
    // The length is only what the caller claims; the real buffer is 100 bytes in each case, so a
    // write past the claim lands in checked memory. With 63 nothing may be written, not even a
    // partial key, and with 100 just the first 64 bytes may change.
    for (const Case c : {Case{63, -1}, Case{64, 0}, Case{100, 0}, Case{0, -1}, Case{-64, -1}}) {
        SCOPED_TRACE(c.len);
        Bytes out(100, 0xAA);
        EXPECT_EQ(tarnix_enclave_public_key(handle.get(), out.data(), c.len), c.status);
        const Bytes written(out.begin(), out.begin() + 64);
        if (c.status == 0)
            EXPECT_EQ(written, Bytes(expected.begin(), expected.end()));
        else
            EXPECT_EQ(written, Bytes(64, 0xAA));
        // The last 100 - 64 = 36 bytes keep their fill whatever the status, so a larger buffer is
        // neither cleared nor padded.
        EXPECT_EQ(Bytes(out.begin() + 64, out.end()), Bytes(36, 0xAA));
    }
    Bytes out(64, 0xAA);
    EXPECT_EQ(tarnix_enclave_public_key(nullptr, out.data(), 64), -1);
    EXPECT_EQ(tarnix_enclave_public_key(handle.get(), nullptr, 64), -1);
    EXPECT_EQ(out, Bytes(64, 0xAA));
}

TEST_F(CInterfaceTest, SmallSignatureBufferReportsTheNeededLengthThenARetrySucceeds) {
    const Handle handle = create();
    const Bytes message = bytes("retry with a larger buffer");
    Bytes small(8, 0xAA);
    intptr_t size = small.size();
    // Status -2 sets a short buffer apart from bad arguments (-1) and a failing TPM (-3). It is
    // the one failure here that updates the length, while the buffer itself stays untouched.
    ASSERT_EQ(
        tarnix_enclave_sign(handle.get(), message.data(), message.size(), small.data(), &size), -2);
    EXPECT_GT(size, 8);
    // 72 is the longest DER form of two 32-byte numbers: 2 bytes of sequence header, then twice 2
    // bytes of integer header and up to 33 bytes of value, where the 33rd is a zero that keeps the
    // number positive.
    EXPECT_LE(size, 72);
    EXPECT_EQ(small, Bytes(8, 0xAA));

    // The DER length depends on r and s and so differs between signatures. The retry offers the
    // maximum, which fits any of them, and not just the length reported above.
    Bytes full(72, 0xAA);
    size = full.size();
    ASSERT_EQ(tarnix_enclave_sign(handle.get(), message.data(), message.size(), full.data(), &size),
              0);
    ASSERT_LE(size, 72);
    // Bytes past the reported length must keep their fill: with a size of 70, the last 2 are still
    // 0xAA.
    EXPECT_EQ(Bytes(full.begin() + size, full.end()), Bytes(72 - size, 0xAA));
    full.resize(size);
    EXPECT_TRUE(SignatureCheck::verifies(publicKey(handle.get()), message, full));
}

TEST_F(CInterfaceTest, ThousandsOfSignaturesVerifyIncludingShortComponents) {
    const Handle handle = create();
    const PublicKey key = publicKey(handle.get());
    // About one signature in 128 has an r or s below 2^248; keep going (bounded) until some
    // have been seen, so their encoding is checked too.
    constexpr int minimum = 1000, maximum = 5000;
    int shortOnes = 0;
    int signed_ = 0;
    // With 1000 signatures the chance of seeing no short component is about (127/128)^1000, or
    // 0.04 %. Going on to at most 5000 keeps the test from failing by such bad luck, yet it still
    // ends if short ones never come.
    for (; signed_ < minimum || (shortOnes == 0 && signed_ < maximum); ++signed_) {
        // Varies both length and content, from 1 to 97 bytes. Number 300, for example, gives 300 %
        // 97 = 9 bytes of 0x2C, its low byte, and then 0x01, its high byte.
        Bytes message(signed_ % 97, static_cast<uint8_t>(signed_));
        message.push_back(static_cast<uint8_t>(signed_ >> 8));
        const Bytes der = sign(handle.get(), message);
        ASSERT_TRUE(SignatureCheck::verifies(key, message, der)) << "signature " << signed_;
        shortOnes += SignatureCheck::hasShortComponent(der);
    }
    EXPECT_GT(shortOnes, 0) << "no short r or s in " << signed_ << " signatures";
}

TEST_F(CInterfaceTest, EmptyMessageWithNonNullDataIsSigned) {
    const Handle handle = create();
    // Gives the call a valid address to go with length 0. A null pointer is refused even for an
    // empty message, as InvalidSignArgumentsWriteNothing checks.
    const uint8_t nothing = 0;
    Bytes der(72);
    intptr_t size = der.size();
    ASSERT_EQ(tarnix_enclave_sign(handle.get(), &nothing, 0, der.data(), &size), 0);
    der.resize(size);
    EXPECT_TRUE(SignatureCheck::verifies(publicKey(handle.get()), {}, der));
}

TEST_F(CInterfaceTest, InvalidSignArgumentsWriteNothing) {
    const Handle handle = create();
    const uint8_t data[] = {1, 2, 3};
    struct Case {
        const char* name;
        void* handle;
        const uint8_t* data;
        intptr_t dataLen;
        bool outSig, outSigLen;
    };
    // Each case spoils one argument and keeps the others valid, so the -1 can only be due to that
    // argument. The two flags choose whether the output pointers are passed or null.
    const Case cases[] = {
        {"null handle", nullptr, data, 3, true, true},
        {"null data", handle.get(), nullptr, 3, true, true},
        {"null data, empty message", handle.get(), nullptr, 0, true, true},
        {"negative length", handle.get(), data, -1, true, true},
        {"null signature buffer", handle.get(), data, 3, false, true},
        {"null length", handle.get(), data, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(72, 0xAA);
        intptr_t size = 72;
        EXPECT_EQ(tarnix_enclave_sign(c.handle, c.data, c.dataLen, c.outSig ? out.data() : nullptr,
                                      c.outSigLen ? &size : nullptr),
                  -1);
        // The length must keep its value on a refusal, so a caller can't mistake a changed size
        // for the hint that comes with -2.
        EXPECT_EQ(size, 72);
        EXPECT_EQ(out, Bytes(72, 0xAA));
    }
    EXPECT_EQ(tarnix_enclave_create_or_load(nullptr), -1);
}

TEST_F(CInterfaceTest, NoReachableTpmIsUnavailable) {
    tpm.stop();
    // Read after the stop, so it names a port where the TPM no longer listens. The second address
    // is a device path that does not exist, which fails in another way but must be reported alike.
    const QByteArray closedPort = tpm.tcti();
    for (const QByteArray& tcti : {closedPort, QByteArray("device:/nonexistent/tpmrm0")}) {
        SCOPED_TRACE(tcti.toStdString());
        qputenv("TARNIX_ENCLAVE_TCTI", tcti);
        EXPECT_EQ(failedCreate(), "unavailable");
        // The failed attempts must leave no item behind, or a later call would try to load a key
        // that was never made.
        EXPECT_FALSE(QFile::exists(home.file(storeFile)));
    }
}

TEST_F(CInterfaceTest, UnusableStoredItemFailsAndIsLeftUnchanged) {
    create();
    const QByteArray valid = storedItem();
    ASSERT_TRUE(valid.contains("\ndata="));
    QByteArray flipped = valid;
    // The last hex digit of the data line lies in the wrapped private part.
    const qsizetype last = flipped.lastIndexOf('\n') - 1;
    // Swapping to '1' only when the digit is already '0' guarantees a change, while the line stays
    // valid hex of the same length. The damage is then found when the key is loaded, not when the
    // text is parsed.
    flipped[last] = flipped[last] == '0' ? '1' : '0';
    // Keeps the attribute lines and replaces only the blob, so the item can still be found and
    // read, and the failure comes from its content.
    QByteArray notABlob = valid.left(valid.indexOf("data=")) + "data=00112233\n";
    struct Case {
        const char* name;
        QByteArray item;
        const char* logged;
    };
    const Case cases[] = {
        {"private part altered", flipped, "loading the stored key failed"},
        {"not a key blob", notABlob, "the stored key is not a TPM key blob"},
        // Unreadable, so a new key is made, but it never replaces the stored item.
        {"not an item", "garbage\n", "keychainStore(-25299)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the whole item anew, so none depends on what the one before left.
        home.write(storeFile, c.item);
        const std::string log = failedCreate();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(storedItem(), c.item);
    }
}

TEST_F(CInterfaceTest, ClearedTpmRejectsTheStoredKeyAndKeepsIt) {
    create();
    const QByteArray item = storedItem();
    ASSERT_FALSE(item.isEmpty());
    // The wrapped key belongs to the old seeds, so the TPM can't load it any more. The library
    // must report that and keep the item, not quietly replace the identity with a new key.
    tpm.clear();
    const std::string log = failedCreate();
    EXPECT_NE(log.find("loading the stored key failed"), std::string::npos) << log;
    EXPECT_EQ(storedItem(), item);
}

TEST_F(CInterfaceTest, KeySurvivesATpmRestart) {
    const PublicKey before = publicKey(create().get());
    // The counterpart of the cleared TPM: the seeds stay, so the stored item still loads and
    // yields the same public key.
    tpm.restart();
    const Handle handle = create();
    EXPECT_EQ(publicKey(handle.get()), before);
    const Bytes message = bytes("after restart");
    EXPECT_TRUE(SignatureCheck::verifies(before, message, sign(handle.get(), message)));
}

TEST_F(CInterfaceTest, SigningWithoutTheTpmFailsWithoutWritingTheLength) {
    const Handle handle = create();
    // Both clients are made while the TPM still runs, so the failures below come from signing and
    // not from creating. The C call can only say -3; IdentityClient shows the reason behind it.
    const auto client = IdentityClient::createOrLoad(ENCLAVE_HELPER).identity;
    ASSERT_TRUE(client);
    tpm.stop();
    const uint8_t data[] = {1};
    Bytes out(72, 0xAA);
    intptr_t size = 72;
    EXPECT_EQ(tarnix_enclave_sign(handle.get(), data, 1, out.data(), &size), -3);
    EXPECT_EQ(size, 72);
    EXPECT_EQ(out, Bytes(72, 0xAA));
    EXPECT_EQ(client->sign(data).error, "unavailable");
}

TEST_F(CInterfaceTest, ConcurrentCallsFromSeveralThreads) {
    const Handle shared = create();
    const PublicKey key = publicKey(shared.get());
    constexpr int threads = 4, perThread = 25;
    // The workers count successes instead of asserting. A failed load, a failed call or a bad
    // signature each leaves the total below 4 * 25 = 100, which the last line notices.
    std::atomic<int> verified = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // Half the threads use the shared handle, the others load their own.
            void* own = nullptr;
            if (t % 2 == 1 && tarnix_enclave_create_or_load(&own) != 0) return;
            void* handle = own ? own : shared.get();
            for (int i = 0; i < perThread; ++i) {
                // Thread and round make each message different, so a signature handed to the wrong
                // thread does not verify.
                const Bytes message{static_cast<uint8_t>(t), static_cast<uint8_t>(i)};
                Bytes der(72);
                intptr_t size = der.size();
                if (tarnix_enclave_sign(handle, message.data(), message.size(), der.data(),
                                        &size) != 0)
                    continue;
                der.resize(size);
                verified += SignatureCheck::verifies(key, message, der);
            }
            // Null for the threads that use the shared handle, which must stay alive for the
            // others and is released by its owner at the end of the test.
            tarnix_enclave_release(own);
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(verified, threads * perThread);
}

TEST_F(CInterfaceTest, ConcurrentFirstCallsAgreeOnOneKey) {
    constexpr int threads = 4;
    // Each thread writes only its own slot, so no lock is needed. The slots start out null, and a
    // failed call is meant to leave them so, which makes the release below valid for every slot.
    std::array<void*, threads> handles{};
    std::array<int32_t, threads> results{};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] { results[t] = tarnix_enclave_create_or_load(&handles[t]); });
    for (auto& worker : workers)
        worker.join();
    // Loads whichever key ended up in the store. A thread that lost the race must have taken over
    // that key; otherwise its handle would sign with one that no later run can load.
    const PublicKey stored = publicKey(create().get());
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(results[t], 0);
        if (results[t] == 0) {
            EXPECT_EQ(publicKey(handles[t]), stored);
        }
        tarnix_enclave_release(handles[t]);
    }
}

TEST_F(CInterfaceTest, PlainCCallerSignsAndKeepsItsKeyAcrossRestarts) {
    struct Output {
        PublicKey key{};
        Bytes message, signature;
    };
    // Runs the C program once and turns its "label hex" lines back into bytes, so that "message
    // 6869" becomes the two bytes of "hi". The result is verified here, and the caller compares
    // keys between runs.
    const auto run = [](const char* message) {
        QProcess caller;
        caller.start(ENCLAVE_C_CALLER, {message});
        EXPECT_TRUE(caller.waitForFinished(30000));
        EXPECT_EQ(caller.exitCode(), 0) << caller.readAllStandardError().toStdString();
        Output out;
        for (const QByteArray& line : caller.readAllStandardOutput().split('\n')) {
            const QByteArray value = QByteArray::fromHex(line.mid(line.indexOf(' ') + 1));
            const Bytes field(value.begin(), value.end());
            // The size check protects the copy into the fixed 64-byte array. With a line of
            // another length the key stays zero.
            if (line.startsWith("public ") && field.size() == 64)
                std::copy(field.begin(), field.end(), out.key.begin());
            else if (line.startsWith("message "))
                out.message = field;
            else if (line.startsWith("signature "))
                out.signature = field;
        }
        EXPECT_TRUE(SignatureCheck::verifies(out.key, out.message, out.signature));
        return out;
    };
    const Output first = run("first run");
    EXPECT_EQ(first.message, bytes("first run"));
    EXPECT_EQ(run("second run").key, first.key);
    tpm.restart();
    EXPECT_EQ(run("after a TPM restart").key, first.key);
}

// A handle made before fork() serves the parent and every child at once: each process talks to
// the TPM on its own, so every call succeeds and every signature is over that caller's message.
TEST_F(CInterfaceTest, ForkedCallersSignOnlyTheirOwnMessages) {
    constexpr int children = 8;
    constexpr int messages = 50;
    QProcess caller;
    caller.start(ENCLAVE_FORK_CALLER, {QString::number(children), QString::number(messages)});
    ASSERT_TRUE(caller.waitForFinished(120000));
    EXPECT_EQ(caller.exitCode(), 0) << caller.readAllStandardError().toStdString();
    QList<QByteArray> lines = caller.readAllStandardOutput().split('\n');
    lines.removeAll({});
    ASSERT_FALSE(lines.isEmpty());
    // The parent prints its key before it forks, so this line comes ahead of all signatures even
    // though the processes then write in no fixed order.
    ASSERT_TRUE(lines.takeFirst().startsWith("public "));
    const PublicKey key = publicKey(create().get());
    int verified = 0;
    QSet<QByteArray> signedMessages;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        // A failed call prints more than two words: "failed child 3 message 7: -3" has six, so it
        // is recorded as a failure instead of being read as hex.
        if (fields.size() != 2) {
            ADD_FAILURE() << line.toStdString();
            continue;
        }
        const QByteArray message = QByteArray::fromHex(fields[0]);
        const QByteArray der = QByteArray::fromHex(fields[1]);
        signedMessages.insert(message);
        const bool valid = SignatureCheck::verifies(
            key, {reinterpret_cast<const uint8_t*>(message.data()), size_t(message.size())},
            {reinterpret_cast<const uint8_t*>(der.data()), size_t(der.size())});
        EXPECT_TRUE(valid) << "not over its caller's message: " << message.toStdString();
        verified += valid;
    }
    // Eight children and the parent sign 50 messages each, 9 * 50 = 450. The set must reach the
    // same number, which shows that no message was lost or answered twice.
    EXPECT_EQ(verified, (children + 1) * messages);
    EXPECT_EQ(signedMessages.size(), (children + 1) * messages);
}

// The quiet caller's exit status for a scenario, with TSS2_LOG unset so that the TPM libraries
// would print their errors if they ran in the caller. `meanwhile` runs once it has started.
int quietCaller(const char* scenario, const std::function<void(QProcess&)>& meanwhile = {}) {
    QProcess caller;
    // Taken at the time of the call, so a TARNIX_ENCLAVE_TCTI changed by the test reaches the
    // caller.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("TSS2_LOG");
    caller.setProcessEnvironment(environment);
    caller.start(ENCLAVE_QUIET_CALLER, {scenario});
    EXPECT_TRUE(caller.waitForStarted(30000));
    if (meanwhile) meanwhile(caller);
    EXPECT_TRUE(caller.waitForFinished(30000));
    // The caller echoes on standard output whatever its child wrote to standard error. The
    // "created" line of sign-fails has been read by then, so anything left is a leak.
    const QByteArray leaked = caller.readAllStandardOutput();
    EXPECT_TRUE(leaked.isEmpty()) << "written to standard error: " << leaked.toStdString();
    // The exit code means nothing after a crash, so a crash is reported as -1, which no scenario
    // expects.
    return caller.exitStatus() == QProcess::NormalExit ? caller.exitCode() : -1;
}

TEST_F(CInterfaceTest, LeavesTheCallersEnvironmentAndStandardErrorAlone) {
    EXPECT_EQ(quietCaller("sign"), 0);
    EXPECT_EQ(quietCaller("sign-fails",
                          [this](QProcess& caller) {
                              // The "created" line tells that the handle exists. Only then is the
                              // TPM stopped, and the newline lets the caller go on to sign;
                              // without this exchange the TPM could vanish before the create and
                              // the wrong call would fail.
                              EXPECT_TRUE(caller.waitForReadyRead(30000));
                              EXPECT_EQ(caller.readLine(), "created\n");
                              tpm.stop();
                              caller.write("\n");
                              caller.closeWriteChannel();
                          }),
              0);

    const QByteArray item = storedItem();
    QByteArray corrupt = item;
    const qsizetype last = corrupt.lastIndexOf('\n') - 1;
    corrupt[last] = corrupt[last] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // The order matters, because each arrangement stays in force for the next case. The first
    // needs no step of its own since the TPM was stopped for sign-fails above, and the last uses
    // the TPM that the clear() before it started again.
    const Case cases[] = {
        {"no TPM listening", [] {}},
        {"no TPM device", [] { qputenv("TARNIX_ENCLAVE_TCTI", "device:/nonexistent/tpmrm0"); }},
        {"cleared TPM",
         [&] {
             tpm.clear();
             home.write(storeFile, item);
         }},
        {"corrupt stored key", [&] { home.write(storeFile, corrupt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(quietCaller("create-fails"), 0);
    }
}

// Needs neither home nor TPM, hence no fixture. Comparing the whole list also catches a helper
// symbol that becomes visible by accident, not just a missing function.
TEST(EnclaveLibrary, ExportsExactlyTheFourFunctions) {
    QProcess nm;
    nm.start("/usr/bin/nm", {"-D", "--defined-only", ENCLAVE_LIBRARY});
    ASSERT_TRUE(nm.waitForFinished(30000));
    QStringList names;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // A defined symbol is printed as address, type and name; the empty piece after the last
        // newline has fewer fields and is skipped.
        if (fields.size() == 3) names << QString::fromLatin1(fields[2]);
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"tarnix_enclave_create_or_load", "tarnix_enclave_public_key",
                                  "tarnix_enclave_release", "tarnix_enclave_sign"}));
}

} // namespace
