/*
 * Trims, splits, masks, repairs and decodes text with functions that keep no state and leave their
 * argument untouched. The rules work on single UTF-16 units, and only the surrogate repair looks
 * at two at once. One line-break test serves both the splitting and the wide trim.
 */
#include "core/base/Text.h"

#include <QStringDecoder>

namespace {

bool isSpaceOrTab(QChar c) {
    return c == u' ' || c == u'\t';
}

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

QString Text::trimSpacesAndTabs(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    // Text made only of blanks leaves begin equal to end, which gives an empty string.
    return text.mid(begin, end - begin);
}

QString Text::trimWhitespace(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c.isSpace() || isLineBreak(c); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QStringList Text::splitLines(const QString& text) {
    QStringList pieces;
    qsizetype start = 0;
    // Runs one step past the last character so that the final piece is closed too. In "a\r\nb" the
    // breaks at 1 and 2 enclose nothing, so the pieces are "a" and "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text[i])) {
            if (i > start) pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

QString Text::printable(const QString& text) {
    QString shown = text;
    for (QChar& c : shown) {
        const char16_t code = c.unicode();
        // Each unit is replaced by exactly one other, so the length stays the same; ESC, 0x1b,
        // becomes U+241B.
        if (code < 0x20)
            c = QChar(char16_t(0x2400 + code)); // the Control Pictures block: ␛, ␤, ␍ ...
        else if (code == 0x7f)
            c = QChar(u'\u2421');
        else if (code >= 0x80 && code <= 0x9f)
            c = QChar(QChar::ReplacementCharacter);
        else if (code == 0x2028 || code == 0x2029)
            c = QChar(u'\u2424');
    }
    return shown;
}

QString Text::wellFormed(const QString& text) {
    QString whole = text;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QChar c = whole.at(i);
        // Steps over the low half of a valid pair, which the next branch would otherwise replace
        // as a lone surrogate.
        if (c.isHighSurrogate() && i + 1 < whole.size() && whole.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            whole[i] = QChar(QChar::ReplacementCharacter);
    }
    return whole;
}

std::optional<QString> Text::decodeUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error instead of holding it back for a next
    // call. ConvertInitialBom keeps a leading byte order mark as U+FEFF in the text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    // The conversion runs when the result becomes a QString, so hasError means something only
    // after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}
