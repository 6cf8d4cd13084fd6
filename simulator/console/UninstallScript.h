#pragma once

#include <QString>

// The removal script the console serves at /agent/uninstall.
class UninstallScript {
public:
    // The script text with baseUrl embedded as one single-quoted shell word.
    static QString text(const QString& baseUrl);
    // Wraps text in single quotes so that the shell takes it as one literal word.
    static QString shellQuote(const QString& text);
};
