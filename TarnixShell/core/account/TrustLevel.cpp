/*
 * Maps trust levels to the console's texts and back through the same two constants, so both
 * directions agree. Unknown text gives none, and AppState then keeps its current level.
 */
#include "core/account/TrustLevel.h"

namespace {
const QString selfAttestedText = QStringLiteral("self-attested");
const QString hardwareAttestedText = QStringLiteral("hardware-attested");
} // namespace

QString trustLevelText(TrustLevel level) {
    return level == TrustLevel::hardwareAttested ? hardwareAttestedText : selfAttestedText;
}

std::optional<TrustLevel> trustLevelFromText(const QString& text) {
    if (text == selfAttestedText) return TrustLevel::selfAttested;
    if (text == hardwareAttestedText) return TrustLevel::hardwareAttested;
    return std::nullopt;
}
