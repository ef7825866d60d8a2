#pragma once
// The updater plugin: plugin:updater|check and plugin:updater|download_and_install. Network
// work runs on threads of its own; results and progress come back through the main loop.
#include <filesystem>
#include <string>

#include "plugins.hpp"

namespace corvane::shell {

struct UpdaterConfig {
  std::string endpoint;    // manifest address; may hold {{current_version}}, {{target}}, {{arch}}
  std::string platform;    // the manifest's key for this build's packages
  std::string public_key;  // base64 Ed25519 key the packages must be signed with
  std::string current_version;
  std::filesystem::path program;  // the file an installed update replaces
};

// The build settings (CMake cache variables CORVANE_UPDATE_*). Under automation, a test may
// point the updater at its own server and key.
UpdaterConfig updater_config(const std::filesystem::path& program, bool automation);

void register_updater(Plugins& plugins, UpdaterConfig config);

}  // namespace corvane::shell
