#pragma once

#include "core/base/Utf8ChunkDecoder.h"

#include <QByteArray>
#include <QObject>

class AgentStderrLog;
class QProcess;
class QSocketNotifier;

// Carries a child's standard error to the system log and the agent's stderr log through a
// pipe of its own instead of QProcess's: each wake-up is one read of up to 64 KiB into a
// buffer that is reused, without QProcess's size query and the copy through its buffer,
// which together made a chatty agent cost half again what a plain reader pays.
// The relay lives as long as the process it is attached to.
class AgentStderrRelay : public QObject {
public:
    static constexpr qsizetype chunkSize = 64 * 1024;

    // Before `process` starts. Where no pipe can be made its standard error is passed
    // through to this program's.
    static AgentStderrRelay* attach(QProcess& process, AgentStderrLog& log);
    ~AgentStderrRelay() override;

    // Once the process started: the child holds its own copy of the pipe's end.
    void childStarted();
    // Relays what the process already wrote, so that its last words are kept when it ends.
    void drain();

private:
    AgentStderrRelay(QProcess& process, AgentStderrLog& log, int readEnd, int writeEnd);
    // False once nothing more can come.
    bool relayOneRead();
    void closeReadEnd();

    AgentStderrLog& m_log;
    int m_readEnd;
    int m_writeEnd;
    QSocketNotifier* m_notifier;
    QByteArray m_buffer;
    Utf8ChunkDecoder m_decoder;
};
