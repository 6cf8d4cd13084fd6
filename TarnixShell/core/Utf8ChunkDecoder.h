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

private:
    QByteArray m_pending;
};
