// Device information: model, name, kind, a unique identifier, graphics, memory and operating system.
#pragma once

#include <string>

namespace SystemInfo {

std::string deviceModel();  ///< the machine's product name, else "PC"
std::string deviceName();   ///< the host name
std::string deviceType();   ///< the kind of device: "Desktop"
/// A random identifier made on first use and kept in the preferences, so it stays the same across runs
/// (main thread: it reads the preferences).
std::string deviceUniqueIdentifier();
std::string graphicsDeviceName();  ///< the renderer in use; "Null Device" without a window
int graphicsMemorySize();          ///< megabytes; 0 when unknown
bool graphicsMultiThreaded();
int supportedRenderTargetCount();
int systemMemorySize();  ///< megabytes
std::string operatingSystem();

/// The front end describes its renderer once it has one.
void SetGraphicsDevice(const std::string& name, int memoryMb, bool multiThreaded, int renderTargets);

/// The preference that keeps the identifier.
inline constexpr const char* kDeviceIdKey = "deviceUniqueIdentifier";

}  // namespace SystemInfo
