#pragma once

#include <optional>
#include <QString>

// The attestation level the console grants this machine; the raw texts are the console's wire
// values and what the status rows show.
enum class TrustLevel { selfAttested, hardwareAttested };

QString trustLevelText(TrustLevel level);
// Exact, case-sensitive match of the raw texts; anything else has no level.
std::optional<TrustLevel> trustLevelFromText(const QString& text);
