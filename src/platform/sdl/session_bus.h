// What the game lets SDL do about D-Bus where there is no session bus: launch none.
#pragma once

#include <optional>
#include <string>

namespace gt {

/// The session bus address to set before SDL starts, or nothing to leave it as it is.
/// SDL connects to the session bus whenever it starts a part of itself; with no address
/// set and no bus at the user's runtime folder (`runtimeDir`/bus), D-Bus's library then
/// forks and looks along the PATH for dbus-launch, which starts a bus of its own for the
/// game alone where it is installed and outlives the game. "disabled:" makes that look
/// fail at once. `address`: DBUS_SESSION_BUS_ADDRESS as found (null: not set);
/// `busExists` tells whether a socket path exists.
std::optional<std::string> sessionBusOverride(const char* address, const char* runtimeDir,
                                              bool (*busExists)(const std::string& path));

/// Applies sessionBusOverride() to this process's environment. Call before SDL starts.
void launchNoSessionBus();

}  // namespace gt
