#pragma once

#include <memory>
#include <optional>
#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

// A private software TPM (swtpm) on free loopback ports with its state in a temporary folder.
// While it lives, TARNIX_ENCLAVE_TCTI points the identity library at it.
class SoftwareTpm {
public:
    SoftwareTpm();
    ~SoftwareTpm();
    SoftwareTpm(const SoftwareTpm&) = delete;
    SoftwareTpm& operator=(const SoftwareTpm&) = delete;

    bool running() const;
    QByteArray tcti() const;
    // Stops and starts again with the same state: the same seeds, so stored keys still load.
    void restart();
    // Stops and starts with a fresh state, as after clearing the TPM: new seeds.
    void clear();
    void stop();

private:
    void start();

    std::unique_ptr<QTemporaryDir> m_state;
    QProcess m_process;
    quint16 m_port = 0;
    std::optional<QByteArray> m_savedTcti;
};
