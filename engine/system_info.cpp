// Device information read from the system (uname, sysconf, DMI, os-release) and the front end.
#include "engine/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <random>

#include "engine/process_state.h"
#include "engine/storage/prefs.h"

namespace SystemInfo {
namespace {

// Answers questions about the machine from system calls and files read afresh on each call, from
// the preferences, and from a renderer description held in memory. SetGraphicsDevice replaces that
// description and the graphics getters read a copy of it, both under one mutex, so a copy never
// mixes two devices. Before it is set, and after a Settings reset, the values of a null renderer
// are reported.
struct Graphics {
  std::string name = "Null Device";
  int memoryMb = 0;
  bool multiThreaded = false;
  int renderTargets = 1;
};

std::mutex g_graphicsMutex;
Graphics g_graphics;

const bool kReset = engine::RegisterReset(engine::ResetStage::Settings, "the front end's graphics device", [] {
  std::lock_guard<std::mutex> lock(g_graphicsMutex);
  g_graphics = Graphics{};
});

Graphics CurrentGraphics() {
  std::lock_guard<std::mutex> lock(g_graphicsMutex);
  return g_graphics;
}

std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  // A file that cannot be opened gives the same empty string as an empty one, which deviceModel
  // turns into its fallback.
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// PRETTY_NAME of os-release, without its quotes.
std::string Distribution() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string v = line.substr(12);
    // The size test keeps a lone quote mark from counting as both the opening and the closing one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return v;
  }
  return {};
}

}  // namespace

std::string deviceModel() {
  const std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
  return product.empty() ? "PC" : product;
}

std::string deviceName() {
  char host[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte still ends a name that fills
  // it.
  if (::gethostname(host, sizeof host - 1) != 0) return "localhost";
  return host;
}

std::string deviceType() { return "Desktop"; }

std::string deviceUniqueIdentifier() {
  std::string id = PlayerPrefs::GetString(kDeviceIdKey);
  if (!id.empty()) return id;
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  // Each digit takes the low 4 bits of one draw, so 32 digits hold 128 bits.
  for (int i = 0; i < 32; ++i) id += kHex[rd() & 15u];
  PlayerPrefs::SetString(kDeviceIdKey, id);
  return id;
}

std::string graphicsDeviceName() { return CurrentGraphics().name; }
int graphicsMemorySize() { return CurrentGraphics().memoryMb; }
bool graphicsMultiThreaded() { return CurrentGraphics().multiThreaded; }
int supportedRenderTargetCount() { return CurrentGraphics().renderTargets; }

int systemMemorySize() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return 0;
  // Widened before the multiplication, which counts bytes: 4194304 pages of 4096 bytes give 16384.
  return static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024));
}

std::string operatingSystem() {
  utsname u{};
  std::string kernel = ::uname(&u) == 0 ? std::string(u.sysname) + " " + u.release + " " + u.machine : "Linux";
  const std::string distribution = Distribution();
  return distribution.empty() ? kernel : distribution + " (" + kernel + ")";
}

void SetGraphicsDevice(const std::string& name, int memoryMb, bool multiThreaded, int renderTargets) {
  std::lock_guard<std::mutex> lock(g_graphicsMutex);
  g_graphics = Graphics{name, memoryMb, multiThreaded, renderTargets};
}

}  // namespace SystemInfo
