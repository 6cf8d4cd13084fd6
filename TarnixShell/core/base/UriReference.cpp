/*
 * Checks whether a text is a well-formed URI reference, absolute or relative, without resolving or
 * normalising it. isValid() cuts off the fragment, query, scheme and authority in turn and hands
 * each part to a helper that knows its permitted characters; what remains is the path. The helpers
 * work on views into the caller's text, so nothing is copied. Only ASCII passes; other characters
 * must arrive percent-escaped.
 */
#include "core/base/UriReference.h"

#include <QList>

namespace {

bool isAlpha(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isHex(QChar c) {
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool isUnreserved(QChar c) {
    return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}
bool isSubDelim(QChar c) {
    switch (c.unicode()) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
        return true;
    default:
        return false;
    }
}

// Every character is unreserved, a sub-delimiter, one of `extra`, or starts a "%XX" escape.
bool allOf(QStringView text, QStringView extra) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            // Both hex digits must lie inside the text: "%4" at the end fails on the length test
            // before text[i + 2] is read.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelim(c) && !extra.contains(c)) {
            return false;
        }
    }
    return true;
}

bool isScheme(QStringView text) {
    if (text.isEmpty() || !isAlpha(text[0])) return false;
    for (QChar c : text.mid(1)) {
        if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.') return false;
    }
    return true;
}

bool isDecOctet(QStringView text) {
    if (text.isEmpty() || text.size() > 3) return false;
    for (QChar c : text) {
        if (!isDigit(c)) return false;
    }
    // "0" is accepted but "01" is not, so each octet has a single spelling.
    if (text.size() > 1 && text[0] == u'0') return false;
    return text.toInt() <= 255;
}

bool isIPv4(QStringView text) {
    const auto parts = text.split(u'.');
    if (parts.size() != 4) return false;
    for (const auto& part : parts) {
        if (!isDecOctet(part)) return false;
    }
    return true;
}

bool isH16(QStringView text) {
    if (text.isEmpty() || text.size() > 4) return false;
    for (QChar c : text) {
        if (!isHex(c)) return false;
    }
    return true;
}

// Groups of h16 separated by ":", the last one possibly an IPv4 address; returns the number
// of 16-bit pieces, or -1.
int pieces(QStringView text, bool allowIPv4Tail) {
    // An empty side of "::" is legal and counts as no pieces. An empty group elsewhere, as in
    // ":1", fails isH16 instead.
    if (text.isEmpty()) return 0;
    const auto groups = text.split(u':');
    int count = 0;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const bool last = i + 1 == groups.size();
        if (last && allowIPv4Tail && groups[i].contains(u'.')) {
            if (!isIPv4(groups[i])) return -1;
            // A dotted IPv4 tail fills 32 bits, thus two pieces: six groups before it make the
            // full 8.
            count += 2;
        } else if (isH16(groups[i])) {
            count += 1;
        } else {
            return -1;
        }
    }
    return count;
}

bool isIPv6(QStringView text) {
    const qsizetype gap = text.indexOf(u"::");
    if (gap < 0) return pieces(text, true) == 8;
    const QStringView head = text.left(gap);
    const QStringView tail = text.mid(gap + 2);
    if (tail.contains(u"::")) return false;
    const int before = pieces(head, false);
    const int after = pieces(tail, true);
    // The gap must stand for at least one piece, so at most 7 may be written out. "1:2::3" has 2 +
    // 1 = 3 and passes; "::" alone has 0 and passes too.
    return before >= 0 && after >= 0 && before + after <= 7;
}

bool isIPvFuture(QStringView text) {
    if (text.size() < 4 || (text[0] != u'v' && text[0] != u'V')) return false;
    const qsizetype dot = text.indexOf(u'.');
    // The dot must come after at least one hex digit, so "v.ab", with its dot at index 1, is
    // refused.
    if (dot < 2) return false;
    for (QChar c : text.mid(1, dot - 1)) {
        if (!isHex(c)) return false;
    }
    const QStringView rest = text.mid(dot + 1);
    if (rest.isEmpty()) return false;
    for (QChar c : rest) {
        if (!isUnreserved(c) && !isSubDelim(c) && c != u':') return false;
    }
    return true;
}

// An empty port is valid, so "host:" passes, and the number has no upper limit here.
bool isPort(QStringView text) {
    for (QChar c : text) {
        if (!isDigit(c)) return false;
    }
    return true;
}

bool isAuthority(QStringView text) {
    const qsizetype at = text.indexOf(u'@');
    if (at >= 0) {
        // User information ends at the first "@". A second one stays in the host part and is
        // refused there.
        if (!allOf(text.left(at), u":")) return false;
        text = text.mid(at + 1);
    }
    // A literal in brackets contains colons of its own, so it must be handled before the search
    // for the port's colon.
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0) return false;
        const QStringView literal = text.mid(1, close - 1);
        if (!isIPv6(literal) && !isIPvFuture(literal)) return false;
        const QStringView after = text.mid(close + 1);
        return after.isEmpty() || (after.startsWith(u':') && isPort(after.mid(1)));
    }
    const qsizetype colon = text.indexOf(u':');
    const QStringView host = colon < 0 ? text : text.left(colon);
    return allOf(host, u"") && (colon < 0 || isPort(text.mid(colon + 1)));
}

} // namespace

bool UriReference::isValid(QStringView text) {
    // Fragment, then query, then the hierarchical part: each delimiter's first occurrence.
    const qsizetype hash = text.indexOf(u'#');
    // Fragment and query go first because they may contain ":" and "/", which would mislead the
    // searches below. A second "#" is refused, while "?" may recur in either part.
    if (hash >= 0) {
        if (!allOf(text.mid(hash + 1), u":@/?")) return false;
        text = text.left(hash);
    }
    const qsizetype question = text.indexOf(u'?');
    if (question >= 0) {
        if (!allOf(text.mid(question + 1), u":@/?")) return false;
        text = text.left(question);
    }
    // A colon before the first slash ends a scheme; a relative reference may not have one there.
    const qsizetype colon = text.indexOf(u':');
    const qsizetype slash = text.indexOf(u'/');
    // "a/b:c" is a relative path because its slash comes first; "1a:b" is refused, since "1a" is
    // taken as a scheme and does not start with a letter.
    if (colon >= 0 && (slash < 0 || colon < slash)) {
        if (!isScheme(text.left(colon))) return false;
        text = text.mid(colon + 1);
    }
    if (text.startsWith(u"//")) {
        text = text.mid(2);
        const qsizetype end = text.indexOf(u'/');
        if (!isAuthority(end < 0 ? text : text.left(end))) return false;
        text = end < 0 ? QStringView() : text.mid(end);
    }
    // The path may be empty, so an empty text is a valid reference.
    return allOf(text, u":@/");
}
