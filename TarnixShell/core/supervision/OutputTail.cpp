/*
 * Collects output chunk by chunk and trims it from the front at line boundaries; take() trims once
 * more and hands the buffer over.
 */
#include "core/supervision/OutputTail.h"

#include <utility>

OutputTail::OutputTail(qsizetype cap)
    : m_cap(cap) {}

void OutputTail::append(QByteArray chunk) {
    m_received += chunk.size();
    if (m_skippingLine) {
        const qsizetype end = chunk.indexOf('\n');
        if (end < 0) {
            m_dropped += chunk.size();
            return;
        }
        m_dropped += end + 1;
        chunk.remove(0, end + 1);
        m_skippingLine = false;
    }
    m_data += chunk;
    if (m_data.size() > 2 * m_cap) cut();
}

QByteArray OutputTail::take() {
    if (m_data.size() > m_cap) cut();
    return std::exchange(m_data, {});
}

// Keeps the lines that begin within the last `cap` bytes.
void OutputTail::cut() {
    const qsizetype excess = m_data.size() - m_cap;
    // Searching from excess - 1 keeps a line that begins exactly at the cut: with 10 bytes, a cap
    // of 4 and a newline at index 5, six bytes go and four stay.
    const qsizetype lineEnd = excess > 0 ? m_data.indexOf('\n', excess - 1) : -1;
    if (lineEnd < 0) {
        m_dropped += m_data.size();
        m_data.clear();
        m_skippingLine = true;
        return;
    }
    m_dropped += lineEnd + 1;
    m_data.remove(0, lineEnd + 1);
}
