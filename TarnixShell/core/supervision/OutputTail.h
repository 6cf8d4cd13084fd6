#pragma once

#include <QByteArray>

// The end of a command's output, at most `cap` bytes of whole lines: a command that prints
// without end costs no more memory than that, and the lines that tell (a verdict, a path, the
// switch's state) come last. The buffer grows to twice the cap before it is cut, so each byte
// is moved at most once.
class OutputTail {
public:
    explicit OutputTail(qsizetype cap);

    void append(QByteArray chunk);
    // What was kept, ending with the last byte received.
    QByteArray take();
    // Bytes left out; zero when everything was kept.
    qint64 dropped() const { return m_dropped; }
    qint64 received() const { return m_received; }

private:
    void cut();

    qsizetype m_cap;
    QByteArray m_data;
    qint64 m_dropped = 0;
    qint64 m_received = 0;
    // The cut fell inside a line: the rest of that line goes too.
    bool m_skippingLine = false;
};
