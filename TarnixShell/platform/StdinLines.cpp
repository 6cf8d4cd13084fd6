/*
 * Collects the bytes that arrive on standard input and emits each line once its newline is there;
 * an unfinished tail waits for the next read.
 */
#include "platform/StdinLines.h"

#include <QSocketNotifier>
#include <unistd.h>

StdinLines::StdinLines(QObject* parent)
    : QObject(parent)
    , m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, &StdinLines::readAvailable);
}

void StdinLines::readAvailable() {
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
        // A descriptor at end of input stays readable, so an enabled notifier would keep firing.
        m_notifier->setEnabled(false);
        emit ended();
        return;
    }
    m_pending.append(buffer, count);
    qsizetype newline;
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        emit line(QString::fromUtf8(m_pending.left(newline)).trimmed());
        m_pending.remove(0, newline + 1);
    }
}
