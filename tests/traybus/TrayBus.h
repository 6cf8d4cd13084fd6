#pragma once

class DesktopHost;

namespace TrayBus {
// The stand-in panel that every tray icon of this test program registers with.
DesktopHost& panel();
} // namespace TrayBus
