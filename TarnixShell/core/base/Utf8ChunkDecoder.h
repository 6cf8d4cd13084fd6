#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// Decodes a child's output chunk by chunk as UTF-8. A character cut in two by a pipe read is
// held back until its remaining bytes arrive, so valid output is never lost to a chunk
// boundary; a chunk holding invalid bytes decodes to nothing and is dropped whole.
class Utf8ChunkDecoder {
public:
    // Empty text when the chunk only held the start of a character.
    std::optional<QString> decode(const QByteArray& chunk);

    // The same check without the conversion: the chunk's complete characters as they came.
    std::optional<QByteArray> complete(const QByteArray& chunk);

private:
    // The chunk after what the last one held back, without the start of a cut character.
    QByteArray joinPending(const QByteArray& chunk);

    QByteArray m_pending;
    // Reused from chunk to chunk: a fresh string per 64 KiB pipe read made the heap grow and
    // shrink on every read, and those page faults cost more than the decoding itself.
    QString m_text;
};
