#include "core/supervision/AgentLogTail.h"

#include "core/supervision/AgentStderrLog.h"
#include "platform/BoundedFile.h"

#include <QRegularExpression>

namespace {

const QString previousSuffix = QStringLiteral(".1");

// The last maxBytes of a regular file; a first line cut by the bound is dropped. Anything else
// at the path (a FIFO, a device) reads as empty, without waiting.
QByteArray tailBytes(const QString& path, qint64 maxBytes, bool& cut) {
    cut = false;
    if (maxBytes <= 0) return {};
    // One byte before the bound tells whether the bound falls on a line's start.
    const auto tail = BoundedFile::readTail(path, maxBytes + 1);
    if (!tail) return {};
    QByteArray bytes = tail->bytes;
    cut = bytes.size() > maxBytes;
    if (cut) {
        const qsizetype newline = bytes.indexOf('\n');
        bytes = newline < 0 ? QByteArray() : bytes.mid(newline + 1);
    }
    return bytes;
}

QString cleaned(const QString& line) {
    static const QRegularExpression colour(QStringLiteral("\x1b\\[[0-9;?]*[A-Za-z]"));
    QString text = line;
    // Must precede the loop below, which would replace the escape character and leave the rest of
    // the sequence as text.
    text.remove(colour);
    text.remove(QLatin1Char('\r'));
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\t')) c = QChar(0xFFFD);
    return text;
}

QStringList splitLines(const QByteArray& bytes) {
    QStringList lines;
    for (const QByteArray& raw : bytes.split('\n'))
        lines.append(cleaned(QString::fromUtf8(raw)));
    // The text after the last line feed is empty or an unfinished line that is still shown.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace

QStringList AgentLogTail::lines(qint64 maxBytes) {
    const QString path = AgentStderrLog::path();
    bool cut = false;
    const QByteArray current = tailBytes(path, maxBytes, cut);
    QByteArray bytes = current;
    // Only a current file read whole is topped up; after a cut one, the older text would join on
    // with a gap between.
    if (!cut && maxBytes - current.size() > 0) {
        bool previousCut = false;
        QByteArray previous =
            tailBytes(path + previousSuffix, maxBytes - current.size(), previousCut);
        // Keeps an unfinished last line from running into the current file's first line.
        if (!previous.isEmpty() && !previous.endsWith('\n')) previous.append('\n');
        bytes = previous + current;
    }
    return splitLines(bytes);
}

std::optional<QString> AgentLogTail::lastErrorLine(qint64 maxBytes) {
    return lastErrorLine(lines(maxBytes));
}

std::optional<QString> AgentLogTail::lastErrorLine(const QStringList& lines) {
    // The \w* prefix lets names such as "ValueError" match, while the closing \b keeps "errors"
    // out.
    static const QRegularExpression complaint(
        QStringLiteral("\\w*(error|exception)\\b|\\b(fatal|panic|panicked|critical|failed|"
                       "traceback)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    std::optional<QString> lastNonBlank;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (line.isEmpty()) continue;
        // The newest non-blank line is the fallback until an older line matches.
        if (!lastNonBlank) lastNonBlank = line;
        if (complaint.match(line).hasMatch()) {
            lastNonBlank = line;
            break;
        }
    }
    if (!lastNonBlank) return std::nullopt;
    // 299 characters and the ellipsis make exactly 300.
    if (lastNonBlank->size() > errorLineLimit)
        return lastNonBlank->left(errorLineLimit - 1) + QStringLiteral("…");
    return lastNonBlank;
}
