#pragma once

#include <QString>

// The console's browser pages. Every value that reaches a page goes through escape().
class HtmlPage {
public:
    static QString escape(const QString& text);

    static QString approval(const QString& code);
    static QString message(const QString& title, const QString& text);
    static QString profile(const QString& handle, qint64 earned24h, qint64 balance);

private:
    static QString document(const QString& title, const QString& body);
};
