#pragma once

// Why the application holds serving back on the owner's own conditions: none, or the first
// condition that holds.
enum class ServingHold { none, onBattery, inUse };
