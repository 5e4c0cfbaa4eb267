// What the game lets SDL do about D-Bus where there is no session bus: launch none.
#include "platform/sdl/session_bus.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace gt {

std::optional<std::string> sessionBusOverride(const char* address, const char* runtimeDir,
                                              bool (*busExists)(const std::string& path)) {
  if (address) return std::nullopt;  // the session's own choice, even an empty one
  // D-Bus's library looks here before it would launch a bus: a user bus is used as it is.
  if (runtimeDir && *runtimeDir && busExists(std::string(runtimeDir) + "/bus")) return std::nullopt;
  return std::string("disabled:");
}

void launchNoSessionBus() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && !defined(__ANDROID__)
  const auto exists = [](const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
  };
  if (auto address = sessionBusOverride(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                        std::getenv("XDG_RUNTIME_DIR"), exists))
    setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 0);
#endif
}

}  // namespace gt
