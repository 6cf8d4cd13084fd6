#pragma once

#include <QString>
#include <QUrl>

// The device-code prompt of a running pairing: the approval link and its "code" query item
// (empty when the link has none).
struct PairPrompt {
    QUrl url;
    QString code;

    friend bool operator==(const PairPrompt&, const PairPrompt&) = default;
};
