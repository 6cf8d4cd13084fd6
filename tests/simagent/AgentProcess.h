#pragma once

#include <chrono>
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

// The simulated agent run as a real process in the test's home, with only the variables a
// test gives it on top of HOME and PATH.
class AgentProcess {
public:
    static QString executable();

    explicit AgentProcess(QMap<QString, QString> environment = {});
    ~AgentProcess();
    AgentProcess(const AgentProcess&) = delete;
    AgentProcess& operator=(const AgentProcess&) = delete;

    bool start(const QStringList& arguments);
    // Output so far (the event loop must run for it to grow).
    QByteArray out();
    QByteArray err();
    bool waitForOutput(const QByteArray& text, std::chrono::milliseconds deadline);
    void signal(int number);
    // Exit status, or -1 when it did not exit normally before the deadline.
    int waitForExit(std::chrono::milliseconds deadline);

    struct Result {
        int status = -1;
        QByteArray out;
        QByteArray err;
    };
    // Runs a short command to its end.
    static Result run(const QStringList& arguments, QMap<QString, QString> environment = {});

private:
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};
