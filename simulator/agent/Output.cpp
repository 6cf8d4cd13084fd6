/*
 * Turns each text into UTF-8 with a line break, writes it in one call and flushes the stream.
 */
#include "Output.h"

#include <cstdio>

namespace {

void writeLine(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void Output::line(const QString& text) {
    writeLine(stdout, text);
}

void Output::error(const QString& text) {
    writeLine(stderr, text);
}
