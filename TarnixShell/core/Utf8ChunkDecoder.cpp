#include "core/Utf8ChunkDecoder.h"

#include "core/Text.h"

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

std::optional<QString> Utf8ChunkDecoder::decode(const QByteArray& chunk) {
    QByteArray bytes = m_pending + chunk;
    const qsizetype cut = unfinishedTail(bytes);
    m_pending = bytes.mid(cut);
    bytes.truncate(cut);
    auto text = Text::decodeUtf8(bytes);
    if (!text) m_pending.clear();
    return text;
}
