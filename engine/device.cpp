// The device identifier, kept in the preferences.
#include "engine/device.h"

#include <random>

#include "engine/storage/prefs.h"

namespace SystemInfo {

namespace {
constexpr const char* kKey = "deviceUniqueIdentifier";
}

std::string deviceUniqueIdentifier() {
  std::string id = PlayerPrefs::GetString(kKey);
  // Only the length is checked; a stored value of another length is replaced by a new identifier.
  if (id.size() == 32) return id;
  std::random_device source;
  static constexpr char kHex[] = "0123456789abcdef";
  id.clear();
  // The low four bits pick one of 16 digits, so 32 digits carry 128 bits.
  for (int i = 0; i < 32; ++i) id += kHex[source() & 15u];
  PlayerPrefs::SetString(kKey, id);
  return id;
}

}  // namespace SystemInfo
