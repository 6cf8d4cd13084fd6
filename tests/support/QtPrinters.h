/*
 * Overloads that GoogleTest finds by argument-dependent lookup, which is why they sit in the
 * global namespace beside Qt's types.
 */
#pragma once

#include <ostream>
#include <QString>
#include <QStringList>
#include <QUrl>

// Readable GoogleTest failure messages for Qt values.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << "{\n";
    for (const QString& text : list)
        *out << "  \"" << text.toStdString() << "\"\n";
    *out << "}";
}

// Fully encoded, so a space shows as %20.
inline void PrintTo(const QUrl& url, std::ostream* out) {
    *out << url.toString(QUrl::FullyEncoded).toStdString();
}
