#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM (a desktop ending its session), SIGINT and SIGHUP (a terminal) into one
// main-thread signal, so the application's ordinary termination path runs and stops the
// agent before the process exits.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminateRequested(int signalNumber);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};
