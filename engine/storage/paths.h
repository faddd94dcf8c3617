// Where the game keeps the player's files and where it finds its data assets.
#pragma once

#include <filesystem>

namespace engine::Paths {

// The setters are for start-up and tests: call them before other threads read the paths.

/// The folder of saves, settings and preferences: $XDG_DATA_HOME/civ, else ~/.local/share/civ; always an
/// absolute path (a relative one given or found is taken against the working folder when it is set).
void SetPersistentDataPath(std::filesystem::path p);
const std::filesystem::path& PersistentDataPath();

/// The game's data assets: the environment's CIV_DATA_DIR, else the folder the build was told of.
void SetDataPath(std::filesystem::path p);
const std::filesystem::path& DataPath();

/// DataPath()/"streaming": the text files read whole at start.
std::filesystem::path StreamingAssetsPath();

}  // namespace engine::Paths
