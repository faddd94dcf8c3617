// What the game knows of the device it runs on.
#pragma once

#include <string>

namespace SystemInfo {
/// A unique identifier of this installation: 32 hexadecimal digits made once from the system's random
/// source and kept in the preferences, so it stays the same for the life of the data folder.
std::string deviceUniqueIdentifier();
}  // namespace SystemInfo
