#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// Text with 2-, 3- and 4-byte UTF-8 characters, for readers of a child's output that must
// neither drop nor double a character cut by a pipe read.
struct SplitText {
    const char* name;
    QByteArray utf8;

    QString text() const { return QString::fromUtf8(utf8); }
};

inline const std::vector<SplitText>& splitTexts() {
    static const std::vector<SplitText> texts = {
        {"2-byte", "a\xc3\xa9z\n"},
        {"3-byte", "a\xe2\x82\xacz\n"},
        {"4-byte emoji", "a\xf0\x9f\x98\x80z\n"},
        {"all three in a row", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\n"},
    };
    return texts;
}

// A shell script body that writes the bytes one at a time to the descriptors in `targets`
// (for example ">&1" or ">&2"), pausing between them so that each arrives in its own read.
inline QByteArray drippingScript(const QByteArray& utf8, const std::vector<QByteArray>& targets,
                                 const QByteArray& pause = "0.04") {
    QByteArray body;
    for (const char byte : utf8) {
        const QByteArray octal =
            QByteArray::number(static_cast<unsigned char>(byte), 8).rightJustified(3, '0');
        for (const QByteArray& target : targets)
            body += "printf '\\" + octal + "' " + target + "\n";
        body += "sleep " + pause + "\n";
    }
    return body;
}
