#pragma once

#include <optional>
#include <QString>
#include <QStringList>

// Small text rules shared by several units, each named once.
namespace Text {

// Trims spaces and tabs only; line breaks stay.
QString trimSpacesAndTabs(const QString& text);

// Trims white space and line breaks at both ends.
QString trimWhitespace(const QString& text);

// Splits at LF, VT, FF, CR, U+0085, U+2028 and U+2029, dropping empty pieces.
QStringList splitLines(const QString& text);

// One line for a terminal: control characters (C0, DEL, C1), line breaks included, are shown
// as visible symbols instead of being obeyed, so no outside text can move the cursor, clear the
// screen or start a line of its own (U+2028 and U+2029 too: line readers split at them).
QString printable(const QString& text);

// The text with each unpaired UTF-16 surrogate replaced by U+FFFD, so that it encodes as
// well-formed Unicode (strict JSON readers refuse a lone "\ud800").
QString wellFormed(const QString& text);

// Decodes UTF-8 strictly: invalid input gives no text.
std::optional<QString> decodeUtf8(const QByteArray& bytes);

} // namespace Text
