#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

// The folders where a Steam client may keep its data, for the three ways
// Steam is installed on Linux, in the order they are searched:
//   ~/.steam/steam, ~/.steam/root, ~/.steam/debian-installation and
//   $XDG_DATA_HOME/Steam (the Debian package and Valve's own installer);
//   ~/.var/app/com.valvesoftware.Steam/.local/share/Steam and
//   ~/.var/app/com.valvesoftware.Steam/data/Steam (the Flatpak);
//   ~/snap/steam/common/.local/share/Steam and ~/snap/steam/common/.steam/steam
//   (the Snap).
std::vector<std::string> steamRoots(const std::string& home, const std::string& xdgDataHome);

// The library folders that `libraryfolders.vdf` lists, in its order: both
// the current form (a block per library with a "path" key) and the older
// one (the path as the value of a numbered key). Unreadable or malformed
// text gives what was read before the fault.
std::vector<std::string> libraryFoldersIn(const std::string& vdfText);

// Every Steam library of every root that exists: each root itself and the
// libraries its libraryfolders.vdf lists, each folder once however many
// roots or links lead to it.
std::vector<std::string> steamLibraries(const std::vector<std::string>& roots);

// The Wine prefix Proton made for the Steam game `appId`:
// <library>/steamapps/compatdata/<appId>/pfx in the first of `libraries`
// that has it, a library that also holds the game's manifest taking
// precedence (a game moved to another library may leave an old prefix
// behind). Nothing when no library has one.
std::optional<std::string> protonPrefix(const std::vector<std::string>& libraries, const std::string& appId);

}  // namespace vesk
