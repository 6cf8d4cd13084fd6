#include "core/base/Utf8ChunkDecoder.h"

#include <QStringDecoder>

namespace {

// How many bytes the sequence started by `lead` takes; 0 for a byte that starts none.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xc0) == 0x80;
}

// Where an unfinished multi-byte sequence at the end starts, or the size when there is none.
qsizetype unfinishedTail(const QByteArray& bytes) {
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if (isContinuation(byte)) continue;
        return sequenceLength(byte) > back ? size - back : size;
    }
    return size;
}

} // namespace

QByteArray Utf8ChunkDecoder::joinPending(const QByteArray& chunk) {
    QByteArray bytes = m_pending + chunk;
    const qsizetype cut = unfinishedTail(bytes);
    m_pending = bytes.mid(cut);
    bytes.truncate(cut);
    return bytes;
}

std::optional<QByteArray> Utf8ChunkDecoder::complete(const QByteArray& chunk) {
    QByteArray bytes = joinPending(chunk);
    if (!bytes.isValidUtf8()) {
        m_pending.clear();
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> Utf8ChunkDecoder::decode(const QByteArray& chunk) {
    const QByteArray bytes = joinPending(chunk);
    if (bytes.isEmpty()) return QString();
    // A consumer still holding the last text keeps it; only an unshared buffer is reused.
    if (!m_text.isDetached()) m_text = QString();
    m_text.resize(bytes.size()); // never more UTF-16 units than UTF-8 bytes
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QChar* end = decoder.appendToBuffer(m_text.data(), bytes);
    if (decoder.hasError()) {
        m_pending.clear();
        return std::nullopt;
    }
    m_text.truncate(end - m_text.constData());
    return m_text;
}
